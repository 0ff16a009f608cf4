# The model's user benefits by zone in their seven classes, as the results
# report names them.
zones = shapefile_layer(ZONE_MAP_FILE, "User benefit class")
colors = ["#b2182b", "#ef8a62", "#fddbc7", "#f7f7f7", "#d1e5f0", "#67a9cf", "#2166ac"]
categories = [QgsRendererCategory(k - 3, fill(colors[k], "#9a9a9a", "0.1"), CLASS_LABELS[k]) for k in range(7)]
zones.setRenderer(QgsCategorizedSymbolRenderer(CLASS_FIELD, categories))
zones.setReadOnly(True)
stations = station_layer()
extent = map_extent([zones])
save_map(extent, [layer for layer in (stations, zones) if layer], MAP_NOTE)
finish(extent)
