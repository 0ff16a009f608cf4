/*
 * Formats the opening sections of the run report from sums held in SETUP and sends them to the
 * caller's sink line by line. The helpers share one layout, a 45-column label area followed by
 * 20-column Count and Pct pairs, so titles, captions, underlines and rows line up only while they
 * keep the same widths. Shares come from pair_text, or from the row lambda where out-of-area trips
 * are added; a zero total prints as a word and does not stop the report.
 */
#include "censusflow/output/ctpp_summary.h"

#include <array>
#include <cstdint>

#include "censusflow/output/fixed_edit.h"
#include "censusflow/output/zone_summary.h"
#include "common/fortran_format.h"

namespace censusflow {

namespace {

using common::format_a;
using common::format_i;

constexpr std::array<const char*, 4> kAoLab{"All Auto Ownership Categories", "0 vehicles", "1 vehicle",
                                            "2-or-more vehicles"};
constexpr std::array<const char*, 8> kModeLab{"Total",
                                              "Drove alone",
                                              "2-person carpool",
                                              "3-or-more-person carpool",
                                              "Bus or trolley bus",
                                              "Streetcar, subway, railroad or ferryboat",
                                              "Bicycle, walked, taxicab, motorcycle ..",
                                              "Worked at home"};

// Cuts as well as fills, so a long label or county name cannot push the counts out of their
// columns.
std::string pad(std::string_view text, std::size_t width) {
  std::string t(text.substr(0, std::min(text.size(), width)));
  t.resize(width, ' ');
  return t;
}

std::int32_t count_of(float v) { return static_cast<std::int32_t>(round_half_away(v)); }

// A count and its share of a total, both rounded first; a zero total gives NaN.
std::string pair_text(float value, float total) {
  // Rounding before dividing keeps the printed share in step with the printed counts: 12.5 of 49.6
  // becomes 13 of 50 and prints 0.260, not 0.252. When only the total is zero the division gives
  // infinity, which edit_f also prints as a word.
  const std::int32_t count = count_of(value);
  const float t = static_cast<float>(count_of(total));
  return format_i(count, 10) + edit_f(static_cast<float>(count) / t, 10, 3);
}

const std::string kRule(79, '-');
const std::string kFormFeed(1, '\f');

// Each title takes 20 columns, the width of one Count and Pct pair; blanks at the end of a title
// shift it left over its pair.
std::string titles(std::string_view pass_title, std::initializer_list<const char*> t) {
  std::string line = pad(pass_title, 45);
  for (const char* x : t) line += format_a(x, 20);
  return line;
}

std::string caption(const char* text, int pairs) {
  std::string line = format_a(pad(text, 40), 40) + std::string(5, ' ');
  for (int i = 0; i < pairs; ++i) line += format_a("Count", 10) + format_a("Pct", 10);
  return line;
}

// Counts single fields, not pairs, so a caption with 4 pairs needs underline(8).
std::string underline(int fields) {
  std::string line = "---------------------------------------+" + std::string(5, ' ');
  for (int i = 0; i < fields; ++i) line += "---------+";
  return line;
}

}  // namespace

void write_ctpp_summary(const SETUP& s, const ReportSink& report) {
  // The sums are only read here; the accessors are not const.
  FlowSummaries& sums = const_cast<FlowSummaries&>(s.sums);
  auto line58 = [&](const char* text, float v) { report(pad(text, 58) + edit_f(v, 12, 2)); };
  line58(" # trips from within region to out of area:               ", sums.TRIPSOUTOFAREA);
  line58(" # trips dropped due to originating outside of home file: ", sums.TRIPSOUTSIDEHOME);
  line58(" # trips dropped due to bad origin zone:                  ", sums.DROPPEDFLOW[0]);
  line58(" # trips dropped due to bad destination zone:             ", sums.DROPPEDFLOW[1]);
  line58(" # trips dropped due to two bad zones:                    ", sums.DROPPEDFLOW[2]);
  report("");
  report("");
  report(kRule);

  const int nfips = s.NUMFIPSLIST;
  for (int p = 1; p <= 2; ++p) {
    const std::string title = pad(p == 1 ? "ALL TRIPS" : "TRIPS W/ DIFFERENT ORG. & DEST. STATIONS", 45);
    // Only the first pass has out-of-area trips.
    auto miss = [&](int v, int m, int k) { return p == 1 ? sums.MISSJTRIP(v, m, k) : 0.0f; };
    auto county_heading = [&](int k) {
      report("");
      if (k == 0) {
        report("TOTAL--ALL FIPS");
        return;
      }
      report("CTPP JTW FOR FIPS: " + format_i(s.FIPSLIST[k - 1], 6) + " - " + pad(s.FIPSLISTC[k - 1], 35));
      report("TRIPS WITH MISSING HOME ZONE: " + edit_f(sums.NBADZONEFIPS[k - 1], 12, 2));
    };
    // Rounds its two parts separately, just as row does, so a nonzero grand total row shows
    // exactly 1.000. In the second pass miss gives 0, and the last pair repeats Within Area.
    auto all_dest_total = [&](int k) {
      return static_cast<float>(count_of(sums.TABLE(p, 1, 1, 3, k))) +
             static_cast<float>(count_of(miss(1, 1, k)));
    };
    // Each of the first three pairs is a share of the all-vehicles, all-modes total of the same
    // column and county. The fourth adds the out-of-area trips to column 3 after rounding: 10.5
    // and 2.5 print as 11 + 3 = 14, not 13.
    auto row = [&](const char* label, int v, int m, int k) {
      std::string line = pad(label, 40) + std::string(5, ' ');
      for (int c = 1; c <= 3; ++c) line += pair_text(sums.TABLE(p, v, m, c, k), sums.TABLE(p, 1, 1, c, k));
      const std::int32_t count = count_of(sums.TABLE(p, v, m, 3, k)) + count_of(miss(v, m, k));
      line += format_i(count, 10) + edit_f(static_cast<float>(count) / all_dest_total(k), 10, 3);
      report(line);
    };

    // Vehicles page.
    report(kFormFeed);
    report(kRule);
    report("CTPP SUMMARY STATISTICS:" + title);
    report("");
    report(titles(title, {"2mi/1mi    ", "6miPNR/1mi   ", "Within Area  ", "All Dest's  "}));
    report(caption("Auto Ownership", 4));
    report(underline(8));
    // k = 0 is the whole study area; counties run from 1 to nfips, while their arrays start at 0,
    // hence the k - 1 in county_heading.
    for (int k = 0; k <= nfips; ++k) {
      county_heading(k);
      for (int v = 1; v <= 4; ++v) row(kAoLab[v - 1], v, 1, k);
    }
    // Modes page.
    report(kFormFeed);
    report("");
    report(titles(title, {"2mi/1mi    ", "6miPNR/1mi   ", "Within Area  ", "All Dest's  "}));
    report(caption("Mode of Travel", 4));
    report(underline(8));
    for (int k = 0; k <= nfips; ++k) {
      county_heading(k);
      for (int m = 1; m <= 8; ++m) row(kModeLab[m - 1], 1, m, k);
    }
    // Vehicles by mode, whole study area.
    report(kFormFeed);
    report("");
    report(titles(title, {"2mi/1mi    ", "6miPNR/1mi   ", "Region       "}));
    report(caption("Auto Ownership By Mode", 3));
    report(underline(6));
    for (int v = 1; v <= 4; ++v) {
      report("");
      report(pad(kAoLab[v - 1], 40));
      for (int m = 1; m <= 8; ++m) {
        std::string line = pad(kModeLab[m - 1], 40) + std::string(5, ' ');
        // The base is the mode's own total over all vehicle classes, so shares add up across the
        // vehicle blocks, not down the modes.
        for (int c = 1; c <= 3; ++c) line += pair_text(sums.TABLE(p, v, m, c, 0), sums.TABLE(p, 1, m, c, 0));
        report(line);
      }
    }
  }
  report("");
  report("");
  report(kRule);
  report(kFormFeed);
  report(kRule);
}

void write_employment_density_table(const SETUP& s, const ReportSink& report) {
  const std::string threshold = format_i(s.control.DENSITYTHRESHOLD, 6);
  const std::array<std::string, 3> labels{pad("All Employment Densities", 40),
                                          pad("<" + threshold + " emp/sq mi", 40),
                                          pad(threshold + "+ emp/sq mi", 40)};
  report("VDLM2 INPUT RESULTS-- CTPP JTW FLOWS BY EMPLOYMENT DENSITY ");
  // Trailing blanks go, leading ones move to the end.
  std::string title = s.control.RUNTITLE;
  while (!title.empty() && title.back() == ' ') title.pop_back();
  // Left-adjusts without changing the length: two blanks and "Base" become "Base" and two blanks.
  // An all-blank title is already empty here and gives npos.
  const std::size_t lead = title.find_first_not_of(' ');
  if (lead != std::string::npos && lead > 0) title = title.substr(lead) + std::string(lead, ' ');
  report(title);
  report("");
  report("");
  report(format_a("Employment Density                ", 45) + format_a("2mi/1mi    ", 20) +
         format_a("6miPNR/1mi   ", 20));
  report(format_a("Description             ", 40) + std::string(5, ' ') + format_a("Count", 10) +
         format_a("Pct", 10) + format_a("Count", 10) + format_a("Pct", 10));
  report(underline(4));
  const auto& e = s.sums.EMPDENSITY;
  for (int i = 0; i < 3; ++i) {
    std::string line = labels[i] + std::string(5, ' ');
    // Row 0 holds all densities and is the base of both columns.
    for (int k = 0; k < 2; ++k) line += pair_text(e[i][k], e[0][k]);
    report(line);
  }
}

}  // namespace censusflow
