import arcpy
#parameters
#TemplateDirectory is for the aprx, TemplateDirectory2 is for the shape files in the template
TemplateDirectory=r"C:\TARVO\DataTemplates"
TemplateDirectory2=r"C:\TARVO\TemplateData\Station"
TemplateAprxFilename=TemplateDirectory+r"\ArcGISProStation.aprx"
TemplateInputDirectory=TemplateDirectory2+r"\Inputs"
TemplateOutputDirectory=TemplateDirectory2+r"\OutputData"
TemplateDistrictsDirectory=TemplateDirectory2+r"\Districts"
TemplateMapLayoutName="StationHold"
TemplateMapName="TARVO Station Editor Template"
TemplateStationLayerName="TARVOStations"
TemplateZoneLayerName="AC_DistrictZone"
NewDirectory=r"C:\Work\Run1"
NewInputDirectory=NewDirectory+r"\Inputs"
NewOutputDirectory=NewDirectory+r"\OutputData"
NewDistrictsDirectory=NewDirectory+r"\Districts"
NewAprxFilename=NewDirectory+r"\Scratch\ArcGISProStation.aprx"
NewMapName="TARVO Station Editor"
NewLayoutName="Stations and Zones"
NewMapFrameName="Stations and Zones"
Shapefile1=r"C:\Data\new\tl_2010_06_taz.shp"
Shapefile2="Void"
Shapefile3=r"C:\Data\temp\tl_2010_32_taz.shp"
#Open aprx and update file locations
aprx = arcpy.mp.ArcGISProject(TemplateAprxFilename)
aprx.updateConnectionProperties(TemplateInputDirectory,NewInputDirectory)
aprx.updateConnectionProperties(TemplateOutputDirectory,NewOutputDirectory)
aprx.updateConnectionProperties(TemplateDistrictsDirectory,NewDistrictsDirectory)
# list maps and layers
for m in aprx.listMaps(TemplateMapName):
    print("Map: {0}, Layers:".format(m.name))
    for lyr in m.listLayers():
        print("   layer:"+lyr.name)
        if lyr.name == TemplateStationLayerName:
            lyr.definitionQuery = '"NEWSTATION" >=-9999'
            stalyr=lyr
for lyt in aprx.listLayouts():
    print("Layout: "+lyt.name)
for lyt in aprx.listLayouts(TemplateMapLayoutName):
    for mf in lyt.listElements():
        NewStationExtent=mf.getLayerExtent(stalyr, False, False)
        mf.camera.setExtent(NewStationExtent)
        m.defaultCamera=mf.camera
        mf.createBookmark("TARVO Project View")
        for lyr in m.listLayers():
            if lyr.name == "AC_DistrictZone":
                m.removeLayer(lyr)
        for bkmk in mf.map.listBookmarks():
            mf.zoomToBookmark(bkmk)
aprx.copyItem(m,NewMapName)
for maplist in aprx.listMaps():
    if maplist.name == NewMapName:
        newm=maplist
        if(Shapefile1!="Void"):
            newm.addDataFromPath(Shapefile1)
        if(Shapefile2!="Void"):
            newm.addDataFromPath(Shapefile2)
        if(Shapefile3!="Void"):
            newm.addDataFromPath(Shapefile3)
        for templyr in newm.listLayers():
            print ("templyr: "+templyr.name)
            if templyr.name == TemplateStationLayerName:
                refLayer=templyr
            elif templyr.name == TemplateZoneLayerName:
                refLayer=templyr
        for templyr in newm.listLayers():
            if templyr.name == TemplateStationLayerName:
                print ("Station Layer: "+templyr.name)
            #elif templyr.name == TemplateZoneLayerName:
                #print ("Zone Layer: "+templyr.name)
            else:
                print ("Census Zone Layer: "+templyr.name)
                newm.moveLayer(refLayer,templyr,"AFTER")
aprx.deleteItem(m)
aprx.deleteItem(lyt)
aprx.createLayout(8.5,11,"INCH",NewLayoutName)
for newlyt in aprx.listLayouts():
    if newlyt.name == NewLayoutName:
        envCoordList=[[0.5,5.75],[0.5,10.5],[8,10.5],[8,5.75],[0.5,5.75]]
        envArray=arcpy.Array([arcpy.Point(*coords) for coords in envCoordList])
        newmf=newlyt.createMapFrame(arcpy.Polygon(envArray),newm, NewMapFrameName)
aprx.saveACopy(NewAprxFilename)
del aprx
