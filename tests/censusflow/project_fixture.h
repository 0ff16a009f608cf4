// A small census-extraction project written by the tests: control file, zone
// data, district and station tables and census Part 1, 2 and 3 files in the
// census layouts, in a temporary folder.
#pragma once

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fixture {

namespace fs = std::filesystem;

// Puts text at column col (from 1), padding the line with blanks.
inline void put(std::string& line, int col, const std::string& text) {
  // col must be at least 1; 0 would wrap to a huge offset.
  const std::size_t at = static_cast<std::size_t>(col - 1);
  // The line only grows, so fields can be put in any order; a later put overwrites what already
  // stands in its columns.
  if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
  line.replace(at, text.size(), text);
}

// Text longer than w is returned whole, not cut, and then runs into the next field of the line.
inline std::string right(const std::string& s, int w) {
  return s.size() >= static_cast<std::size_t>(w) ? s : std::string(w - s.size(), ' ') + s;
}
// Fixed notation with d decimals, rounded: num(1.0, 10, 4) gives "1.0000" after four blanks.
inline std::string num(double v, int w, int d = 0) {
  std::ostringstream o;
  o.setf(std::ios::fixed);
  o.precision(d);
  o << v;
  return right(o.str(), w);
}

using Table = std::array<std::array<double, 8>, 4>;  // [class][means]

// A worker table whose rows 2-4 split row 1 as 50/30/20 and whose total
// column is the sum of the others: unchanged by the clipping's rebalance.
inline Table table_of(const std::array<double, 8>& means_row) {
  // Entry 0 of means_row is ignored, as column 0 is the computed total. For {0, 5, 0, ...} column
  // 1 holds 5, 2.5, 1.5 and 1, and the totals come out the same.
  Table t{};
  const double shares[3] = {0.5, 0.3, 0.2};
  for (int m = 1; m < 8; ++m) {
    t[0][m] = means_row[m];
    for (int c = 1; c <= 3; ++c) t[c][m] = means_row[m] * shares[c - 1];
  }
  for (int c = 0; c < 4; ++c) {
    double sum = 0;
    for (int m = 1; m < 8; ++m) sum += t[c][m];
    t[c][0] = sum;
  }
  return t;
}

// A Part 3 line in the census layout (tract layout, or block-group layout).
inline std::string part3_line(bool block_group_layout, int res_county, const std::string& res_zone,
                              int work_county, const std::string& work_zone, const Table& val,
                              const std::array<double, 9>& mtt = {},
                              const std::array<double, 9>& att = {}) {
  std::string l;
  put(l, 13, right(std::to_string(res_county), 6));
  put(l, 51, right(std::to_string(work_county), 6));
  // Both zone fields stand eight columns further right in the block-group layout; the other fields
  // do not move.
  put(l, block_group_layout ? 44 : 36, res_zone);
  put(l, block_group_layout ? 82 : 74, work_zone);
  // The 32 cells run class by class, nine columns each: n = 9 is class 1, means 1, at column 181.
  for (int n = 0; n < 32; ++n) put(l, 100 + 9 * n, num(val[n / 8][n % 8], 9, 2));
  for (int j = 1; j <= 8; ++j) {
    // Only every fourth field is filled and those between stay blank: j = 2 gives n = 4, columns
    // 955 and 1683. Entry 0 of mtt and att is not used.
    const int n = 4 * (j - 1);
    // Written times ten without a point, so 12.5 becomes 125.
    put(l, 919 + 9 * n, num(mtt[j] * 10, 9));  // one implied decimal
    put(l, 1639 + 11 * n, num(att[j], 11));
  }
  return l;
}

// A Part 1 line: six pairs of (workers, worked at home).
inline std::string part1_line(const std::string& sumlevel, const std::string& county6,
                              const std::string& zone, const std::array<int, 6>& tot,
                              const std::array<int, 6>& home, bool tz = false) {
  std::string l;
  put(l, 1, "C1   ");
  put(l, 6, sumlevel);
  put(l, 9, county6);
  put(l, tz ? 52 : 32, zone);
  // Each pair starts 99 columns after the one before. The last one, k = 5, stands at 4599 and 4689
  // and ends the line at column 4697, the length the program asks for.
  for (int k = 0; k < 6; ++k) {
    put(l, 4104 + 99 * k, right(std::to_string(tot[k]), 9));
    put(l, 4194 + 99 * k, right(std::to_string(home[k]), 9));
  }
  return l;
}

// The second count ends at column 602, the full length of the layout; a shorter line is refused.
inline std::string part2_line(const std::string& sumlevel, const std::string& county6,
                              const std::string& zone, int a, int b, bool tz = false) {
  std::string l;
  put(l, 6, sumlevel);
  put(l, 9, county6);
  put(l, tz ? 52 : 32, zone);
  put(l, 441, right(std::to_string(a), 9));
  put(l, 594, right(std::to_string(b), 9));
  return l;
}

// Filled by position in the tests, so the order of the fields matters: swapping two of the same
// type, such as lat and lon, would still compile and silently change the data.
struct ZoneLine {
  int county;
  std::string ctpp_zone;
  // Number of the Part 3 file for this zone, from 1 to 10.
  int cfn;
  double area;
  std::array<double, 3> coverage;
  double lat, lon;
  std::string zone_id;
  std::string type;
  double pop, emp;
};

inline std::string zone_line(const ZoneLine& z) {
  std::string l;
  put(l, 1, right(std::to_string(z.county), 6));
  put(l, 9, z.ctpp_zone);
  put(l, 16, right(std::to_string(z.cfn), 3));
  put(l, 19, num(z.area, 10, 4));
  for (int i = 0; i < 3; ++i) put(l, 29 + 8 * i, num(z.coverage[i], 8, 4));
  // Latitude comes first here, while station_line puts the longitude first.
  put(l, 53, num(z.lat, 20, 6) + num(z.lon, 20, 6));
  put(l, 93, right(std::to_string(z.county), 5));
  // Seven columns, 98 to 104; a longer identifier would lose its end to the type at 105.
  put(l, 98, z.zone_id);
  put(l, 105, z.type);
  put(l, 107, num(z.pop, 12, 1));
  put(l, 119, num(z.emp, 12, 1));
  return l;
}

inline std::string district_line(int county, const std::string& zone7, const std::string& clone) {
  std::string l;
  put(l, 1, "District name");
  put(l, 19, right(std::to_string(county), 5));
  put(l, 24, zone7);
  put(l, 31, "  1");
  // Without a clone the line simply ends at column 33, so the reader also meets lines that stop
  // before this field.
  if (!clone.empty()) put(l, 84, clone);
  return l;
}

inline std::string station_line(int id, double lon, double lat, const std::string& name, int use,
                                int is_new) {
  std::string l;
  put(l, 1, right(std::to_string(id), 10));
  put(l, 11, num(lon, 20, 6));
  put(l, 31, num(lat, 19, 6));
  // Room for 20 characters; the use code at column 71 overwrites the rest.
  put(l, 51, name);
  put(l, 71, right(std::to_string(use), 3));
  put(l, 74, right(std::to_string(is_new), 3));
  return l;
}

// Replaces the file and puts eol after every line, the last one included. Binary mode keeps the
// line ends as given on every platform.
inline void write_lines(const fs::path& p, const std::vector<std::string>& lines,
                        const char* eol = "\r\n") {
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary);
  for (const auto& l : lines) f << l << eol;
}

// A missing file gives an empty string, not an error.
inline std::string read_text(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Accepts both CR LF and LF ends. A line end at the close of the file adds no empty line, so the
// size is the number of lines.
inline std::vector<std::string> read_lines(const fs::path& p) {
  std::vector<std::string> out;
  std::ifstream f(p, std::ios::binary);
  std::string l;
  while (std::getline(f, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

// A fresh project folder under the system's temporary folder.
inline fs::path make_project(const std::string& name) {
  // The process number keeps test programs that run at the same time out of each other's folders.
  const fs::path dir = fs::temp_directory_path() /
                       ("cenflow_test_" + name + "_" + std::to_string(::getpid()));
  // Clears what an earlier use of the same name left; nothing removes the folder after the test.
  fs::remove_all(dir);
  for (const char* sub : {"Inputs", "Logfiles", "OutputData", "Scratch", "Reports"})
    fs::create_directories(dir / sub);
  return dir;
}

// The control file as the menu writes it.
inline std::string menu_control_file(const std::string& geo, const std::vector<std::string>& ctpp1,
                                     const std::vector<std::string>& ctpp2,
                                     const std::vector<std::string>& ctpp3,
                                     const std::string& extra_parms = "") {
  std::string t = "&InputFiles\n  SpecialMktsType=None\n";
  const std::vector<std::string>* parts[3] = {&ctpp1, &ctpp2, &ctpp3};
  // File numbers start at 1 in each part, as in ctpp3file(1)='p3.txt'; an empty list writes no
  // line for its part.
  for (int i = 0; i < 3; ++i)
    for (std::size_t n = 0; n < parts[i]->size(); ++n)
      t += "  ctpp" + std::to_string(i + 1) + "file(" + std::to_string(n + 1) + ")='" +
           (*parts[i])[n] + "'\n";
  // extra_parms lands inside the Parms group after the standard values. It must end with a line
  // end, or ExtractBuild=0 would be joined to its last line.
  t += "/\n \n&Parms\n  ScaleFac=1.0\n  GeographyType=" + geo +
       "\n  ScenarioLabelx=Base\n  ScenarioLabeln=NoBuild\n  ScenarioLabelb=Build\n"
       "  RunTitle='Test run, small area'\n  DirRteMiles=0.0\n  TrainRevMiles=0.0\n"
       "  TrainRevHours=0.0\n  AvgSpeed=0.0\n  TrainsPerDayPerDirection=0.0\n  SuburbCBDFlag=0.0\n"
       "  HBWGen(1)=1.6400\n  HBWGen(2)=1.4300\n  HBWGen(3)=1.5400\n  TargHBWTrnTrp(1)=100\n" +
       extra_parms + "ExtractBuild=0\nExtractCurrent=1\nExtractNoBuild=0\n/\n \n";
  return t;
}

// Census Part 1 and Part 2 tables ("Inputs/p1.txt", "Inputs/p2.txt") with a
// record of no workers for each tract given (county code in 6 characters,
// tract in 6).
inline void write_part12(const std::filesystem::path& dir,
                         const std::vector<std::pair<std::string, std::string>>& tracts) {
  std::vector<std::string> p1, p2;
  for (const auto& [county, tract] : tracts) {
    // The counts are zero, so the tracts are present in both tables without adding workers.
    p1.push_back(part1_line("140", county, tract, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}));
    p2.push_back(part2_line("140", county, tract, 0, 0));
  }
  write_lines(dir / "Inputs/p1.txt", p1);
  write_lines(dir / "Inputs/p2.txt", p2);
}

}  // namespace fixture
