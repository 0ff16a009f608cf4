/*
 * Writes the zone table of population, employment and census workers with its dictionary, and
 * prints the district summary of the same figures. One pass over the zones in write_popemp_output
 * does both jobs: it adds each zone into a PopEmpSums and formats its table record.
 * popemp_dictionary and popemp_record describe the same layout from two sides, so a column changed
 * in one needs the same change in the other. The sums must be complete before write_popemp_section
 * prints them. With a blank output name the pass still runs, for the summary alone.
 */
#include "model/report/popemp_output.h"

#include <cerrno>
#include <cmath>
#include <limits>
#include <optional>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/model_common.h"
#include "model/model_error.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/staged_file.h"

namespace tarvo::model {
namespace report {
namespace {

using common::format_f;
using common::format_i;

// A figure truncated to an integer in 9 columns; asterisks when it does not fit.
std::string trunc9(double v) {
  // The range test comes first because converting a double that the integer type cannot hold is
  // undefined. Truncation is toward zero: 1234.9 prints as 1234 and -1234.9 as -1234.
  if (!std::isfinite(v) || std::abs(v) >= 1e15) return std::string(9, '*');
  return format_i(static_cast<std::int64_t>(std::trunc(v)), 9);
}

// Nine columns, the width of a trunc9 figure, so that a year name stands over its own column.
std::string year9(const std::string& name) { return common::pad(name, 9); }

}  // namespace

// Fields are added in record order, and their widths must match popemp_record: 12 for the key, 2 x
// 10 for the census figures and 8 x 10 for the years make 112, the header's kPopEmpRecordLength.
common::TableDictionary popemp_dictionary(const std::array<std::string, 4>& y) {
  common::TableDictionary d;
  d.add("FullTAZ", 'C', 12, 12, 0, "Blank");
  d.add("CTPP_Workers", 'R', 10, 10, 2, "Sum");
  d.add("CTPP_Employees", 'R', 10, 10, 0, "Sum");
  static constexpr std::array<const char*, 4> pop{"BaseY_Popul", "Exist_Popul", "NoBld_Popul", "Build_Popul"};
  static constexpr std::array<const char*, 4> emp{"BaseY_Emply", "Exist_Emply", "NoBld_Emply", "Build_Emply"};
  // The prefix is trimmed so that no gap is left inside the field name: "05 " gives 05BaseY_Popul.
  for (int k = 0; k < 4; ++k) d.add(common::trim(y[static_cast<std::size_t>(k)]) + pop[static_cast<std::size_t>(k)], 'R', 10, 10, 2, "Sum");
  for (int k = 0; k < 4; ++k) d.add(common::trim(y[static_cast<std::size_t>(k)]) + emp[static_cast<std::size_t>(k)], 'R', 10, 10, 2, "Sum");
  d.record_length = d.end();
  return d;
}

// Just the comma is erased; the carriage return and line feed stay. The size test keeps size() - 3
// from wrapping round on a text shorter than three characters.
std::string popemp_dictionary_text(const common::TableDictionary& d) {
  std::string text = common::format_table_dictionary(d);
  // The last field line closes without a comma.
  if (text.size() >= 3 && text.compare(text.size() - 3, 3, ",\r\n") == 0) text.erase(text.size() - 3, 1);
  return text;
}

// No separators are written, so a value is found by position alone: the base year's population,
// for example, fills columns 33 to 42.
std::string popemp_record(const PopEmpZone& z) {
  std::string r = common::pad(z.key, 12) + format_f(z.workers, 10, 2) + format_f(z.employees, 10, 2);
  for (float v : z.population) r += format_f(v, 10, 2);
  for (float v : z.employment) r += format_f(v, 10, 2);
  return r;
}

void write_popemp_section(TextFile& out, ReportHead& head, const PopEmpReport& r, const PopEmpSums& s) {
  SECTIONHEADER(out, head, 1,
                "SUMMARY OF CTPP WORKERS AND EMPLOYEES AND MPO ESTIMATES OF POPULATION AND EMPLOYMENT BY SCENARIO");
  TABLEHEADER(out, head, 1, 1, -1);
  out.line("SUMMARY OF DISTRICT LEVEL CTPP, POPULATION, AND EMPLOYMENT");
  out.line(" " + common::trim(r.APPLICATIONNAME) + " " + r.run_label);
  out.line(" ");
  // The sums have four year columns, so ncity is held to 0..3, where 0 leaves the base year alone.
  // With 3, the rule below draws 2 * 4 + 2 = 10 groups after the label: workers, employees, four
  // populations and four employments.
  const int last_year = std::clamp(r.ncity, 0, 3);
  out.line("             " + year9(r.yearname[0]) + " CTPP              MPO POPULATION                    MPO EMPLOYMENT");
  out.line("         ================= =================================== ===================================");
  out.line("                             CTPP   Existing No-Build   Build    CTPP   Existing No-Build   Build ");
  std::string line = "District  Workers Emplymnt   ";
  for (int pass = 0; pass < 2; ++pass)
    for (int k = 0; k <= last_year; ++k) line += year9(r.yearname[static_cast<std::size_t>(k)]);
  out.line(line);
  line = "========";
  for (int k = 0; k < 2 * (last_year + 1) + 2; ++k) line += " ========";
  out.line(line);
  const auto values = [&](std::string label, double w, double e, const std::array<double, 4>& pop,
                          const std::array<double, 4>& emp) {
    label += trunc9(w) + trunc9(e);
    for (int k = 0; k <= last_year; ++k) label += trunc9(pop[static_cast<std::size_t>(k)]);
    for (int k = 0; k <= last_year; ++k) label += trunc9(emp[static_cast<std::size_t>(k)]);
    out.line(label);
  };
  // The sums are stored by year and then by district, while a row needs the four years of one
  // district.
  const auto column = [](const std::array<std::array<double, 100>, 4>& a, int d) {
    std::array<double, 4> v{};
    for (std::size_t k = 0; k < 4; ++k) v[k] = a[k][static_cast<std::size_t>(d)];
    return v;
  };
  // Slot 99 holds the total, so district rows stop at 98 even when last_district is higher.
  for (int d = 1; d <= std::min(r.last_district, 98); ++d) {
    const std::string name = r.names ? (*r.names)[static_cast<std::size_t>(d)] : std::string();
    // Two digits, a dash and five characters fill the same 8 columns as "Total   " and "DB Total".
    const std::string label = format_i(d, 2) + "-" + common::pad(name, 5);
    values(label, s.workers[1][static_cast<std::size_t>(d)], s.employees[1][static_cast<std::size_t>(d)],
           column(s.population, d), column(s.employment, d));
  }
  values("Total   ", s.workers[1][99], s.employees[1][99], column(s.population, 99), column(s.employment, 99));
  out.line("Total of zonal database including unassigned districts");
  values("DB Total", s.db_workers[1], s.db_employees[1], s.db_population, s.db_employment);
}

}  // namespace report

void write_popemp_output(MODELCOMMON& mc) {
  using namespace report;
  const ControlSettings& c = mc.control;
  const std::string stem = common::trim(c.OUTPUTPOPEMP);
  const ZoneInputs& zi = mc.inputs.zones;
  std::array<std::string, 4> yearname;
  for (int k = 0; k < 4; ++k) yearname[static_cast<std::size_t>(k)] = c.YEARNAME(k);

  // The utilities file is complete before the zone table is written.
  if (mc.files.UTILITIES.is_open() && !mc.files.UTILITIES.close())
    model_error(mc, platform::with_cause("Unable to write output utilities file: " + mc.files.UTILITIES.path(),
                                         mc.files.UTILITIES.error()));

  // Without an output name the run writes no zone table, only the summary.
  const bool files = !stem.empty();
  const std::string dct = stem + ".dct", asc = stem + ".asc";
  // Both files are staged with the run's other outputs.
  if (files) {
    platform::StagedFile* out = mc.files.staged.open(platform::native_path(dct));
    if (!out)
      model_error(mc, platform::with_cause("Error opening output pop emp dct file " + dct,
                                           mc.files.staged.error_of(platform::native_path(dct))));
    const std::string text = popemp_dictionary_text(popemp_dictionary(yearname));
    const bool written = std::fwrite(text.data(), 1, text.size(), out->get()) == text.size();
    // errno is read right after the short write, before another call can change it.
    if (!written) out->note_error(errno);
    // close() stands first in the test so that it also runs after a failed write.
    if (!out->close() || !written)
      model_error(mc, platform::with_cause("Unable to write output pop emp dct file " + dct, out->error()));
  }
  // Stays null when no table is wanted; the zone loop and the final close both test it.
  platform::StagedFile* out = nullptr;
  if (files) {
    out = mc.files.staged.open(platform::native_path(asc));
    if (!out)
      model_error(mc, platform::with_cause("Error opening output pop emp asc file " + asc,
                                           mc.files.staged.error_of(platform::native_path(asc))));
  }

  PopEmpSums sums;
  const auto city = [&](int k) -> const ScenarioZones& { return zi.city[static_cast<std::size_t>(k - 1)]; };
  const std::int64_t n = city(1).NTAZ();
  // r is a record number counted from 1 and k a year column, with 0 for the base year. A record
  // beyond the population list gives zeros, so callers need no range test.
  const auto pop_of = [&](std::int64_t r, int k) {
    return r >= 1 && r <= static_cast<std::int64_t>(zi.TAZPOPULATION.size())
               ? std::array<float, 2>{zi.TAZPOPULATION[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(k)],
                                      zi.TAZEMPLOYMENT[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(k)]}
               : std::array<float, 2>{0.0f, 0.0f};
  };
  // Null means a scenario the run does not have or a record outside that scenario's list. The base
  // year, k = 0, gives null too.
  const auto zone_of = [&](int k, std::int64_t r) -> const ZoneRecord* {
    if (k < 1 || k > c.NCITY) return nullptr;
    const ScenarioZones& z = city(k);
    return r >= 1 && r <= z.NTAZ() ? &z.record(static_cast<std::int32_t>(r)) : nullptr;
  };
  // z is used in two senses: as a record number for the database totals, then as a zone number
  // that TAZINDEX turns into the record r for the district sums and the table.
  for (std::int64_t z = 1; z <= n; ++z) {
    // The database totals run over the zone records 1..NTAZ of the list.
    for (int k = 0; k < 4; ++k) {
      const auto pe = pop_of(z, k);
      sums.db_population[static_cast<std::size_t>(k)] += pe[0];
      sums.db_employment[static_cast<std::size_t>(k)] += pe[1];
      if (k >= 1)
        if (const ZoneRecord* zr = zone_of(k, z)) {
          sums.db_workers[static_cast<std::size_t>(k)] += zr->TAZWORKERS;
          sums.db_employees[static_cast<std::size_t>(k)] += zr->TAZEMPLOYEES;
        }
    }
    // The zone's record: scenario 1's, else the first scenario that has it.
    std::int64_t r = 0;
    // An index of 0 means that the scenario lacks the zone, and the search goes on. If scenario 1
    // holds 0 and scenario 2 holds 57, r becomes 57 and scenario 3 is not asked.
    for (int k = 1; k <= std::min(c.NCITY, 3) && r == 0; ++k) {
      const ScenarioZones& sz = city(k);
      if (z <= static_cast<std::int64_t>(sz.TAZINDEX.size())) r = sz.TAZINDEX[static_cast<std::size_t>(z - 1)];
    }
    if (r == 0) continue;  // a zone without a record in any scenario
    for (int k = 0; k < 4; ++k) {
      // The base year has no zone list of its own, so its figures go to the district that scenario
      // 1 gives the zone.
      const ZoneRecord* zr = zone_of(k == 0 ? 1 : k, r);
      if (!zr) continue;
      const int d = zr->TAZDISTRICT;
      // A zone whose district lies outside 1..98 is left out of slot 99 as well as the district
      // rows, so it shows up in the DB Total row but not in Total.
      if (d < 1 || d > 98) continue;
      const auto pe = pop_of(r, k);
      // Adding to the district and to slot 99 in the same step keeps the Total row in line with
      // the rows above it.
      for (int at : {d, 99}) {
        sums.population[static_cast<std::size_t>(k)][static_cast<std::size_t>(at)] += pe[0];
        sums.employment[static_cast<std::size_t>(k)][static_cast<std::size_t>(at)] += pe[1];
        if (k >= 1) {
          sums.workers[static_cast<std::size_t>(k)][static_cast<std::size_t>(at)] += zr->TAZWORKERS;
          sums.employees[static_cast<std::size_t>(k)][static_cast<std::size_t>(at)] += zr->TAZEMPLOYEES;
        }
      }
    }
    PopEmpZone rec;
    const std::string& name = city(1).TAZNAME[static_cast<std::size_t>(z - 1)];
    // The first three characters are dropped and up to 12 kept: "001Downtown" gives Downtown. The
    // length test matters because substr throws when the start lies beyond the end of the string.
    rec.key = name.size() > 3 ? name.substr(3, 12) : std::string();
    if (const ZoneRecord* zr = zone_of(1, r)) rec.workers = zr->TAZWORKERS, rec.employees = zr->TAZEMPLOYEES;
    // Every column the dictionary declares is written; a scenario the run
    // does not have writes zeros.
    for (int k = 0; k <= std::min(c.NCITY, 3); ++k) {
      const auto pe = pop_of(r, k);
      rec.population[static_cast<std::size_t>(k)] = pe[0];
      rec.employment[static_cast<std::size_t>(k)] = pe[1];
    }
    if (out) out->write_line(popemp_record(rec));
  }
  if (out && !out->close())
    model_error(mc, platform::with_cause("Unable to write output pop emp asc file " + asc, out->error()));

  PopEmpReport rep;
  rep.ncity = c.NCITY;
  // The position DISTRICTMAX is not an ordinary district, so the rows end one before it: 12 gives
  // districts 1 to 11.
  rep.last_district = zi.DISTRICTMAX - 1;
  rep.names = &city(1).DISTRICTNAME[0];
  rep.yearname = yearname;
  rep.APPLICATIONNAME = mc.files.LABEL;
  rep.run_label = mc.calib.ITERLABEL;
  write_popemp_section(mc.files.RESULTSREPORT, mc.files.head, rep, sums);
}

}  // namespace tarvo::model
