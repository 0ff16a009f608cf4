// The population and employment output: the zone table of the census
// workers and employees and the population and employment of the base year
// and the three scenarios (a fixed-column text table with its dictionary),
// and its district summary in the results report.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "common/table_dictionary.h"
#include "model/report/headers.h"
#include "model/report/text_file.h"

namespace tarvo::model {

struct MODELCOMMON;

namespace report {

inline constexpr int kPopEmpRecordLength = 112;

// The dictionary of the zone table; `yearname` holds the name prefixes of
// the base year and the three scenarios. Every column is declared whatever
// the number of scenarios.
common::TableDictionary popemp_dictionary(const std::array<std::string, 4>& yearname);
// Its text: the suite's dictionary form, the last field line without the
// closing comma.
std::string popemp_dictionary_text(const common::TableDictionary& d);

// One zone of the table: the 12-character key, the existing scenario's
// census workers and employees, population and employment of years 0..3.
struct PopEmpZone {
  std::string key;
  float workers = 0.0f, employees = 0.0f;
  std::array<float, 4> population{}, employment{};
};
// The 112-character record (no line end).
std::string popemp_record(const PopEmpZone& z);

// District sums (districts 1..98 at d, the total at 99) and the zone
// database totals, by year column 0..3.
struct PopEmpSums {
  std::array<std::array<double, 100>, 4> workers{}, employees{}, population{}, employment{};
  std::array<double, 4> db_workers{}, db_employees{}, db_population{}, db_employment{};
};

// Section 12's table: districts 1..last_district with their labels
// (district d at d), the Total row and the zone database totals, for year
// columns 0..ncity.
struct PopEmpReport {
  int ncity = 3;
  int last_district = 0;
  const std::array<std::string, 100>* names = nullptr;
  std::array<std::string, 4> yearname;
  std::string APPLICATIONNAME, run_label;
};
void write_popemp_section(TextFile& out, ReportHead& head, const PopEmpReport& r, const PopEmpSums& s);

}  // namespace report

// Writes the zone table and its dictionary under OutputPopEmp and section 12
// of the report. A file that cannot be written ends the run with its message.
void write_popemp_output(MODELCOMMON& mc);

}  // namespace tarvo::model
