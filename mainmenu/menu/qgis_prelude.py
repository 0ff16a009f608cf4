import os
import sys

from qgis.core import (
    QgsApplication, QgsCategorizedSymbolRenderer, QgsCoordinateReferenceSystem, QgsCoordinateTransform,
    QgsEditFormConfig, QgsFillSymbol, QgsGraduatedSymbolRenderer, QgsLayoutExporter, QgsLayoutItemLabel,
    QgsLayoutItemLegend, QgsLayoutItemMap, QgsLayoutItemPage, QgsLayoutItemScaleBar, QgsLayoutPoint, QgsLayoutSize,
    QgsLegendStyle, QgsMarkerSymbol, QgsPalLayerSettings, QgsPrintLayout, QgsProject, QgsRectangle, QgsRendererCategory,
    QgsRendererRange, QgsRuleBasedRenderer, QgsSingleSymbolRenderer, QgsTextBufferSettings, QgsTextFormat, QgsUnitTypes, QgsVectorLayer,
    QgsVectorLayerSimpleLabeling, QgsCentroidFillSymbolLayer, QgsSimpleMarkerSymbolLayer)
from qgis.PyQt.QtCore import QTimer, QUrl
from qgis.PyQt.QtGui import QColor, QFont

from qgis.utils import iface  # QGIS's window; None when python3 runs the script

STANDALONE = iface is None
if STANDALONE:
    # Without QGIS's window the map is drawn and saved, and the script ends.
    os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
    APP = QgsApplication([], False)
    APP.initQgis()

LONLAT = QgsCoordinateReferenceSystem("EPSG:4326")
MAP_CRS = QgsCoordinateReferenceSystem("EPSG:3857")
PROJECT = QgsProject.instance()
PROJECT.clear()
PROJECT.setCrs(MAP_CRS)
PROJECT.setTitle(MAP_TITLE)


def shapefile_layer(path, name, bottom=False):
    layer = QgsVectorLayer(path, name, "ogr")
    if not layer.isValid():
        raise RuntimeError("QGIS cannot open " + path)
    # The suite's shapefiles hold longitudes and latitudes and carry no .prj.
    if not os.path.exists(os.path.splitext(path)[0] + ".prj") or not layer.crs().isValid():
        layer.setCrs(LONLAT)
    # A layer goes on top of the others, or below them all.
    PROJECT.addMapLayer(layer, not bottom)
    if bottom:
        PROJECT.layerTreeRoot().addLayer(layer)
    return layer


def stops_layer(path, name):
    uri = QUrl.fromLocalFile(path).toString() + "?delimiter=,&xField=stop_lon&yField=stop_lat&crs=EPSG:4326"
    layer = QgsVectorLayer(uri, name, "delimitedtext")
    if not layer.isValid():
        return None
    layer.setRenderer(QgsSingleSymbolRenderer(QgsMarkerSymbol.createSimple(
        {"name": "circle", "color": "#9e9e9e", "outline_color": "#616161", "size": "1.2"})))
    layer.setReadOnly(True)
    PROJECT.addMapLayer(layer)
    return layer


def fill(color, outline="#5f5f5f", width="0.15", style="solid"):
    return QgsFillSymbol.createSimple({"color": color, "outline_color": outline, "outline_width": width,
                                       "style": style})


def label_layer(layer, field, size=7.0, expression=False, bold=False):
    settings = QgsPalLayerSettings()
    settings.fieldName = field
    settings.isExpression = expression
    text = QgsTextFormat()
    font = QFont("DejaVu Sans")
    font.setBold(bold)
    text.setFont(font)
    text.setSize(size)
    buffer = QgsTextBufferSettings()
    buffer.setEnabled(True)
    buffer.setSize(0.7)
    buffer.setColor(QColor("white"))
    text.setBuffer(buffer)
    settings.setFormat(text)
    layer.setLabeling(QgsVectorLayerSimpleLabeling(settings))
    layer.setLabelsEnabled(True)


def station_renderer():
    new = QgsMarkerSymbol.createSimple({"name": "star", "color": "#d7301f", "outline_color": "black", "size": "4.2"})
    old = QgsMarkerSymbol.createSimple({"name": "circle", "color": "white", "outline_color": "black",
                                        "outline_width": "0.5", "size": "2.6"})
    root = QgsRuleBasedRenderer.Rule(None)
    for symbol, label, rule in ((new, "New station", '"NEWSTATION" = 1'),
                                (old, "Existing station", 'ELSE')):
        r = QgsRuleBasedRenderer.Rule(symbol, 0, 0, rule if rule != "ELSE" else "", label)
        if rule == "ELSE":
            r.setIsElse(True)
        root.appendChild(r)
    return QgsRuleBasedRenderer(root)


def station_layer():
    """The project's stations on top of the map (None when there is no
    station shapefile), new stations marked."""
    if not STATION_FILE:
        return None
    layer = shapefile_layer(STATION_FILE, "TARVOStations")
    layer.setRenderer(station_renderer())
    layer.setReadOnly(True)
    return layer


def read_only_except(layer, editable):
    config = layer.editFormConfig()
    for index, field in enumerate(layer.fields()):
        config.setReadOnly(index, field.name().upper() not in editable)
    layer.setEditFormConfig(config)


def map_extent(layers, margin=0.04):
    extent = QgsRectangle()
    extent.setMinimal()
    for layer in layers:
        if layer.featureCount() == 0:
            continue
        to_map = QgsCoordinateTransform(layer.crs(), MAP_CRS, PROJECT)
        extent.combineExtentWith(to_map.transformBoundingBox(layer.extent()))
    if extent.isEmpty():
        extent = QgsRectangle(-1000, -1000, 1000, 1000)
    extent.grow(max(extent.width(), extent.height()) * margin)
    return extent


def add_label(layout, text, x, y, w, h, size, bold=False):
    item = QgsLayoutItemLabel(layout)
    item.setText(text)
    font = QFont("DejaVu Sans")
    font.setBold(bold)
    font.setPointSizeF(size)
    item.setFont(font)
    item.attemptMove(QgsLayoutPoint(x, y, QgsUnitTypes.LayoutMillimeters))
    item.attemptResize(QgsLayoutSize(w, h, QgsUnitTypes.LayoutMillimeters))
    layout.addLayoutItem(item)
    return item


def save_map(extent, legend_layers, note=""):
    """The report map (A4 landscape: title, map, legend, scale bar) as a PNG
    and the project beside it, both in the project's Reports folder."""
    layout = QgsPrintLayout(PROJECT)
    layout.initializeDefaults()
    layout.setName(MAP_TITLE[:100])
    layout.pageCollection().page(0).setPageSize("A4", QgsLayoutItemPage.Landscape)
    add_label(layout, MAP_TITLE, 10, 6, 277, 12, 15, bold=True)
    frame = QgsLayoutItemMap(layout)
    frame.attemptMove(QgsLayoutPoint(10, 20, QgsUnitTypes.LayoutMillimeters))
    frame.attemptResize(QgsLayoutSize(205, 178, QgsUnitTypes.LayoutMillimeters))
    frame.setCrs(MAP_CRS)
    frame.setFrameEnabled(True)
    layout.addLayoutItem(frame)
    # The extent widened to the frame's shape, so that the frame keeps its size.
    fitted = QgsRectangle(extent)
    aspect = 205.0 / 178.0
    if fitted.width() < fitted.height() * aspect:
        fitted.scale(fitted.height() * aspect / fitted.width(), fitted.center().x(), fitted.center().y())
        fitted.setYMinimum(extent.yMinimum())
        fitted.setYMaximum(extent.yMaximum())
    else:
        grown = fitted.width() / aspect
        center = fitted.center().y()
        fitted.setYMinimum(center - grown / 2)
        fitted.setYMaximum(center + grown / 2)
    frame.setExtent(fitted)
    legend = QgsLayoutItemLegend(layout)
    legend.setTitle("Legend")
    legend.setLinkedMap(frame)
    legend.setAutoUpdateModel(False)
    root = legend.model().rootGroup()
    root.clear()
    for layer in legend_layers:
        root.addLayer(layer)
    legend.setStyleFont(QgsLegendStyle.Title, QFont("DejaVu Sans", 12, QFont.Bold))
    legend.setStyleFont(QgsLegendStyle.Subgroup, QFont("DejaVu Sans", 10, QFont.Bold))
    legend.setStyleFont(QgsLegendStyle.SymbolLabel, QFont("DejaVu Sans", 9))
    legend.setWrapString("|")
    legend.attemptMove(QgsLayoutPoint(220, 20, QgsUnitTypes.LayoutMillimeters))
    layout.addLayoutItem(legend)
    legend.adjustBoxSize()
    scale = QgsLayoutItemScaleBar(layout)
    scale.setStyle("Single Box")
    scale.setLinkedMap(frame)
    scale.applyDefaultSize(QgsUnitTypes.DistanceKilometers)
    scale.attemptMove(QgsLayoutPoint(12, 186, QgsUnitTypes.LayoutMillimeters))
    layout.addLayoutItem(scale)
    if note:
        add_label(layout, note, 10, 200, 277, 8, 8)
    PROJECT.layoutManager().addLayout(layout)
    folder = os.path.dirname(OUTPUT_STEM)
    if folder:
        os.makedirs(folder, exist_ok=True)
    settings = QgsLayoutExporter.ImageExportSettings()
    settings.dpi = 150
    result = QgsLayoutExporter(layout).exportToImage(OUTPUT_STEM + ".png", settings)
    if result != QgsLayoutExporter.Success:
        raise RuntimeError("QGIS could not write " + OUTPUT_STEM + ".png")
    if not PROJECT.write(OUTPUT_STEM + ".qgz"):
        raise RuntimeError("QGIS could not write " + OUTPUT_STEM + ".qgz")
    print("Map written: " + OUTPUT_STEM + ".png")


def quit_qgis():
    # The map is saved: QGIS closes without asking about the project.
    iface.newProject(False)
    PROJECT.setDirty(False)
    iface.actionExit().trigger()


def finish(extent, edit_layer=None):
    """Ends the script: alone, it leaves; in QGIS, it frames the map and
    opens the layer to edit, or quits when the menu's switch asks it to."""
    if STANDALONE:
        APP.exitQgis()
        return
    canvas = iface.mapCanvas()
    canvas.setExtent(extent)
    canvas.refresh()
    if os.environ.get("TARVO_QGIS_QUIT") == "1":
        QTimer.singleShot(0, quit_qgis)
        return
    if edit_layer is not None:
        iface.setActiveLayer(edit_layer)
        edit_layer.startEditing()
