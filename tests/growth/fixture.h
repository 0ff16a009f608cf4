// Small growth projects written by the tests into a temporary folder: a
// growth-factor table, a district table, a zone-to-zone table in either
// form with its companions, a four-year special-market table and the
// control file.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "common/zonepair/special_market_record.h"
#include "common/zonepair/zone2zone_record.h"

namespace growth_test {

struct ZoneRow {
  std::string key;                 // 12 characters
  double pop_base, pop_curr, pop_run;
  double emp_base, emp_curr, emp_run;
  int district;
  float lat, lon;
  std::string clone;               // CloneTAZ text, blank for none
};

struct PairRow {
  std::string p, a;
  std::array<float, 16> jtw;       // JTW_NM_0 .. JTW_All_ALL
  float bus_time = 10.0f;
  std::array<float, 8> years = {5, 10, 6, 12, 7, 14, 8, 16};
};

// Flows of one pair by car group, all modes summing to the group totals.
PairRow pair(const std::string& p, const std::string& a, float c0, float c1, float c2);

class Project {
 public:
  Project();
  ~Project();
  std::filesystem::path dir;
  std::string path(const std::string& name) const { return (dir / name).string(); }

  // Forecast k columns get the run-year values for every run year option
  // but the current year, which gets pop_curr and emp_curr.
  void write_factors(const std::vector<ZoneRow>& zones, const std::string& name = "factors.asc");
  void write_districts(const std::vector<ZoneRow>& zones, const std::string& name = "districts.asc");
  void write_binary_table(const std::vector<PairRow>& pairs, const std::string& stem = "z2z");
  void write_text_table(const std::vector<PairRow>& pairs, const std::string& stem = "z2zt");
  void write_special(const std::vector<common::zonepair::SPECMKT4YRECORD>& recs,
                     const std::array<int, 72>& status, const std::string& stem = "spec4");
  // A control file with the usual keys and the extra lines given.
  std::string write_control(const std::string& input, const std::string& output,
                            const std::vector<std::string>& extra, const std::string& name = "grow.ctl");
};

std::string read_file(const std::string& path);
std::vector<std::string> read_lines(const std::string& path);
std::vector<common::zonepair::ZONE2ZONERECORD> read_binary_table(const std::string& path);
std::vector<common::zonepair::SPECMKTRECORD> read_special_table(const std::string& path);

}  // namespace growth_test
