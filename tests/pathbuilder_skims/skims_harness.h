// Small projects run through the whole SKEDNET program: a hand-made feed on
// one meridian, a zone file, a control file; then the skim set is read back
// by byte position and by column.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/support/test_files.h"
#include "tests/support/zone_data.h"

namespace skims_test {

namespace fs = std::filesystem;

using tarvo_test::read_lines;
using tarvo_test::TempDir;
using tarvo_test::write_file;
inline std::string read_bytes(const std::string& path) { return tarvo_test::read_file(path); }

// Latitudes and longitudes in this folder are whole multiples of 1/512
// degree, so that they are exact in single precision: the hand values then
// depend on the distance rule only.
inline constexpr double kStep = 1.0 / 512.0;

// One ZoneData.asc record: FIPS, TAZ, CFN, area, coverages, latitude,
// longitude (written exactly), zone key.
inline std::string zone_line(const std::string& key, double lat, double lon) {
  return tarvo_test::zone_line(key, lat, lon, 9);
}

inline std::string fmt9(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.9f", v);
  return buf;
}

// A project folder: feed/, OutputData/TZ_ZoneData.asc, Logfiles/, the control
// file in Scratch/ and the skim set under Skims/ with the menu's kind of root.
struct Project {
  TempDir root;
  std::string feed = root / "feed/";
  std::string logs = root / "Logfiles/";
  std::string prefix = root / "Skims/PK_TR_EXST_";

  Project() { fs::create_directories(root / "Logfiles"); fs::create_directories(root / "Skims"); }

  void file(const std::string& name, const std::string& text) { write_file(feed + name, text); }
  void zones(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    write_file(root / "OutputData/TZ_ZoneData.asc", text);
  }
  // A weekday service on 2019-03-05 (a Tuesday), the period 07:30 for 180
  // minutes, one time sample, walk access only unless `extra` says otherwise.
  std::string control(const std::string& extra) {
    const std::string path = root / "Scratch/Skednet01.ctl";
    write_file(path, "SystemName=Skims\r\nGTFRootSuffix= \r\nGTFRoot=" + feed + "\r\nGTFCalendarDay=20190305\r\n" +
                         "TAZRoot=" + root / "OutputData/TZ_" + "\r\nOutputRoot=" + prefix +
                         "\r\nStartHR=07\r\nStartMIN=30\r\nMaxTripMIN=180\r\n"
                         "AccessTypeLow=1\r\nAccessTypeHigh=1\r\n" +
                         extra);
    return path;
  }
  // Runs SKEDNET as the menu does; the exit code.
  int run(const std::string& control_path) {
    ::setenv("TARVOLogfileDirectory", logs.c_str(), 1);
    ::setenv("TARVO_UI", "console", 1);
    return platform::run_and_wait({std::string(TARVO_PROGRAM_DIR) + "/SKEDNET", control_path, "Run", "01"});
  }
  std::vector<std::string> log_lines() { return read_lines(logs + "skednet01.log"); }
  std::string skim(const std::string& name) { return prefix + name; }
};

// A calendar that runs weekdays of 2019.
inline std::string weekday_calendar() {
  return "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\r\n"
         "WKDY,1,1,1,1,1,0,0,20190101,20191231\r\n";
}

// One binary skim record, read field by field at the byte positions of the
// record layout (little-endian; start columns counted from 1 in comments).
struct SkimRec {
  int mode = 0;
  std::string itaz, jtaz;
  float acc = 0, xfw = 0, egr = 0, wt1 = 0, wtx = 0, fg = 0, bus = 0, nboard = 0;
  std::int32_t istop[4]{}, jstop[4]{};
  int legmode[4]{};
  std::int32_t trip[4]{};
  int project = 0;
};

inline std::uint32_t le32(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
inline std::int16_t le16(const std::string& b, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
inline float lef(const std::string& b, std::size_t at) {
  const std::uint32_t u = le32(b, at);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// The records of a binary skim of `length`-byte records.
inline std::vector<SkimRec> read_skim(const std::string& path, std::size_t length = 116) {
  const std::string b = read_bytes(path);
  std::vector<SkimRec> out;
  for (std::size_t o = 0; o + length <= b.size(); o += length) {
    SkimRec r;
    r.mode = le16(b, o + 0);       // MODE, column 1
    r.itaz = b.substr(o + 2, 12);  // ITAZ, column 3
    r.jtaz = b.substr(o + 14, 12); // JTAZ, column 15
    r.acc = lef(b, o + 26);        // ACC_TIME, column 27
    r.xfw = lef(b, o + 30);
    r.egr = lef(b, o + 34);
    r.wt1 = lef(b, o + 38);
    r.wtx = lef(b, o + 42);
    r.fg = lef(b, o + 46);
    r.bus = lef(b, o + 50);
    r.nboard = lef(b, o + 54);     // N__BOARD, column 55
    for (std::size_t k = 0; k < 4; ++k) {
      r.istop[k] = static_cast<std::int32_t>(le32(b, o + 58 + 8 * k));  // ISTOP_NO-0k, column 59 + 8(k-1)
      r.jstop[k] = static_cast<std::int32_t>(le32(b, o + 62 + 8 * k));
      r.legmode[k] = le16(b, o + 90 + 2 * k);                           // MODE-0k, column 91 + 2(k-1)
      r.trip[k] = static_cast<std::int32_t>(le32(b, o + 98 + 4 * k));   // TRIP_NO-0k, column 99 + 4(k-1)
    }
    r.project = le16(b, o + 114);  // PROJECTFLG, column 115
    out.push_back(r);
  }
  return out;
}

// The comma-separated fields of a line; commas inside double quotes do not
// separate (the quotes are kept).
inline std::vector<std::string> csv_fields(const std::string& line) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted)
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

inline std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The number at the start of a fixed-column field.
inline long field_int(const std::string& line, std::size_t from, std::size_t width) {
  return std::stol(line.substr(from - 1, width));
}

}  // namespace skims_test
