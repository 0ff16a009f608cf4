# The stations to place, move and describe, over the zones and the stops of
# the GTFS feeds.
zones = [shapefile_layer(path, name) for path, name in ZONE_FILES]
for layer in zones:
    layer.setRenderer(QgsSingleSymbolRenderer(fill("#f2efe6", "#8c8c8c", "0.2")))
    layer.setReadOnly(True)
stops = [layer for layer in (stops_layer(path, name) for path, name in STOP_FILES) if layer is not None]
stations = station_layer()
stations.setReadOnly(False)
label_layer(stations, "STATION", 7.5)
extent = map_extent([stations] if stations.featureCount() else zones)
save_map(extent, [stations] + stops + zones, MAP_NOTE)
finish(extent, stations)
