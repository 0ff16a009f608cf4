/*
 * Writes the park-and-ride circuity section of the results report in two parts: a
 * district-by-district table of average effects for each scenario and path, then a listing of
 * density and transit share by district or by zone. write_pnr_circuity_section fills two plain
 * structures with labels, ranges and reader functions over the run's tables, and the two writers
 * see the data only through those. The readers keep references into the run's data, so the
 * structures are meant for use while that data is alive.
 */
#include "model/report/pnr_circuity.h"

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/model_common.h"

namespace tarvo::model {
namespace report {
namespace {

using common::format_a;
using common::format_f;
using common::format_i;

// Each heading has a rule of equal length in the same position: 21 characters for the first and 10
// for the others. With the blank that heads() puts before each item, they match the field widths
// used in write_density_listing.
constexpr std::array<std::string_view, 4> kDensityHeads{"DENSITY * 1&2 car%TRN", "  DENSITY ", "1&2CAR%TRN",
                                                          " TARG FACT"};
constexpr std::array<std::string_view, 4> kDensityRules{"=====================", "==========", "==========",
                                                          "=========="};

std::string heads(std::string lead, const std::array<std::string_view, 4>& items) {
  for (std::string_view x : items) lead += " " + std::string(x);
  return lead;
}

}  // namespace

void write_circuity_tables(TextFile& out, ReportHead& head, const CircuityTables& t) {
  // Marks the first table of the whole set, not of each scenario; only that one is given the
  // different last two arguments of TABLEHEADER.
  bool first = true;
  for (int k = 1; k <= kMaxScenarios; ++k)
    for (Path h : each<Path>(1, kRunPaths)) {
      const Scenario s{static_cast<std::int16_t>(k)};
      TABLEHEADER(out, head, 1, first ? 1 : 0, first ? -1 : 1);
      first = false;
      out.line("District-District Average PNR Circuity Utility Effect For " +
               common::trim(t.CITYNAME[static_cast<std::size_t>(k - 1)]) + "-" + common::trim(PATHNAME(h)));
      std::string line = "District ";
      for (int j = t.cols.first; j <= t.cols.last; ++j) line += "   " + format_a(t.labels.col(j), 6);
      out.line(line);
      line = "======== ";
      for (int j = t.cols.first; j <= t.cols.last; ++j) line += " ========";
      out.line(line);
      out.line("Path:" + common::pad(PATHNAME(h), 20));
      for (int i = t.rows.first; i <= t.rows.last; ++i) {
        line = " " + format_a(t.labels.row(i), 6) + " ";
        for (int j = t.cols.first; j <= t.cols.last; ++j) {
          // The count is read first: a pair with no observations prints 0.000 instead of dividing
          // by zero. Otherwise the average is taken in single precision, so a sum of 7.5 over 3
          // gives 2.500.
          const double n = t.adj(2, s, h, i, j);
          line += real_field(n > 0.0 ? static_cast<float>(t.adj(1, s, h, i, j)) / static_cast<float>(n) : 0.0, 9, 3);
        }
        out.line(line);
      }
    }
}

void write_density_listing(TextFile& out, ReportHead& head, const DensityListing& d) {
  out.line();
  TABLEHEADER(out, head, 1, 0, 1);
  out.line(" PNR circuity statistics, density*auto owning transit share by zone or district");
  out.line("--- number of zones=" + format_i(d.zones, 10));
  out.line();
  // The first value takes 15 columns plus 7 blanks, which equals the blank and 21 characters of
  // its heading. The gap flag adds a blank before the factor; zone rows go without it, so their
  // last field starts one column earlier.
  const auto measures = [](double a, double b, double c, double f, bool gap) {
    return format_f(a, 15, 2) + std::string(7, ' ') + format_f(b, 10, 2) + " " + format_f(c, 10, 2) +
           (gap ? " " : "") + format_f(f, 10, 5);
  };
  // The type also decides what a slot of save() means: a district number here, a zone number
  // below. It must therefore agree with how the saved tables were filled.
  if (d.type == 1) {
    out.line(heads("  DISTRICT     NAME  ", kDensityHeads));
    out.line(heads("============ ========", kDensityRules));
    for (int c = d.districts.first; c <= d.districts.last; ++c) {
      // Employment-weighted averages of the district's zones.
      const double e = d.save(5, c);
      // The saved values are taken as sums already multiplied by employment. Two zones with 100
      // and 300 jobs and densities 2 and 6 give 2000 / 400 = 5. A district without employment
      // prints zeros.
      const auto avg = [&](int m) { return e > 0.0 ? d.save(m, c) / e : 0.0; };
      out.line(format_i(c, 6) + std::string(7, ' ') + format_a(d.labels.row(c), 8) + " " +
               measures(avg(1), avg(2), avg(3), avg(4), true));
    }
    return;
  }
  out.line(heads("  #      TAZ      ", kDensityHeads));
  out.line(heads("===== ============", kDensityRules));
  // Zone rows print the saved values as they are, with no division by employment.
  for (std::int64_t z = 1; z <= d.zones; ++z) {
    const int slot = static_cast<int>(z);
    out.line(format_i(z, 5) + " " + common::pad(d.zone_key(z), 12) + " " +
             measures(d.save(1, slot), d.save(2, slot), d.save(3, slot), d.save(4, slot), false));
  }
}

}  // namespace report

void write_pnr_circuity_section(MODELCOMMON& mc) {
  using namespace report;
  TextFile& out = mc.files.RESULTSREPORT;
  SECTIONHEADER(out, mc.files.head, 1, "PNR CIRCUITY STATISTICS");
  const SummaryClasses& sc = mc.inputs.summary;
  // Calling front() on an empty vector is undefined, so a run without summary names gets default
  // labels.
  const ClassLabels labels =
      sc.SUMMARYNAME.empty() ? ClassLabels() : ClassLabels(&sc.SUMMARYNAME.front());
  CircuityTables t;
  t.labels = labels;
  t.rows = {sc.prod_first, sc.prod_last};
  t.cols = {sc.attr_first, sc.attr_last};
  for (int s = 1; s <= kMaxScenarios; ++s)
    t.CITYNAME[static_cast<std::size_t>(s - 1)] = mc.control.CITYNAME(Scenario{static_cast<std::int16_t>(s)});
  const auto& a = mc.loads.AVERAGEPNRADJ;
  // The lambda refers to the table inside mc rather than copying it; the missing-entry handling is
  // left to value_in.
  t.adj = [&a](int k, Scenario s, Path h, int i, int j) { return value_in(a, k, s, h, District(i), District(j)); };
  write_circuity_tables(out, mc.files.head, t);

  // The saved measures of home-based work, whose transit shares drive the
  // PNR density adjustment.
  const DensitySaves& sv = mc.choice.transit.saves;
  DensityListing d;
  d.type = mc.control.RDENSITY2SAVETYPE;
  const ScenarioZones& existing = mc.inputs.zones.city[0];
  d.zones = existing.NTAZ();
  d.labels = labels;
  // The density listing runs over the attraction classes, the same range as the columns of the
  // circuity tables.
  d.districts = t.cols;
  d.save = [&sv](int m, int slot) {
    // The position in this array is the measure number less one, so the order must follow the
    // numbering of save(); m has to be 1 to 5, as it is not checked.
    const Table<float, int, Purpose>* tables[] = {&sv.RDENSITY2SAVE, &sv.RDENSITY2SAVEDEN, &sv.RDENSITY2SAVEPCT,
                                                  &sv.RDENSITY2SAVEFAC, &sv.RDENSITY2SAVEEMP};
    return value_in(*tables[m - 1], slot, Purpose::HBW);
  };
  d.zone_key = [&existing](std::int64_t z) {
    const std::string& name = existing.TAZNAME[static_cast<std::size_t>(z - 1)];
    // Drops the first three characters of the zone name and keeps up to 12 of the rest: "00112345"
    // gives "12345". A name of three characters or fewer gives an empty key, which the listing
    // pads to 12 blanks.
    return name.size() > 3 ? name.substr(3, 12) : std::string();
  };
  write_density_listing(out, mc.files.head, d);
}

}  // namespace tarvo::model
