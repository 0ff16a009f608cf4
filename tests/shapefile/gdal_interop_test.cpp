// The reader opens what a widely used GIS library writes: a small GeoJSON of
// polygons and of points made into shapefiles by ogr2ogr.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/shapefile/point_in_polygon.h"
#include "common/shapefile/shapefile.h"
#include "platform/process.h"
#include "shape_fixtures.h"

namespace common::shapefile {
namespace {

// Turns small GeoJSON texts into shapefiles with ogr2ogr and reads them back through the shapefile
// reader, comparing boxes, counts, attributes and error texts. A test names the file's stem in a
// slot, opens the slot, and then fetches shape and attribute records by a number that starts at 1.
// The shape lands in the reader's current record, which the point tests use, while the attributes
// go into the caller's buffer. The limits given to a reader depend on a program name, and with
// them whether projected coordinates are accepted. Tests are skipped where the tool is not in one
// of the folders searched here.
bool have_ogr2ogr() {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
    if (std::filesystem::exists(std::string(dir) + "ogr2ogr")) return true;
  return false;
}

// Returns the stem without an extension, as the slots expect it. Options go before the file names,
// and ogr2ogr takes the output ahead of the input. A failed run is recorded but does not stop the
// test here, since a function that returns a value cannot use the ASSERT macros.
std::string convert(const shapefile_test::TempFolder& tmp, const std::string& name,
                    const std::string& geojson, const std::vector<std::string>& options = {}) {
  const std::string in = tmp.path(name + ".geojson"), out = tmp.path(name + ".shp");
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // ogr2ogr starts.
  std::ofstream(in) << geojson;
  std::vector<std::string> args = {"ogr2ogr", "-f", "ESRI Shapefile"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(out);
  args.push_back(in);
  const int rc = platform::run_and_wait(args);
  EXPECT_EQ(rc, 0) << "ogr2ogr failed";
  return tmp.path(name);
}

// Gives the reader's message, or "" when the file opens and each of its records can be read.
// Reading them all matters because some faults, such as a multipoint of two points, show only at
// the record.
std::string open_error(const std::string& stem, const char* program) {
  try {
    SHAPEREADER reader(shape_limits(program));
    reader.slot(1).SHAPEFILENAME = stem;
    SHAPEOPEN(reader, 1);
    for (int r = 1; r <= reader.slot(1).SHAPENREC; ++r) GETSHAPEREC(reader, 1, r);
    return "";
  } catch (const ShapeError& e) {
    return e.what();
  }
}

// Three cases in one file: a square with a square hole (5 + 5 points), two separate islands (5 + 4
// points), and a feature with neither geometry nor attribute values.
const char* kZones = R"({"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {"ZoneName": "Hole", "Pop": 1200, "Share": 0.25},
  "geometry": {"type": "Polygon", "coordinates": [
    [[-122.0, 47.0], [-121.0, 47.0], [-121.0, 48.0], [-122.0, 48.0], [-122.0, 47.0]],
    [[-121.6, 47.4], [-121.4, 47.4], [-121.4, 47.6], [-121.6, 47.6], [-121.6, 47.4]]]}},
 {"type": "Feature", "properties": {"ZoneName": "Islands", "Pop": -7, "Share": 1234.5},
  "geometry": {"type": "MultiPolygon", "coordinates": [
    [[[0.5, 0.5], [1.5, 0.5], [1.5, 1.5], [0.5, 1.5], [0.5, 0.5]]],
    [[[3.0, 3.0], [4.0, 3.0], [4.0, 4.0], [3.0, 3.0]]]]}},
 {"type": "Feature", "properties": {"ZoneName": null, "Pop": null, "Share": null},
  "geometry": null}
]})";

const char* kStations = R"({"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {"STATION": "Central", "ID": 17},
  "geometry": {"type": "Point", "coordinates": [-122.3321, 47.6062]}},
 {"type": "Feature", "properties": {"STATION": "North", "ID": 18},
  "geometry": {"type": "Point", "coordinates": [-122.3, 47.7]}}
]})";

TEST(GdalInterop, PolygonsWrittenByOgr2ogr) {
  if (!have_ogr2ogr()) GTEST_SKIP() << "ogr2ogr not installed";
  shapefile_test::TempFolder tmp;
  SHAPEREADER reader(shape_limits("ZONEMATCH"));
  reader.slot(1).SHAPEFILENAME = convert(tmp, "zones", kZones);
  SHAPEOPEN(reader, 1);
  const SHAPESLOT& slot = reader.slot(1);
  ASSERT_EQ(slot.SHAPENREC, 3);
  EXPECT_EQ(slot.SHAPEDBFNREC, 3);
  EXPECT_EQ(slot.SHAPEDBFNFIELD, 3);
  // Field names are kept at eleven characters, so the eight of ZoneName are followed by three
  // blanks.
  EXPECT_EQ(slot.SHAPEDBFFIELDNAME[0], "ZoneName   ");

  std::string buffer;
  GETSHAPEREC(reader, 1, 1);
  GETDBFRECORD(reader, buffer, 1, 1);
  // A reference, not a copy: each later GETSHAPEREC changes what r shows.
  const ShapeRecord& r = reader.current;
  EXPECT_EQ(r.SHAPERECBOX, (std::array<double, 4>{-122.0, 47.0, -121.0, 48.0}));
  EXPECT_EQ(r.SHAPERECNPARTS, 2);
  EXPECT_EQ(r.SHAPERECNPOINTS, 10);
  // Works on the current record, so the shape must have been fetched first. This point is in the
  // outer ring only; the next one is also within the inner ring, which takes it out again.
  EXPECT_EQ(POINTINPOLY(reader, -121.8, 47.5), 1);
  EXPECT_EQ(POINTINPOLY(reader, -121.5, 47.5), 0);  // in the hole
  // Field names are matched without regard to case: the file has ZoneName, Pop and Share.
  EXPECT_EQ(GETDBFFIELDC(reader, "zonename", buffer, 1).substr(0, 4), "Hole");
  EXPECT_EQ(GETDBFFIELDI(reader, "POP", buffer, 1), 1200);
  EXPECT_EQ(GETDBFFIELDR(reader, "share", buffer, 1), 0.25);

  GETSHAPEREC(reader, 1, 2);
  GETDBFRECORD(reader, buffer, 1, 2);
  // One box spans both islands, from the first one's lower corner to the second one's upper
  // corner.
  EXPECT_EQ(r.SHAPERECBOX, (std::array<double, 4>{0.5, 0.5, 4.0, 4.0}));
  EXPECT_EQ(r.SHAPERECNPARTS, 2);
  EXPECT_EQ(r.SHAPERECNPOINTS, 9);
  EXPECT_EQ(POINTINPOLY(reader, 1.0, 1.0), 1);
  // The second island is the triangle below the diagonal from (3, 3) to (4, 4), and 3.2 is less
  // than 3.8. The next point, (2, 2), is within the common box but in neither island.
  EXPECT_EQ(POINTINPOLY(reader, 3.8, 3.2), 1);
  EXPECT_EQ(POINTINPOLY(reader, 2.0, 2.0), 0);
  EXPECT_EQ(GETDBFFIELDI(reader, "Pop", buffer, 1), -7);
  EXPECT_EQ(GETDBFFIELDR(reader, "Share", buffer, 1), 1234.5);

  GETSHAPEREC(reader, 1, 3);
  GETDBFRECORD(reader, buffer, 1, 3);
  // A feature without geometry is still a record, of type 0 and without points, which keeps shapes
  // and attributes in step. Its null numbers read as zero.
  EXPECT_EQ(r.SHAPERECTYPE, 0);
  EXPECT_EQ(r.SHAPERECNPOINTS, 0);
  EXPECT_EQ(GETDBFFIELDI(reader, "Pop", buffer, 1), 0);
  EXPECT_EQ(GETDBFFIELDR(reader, "Share", buffer, 1), 0.0);

  // Sampling a record without a shape must come to an end with no points inside.
  GENERATESAMPLEPOINTS(reader);
  EXPECT_EQ(reader.grid.SAMPNIN, 0);
}

TEST(GdalInterop, PointsWrittenByOgr2ogr) {
  if (!have_ogr2ogr()) GTEST_SKIP() << "ogr2ogr not installed";
  shapefile_test::TempFolder tmp;
  SHAPEREADER reader(shape_limits("CATCHMAP"));
  // Slot 2 is used here, so the slot number has to be passed alike to the open, shape, attribute
  // and field calls.
  reader.slot(2).SHAPEFILENAME = convert(tmp, "stations", kStations);
  SHAPEOPEN(reader, 2);
  ASSERT_EQ(reader.slot(2).SHAPENREC, 2);
  std::string buffer;
  GETSHAPEREC(reader, 2, 1);
  GETDBFRECORD(reader, buffer, 2, 1);
  // A point is held as a box whose two corners coincide, so element 0 is its longitude and element
  // 1 its latitude.
  EXPECT_EQ(reader.current.SHAPERECBOX, (std::array<double, 4>{-122.3321, 47.6062, -122.3321, 47.6062}));
  EXPECT_EQ(GETDBFFIELDC(reader, "station", buffer, 2).substr(0, 7), "Central");
  GETSHAPEREC(reader, 2, 2);
  GETDBFRECORD(reader, buffer, 2, 2);
  EXPECT_EQ(reader.current.SHAPERECBOX[1], 47.7);
  EXPECT_EQ(GETDBFFIELDI(reader, "id", buffer, 2), 18);
}

const char* kMultiPoints = R"({"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {"STATION": "Single", "ID": 1},
  "geometry": {"type": "MultiPoint", "coordinates": [[-122.3321, 47.6062]]}},
 {"type": "Feature", "properties": {"STATION": "Empty", "ID": 2},
  "geometry": {"type": "MultiPoint", "coordinates": []}},
 {"type": "Feature", "properties": {"STATION": "Pair", "ID": 3},
  "geometry": {"type": "MultiPoint", "coordinates": [[-122.3, 47.7], [-122.2, 47.8]]}}
]})";

// Stations exported as multipoints: one point reads as that point, none as
// a record without a location, several end the run naming the record.
TEST(GdalInterop, MultiPointStations) {
  if (!have_ogr2ogr()) GTEST_SKIP() << "ogr2ogr not installed";
  shapefile_test::TempFolder tmp;
  const std::string stem = convert(tmp, "stations", kMultiPoints);
  SHAPEREADER reader(shape_limits("CATCHMAP"));
  reader.slot(1).SHAPEFILENAME = stem;
  SHAPEOPEN(reader, 1);
  ASSERT_EQ(reader.slot(1).SHAPETYPE[0], kMultiPoint);
  GETSHAPEREC(reader, 1, 1);
  EXPECT_EQ(reader.current.SHAPERECBOX, (std::array<double, 4>{-122.3321, 47.6062, -122.3321, 47.6062}));
  // The single point is given by the box alone; the point count stays 0.
  EXPECT_EQ(reader.current.SHAPERECNPOINTS, 0);
  GETSHAPEREC(reader, 1, 2);
  // An empty multipoint leaves the box at zeros instead of keeping the corners of the record read
  // before.
  EXPECT_EQ(reader.current.SHAPERECBOX, (std::array<double, 4>{}));
  try {
    // The file opens and its first two records read normally; the refusal comes only when the
    // record with two points is fetched.
    GETSHAPEREC(reader, 1, 3);
    FAIL() << "a multipoint of two points was read";
  } catch (const ShapeError& e) {
    EXPECT_EQ(std::string(e.what()), "Shape record 3 of " + stem +
                                         ".shp is a multipoint of 2 points; only one point per record can be read");
  }
}

// Records a GIS marked deleted ('*') and did not pack away are not records:
// the rest are numbered on, shape and attributes together.
TEST(GdalInterop, DeletedRecordsAreLeftOut) {
  if (!have_ogr2ogr()) GTEST_SKIP() << "ogr2ogr not installed";
  shapefile_test::TempFolder tmp;
  const std::string stem = convert(tmp, "stations", kStations);
  // Without AUTO_REPACK=NO, GDAL would remove the deleted record from the files and leave no mark
  // for the reader to skip.
  const int rc = platform::run_and_wait({"ogrinfo", "-q", "-oo", "AUTO_REPACK=NO", stem + ".shp", "-dialect",
                                         "SQLite", "-sql", "DELETE FROM stations WHERE ID = 17"});
  ASSERT_EQ(rc, 0);
  SHAPEREADER reader(shape_limits("WALKFIELD"));
  reader.slot(1).SHAPEFILENAME = stem;
  SHAPEOPEN(reader, 1);
  const SHAPESLOT& slot = reader.slot(1);
  // This count includes the deleted row, so 2 proves that the row is still in the table; SHAPENREC
  // counts only the remaining one.
  ASSERT_EQ(slot.SHAPEDBFNREC, 2) << "GDAL packed the table: the fixture shows nothing";
  EXPECT_EQ(slot.SHAPENREC, 1);
  EXPECT_EQ(slot.SHAPEDELETED, 1);
  std::string buffer;
  GETSHAPEREC(reader, 1, 1);
  GETDBFRECORD(reader, buffer, 1, 1);
  // Record 1 is now the file's second row, North with ID 18, in both the shape and the attributes.
  EXPECT_EQ(reader.current.SHAPERECBOX[1], 47.7);
  EXPECT_EQ(GETDBFFIELDI(reader, "ID", buffer, 1), 18);
  // Numbers run only to SHAPENREC, so 2 is refused although the file still holds two rows.
  EXPECT_THROW(GETSHAPEREC(reader, 1, 2), ShapeError);
  EXPECT_THROW(GETDBFRECORD(reader, buffer, 1, 2), ShapeError);
}

// Zones left in state-plane feet: the zone tools refuse the file by name and
// say how to reproject it; the path builder's copy is not bound to degrees.
TEST(GdalInterop, ProjectedCoordinatesNameTheFile) {
  if (!have_ogr2ogr()) GTEST_SKIP() << "ogr2ogr not installed";
  shapefile_test::TempFolder tmp;
  // The stations are projected from degrees to feet, which puts their coordinates far outside the
  // range of longitude and latitude.
  const std::string feet = convert(tmp, "feet", kStations, {"-s_srs", "EPSG:4326", "-t_srs", "EPSG:2927"});
  for (const char* program : {"CATCHMAP", "AREATAB", "ZONEMATCH", "WALKFIELD"}) {
    const std::string message = open_error(feet, program);
    // Position 0 means the message begins with the file's name, so the user sees first which file
    // to reproject.
    EXPECT_EQ(message.find(feet + ".shp holds coordinates that are not longitude/latitude degrees (box "), 0u)
        << program << ": " << message;
    EXPECT_NE(message.find("reproject the file, for example with ogr2ogr -t_srs EPSG:4326"), std::string::npos)
        << message;
  }
  // The same file opens and reads to its end under this program's limits, so the degree check
  // belongs to the limits and not to the file format.
  EXPECT_EQ(open_error(feet, "SKEDNET"), "");
  // Back in degrees (reprojected from the feet file), the same file opens.
  const std::string back = tmp.path("back");
  ASSERT_EQ(platform::run_and_wait({"ogr2ogr", "-f", "ESRI Shapefile", "-t_srs", "EPSG:4326", back + ".shp",
                                    feet + ".shp"}),
            0);
  EXPECT_EQ(open_error(back, "CATCHMAP"), "");
}

}  // namespace
}  // namespace common::shapefile
