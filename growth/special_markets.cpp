/*
 * Turns a four-year special market table, 72 values a record, into a run-year table of 18 values a
 * record. open_special_markets must come first: it opens the input and creates the staged outputs
 * held in SpecialMarkets. run_special_markets then either copies one year's block straight out, or
 * grows the table. Growing reads the input twice when there are clone groups: once to sum the
 * donor zones' flows, and again to give donee zones their share and pass each record to
 * take_special_record. Goals, balancing and factoring follow, and commit_all puts the outputs in
 * place last.
 */
#include "growth/special_markets.h"
#include "growth/table_files.h"

#include <cerrno>
#include <new>

#include "common/zonepair/fixed_field.h"
#include "growth/text_lines.h"
#include "platform/files.h"

namespace growth {
namespace zp = common::zonepair;
namespace fx = common::zonepair::fixed;

namespace {

// Gives exactly 600 characters: a longer name is cut, a shorter one is filled with blanks.
std::string padded600(const std::string& s) {
  std::string p = s.substr(0, std::min<std::size_t>(s.size(), 600));
  p.resize(600, ' ');
  return p;
}

std::unique_ptr<platform::StagedFile> create(const std::string& name, const std::string& failure) {
  auto f = std::make_unique<platform::StagedFile>();
  if (!f->open(name)) throw Fatal{platform::with_cause(failure, f->error()), {}};
  return f;
}

// Also closes the file, so both dictionaries are finished before any record is written, though
// they stay staged until commit_all.
void write_dictionary(platform::StagedFile& f, const std::string& failure) {
  for (const std::string& line : zp::specmkt_dictionary_lines()) f.write_line(line);
  if (!f.close()) throw Fatal{platform::with_cause(failure, f.error()), {}};
}

// A failed write may leave errno at zero; EIO then stands in, so the message still carries a
// cause.
void write_or_fail(std::FILE* f, const zp::SPECMKTRECORD& r, const std::string& name) {
  if (!zp::write_record(f, r))
    throw Fatal{platform::with_cause(" output special market .bin file not created:" + name, errno ? errno : EIO), {}};
}

// The main table is committed last, after its dictionary and the hold pair. Entries that are null
// or have no temporary file are skipped.
void commit_all(SpecialMarkets& sm) {
  for (platform::StagedFile* f : {sm.dict.get(), sm.hold_dict.get(), sm.hold.get(), sm.table.get()}) {
    if (f && !f->temp_path().empty() && !f->commit())
      throw Fatal{platform::with_cause(" unable to write or replace output file :" + f->final_path(), f->error()), {}};
  }
}

// Takes the run year's values unchanged: no clone allocation, goals or factoring. Each record's 72
// values are three groups of 24, and each group holds four years of six values.
void copy_direct(GrowthRun& run, SpecialMarkets& sm) {
  const int r = run.c.RUNYEAROPTION;
  zp::SPECMKT4YRECORD in;
  zp::SPECMKTRECORD out;
  while (zp::read_record(sm.input, in)) {
    out.P_ZONE = in.P_ZONE;
    out.A_ZONE = in.A_ZONE;
    out.SPECIALFLAG = in.SPECIALFLAG;
    // With r = 2, p = 2 and j = 3, the value at input index 24 + 6 + 2 = 32 goes to output index 6
    // + 2 = 8.
    for (int p = 1; p <= 3; ++p)
      for (int j = 1; j <= 6; ++j)
        out.VALUES[static_cast<std::size_t>(6 * (p - 1) + j - 1)] =
            in.SMVAL[static_cast<std::size_t>(24 * (p - 1) + 6 * (r - 1) + j - 1)];
    write_or_fail(sm.table->get(), out, sm.stem + ".bin");
  }
  std::fclose(sm.input);
  // Clearing the pointer keeps the SpecialMarkets destructor from closing the stream a second
  // time.
  sm.input = nullptr;
  commit_all(sm);
}

// Reports one clone group in two sections, one for each direction d of the flow array: 1 has the
// group as the attraction end, 2 as the production end. It reads what build_clone_flows has
// summed, so it must run after that pass.
void clone_summary(GrowthRun& run, SpecialMarkets& sm, int g) {
  const ZoneTable& z = run.z;
  Report& rp = run.report;
  const int n = z.ZoneCount;
  auto gu = static_cast<std::size_t>(g);
  const std::string group = "Special Markets Summary for Clone Group " + fx::format_i(g, 4) + run.CloneGroupName[gu];
  const std::string head =
      "ZONE# ZONEID        HBW0TRN  HBW0TOT  HBW1TRN  HBW1TOT  HBW2TRN  HBW2TOT  HBO0TRN  HBO0TOT  HBO1TRN  HBO1TOT  "
      "HBO2TRN  HBO2TOT  NHB0TRN  NHB0TOT  NHB1TRN  NHB1TOT  NHB2TRN  NHB2TOT";
  std::string rule = "===== ============";
  for (int j = 0; j < 18; ++j) rule += " ========";
  auto value = [](double v) { return fx::format_f(v, 9, 0); };
  for (int d = 1; d <= 2; ++d) {
    rp.line(" ");
    rp.line(group);
    rp.line(d == 1 ? "Produced in Zones Below and Attracted to Clone Group (rows with no trips are skipped)"
                   : "Produced in Clone Group and Attracted to Zones Below (rows with no trips are skipped)");
    rp.line(head);
    rp.line(rule);
    for (int i = 1; i <= n; ++i) {
      double sum = 0;
      // Only the 18 current-year columns decide whether a zone gets a row; trips in the other
      // years alone do not print one.
      for (int n18 : SMCOLINDEX) sum += sm.flow(g, d, i, n18, n);
      if (!(sum > 0)) continue;
      std::string row = fx::format_i(i, 5) + " " + z.ZoneID[i];
      for (int n18 : SMCOLINDEX) row += value(sm.flow(g, d, i, n18, n));
      rp.line(row);
    }
    std::string total = "      Total       ";
    // Group and direction share one zero-based index: g = 2 with d = 1 gives (2 - 1) * 2 + 0 = 2.
    // The totals were summed from the records, not from the printed rows.
    for (int n18 : SMCOLINDEX) total += value(sm.CGSPECTOTAL[(gu - 1) * 2 + static_cast<std::size_t>(d - 1)][static_cast<std::size_t>(n18 - 1)]);
    rp.line(total);
    if (d == 1) {
      rp.line("Attraction end employement for donor zones:" + fx::format_f(sm.CGEMP[gu], 10, 2));
      // Column 1 of ZoneCloneGroup marks the donee zones that receive the group's trips; column 0
      // marks the donors that were summed.
      for (int i = 1; i <= n; ++i)
        if (z.ZoneCloneGroup[i][1] == g)
          rp.line("Attraction end employement for donee zone " + z.ZoneID[i] + ": base=" +
                  fx::format_f(z.ZoneAttr[i][0], 10, 2) + ", forecast=" + fx::format_f(z.ZoneAttr[i][1], 10, 2));
    } else {
      rp.line("Production end population:" + fx::format_f(sm.CGPOP[gu], 10, 2));
      for (int i = 1; i <= n; ++i)
        if (z.ZoneCloneGroup[i][1] == g)
          rp.line("Production end population for donee zone " + z.ZoneID[i] + ": base=" +
                  fx::format_f(z.ZoneProd[i][0], 10, 2) + ", forecast=" + fx::format_f(z.ZoneProd[i][1], 10, 2));
    }
    rp.line("Note: base year is used for the clone operation and is later factored to forecast year");
  }
}

// First pass over the input: sums the donor zones' base-year population, employment and trips by
// clone group, then reports each group. The rates that read_and_allocate applies to donee zones
// come from these sums.
void build_clone_flows(GrowthRun& run, SpecialMarkets& sm) {
  const ZoneTable& z = run.z;
  const int n = z.ZoneCount;
  const int G = run.NCloneGroups();
  // Groups count from 1, so one extra element is needed and element 0 stays unused.
  sm.CGPOP.assign(static_cast<std::size_t>(G) + 1, 0.0f);
  sm.CGEMP.assign(static_cast<std::size_t>(G) + 1, 0.0f);
  for (int i = 1; i <= n; ++i) {
    int g = z.ZoneCloneGroup[i][0];
    if (g < 1) continue;
    auto gu = static_cast<std::size_t>(g);
    sm.CGPOP[gu] = static_cast<float>(static_cast<double>(sm.CGPOP[gu]) + z.ZoneProd[i][0]);
    sm.CGEMP[gu] = static_cast<float>(static_cast<double>(sm.CGEMP[gu]) + z.ZoneAttr[i][0]);
  }
  try {
    // One block holds group, direction, zone and value, in the order flow() computes. Two groups
    // and 1,000 zones need 2 * 2 * 1,000 * 72 = 288,000 floats, hence the separate message when
    // memory runs out.
    sm.CGSPECFLOW.assign(static_cast<std::size_t>(G) * 2 * static_cast<std::size_t>(n) * 72, 0.0f);
  } catch (const std::bad_alloc&) {
    throw Fatal{"Yearscale could not allocate CTPPFlow.  Please contact KVO for assistance", {}};
  }
  sm.CGSPECTOTAL.assign(static_cast<std::size_t>(G) * 2, std::array<float, 72>{});
  zp::SPECMKT4YRECORD r;
  while (zp::read_record(sm.input, r)) {
    int p = z.find_or_end({r.P_ZONE.data(), 12});
    int a = z.find_or_end({r.A_ZONE.data(), 12});
    int g = z.ZoneCloneGroup[p][0];
    // The two ends are tested independently. A record with donor zones at both ends is added
    // twice: here under direction 2 by attraction zone, and below under direction 1 by production
    // zone.
    if (g >= 1) {
      for (int k = 1; k <= 72; ++k) {
        float v = r.SMVAL[static_cast<std::size_t>(k - 1)];
        sm.flow(g, 2, a, k, n) += v;
        sm.CGSPECTOTAL[static_cast<std::size_t>(g - 1) * 2 + 1][static_cast<std::size_t>(k - 1)] += v;
      }
    }
    int h = z.ZoneCloneGroup[a][0];
    if (h >= 1) {
      for (int k = 1; k <= 72; ++k) {
        float v = r.SMVAL[static_cast<std::size_t>(k - 1)];
        sm.flow(h, 1, p, k, n) += v;
        sm.CGSPECTOTAL[static_cast<std::size_t>(h - 1) * 2][static_cast<std::size_t>(k - 1)] += v;
      }
    }
  }
  // The second pass in read_and_allocate reads the same stream, so it must go back to the first
  // record; rewind also clears the end-of-file state.
  std::rewind(sm.input);
  for (int g = 1; g <= G; ++g) clone_summary(run, sm, g);
  sm.CGSPECREADY = true;
}

// Every array gets at least 101 elements, however few zones there are: 40 zones give 101, 2,500
// give 2,501. Index 0 is spare because zones and districts count from 1.
void allocate_goal_sums(GrowthRun& run, SpecialMarkets& sm) {
  std::size_t n = static_cast<std::size_t>(std::max(run.z.ZoneCount, 100)) + 1;
  sm.SMPSUM.assign(n, Values18{});
  sm.SMASUM.assign(n, Values18{});
  sm.SMPDSUM.assign(n, Values18{});
  sm.SMADSUM.assign(n, Values18{});
  sm.SMPGOAL.assign(n, Values18{});
  sm.SMAGOAL.assign(n, Values18{});
  sm.SMDISTPOP.assign(n, {0, 0});
  sm.SMDISTEMP.assign(n, {0, 0});
  sm.SMDPOPK.assign(n, {});
  sm.SMDEMPK.assign(n, {});
  sm.SMPTOT = sm.SMATOT = sm.SMPGOALTOT = sm.SMAGOALTOT = Values18{};
}

// Second pass: replaces the current-year values of records with a donee zone by the group's trips
// per head times that zone's own base-year size, then hands every record to take_special_record.
void read_and_allocate(GrowthRun& run, SpecialMarkets& sm) {
  const ZoneTable& z = run.z;
  const int n = z.ZoneCount;
  const int G = run.NCloneGroups();
  allocate_goal_sums(run, sm);
  zp::SPECMKT4YRECORD r;
  long long unknown = 0;
  while (zp::read_record(sm.input, r)) {
    int p = z.find({r.P_ZONE.data(), 12});
    int a = z.find({r.A_ZONE.data(), 12});
    if (!p || !a) ++unknown;
    // A key that is not found takes the last zone's number, so the record's trips stay in the
    // sums. A record counts once as unknown even when both keys fail.
    if (!p) p = n;
    if (!a) a = n;
    int g = z.ZoneCloneGroup[p][1];
    if (g >= 1 && g <= G) {
      if (!sm.CGSPECREADY)
        throw Fatal{" Special markets clone trips not properly allocated (code 5).  Please contact KVO for assistance", {}};
      auto gu = static_cast<std::size_t>(g);
      // Only the 18 current-year values are replaced, in the record itself, so take_special_record
      // sees the new ones. The other 54 stay as read.
      for (int col : SMCOLINDEX) {
        float& v = r.SMVAL[static_cast<std::size_t>(col - 1)];
        // A group flow of 300 with 2,000 donor population and a donee zone of 500 gives 300 /
        // 2,000 * 500 = 75. A group without population gives 0 instead of a division by zero.
        v = sm.CGPOP[gu] > 0 ? static_cast<float>(static_cast<double>(sm.flow(g, 2, a, col, n) / sm.CGPOP[gu]) * z.ZoneProd[p][0])
                             : 0.0f;
      }
    }
    // Runs after the production end, so when both zones are donees the value based on employment
    // is the one that stands.
    int h = z.ZoneCloneGroup[a][1];
    if (h >= 1 && h <= G) {
      if (!sm.CGSPECREADY)
        throw Fatal{" Special markets clone trips not properly allocated (code 6).  Please contact KVO for assistance", {}};
      auto hu = static_cast<std::size_t>(h);
      for (int col : SMCOLINDEX) {
        float& v = r.SMVAL[static_cast<std::size_t>(col - 1)];
        v = sm.CGEMP[hu] > 0 ? static_cast<float>(static_cast<double>(sm.flow(h, 1, p, col, n) / sm.CGEMP[hu]) * z.ZoneAttr[a][0])
                             : 0.0f;
      }
    }
    take_special_record(run, sm, r, p, a);
  }
  if (unknown > 0) {
    run.message(" " + std::to_string(unknown) +
                " special market records with a zone key not in the zone table were counted as zone 999999999999");
  }
}

}  // namespace

// The input is opened before any output is created, so a missing input ends the run without new
// staged files.
void open_special_markets(GrowthRun& run, SpecialMarkets& sm) {
  sm.stem = trimmed(run.c.SPECIALMKTSOUTFILENAME);
  const std::string in_name = trimmed(run.c.SPECIALMKTSINFILENAME);
  sm.input = std::fopen(find_case_insensitive(in_name).c_str(), "rb");
  if (!sm.input) throw Fatal{" input special market .bin file not found:" + padded600(run.c.SPECIALMKTSINFILENAME), {}};
  const std::string failure = " output special market .bin file not created:" + sm.stem + ".bin";
  sm.dict = create(sm.stem + ".dcb", failure);
  write_dictionary(*sm.dict, failure);
  sm.hold_dict = create(sm.stem + "hold.dcb", failure);
  write_dictionary(*sm.hold_dict, failure);
  sm.table = create(sm.stem + ".bin", failure);
  sm.hold = create(sm.stem + "hold.bin", failure);
  run.report.line();
  run.report.line(" Opening special markets file" + in_name);
  run.message("Opening special markets file--pass 1" + in_name);
  run.message(" ");
}

void run_special_markets(GrowthRun& run, SpecialMarkets& sm) {
  const int r = run.c.RUNYEAROPTION;
  // Run year 1 is the current year itself and needs no growth. For a later year, a single positive
  // field status among its 18 values is enough to copy the table as it stands.
  bool direct = r == 1;
  for (int p = 1; p <= 3 && !direct; ++p)
    for (int j = 1; j <= 6 && !direct; ++j)
      if (run.c.FIELDSTATUS[static_cast<std::size_t>(24 * (p - 1) + 6 * (r - 1) + j - 1)] > 0) direct = true;
  if (direct) {
    copy_direct(run, sm);
    return;
  }
  // Clone flows are built for any clone group, a single clone record included.
  if (run.NCloneGroups() >= 1) build_clone_flows(run, sm);
  read_and_allocate(run, sm);
  std::fclose(sm.input);
  sm.input = nullptr;
  // Both files must close without error before the goal and factoring steps. If the table fails,
  // hold is not closed here and the table's error is the one reported.
  if (!sm.table->close() || !sm.hold->close())
    throw Fatal{platform::with_cause(" output special market .bin file not created:" + sm.stem + ".bin",
                                     sm.table->error() ? sm.table->error() : sm.hold->error()),
                {}};
  // The order matters: the totals are reported once with the goals as set and again after
  // balancing, and the factoring comes after the balanced goals.
  set_special_goals(run, sm);
  write_goal_report_totals(run, sm, false);
  balance_special_goals(run, sm);
  write_goal_report_totals(run, sm, true);
  write_goal_tables(run, sm);
  factor_special_markets(run, sm);
  commit_all(sm);
}

}  // namespace growth
