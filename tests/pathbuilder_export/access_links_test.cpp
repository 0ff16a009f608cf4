// Access-link export (link files and GPX routes) and import of outside
// travel times back into the connector records.
#include <gtest/gtest.h>

#include "export_harness.h"
#include "pathbuilder/export/access_links.h"

namespace export_test {
namespace {

using exports::access_file_name;
using exports::export_access_links;
using exports::import_access_links;

// Two zone centroids, four stops (the last a park-and-ride lot, code ending
// in "^"), one transit record, then connectors.
struct Links : Phase {
  TempDir dir;
  Links() {
    t.NCENT = 2;
    stop("1        >", 40.0f, -75.0f);
    stop("2        >", 40.0625f, -75.0f);
    stop("A         ", 40.125f, -75.0f);
    stop("B         ", 40.1875f, -75.0f);
    stop("C         ", 40.25f, -122.5f);
    stop("P        ^", 40.3125f, -75.0f);
    StopTime transit;  // a trip's record: never touched by the exports
    transit.trip_no = 1;
    transit.a_stop = 3;
    transit.b_stop = 4;
    transit.dep_nxt = 50.0f;
    t.stoptm.push_back(transit);
    net.first_connector = 1;
    s.EXPORTPREFIX = dir / "ex_";
    s.IMPORTPREFIX = dir / "im_";
    s.WALKSPEED = 2.5f;
  }
  void stop(const char* code, float lat, float lon) {
    gtfs::StopRecord st;
    st.stop_id = code;
    st.stop_lat = lat;
    st.stop_lon = lon;
    t.STOP.push_back(st);
  }
  std::size_t link(int trip_no, int a, int b, float minutes) {
    StopTime st;
    st.trip_no = trip_no;
    st.a_stop = a;
    st.b_stop = b;
    st.dep_nxt = minutes;
    st.status1 = 0;
    t.stoptm.push_back(st);
    return t.stoptm.size() - 1;
  }
  std::string file(int n, const char* mode, const char* tail) const {
    return std::string(s.EXPORTPREFIX) + (n < 10 ? "000" : "00") + std::to_string(n) + mode + tail;
  }
};

TEST(AccessLinks, ExportWritesLinksAndGpxRoutes) {
  Links r;
  r.link(-1, 1, 3, 5.0f);   // walk star of centroid 1
  r.link(-1, 1, 4, 6.0f);
  r.link(-1, 2, 3, 7.0f);   // next centre: a jump line from 1 to 2
  r.link(-2, 1, 5, 8.0f);   // kiss-and-ride, a longitude west of -100
  r.link(-1, 3, 4, 2.0f);   // transfer pair, both ways
  r.link(-1, 4, 3, 2.0f);
  r.link(-1, 6, 4, 1.0f);   // from a lot: never the first node of a transfer
  r.link(-3, 1, 6, 9.0f);   // park-and-ride
  export_access_links(r.io, r.s, r.t, r.net);

  const auto wlk = read_lines(r.file(1, "WLK", ".txt"));
  ASSERT_EQ(wlk.size(), 1u + 3 * 2 + 1);
  EXPECT_EQ(wlk[0], exports::kLinkHeader);
  EXPECT_EQ(wlk[1], " 1, 2.50, -1,1        >, 40.000000,-75.000000,A         , 40.125000,-75.000000");
  EXPECT_EQ(wlk[2], " 1, 2.50, -1,A         , 40.125000,-75.000000,1        >, 40.000000,-75.000000");
  EXPECT_EQ(wlk[5].substr(0, 35), " 1, 2.50, -1,1        >, 40.000000,");  // jump 1 -> 2
  EXPECT_EQ(wlk[5].substr(46, 10), "2        >");
  // A longitude of -122.5 is written whole, not as asterisks.
  EXPECT_NE(read_lines(r.file(1, "KNR", ".txt"))[1].find(",-122.500000"), std::string::npos);

  const auto xfr = read_lines(r.file(1, "XFR", ".txt"));
  ASSERT_EQ(xfr.size(), 3u);  // the pair 3 -> 4 once, and its return segment
  EXPECT_EQ(xfr[1].substr(13, 10), "A         ");
  EXPECT_EQ(xfr[2].substr(13, 10), "B         ");

  const auto gpx = read_lines(r.file(1, "WLK", "GPX.txt"));
  ASSERT_GE(gpx.size(), 5u);
  EXPECT_EQ(gpx[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  EXPECT_NE(gpx[1].find("version=\"1.1\""), std::string::npos);
  EXPECT_NE(gpx[1].find("xmlns=\"http://www.topografix.com/GPX/1/1\""), std::string::npos);
  EXPECT_EQ(gpx.back(), "</gpx>");
  std::vector<std::string> points;
  for (const auto& l : gpx) {
    EXPECT_EQ(l.find("Invalid DateTime"), std::string::npos);
    if (l.rfind("<rtept", 0) == 0) points.push_back(l);
  }
  // Star 1: centre, A, centre, B, centre; star 2: centre, A, centre.
  ASSERT_EQ(points.size(), 8u);
  EXPECT_EQ(points[0], "<rtept lat=\" 40.000000\" lon=\"-75.000000\"><name>00000001-1        &gt;</name></rtept>");
  EXPECT_NE(points[1].find("<name>00000002-A</name>"), std::string::npos);
  EXPECT_NE(points[5].find("<name>00000007-2        &gt;</name>"), std::string::npos);
  EXPECT_TRUE(r.said("WLK        8 GPX Records written"));
  EXPECT_TRUE(r.said("XFR        3 GPX Records written"));
}

TEST(AccessLinks, RecordLimitStartsNewFilePairs) {
  Links r;
  r.s.MAXEXPORTRECORDS = 4;
  for (int k = 0; k < 5; ++k) r.link(-1, 1 + k % 2, 3 + k % 3, 5.0f);
  export_access_links(r.io, r.s, r.t, r.net);
  int pairs = 0;
  for (int n = 1; fs::exists(r.file(n, "WLK", "GPX.txt")); ++n, ++pairs) {
    const auto gpx = read_lines(r.file(n, "WLK", "GPX.txt"));
    EXPECT_EQ(gpx[0].rfind("<?xml", 0), 0u);
    EXPECT_EQ(gpx[gpx.size() - 2], "</rte>");
    EXPECT_EQ(gpx.back(), "</gpx>");
    EXPECT_EQ(read_lines(r.file(n, "WLK", ".txt"))[0], exports::kLinkHeader);
  }
  EXPECT_EQ(pairs, 3);
  // A limit above the start count still opens a file before the first point.
  Links big;
  big.s.MAXEXPORTRECORDS = 2000000;
  big.link(-1, 1, 3, 5.0f);
  export_access_links(big.io, big.s, big.t, big.net);
  EXPECT_EQ(read_lines(big.file(1, "WLK", ".txt")).size(), 3u);
}

TEST(AccessLinks, OldExportsDeletedOnlyByTheirOwnNames) {
  Links r;
  fs::create_directories(r.dir / "sub");
  const std::vector<std::string> gone = {"ex_0001WLK.txt", "ex_0042WLKGPX.txt"};
  const std::vector<std::string> kept = {"ex_abcdWLK.txt", "ex_0001WLKTIM.txt", "ex_0001KNR.txt",
                                         "other0001WLK.txt", "sub/ex_0001WLK.txt"};
  for (const auto& n : gone) write_file(r.dir / n, "x");
  for (const auto& n : kept) write_file(r.dir / n, "x");
  EXPECT_EQ(exports::delete_old_exports(r.s.EXPORTPREFIX, 1), 2);
  for (const auto& n : gone) EXPECT_FALSE(fs::exists(r.dir / n)) << n;
  for (const auto& n : kept) EXPECT_TRUE(fs::exists(r.dir / n)) << n;
}

TEST(AccessLinks, UnwritableExportEndsTheRun) {
  Links r;
  r.link(-1, 1, 3, 5.0f);
  r.s.EXPORTPREFIX = r.dir / "missing/ex_";
  const std::string err = run_error([&] { export_access_links(r.io, r.s, r.t, r.net); });
  EXPECT_EQ(err, "Unable to open export Non-Transit link file:" + (r.dir / "missing/ex_0001WLKGPX.txt").substr(0, 50));
}

// An import line: the export's columns, a column not read, the time.
std::string import_line(int kind, float speed, int trip, const char* a, float alat, float alon, const char* b,
                        float blat, float blon, float minutes) {
  char buf[300];
  std::snprintf(buf, sizeof buf, "%d,%.2f,%d,%s,%.6f,%.6f,%s,%.6f,%.6f,x,%.3f", kind, speed, trip, a, alat, alon, b,
                blat, blon, minutes);
  return buf;
}

TEST(AccessLinks, ImportSetsTimesOfMatchingConnectors) {
  Links r;
  const auto walk = r.link(-1, 1, 3, 5.0f);
  const auto walk_back = r.link(-1, 3, 1, 5.0f);
  const auto knr = r.link(-2, 1, 4, 4.0f);
  const auto xfer = r.link(-1, 3, 4, 2.0f);
  const auto xfer_back = r.link(-1, 4, 3, 2.0f);
  const std::string h = std::string(exports::kLinkHeader) + ",x,Time\r\n";
  // 10 minutes at 3.0 mph is 12 minutes at the run's 2.5.
  write_file(access_file_name(r.s.IMPORTPREFIX, 1, 1, "TIM.txt"),
             h + import_line(1, 3.0f, -1, "1        >", 40.0f, -75.0f, "A", 40.125f, -75.0f, 10.0f) + "\r\n" +
                 // Coordinates off by more than 0.0001 degree: read, not matched.
                 import_line(1, 3.0f, -1, "1        >", 40.001f, -75.0f, "A", 40.125f, -75.0f, 1.0f) + "\r\n" +
                 // No speed, or a negative time: read, never applied.
                 import_line(1, 0.0f, -1, "1        >", 40.0f, -75.0f, "A", 40.125f, -75.0f, 1.0f) + "\r\n" +
                 import_line(1, 3.0f, -1, "1        >", 40.0f, -75.0f, "A", 40.125f, -75.0f, -4.0f) + "\r\n");
  // Two files of one kind: the smaller time wins; a larger one does not replace it.
  write_file(access_file_name(r.s.IMPORTPREFIX, 1, 2, "TIM.txt"),
             h + import_line(2, 25.0f, -2, "1        >", 40.0f, -75.0f, "B", 40.1875f, -75.0f, 3.0f) + "\r\n");
  write_file(access_file_name(r.s.IMPORTPREFIX, 2, 2, "TIM.txt"),
             h + import_line(2, 25.0f, -2, "1        >", 40.0f, -75.0f, "B", 40.1875f, -75.0f, 3.5f) + "\r\n");
  // A trip number of a transit trip never rewrites its stop time.
  write_file(access_file_name(r.s.IMPORTPREFIX, 1, 4, "TIM.txt"),
             h + import_line(4, 2.5f, -1, "A", 40.125f, -75.0f, "B", 40.1875f, -75.0f, 1.5f) + "\r\n" +
                 import_line(4, 2.5f, 1, "A", 40.125f, -75.0f, "B", 40.1875f, -75.0f, 0.5f) + "\r\n");
  import_access_links(r.io, r.s, r.t, r.net);

  auto at = [&](std::size_t i) { return r.t.stoptm[i]; };
  EXPECT_FLOAT_EQ(at(walk).dep_nxt, 12.0f);
  EXPECT_EQ(at(walk).status1, 1);
  EXPECT_FLOAT_EQ(at(walk_back).dep_nxt, 12.0f);  // walk links are matched both ways
  EXPECT_FLOAT_EQ(at(knr).dep_nxt, 3.0f);
  EXPECT_FLOAT_EQ(at(xfer).dep_nxt, 1.5f);
  EXPECT_FLOAT_EQ(at(xfer_back).dep_nxt, 1.5f);
  EXPECT_FLOAT_EQ(at(0).dep_nxt, 50.0f);
  EXPECT_TRUE(r.said("   WLK:       4 records read,        2 records matched"));
  EXPECT_TRUE(r.said("   KNR:       2 records read,        2 records matched"));
  EXPECT_TRUE(r.said("   PNR:       0 records read,        0 records matched"));
  EXPECT_TRUE(r.said("   XFR:       2 records read,        2 records matched"));
  EXPECT_TRUE(r.reported("Attempting to open import file: " + access_file_name(r.s.IMPORTPREFIX, 3, 2, "TIM.txt")));

  // With estimates only, the imported connectors stay out of the next export.
  r.s.EXPORTESTIMATEONLY = 1;
  export_access_links(r.io, r.s, r.t, r.net);
  EXPECT_FALSE(fs::exists(r.file(1, "WLK", ".txt")));
  EXPECT_TRUE(r.said("WLK        0 GPX Records written"));
}

// What the export writes, with times added, reads back into every connector.
TEST(AccessLinks, ExportedFilesImportBack) {
  Links r;
  r.link(-1, 1, 3, 5.0f);
  r.link(-1, 2, 4, 5.0f);
  r.link(-3, 2, 6, 9.0f);
  r.s.EXPORTESTIMATEONLY = 0;
  export_access_links(r.io, r.s, r.t, r.net);
  for (auto [mode, kind] : {std::pair{"WLK", 1}, std::pair{"PNR", 3}}) {
    std::string text;
    for (const auto& l : read_lines(r.file(1, mode, ".txt"))) text += l + (text.empty() ? "\r\n" : ",,4.0\r\n");
    write_file(access_file_name(r.s.IMPORTPREFIX, 1, kind, "TIM.txt"), text);
  }
  import_access_links(r.io, r.s, r.t, r.net);
  for (std::size_t i = 1; i < r.t.stoptm.size(); ++i) {
    EXPECT_EQ(r.t.stoptm[i].status1, 1) << i;
    EXPECT_FLOAT_EQ(r.t.stoptm[i].dep_nxt, 4.0f) << i;
  }
}

}  // namespace
}  // namespace export_test
