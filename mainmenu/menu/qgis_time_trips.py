# The trips of the chosen market to the district (circles by size) over the
# zones' travel times (classes of minutes), the key zone marked.
times = shapefile_layer(DISTRICT_ZONE_FILE, "Transit travel time")
values = [feature["TIME"] or 0.0 for feature in times.getFeatures()]
if any(v < 0 for v in values):
    classes = [(-1e9, -15, "#1a9850", "15 or more minutes faster"), (-15, -5, "#91cf60", "5 to 15 minutes faster"),
               (-5, -0.005, "#d9ef8b", "Up to 5 minutes faster"), (-0.005, 0.005, "#f0f0f0", "No change or no path"),
               (0.005, 5, "#fee08b", "Up to 5 minutes slower"), (5, 15, "#fc8d59", "5 to 15 minutes slower"),
               (15, 1e9, "#d73027", "15 or more minutes slower")]
else:
    classes = [(-0.005, 0.005, "#f0f0f0", "No path or not timed"), (0.005, 15, "#1a9850", "Up to 15 minutes"),
               (15, 30, "#91cf60", "15 to 30 minutes"), (30, 45, "#fee08b", "30 to 45 minutes"),
               (45, 60, "#fc8d59", "45 to 60 minutes"), (60, 1e9, "#d73027", "60 minutes or more")]
ranges = [QgsRendererRange(low, high, fill(color, "#9a9a9a", "0.1"), label) for low, high, color, label in classes]
times.setRenderer(QgsGraduatedSymbolRenderer("TIME", ranges))

trips = shapefile_layer(DISTRICT_ZONE_FILE, "Trips")
trips.setSubsetString('"TRIPS" > 0')
top = max([feature["TRIPS"] or 0.0 for feature in trips.getFeatures()] + [0.0])
digits = ",.0f" if top >= 50 else ",.1f"
bounds = [0.0] + [round(top * share, 2) for share in (0.05, 0.15, 0.35, 0.6, 1.0)] if top > 0 else [0.0, 0.0]
trip_ranges = []
for k in range(len(bounds) - 1):
    marker = QgsMarkerSymbol.createSimple({"name": "circle", "color": "33,102,172,200", "outline_color": "white",
                                           "outline_width": "0.3", "size": str(1.6 + 1.5 * k)})
    centroid = QgsCentroidFillSymbolLayer()
    centroid.setSubSymbol(marker)
    symbol = QgsFillSymbol()
    symbol.changeSymbolLayer(0, centroid)
    label = ("%s to %s trips" % (format(bounds[k], digits), format(bounds[k + 1], digits)) if top > 0
             else "No trips in this market")
    trip_ranges.append(QgsRendererRange(bounds[k], bounds[k + 1], symbol, label))
trips.setRenderer(QgsGraduatedSymbolRenderer("TRIPS", trip_ranges))

key = shapefile_layer(DISTRICT_ZONE_FILE, "Key zone")
key.setSubsetString('"DEST_ZONE" = 1')
key.setRenderer(QgsSingleSymbolRenderer(fill("#00000000", "#e31a1c", "0.9", "no")))
label_layer(key, '"ST-CO-TAZ"', 8.0, expression=True, bold=True)
stations = station_layer()
for layer in (times, trips, key):
    layer.setReadOnly(True)
extent = map_extent([times])
save_map(extent, [layer for layer in (stations, key, trips, times) if layer], MAP_NOTE)
finish(extent)
