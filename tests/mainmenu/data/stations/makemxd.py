import arcpy
mxd = arcpy.mapping.MapDocument(r"C:\Work\Run1\StationTemplate.mxd")
df = arcpy.mapping.ListDataFrames(mxd, "*")[0]
#stops=arcpy.mapping.ListLayers(mxd, "TARVOStations", data_frame=df)
stops=arcpy.mapping.ListLayers(mxd, "TARVOStations", data_frame=df)[0]
arcpy.SelectLayerByAttribute_management(stops,"NEW_SELECTION",'"TARVOTYPE" > 0')
df.extent = stops.getSelectedExtent(True)
df.scale *= 0.8
arcpy.RefreshActiveView()
arcpy.SelectLayerByAttribute_management(stops,"CLEAR_SELECTION")
TAZLayer1 = arcpy.mapping.Layer(r"C:\Data\new\tl_2010_06_taz.shp")
arcpy.mapping.AddLayer(df,TAZLayer1,"BOTTOM")
TAZLayer3 = arcpy.mapping.Layer(r"C:\Data\temp\tl_2010_32_taz.shp")
arcpy.mapping.AddLayer(df,TAZLayer3,"BOTTOM")
arcpy.RefreshActiveView()
mxd.saveACopy(r"C:\Work\Run1\Station.mxd")
del mxd
