/*
 * Prints station-level figures as fixed-width tables, sent line by line to the output of the
 * report context. The writers hold no figures and add nothing up: they ask a callback for a cell
 * while its row is being built, so the slot after the last sequence or group must already hold the
 * total. Sequence tables go through FieldLine, which folds wide rows; the group and boardings
 * tables build one plain string per line. Labels with no text behind them come back as blanks of
 * the full width, which keeps the columns aligned.
 */
#include "model/report/station_tables.h"

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/inputs/startup_inputs.h"

namespace tarvo::model::report {
namespace {

// A line holds at most this many fields after its lead; longer lines go on
// on further lines that start with the next field.
constexpr int kFieldsPerLine = 500;

// Writes the lead and the fields, starting a new line after every 500 fields.
class FieldLine {
 public:
  FieldLine(TextFile& out, std::string lead) : out_(out), line_(std::move(lead)) {}
  void add(const std::string& field) {
    // The test comes before the field is added, so a row of exactly 500 fields leaves no empty
    // line behind it. 1001 fields give lines of 500, 500 and 1, and only the first carries the
    // lead.
    if (n_ == kFieldsPerLine) {
      out_.line(line_);
      line_.clear();
      n_ = 0;
    }
    line_ += field;
    ++n_;
  }
  // Must be called once after the last field: there is no destructor to write the pending line, so
  // the tail of the row would be lost.
  void end() { out_.line(line_); }

 private:
  TextFile& out_;
  std::string line_;
  int n_ = 0;
};

std::string path_own(Path h, Own o) { return trimmed(PATHNAME(h)) + "/" + trimmed(OWNNAME(o)); }

// Heading and rule of a sequence-by-sequence table of n columns.
void sequence_heads(TextFile& out, const SequenceLabels& seq, int n) {
  // Nine blanks stand over the row codes. A field is a blank and a 9-character code, matching the
  // 10-column figures below.
  FieldLine head(out, std::string(9, ' '));
  for (int j = 1; j <= n; ++j) head.add(" " + seq.code(j));
  head.end();
  FieldLine rule(out, std::string(9, '='));
  for (int j = 1; j <= n; ++j) rule.add(" =========");
  rule.end();
}

// `value` must return its text already 10 columns wide. It is also asked for row HIIGRP + 1 and
// column HIJGRP + 1, the total slots. With the default ranges (low 9999, high 0) no loop runs,
// which leaves the headings and a bare Total line.
void group_table(const ReportContext& rc, std::string_view title, std::string_view type_label, const GroupRanges& g,
                 const std::function<std::string(int i, int j)>& value) {
  TextFile& out = *rc.out;
  rc.table_header();
  out.line(std::string(title) + common::trim(type_label) + ") ************");
  out.line("Station to Station MODEL Summary for Scenario" + scenario_tail(3, rc.city(3)));
  out.line(segment_line(Purpose::All, Path::AllTransit, Access::All, Own::All));
  std::string line(9, ' ');
  for (int c = g.LOJGRP; c <= g.HIJGRP; ++c) line += " " + common::format_a(g.name(c), 9);
  line += " Total    ";
  out.line(line);
  line.assign(9, '=');
  for (int c = g.LOJGRP; c <= g.HIJGRP + 1; ++c) line += " =========";
  out.line(line);
  for (int i = g.LOIGRP; i <= g.HIIGRP; ++i) {
    // Three blanks and the 6-character name fill the same 9 columns as the heading's lead.
    line = "   " + g.name(i);
    for (int c = g.LOJGRP; c <= g.HIJGRP + 1; ++c) line += value(i, c);
    out.line(line);
  }
  line = "Total    ";
  for (int c = g.LOJGRP; c <= g.HIJGRP + 1; ++c) line += value(g.HIIGRP + 1, c);
  out.line(line);
}

}  // namespace

std::string SequenceLabels::code(int k) const {
  // Tested before the code list, so the total slot is labelled even when there are no codes; with
  // NSEQN 0, slot 1 is the total.
  if (k == NSEQN + 1) return common::pad("Total", 9);
  if (!codes || k < 1 || k > static_cast<int>(codes->size())) return std::string(9, ' ');
  return common::pad((*codes)[static_cast<std::size_t>(k - 1)], 9);
}

std::string GroupRanges::name(int g) const {
  // Groups are stored at their own number, so 0 is a valid index here, unlike sequences, which are
  // stored at k - 1.
  if (!GROUPNAME || g < 0 || g >= static_cast<int>(GROUPNAME->size())) return std::string(6, ' ');
  return common::pad((*GROUPNAME)[static_cast<std::size_t>(g)], 6);
}

void PRINTSTATIONSUMMARY(const ReportContext& rc, int type, Scenario s, Purpose p, Path h, Access a, Own o,
                         int layout, const StationStores& st) {
  // Leaves before the table header, so a skipped project table puts nothing at all in the report.
  if (type == 2 && (s != Scenario::Build || rc.APPLICATIONTYPE != 0)) return;
  TextFile& out = *rc.out;
  const SequenceLabels& seq = st.sequences[static_cast<std::size_t>(number(s) - 1)];
  const int ncol = static_cast<int>(seq.NSEQN) + 1;
  rc.table_header();
  out.line((type == 1 ? "***** AVG WEEKDAY STATION UTILIZATION BY ALL  TRIPS ("
                      : "***** AVG WEEKDAY STATION UTILIZATION BY PROJECT TRIPS (") +
           path_own(h, o) + ") ************");
  out.line((layout == 1 ? "Origin Station to Destination Station " : "Production Station to Attraction Station ") +
           std::string("MODEL") + " Summary for Scenario" + scenario_tail(number(s), rc.city(number(s))));
  out.line(segment_line(p, h, a, o));
  sequence_heads(out, seq, ncol);
  // The headings are already out, so the message stands where the rows would be. Returning here
  // keeps st.all from being called.
  if (type == 1 && !st.S2SALLOCATED) {
    out.line("***ERROR. S2S table not allocated.  Call KVO for assistance");
    out.line(" ");
    return;
  }
  // Figures are narrowed to single precision before averaging and rounding. Keeping them in double
  // could change a printed integer close to a half.
  const auto x = [&](int i, int j) {
    return static_cast<float>(type == 1 ? st.all(s, p, h, a, o, i, j) : st.project(p, h, a, o, i, j));
  };
  for (int i = 1; i <= ncol; ++i) {
    FieldLine row(out, seq.code(i));
    for (int j = 1; j <= ncol; ++j) {
      // The mean makes the origin-destination table symmetric, its total row and column included.
      // With 10 one way and 5 the other, both cells hold 7.5 and print as 8.
      const float v = layout == 1 ? 0.5f * (x(i, j) + x(j, i)) : x(i, j);
      row.add(nint_field(v, 10));
    }
    row.end();
  }
}

// The cast to float happens before rounding, so a stored 2.4999999999 becomes 2.5 and prints as 3.
void PRINTFACTORSUMMARYG2G(const ReportContext& rc, int type, const GroupRanges& g,
                           const std::function<double(int type, int i, int j)>& store) {
  group_table(rc, "***** AVG WEEKDAY GROUP UTILIZATION BY BUILD TRANSIT TRIPS (", CFACTTYPE(type), g,
              [&](int i, int j) { return nint_field(static_cast<float>(store(type, i, j)), 10); });
}

// Rounds the double itself, so 2.4999999999 prints as 2 here. The two group writers are therefore
// not interchangeable, even for equal stores.
void PRINTFACTORSUMMARYG2GP(const ReportContext& rc, int type, const GroupRanges& g,
                            const std::function<double(int type, int i, int j)>& store) {
  group_table(rc, "***** AVG WEEKDAY GROUP UTILIZATION BY PROJECT TRIPS (", CFACTTYPEP(type), g,
              [&](int i, int j) { return round_field(store(type, i, j), 10); });
}

void PRINTSTATIONSUMMARY2(const ReportContext& rc, Purpose p, Path h, Own o, const BoardingStations& st,
                          const std::function<double(int s, int access, int station)>& boardings) {
  static constexpr std::array<std::string_view, 5> codes{"WLK", "KNR", "PNR", "XFR", "ALL"};
  TextFile& out = *rc.out;
  // One row per station of the longest list: a row past it would have no
  // station behind it (blank id and name, zero counts) and count one too many.
  std::int64_t N = 0;
  for (std::int64_t n : st.NSTATION) N = std::max(N, n);
  out.line(" ");
  rc.table_header();
  out.line("***** AVG WEEKDAY STATION UTILIZATION (" + path_own(h, o) + ") ************");
  out.line("Comparison of Station Boardings by Scenario for " + common::format_i(N, 10) + " Stations");
  out.line(trimmed(PURPNAME(p)) + " " + trimmed(PATHNAME(h)) + "  " + trimmed(OWNNAME(o)));
  // 46 columns are the 25 of the stop identifier, a blank and the 20 of the name.
  std::string line(46, ' ');
  for (int s = 1; s <= kMaxScenarios; ++s) line += std::string(11, ' ') + common::pad(rc.city(s), 40);
  out.line(line);
  line.assign(46, ' ');
  // Fifty columns per scenario, the width of its five 10-column counts.
  for (int s = 1; s <= kMaxScenarios; ++s) line += " " + std::string(49, '=');
  out.line(line);
  line = common::pad("Stop_id1", 26) + common::pad("Station Name", 20);
  for (int s = 1; s <= kMaxScenarios; ++s)
    for (std::string_view c : codes) line += "    " + std::string(c) + "   ";
  out.line(line);
  line = std::string(25, '=') + " " + std::string(20, '=');
  // Fifteen is the three scenarios times the five access codes; it has to follow a change in
  // either.
  for (int k = 0; k < 15; ++k) line += " =========";
  out.line(line);
  const auto* build = st.build;
  for (std::int64_t i = 1; i <= N; ++i) {
    // A station past the build scenario's list has blank texts.
    const bool known = build && i <= static_cast<std::int64_t>(build->size());
    // Stays null without a build list or past its end. The row is still printed, because another
    // scenario may have counts for that station number.
    const StationRecord* r = known ? &(*build)[static_cast<std::size_t>(i - 1)] : nullptr;
    // Only the first stop identifier of the station is shown.
    line = common::pad(r ? std::string_view(r->STATIONGTFSTOP[0]) : std::string_view(), 25) + " " +
           common::pad(r ? std::string_view(r->STATIONNAME) : std::string_view(), 20);
    // Access index 0 to 4 must keep the order of `codes`, since the heading is built from that
    // array: 0 falls under WLK and 4 under ALL.
    for (int s = 1; s <= kMaxScenarios; ++s)
      for (int acc = 0; acc <= 4; ++acc) line += nint_field(boardings(s, acc, static_cast<int>(i)), 10);
    out.line(line);
  }
}

void PRINTFACTORSUMMARYS2S(const ReportContext& rc, int type, const SequenceLabels& build,
                           const std::function<double(int type, int i, int j)>& store) {
  TextFile& out = *rc.out;
  // The extra slot makes both loops ask the store for NSEQN + 1 as well, printed under the label
  // Total.
  const int n = static_cast<int>(build.NSEQN) + 1;
  rc.table_header();
  out.line("***** AVG WEEKDAY STATION UTILIZATION BY PROJECT TRIPS (" + common::trim(CFACTTYPE(type)) +
           ") ************");
  out.line("Station to Station MODEL Summary for Scenario" + scenario_tail(3, rc.city(3)));
  out.line(segment_line(Purpose::All, Path::AllTransit, Access::All, Own::All));
  sequence_heads(out, build, n);
  for (int i = 1; i <= n; ++i) {
    FieldLine row(out, build.code(i));
    for (int j = 1; j <= n; ++j) row.add(nint_field(store(type, i, j), 10));
    row.end();
  }
}

}  // namespace tarvo::model::report
