// A small skim-merge project written by the tests: a zone-to-zone table of
// three zones (nine pairs, production-major) in text or binary form, census
// blocks, an auto equivalence and auto skim, and skim sets in native or
// comma-separated form with their stop and trip listings.
#pragma once

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/zonepair/zone2zone_record.h"
#include "platform/files.h"
#include "skimmerge/skims/skim_record.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

namespace skimmerge_test {

using common::zonepair::ZONE2ZONERECORD;

// Ids in ascending order. An index into this array is the zone number less one, so the pair p, a
// is record 3 * p + a of the table: pair 1-2 is record 1 and pair 3-1 is record 6.
inline const std::array<std::string, 3> kZones = {"480010000001", "480010000002", "480010000003"};

// Cuts as well as pads: the result has exactly n characters, and a longer string loses its tail.
inline std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

using tarvo_test::read_file;
using tarvo_test::write_file;

// The header line of a comma-separated skim file.
inline const std::string kCsvHeader =
    "AccessType,TAZ_i,TAZ_j,access_time,xfer_walk,egress_walk,wait_1,wait_xfer,ivtt,ivttTRAM,ivttMETRO,"
    "ivttRAIL,ivttBUS,ivttFERRY,ivttCABLECAR,ivttGONDOLA,ivttFUNICULAR,ivttOTHER,n_board,early_time,modes\r\n";

// Sixteen times/boardings counting up from base.
inline std::array<double, 16> csv_times(double base) {
  // In header order, base 1 gives access_time 1, ivtt 6, ivttTRAM 7, ivttBUS 10, ivttOTHER 15 and
  // n_board 16. Expected sums in the tests are built from these positions.
  std::array<double, 16> c{};
  for (std::size_t i = 0; i < 16; ++i) c[i] = base + static_cast<double>(i);
  return c;
}

// One comma-separated skim line: access, zones, 16 times/boardings, legs.
struct CsvLeg {
  int type = -1;
  std::string trip, istop, jstop;
};
inline std::string csv_skim_line(int access, const std::string& i, const std::string& j,
                                 const std::array<double, 16>& c4to19, const std::vector<CsvLeg>& legs) {
  std::string s = std::to_string(access) + "," + i + "," + j;
  // Width 0 leaves out leading blanks, so 3 is written as "3.00"; the csv overflow case searches
  // for ",3.00," and depends on it.
  for (double v : c4to19) s += "," + common::format_f(v, 0, 2);
  s += ",0,1";  // early_time, modes
  // Five legs of seven fields are written whatever the number given, which keeps the last two
  // fields in their columns. A sixth leg would be dropped without a word.
  for (std::size_t k = 0; k < 5; ++k) {
    if (k < legs.size())
      s += "," + std::to_string(legs[k].type) + ",R" + std::to_string(k) + "," + legs[k].trip + "," +
           legs[k].istop + "," + legs[k].jstop + ",3,10";
    else
      s += ",,,,,,,";
  }
  // No line end is added; callers append "\r\n" themselves.
  return s + ",STA,1.50";
}

struct Project {
  // Must stay ahead of P, whose initializer reads folder.path: members are initialized in the
  // order they are declared.
  TempFolder folder;
  std::string P;  // project folder with its trailing '/'
  // Set this before write_table and leave it alone afterwards, since table_path chooses .bin or
  // .asc by it.
  bool binary = true;
  // sub: a folder inside the temporary one (it may hold blanks).
  explicit Project(const std::string& sub = "") : P(folder.path + "/" + sub) {}

  // The eight arguments go by position: tests change 0 and 2 (project folder), 5 (code) and 7
  // (label). The subfolders end in a backslash while the helpers below build the same paths with
  // '/'.
  std::vector<std::string> args(const std::string& code = "EXST") const {
    return {P, "Skims\\", P, "OutputData\\", "OutputData\\", code, "TZ", "LBL"};
  }
  std::string out(const std::string& name) const { return P + "OutputData/" + name; }
  // For example, set "PK_TR_" with suffix "WLKskim.bin" gives
  // Skims/TZ_LBL_TARVO_Path_PK_TR_EXSTWLKskim.bin. Converted tables carry no code, so tests pass
  // "" for them.
  std::string skims(const std::string& set, const std::string& suffix, const std::string& code = "EXST") const {
    return P + "Skims/TZ_LBL_TARVO_Path_" + set + code + suffix;
  }
  std::string table_path(const std::string& code = "EXST") const {
    return out("TZ_LBL_Zone2Zone" + code + (binary ? ".bin" : ".asc"));
  }

  // The nine pairs with areas 2, 0 and -1 square miles for zones 1..3 and
  // stale skim values that the merge must clear.
  std::vector<ZONE2ZONERECORD> records() const {
    std::vector<ZONE2ZONERECORD> v;
    const float area[3] = {2.0f, 0.0f, -1.0f};
    for (int p = 0; p < 3; ++p)
      for (int a = 0; a < 3; ++a) {
        ZONE2ZONERECORD r;
        common::zonepair::set_text(r.CITY_CODE, "CITY");
        common::zonepair::set_text(r.P_ZONE, kZones[p]);
        common::zonepair::set_text(r.A_ZONE, kZones[a]);
        r.P_DISTRICT = p + 1;
        r.A_DISTRICT = a + 1;
        r.INFLOAT1[4] = area[p];
        r.INFLOAT1[5] = area[a];
        r.INFLOAT1[20] = 7.25f;  // a census flow, kept
        // A zone without a census line keeps the -5, which is how the tests tell "left alone" from
        // "computed".
        for (int i = 6; i < 10; ++i) r.INFLOAT1[static_cast<std::size_t>(i)] = -5.0f;  // blocks, factors
        // Covers the two auto columns, 32 and 33, and then 162 skim measures: six blocks of three
        // access modes with nine measures each.
        for (int i = 32; i < 196; ++i) r.INFLOAT1[static_cast<std::size_t>(i)] = 99.0f;
        r.ININTEGER1.fill(77);
        r.YEAR.fill(55.0f);
        r.ININTEGER2.fill(3);
        for (auto& id : r.STOPID) id.fill('X');
        v.push_back(r);
      }
    return v;
  }

  // The .asc file is written in both forms. For a binary table it holds only a notice and the path
  // of the .bin file, whose records follow each other without separators; for a text table it
  // holds the records, one per line.
  void write_table(const std::string& code = "EXST") {
    const auto recs = records();
    const std::string asc = out("TZ_LBL_Zone2Zone" + code + ".asc");
    if (binary) {
      write_file(asc, "See binary zone2zone file\r\n" + table_path(code) + "\r\n");
      std::string bytes;
      for (const auto& r : recs) {
        std::array<unsigned char, common::zonepair::kBinaryRecordLength> b{};
        common::zonepair::pack_binary(r, b);
        bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
      }
      write_file(table_path(code), bytes);
    } else {
      std::string text;
      for (const auto& r : recs) text += common::zonepair::format_text(r) + "\r\n";
      write_file(asc, text);
    }
  }

  // Each line is a 12-character id and a count right-adjusted in ten columns. Zone 3 comes before
  // zone 1, so the lines are not in table order.
  void write_blocks() {
    // Zone 3 counted twice on purpose is not needed; zone 2 is absent.
    write_file(out("TZ_CensusBlocksinTAZ.asc"),
               kZones[2] + "        30\r\n" + kZones[0] + "        10\r\n");
  }

  // Zones 1 and 2 in auto zone 1, zone 3 in auto zone 2.
  void write_auto() {
    // The last id is not in the table and has auto zone 0.
    write_file(out("TZ_TARVO_PATH_Auto_Equiv.csv"),
               "\"" + kZones[0] + "\",1\r\n\"" + kZones[1] + "\",1\r\n\"" + kZones[2] + "\",2\r\n\"480019999999\",0\r\n");
    // Fields are from, to, then distance and time, with up to three more such pairs for later
    // years. Only 1-2 has all four; the other rows stop after the first.
    write_file(P + "Inputs/TARVO_PATH_AUTO_SKIM.CSV",
               "1,1,1.5,3\r\n1,2,10,20,11,21,12,22,13,23\r\n2,1,9.5,19\r\n2,2,0.5,2\r\n");
  }

  // Native set: marker, three tables and dictionaries, listings.
  void write_native_set(const std::string& set, const std::array<std::vector<skimmerge::SkimRecord>, 3>& by_access,
                        int wlk_length = 120) {
    // The text of skim.csv marks the set as native. A test that overwrites it with skim lines
    // turns the set into a comma-separated one, even with the binary tables still in place.
    write_file(skims(set, "skim.csv"), " Skims contained in binary files organized by access mode\r\n");
    const char* acc[3] = {"WLK", "KNR", "PNR"};
    for (int a = 0; a < 3; ++a) {
      // The four bytes between 116 and 120 are the fare, so only the walk table can carry one. The
      // length must agree in the dictionary, the buffer and the flag given to pack_native.
      const int length = a == 0 ? wlk_length : 116;
      write_file(skims(set, std::string(acc[a]) + "skim.dcb"), "  \r\n" + std::to_string(length) + "\r\n");
      std::string bytes;
      for (const auto& r : by_access[static_cast<std::size_t>(a)]) {
        std::vector<std::uint8_t> b(static_cast<std::size_t>(length));
        skimmerge::pack_native(r, b.data(), length == 120);
        bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
      }
      write_file(skims(set, std::string(acc[a]) + "skim.bin"), bytes);
    }
    // Each stop line is 164 characters without its line end, a figure the cut-listing case quotes.
    std::string stops = "stop_no,stop_id,orig_stop_id,stop_name,stop_desc,stop_pnrtype,stop_used,stop_usedFG,stop_lat,stop_lon\r\n";
    for (int n = 1; n <= 4; ++n)
      stops += common::format_i(n, 10) + "," + pad(set.substr(0, 2) + "STOP" + std::to_string(n), 10) + "," +
               pad("gtfs" + std::to_string(n), 25) + "," + pad("Stop " + std::to_string(n), 40) + "," +
               pad("", 40) + ", 0, 1, 1,   30.000000,  -97.000000\r\n";
    write_file(skims(set, "SKIMstops.txt"), stops);
    // Each trip line is 256 characters without its line end, also quoted by a cut-listing case.
    std::string trips = "trip_no,trip_id,...\r\n";
    for (int n = 1; n <= 2; ++n)
      trips += common::format_i(n, 10) + "," + pad("TRIP" + std::to_string(n), 10) + "," + pad("g", 25) +
               common::format_i(n, 10) + "," + pad("ROUTE" + std::to_string(n), 10) + "," + pad("groute", 25) + "," +
               pad("10", 40) + "," + pad("Main St", 40) + "," + pad("", 40) + "," + " 3" + "," + " 1" + "," +
               common::format_f(400.5, 10, 4) + "," + common::format_f(460.25, 10, 4) + "," +
               common::format_f(12.5, 10, 4) + "\r\n";
    write_file(skims(set, "SKIMtrips.txt"), trips);
  }
};

// access 1, 2 and 3 belong in the WLK, KNR and PNR tables; p and a count from 0. The eight times
// run from base to base + 7.
inline skimmerge::SkimRecord native(int access, int p, int a, float base) {
  skimmerge::SkimRecord r;
  r.access = static_cast<std::int16_t>(access);
  r.itaz = kZones[static_cast<std::size_t>(p)];
  r.jtaz = kZones[static_cast<std::size_t>(a)];
  for (std::size_t m = 0; m < 8; ++m) r.times[m] = base + static_cast<float>(m);
  r.mode_in = {3, 2, 3, 1};
  // 90000 does not fit in 16 bits, so a narrowed stop number would show up in the table.
  r.istop_no = {1, 2, 3, 90000};
  r.jstop_no = {2, 3, 4, 0};
  r.trip_no = {1, 2, 0, 1};
  r.project_flag = 1;
  r.fare = 1.75f;
  return r;
}

}  // namespace skimmerge_test
