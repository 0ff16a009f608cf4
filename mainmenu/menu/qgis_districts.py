# The district of every zone, to edit: zones coloured by district and
# labelled with its number; only the district fields can be changed. The
# map and its project show the district-zone shapefile; inside QGIS the
# planner edits the working copy, which the menu copies back when asked.
def district_style(layer):
    categories = []
    values = sorted(v for v in layer.uniqueValues(layer.fields().indexOf("DISTRICT")) if v is not None)
    names = {}
    for feature in layer.getFeatures():
        names.setdefault(feature["DISTRICT"], str(feature["DIST_NAME"] or "").strip())
    palette = ["#8dd3c7", "#ffffb3", "#bebada", "#fb8072", "#80b1d3", "#fdb462", "#b3de69", "#fccde5", "#d9d9d9",
               "#bc80bd", "#ccebc5", "#ffed6f"]
    for number, value in enumerate(values):
        label = "%s %s" % (value, names.get(value, "")) if names.get(value) else str(value)
        categories.append(QgsRendererCategory(value, fill(palette[number % len(palette)]), label.strip()))
    layer.setRenderer(QgsCategorizedSymbolRenderer("DISTRICT", categories))
    label_layer(layer, "DISTRICT", 6.5)
    read_only_except(layer, ["DISTRICT", "DIST_NAME", "CLONE_TAZ", "MOPARKCOST"])


zones = shapefile_layer(DISTRICT_ZONE_FILE, "District zones")
district_style(zones)
stations = station_layer()
extent = map_extent([zones])
save_map(extent, [layer for layer in (stations, zones) if layer], MAP_NOTE)
working = shapefile_layer(WORKING_FILE, "District zones (working copy)", bottom=True)
district_style(working)
PROJECT.removeMapLayer(zones)
finish(extent, working)
