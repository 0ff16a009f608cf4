/*
 * Loads the station list of each scenario in two forms, fixed columns for application type 0 and
 * comma fields for the others. Lines are first collected, checked and sorted as text; then they
 * are parsed in sorted order, which is what numbers the project sequences. Group ranges and names
 * build up in the same pass, and the listing and count goals follow once the "Other" sequence has
 * its number. Too many lines, a group over the limit or a bad comma field clears READOK and the
 * read goes on; other bad input throws InputError and stops at once.
 */
#include "model/inputs/station_file.h"

#include <algorithm>
#include <cmath>

#include "common/fortran_format.h"
#include "model/inputs/columns.h"
#include "model/inputs/input_lines.h"
#include "platform/files.h"

namespace tarvo::model {

namespace st = common::listings::station_table;
using common::format_a;
using common::format_f;
using common::format_i;
using common::listings::repeated;

namespace {

const std::string kFixedHeader =
    " S2S#  Sequence  Station Name          Code       Group     Type New/Exist BoardCount  WalkPen  KNRPen   "
    "PNRPen  SameGTFS DiffGTFS  GTF STOP1                GTF STOP2                GTF STOP3                GTF "
    "STOP4                FareZone";
const std::string kFixedRule = "====== ======== ==================== ========= ============ ==== ========= ========== " +
                               std::string(24, '=') + " " + std::string(24, '=') + " " + std::string(24, '=') + " " +
                               std::string(24, '=');
// The last seven titles, from Boardings to Total, stand in the order of the array that
// listing_values returns; a change of order in one needs the same change in the other.
const std::string kCommaHeader =
    "  #    GTF STOP1                GTF STOP2                GTF STOP3                GTF STOP4                 "
    "Station Name          Code       Group     Type New/Exist Boardings  HBW Boards HBO Boards NHB Boards "
    "CalibTotal    HBS       Total";

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
std::int64_t nearest(double v) { return static_cast<std::int64_t>(std::llround(v)); }

// Comments and the header line begin with "!", "s" or "S"; a spreadsheet
// that saves the comma form quotes the header's fields, so there the letter
// may follow a quote.
bool comment_line(const std::string& line, bool comma) {
  // The offset is 1 only for a comma-form line that opens with a quote, so a quoted header is
  // judged by its second character.
  const std::size_t at = comma && !line.empty() && line[0] == '"' ? 1 : 0;
  // The size test comes first, so an empty line, or a comma line that is a lone quote, is not
  // indexed past its end and counts as no comment.
  return line.size() > at && (line[at] == '!' || line[at] == 's' || line[at] == 'S');
}

// Turns the file's number into the letter kept in the record. Codes outside 1 to 4, zero and
// negatives included, become 'E', and in the fixed form that letter decides that a station gets no
// project sequence of its own.
char existing_code(long long code) {
  switch (code) {
    case 1: return 'N';
    case 2: return '1';
    case 3: return '2';
    case 4: return '3';
    default: return 'E';
  }
}

// Trimming before padding makes the same stop equal wherever it stood in its field; 25 is the
// width at which both listings print a stop.
std::string stop_id(std::string_view field) { return common::pad(common::trim(field), 25); }

// Does not return, and parse_fixed relies on that: it dereferences its optional values right after
// the checks that call this.
[[noreturn]] void unreadable(const std::string& name, const std::string& line) {
  throw InputError("Non-numeric data in input station file: " + common::trim(name) + "=" + common::trim(line));
}

// Reads one line by the column positions of the station_table layout. A number that cannot be read
// ends the run, unlike parse_comma, which reports through a flag. The boardings by purpose and in
// area are not part of this form and are left as the record starts.
StationRecord parse_fixed(const std::string& line, const std::string& name) {
  StationRecord r;
  r.STATIONNAME = col_text(line, st::kName);
  const auto type = col_int(line, st::kType), news = col_int(line, st::kNewExisting), group = col_int(line, st::kGroup),
             fare = col_int(line, st::kFareZone);
  const auto boards = col_real(line, st::kBoardings);
  if (!type || !news || !group || !fare || !boards) unreadable(name, line);
  std::array<float, 5> pen{};
  for (std::size_t k = 0; k < pen.size(); ++k) {
    const auto v = col_real(line, repeated(st::kPenalty, k));
    if (!v) unreadable(name, line);
    pen[k] = static_cast<float>(*v);
  }
  // Clamped before the cast to 16 bits, so an oversized number stays at the limit: 40000 is stored
  // as 32767 and does not wrap to a negative type.
  r.STATIONTYPE = static_cast<std::int16_t>(std::clamp<long long>(*type, -32768, 32767));
  r.STATIONEXISTING_OR_NEW = existing_code(*news);
  r.STATIONWALKPEN = pen[0];
  r.STATIONKNRPEN = pen[1];
  r.STATIONPNRPEN = pen[2];
  r.STATIONSAMEGTFS = pen[3];
  r.STATIONDIFFGTFS = pen[4];
  r.STATIONNO = col_text(line, st::kSequence);
  r.STATIONCODE = col_text(line, st::kCode);
  r.STATIONGROUP = static_cast<std::int32_t>(std::clamp<long long>(*group, -2147483647, 2147483647));
  r.STATIONBOARDINGS = static_cast<float>(*boards);
  for (std::size_t k = 0; k < 4; ++k) r.STATIONGTFSTOP[k] = stop_id(col(line, repeated(st::kStopId, k)));
  r.STATIONFAREZONE = static_cast<std::int16_t>(std::clamp<long long>(*fare, -32768, 32767));
  return r;
}

// Picks the fields by their 1-based number, from the station sequence in 1 to the type in 31. The
// field readers share one READOK, so the whole line is read before the caller looks at the result.
// Penalties and fare zone have no field here and keep their starting values.
StationRecord parse_comma(const std::string& line, const std::string& name, csvfields::FieldSink& f,
                          std::int16_t& READOK, std::string& group_name) {
  using csvfields::model::READFIELDC;
  using csvfields::model::READFIELDI;
  using csvfields::model::READFIELDR;
  const std::string label = common::trim(name);
  StationRecord r;
  r.STATIONNO = common::pad(READFIELDC(f, 1, line, label, READOK).view(), 6);
  for (int k = 0; k < 4; ++k) r.STATIONGTFSTOP[static_cast<std::size_t>(k)] = stop_id(READFIELDC(f, 2 + k, line, label, READOK).view());
  r.STATIONNAME = common::pad(READFIELDC(f, 6, line, label, READOK).view(), 20);
  r.STATIONCODE = common::pad(READFIELDC(f, 7, line, label, READOK).view(), 9);
  r.STATIONGROUP = READFIELDI(f, 8, line, label, READOK);
  // An empty field becomes a blank letter, as there is no first character to take.
  const std::string news = READFIELDC(f, 9, line, label, READOK).str();
  r.STATIONEXISTING_OR_NEW = news.empty() ? ' ' : news[0];
  r.STATIONBOARDINGS = READFIELDR(f, 10, line, label, READOK);
  for (int k = 0; k < 4; ++k) r.STATIONPURPBOARDINGS[static_cast<std::size_t>(k)] = READFIELDR(f, 11 + k, line, label, READOK);
  r.INAREASTATIONBOARDINGS = READFIELDR(f, 15, line, label, READOK);
  for (int k = 0; k < 4; ++k) r.INAREAPURPBOARDINGS[static_cast<std::size_t>(k)] = READFIELDR(f, 16 + k, line, label, READOK);
  r.STATIONSURVBOARDINGS = READFIELDR(f, 20, line, label, READOK);
  for (int k = 0; k < 4; ++k) r.SURVPURPBOARDINGS[static_cast<std::size_t>(k)] = READFIELDR(f, 21 + k, line, label, READOK);
  r.INAREASTATIONSURVBOARDINGS = READFIELDR(f, 25, line, label, READOK);
  for (int k = 0; k < 4; ++k)
    r.INAREASURVPURPBOARDINGS[static_cast<std::size_t>(k)] = READFIELDR(f, 26 + k, line, label, READOK);
  group_name = common::pad(READFIELDC(f, 30, line, label, READOK).view(), 6);
  r.STATIONTYPE = static_cast<std::int16_t>(READFIELDI(f, 31, line, label, READOK));
  return r;
}

// The seven listing sums: observed boardings, in-area HBW, HBO, NHB, their
// sum, in-area HBS and the sum of the four in-area purposes.
std::array<double, 7> listing_values(const StationRecord& r) {
  const auto& a = r.INAREAPURPBOARDINGS;
  // The cast makes the sums run in double. In-area values of 10, 20, 5 and 3 give 35 in the fifth
  // place, without HBS, and 38 in the seventh, with it.
  return {r.STATIONBOARDINGS, a[0], a[1], a[2], static_cast<double>(a[0]) + a[1] + a[2], a[3],
          static_cast<double>(a[0]) + a[1] + a[2] + a[3]};
}

std::string comma_listing_line(const StationRecord& r, const ScenarioStations& c) {
  std::string line = format_a(r.STATIONNO, 6) + " ";
  for (const auto& id : r.STATIONGTFSTOP) line += format_a(id, 25);
  line += format_a(r.STATIONNAME, 20) + " " + format_a(r.STATIONCODE, 9) + format_i(r.STATIONGROUP, 4) + "-";
  // A station whose group is over the limit is still stored and listed, so the number is tested
  // before it indexes GROUPNAME; such a group prints a blank name.
  const bool named = r.STATIONGROUP >= 0 && r.STATIONGROUP <= kStationGroupSlots;
  line += format_a(named ? c.GROUPNAME[static_cast<std::size_t>(r.STATIONGROUP)] : std::string(6, ' '), 6);
  line += format_i(r.STATIONTYPE, 5) + std::string(4, ' ') + std::string(1, r.STATIONEXISTING_OR_NEW) + std::string(7, ' ');
  for (double v : listing_values(r)) line += format_i(nearest(v), 11);
  return line;
}

}  // namespace

// Prints STATIONSEQSLOT as it stands, so call it after the existing stations have been given the
// slot of "Other".
std::string station_listing_line(const StationRecord& r, std::string_view group_name) {
  // (I4, 4X, A6, 2X, A20, 1X, A9, I4, "-", A6, I5, 4X, A1, 7X, I11, 5F9.2, 2X, 4A25, I6)
  std::string line = format_i(r.STATIONSEQSLOT, 4) + std::string(4, ' ') + format_a(r.STATIONNO, 6) + "  " +
                     format_a(r.STATIONNAME, 20) + " " + format_a(r.STATIONCODE, 9) + format_i(r.STATIONGROUP, 4) +
                     "-" + format_a(common::pad(group_name, 6), 6) + format_i(r.STATIONTYPE, 5) + std::string(4, ' ') +
                     std::string(1, r.STATIONEXISTING_OR_NEW) + std::string(7, ' ') +
                     format_i(nearest(r.STATIONBOARDINGS), 11);
  for (float v : {r.STATIONWALKPEN, r.STATIONKNRPEN, r.STATIONPNRPEN, r.STATIONSAMEGTFS, r.STATIONDIFFGTFS})
    line += format_f(v, 9, 2);
  line += "  ";
  for (const auto& id : r.STATIONGTFSTOP) line += format_a(id, 25);
  return line + format_i(r.STATIONFAREZONE, 6);
}

void read_station_files(const std::array<std::string, kMaxScenarios>& names, const StationFileSettings& s,
                        StationInputs& stations, const InputSink& sink) {
  const bool fixed = s.application_type == 0;
  // Set once for all scenarios and only cleared below, so one failing file marks the whole read;
  // failed_file keeps the name of the first.
  stations.READOK = 1;
  stations.failed_file.clear();
  for (int k = 1; k <= s.ncity; ++k) {
    ScenarioStations& c = stations.city[static_cast<std::size_t>(k - 1)];
    // Starts the scenario afresh, because the code below appends to its station and sequence lists
    // and would otherwise add to those of an earlier read.
    c = ScenarioStations{};
    for (auto& g : c.GROUPNAME) g.assign(6, ' ');
    const std::string& name = names[static_cast<std::size_t>(k - 1)];
    // The comma form's lines differ in length, so its last line without a
    // line end shows a cut by its missing fields, not by its length.
    InputLinesRule rule = kEditedTableRule;
    rule.fixed_columns = fixed;
    const auto in = read_input_lines(name, rule);
    if (!in) throw InputError("Input station file not found: " + common::trim(name));

    // Lines with their sort keys: the fixed form sorts on the station
    // sequence first (columns 252-388, then 1-251, then 389-500).
    struct Line {
      std::string key;
      std::string text;
    };
    std::vector<Line> lines;
    long long refused = 0;
    // A GTFS stop is one station's: a stop given for two stations (a line
    // copied twice) would load its boardings onto one of them only.
    std::array<KeyLines, 4> stops;
    for (const InputLine& input : *in) {
      const std::string& line = input.text;
      // Comments are dropped before the checks of columns and commas, which a header or remark
      // need not meet.
      if (comment_line(line, !fixed)) continue;
      if (common::trim(line).empty()) continue;
      if (fixed) need_columns(input, st::kFareZone.last(), name);
      // A calibration run reads its stations as comma fields; the zone
      // tools' fixed-column table has none, and read so every station would
      // lose its stops, name and group while the run went on.
      if (!fixed && line.find(',') == std::string::npos)
        refuse_input("Input station file line " + std::to_string(input.number) +
                         " has no comma fields, as a calibration run reads them: ",
                     name);
      if (static_cast<int>(lines.size()) >= kMaxStationLines) {
        ++refused;
        continue;
      }
      if (fixed)
        for (std::size_t f = 0; f < stops.size(); ++f) {
          const std::string id = common::trim(col(line, repeated(st::kStopId, f)));
          // Blank stop fields stay out of the check, or two stations with fewer than four stops
          // would count as a repeat.
          if (!id.empty()) stops[f].add(id, input.number);
        }
      // The padding makes the column cuts of the next line valid for a shorter line, since substr
      // throws when its start lies past the end.
      std::string text = common::pad(line, kStationLineLength);
      // The three cuts hold the whole line in a new order, so later columns still settle ties in
      // the sequence. The comma form sorts on its plain text, character by character: a line
      // starting "10," comes before one starting "9,".
      std::string key = fixed ? text.substr(251, 137) + text.substr(0, 251) + text.substr(388) : text;
      lines.push_back({std::move(key), std::move(text)});
    }
    // A run without stations has no station paths, loads or calibration goals.
    if (lines.empty()) throw InputError("Input station file has no stations: " + common::trim(name));
    for (std::size_t f = 0; f < stops.size(); ++f)
      stops[f].refuse_repeats("Station file GTFS stop " + std::to_string(f + 1) + ":", name);
    if (refused > 0) {
      const std::string text = " Limit on number of stations (" + format_i(kStationLimitShown, 5) +
                               "),exceeded for City " + format_i(k, 3);
      sink.say(text);
      sink.show(text);
      // The run is not stopped here: the kept lines are still parsed and listed, and the next
      // scenarios are read.
      stations.READOK = 0;
      if (stations.failed_file.empty()) stations.failed_file = name;
    }
    // Sorting has to come before parsing, because the loop below hands out sequence numbers and
    // list positions as it meets the lines.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.key < b.key; });

    // The range starts inverted, low end at the top and high end at 0, so the first valid group
    // sets both: a single station in group 7 gives 7 to 7.
    c.LOIGRP = c.LOJGRP = static_cast<std::int16_t>(kStationGroupSlots);
    c.HIIGRP = c.HIJGRP = 0;
    for (const Line& l : lines) {
      std::string group_name;
      StationRecord r;
      if (fixed) {
        r = parse_fixed(l.text, name);
        group_name = col_text(l.text, st::kGroupName);
      } else {
        if (s.fields == nullptr) throw InputError("Input station file not read: " + common::trim(name));
        // The flag is fresh for this line, while READOK gathers the failures of all lines. A
        // station with a bad field is still stored, which keeps the later positions unchanged.
        std::int16_t ok = 1;
        // Takes off the padding added for sorting, so the last field does not end in hundreds of
        // blanks.
        r = parse_comma(common::rtrim(l.text), name, *s.fields, ok, group_name);
        if (ok != 1) {
          stations.READOK = 0;
          if (stations.failed_file.empty()) stations.failed_file = name;
        }
      }
      const int i = static_cast<int>(c.stations.size()) + 1;
      // Project sequences: every new station, or every station of the comma form.
      if (!fixed || r.STATIONEXISTING_OR_NEW != 'E') {
        // Tested before the count goes up, so 997 sequences fit and the next one throws. "Other"
        // is added later, beyond this limit.
        if (c.NSEQN + 1 > kMaxProjectSequences) {
          stations.READOK = 0;
          throw InputError(" Number of project station sequences exceeded.  Limit=" + format_i(kMaxProjectSequences, 6),
                           InputEnd::ProgramEndNoBox);
        }
        ++c.NSEQN;
        r.STATIONSEQSLOT = static_cast<std::int16_t>(c.NSEQN);
        std::string code = r.STATIONCODE;
        if (common::trim(code).empty()) {
          const bool any_stop = std::any_of(r.STATIONGTFSTOP.begin(), r.STATIONGTFSTOP.end(),
                                            [](const std::string& id) { return !common::trim(id).empty(); });
          // A blank code is replaced in the sequence table only; the record keeps its blank. Stops
          // 101 and 205 alone give "101-205--", and a station without stops gets its sequence
          // number in six columns and three blanks.
          code = any_stop ? common::trim(r.STATIONGTFSTOP[0]) + "-" + common::trim(r.STATIONGTFSTOP[1]) + "-" +
                                common::trim(r.STATIONGTFSTOP[2]) + "-" + common::trim(r.STATIONGTFSTOP[3])
                          : format_i(c.NSEQN, 6) + "   ";
        }
        c.STATIONSEQNAME.push_back(r.STATIONNAME);
        c.STATIONSEQCODE.push_back(common::pad(code, 9));
      }
      // Station groups: below 1 becomes group 1; above the highest group the
      // balancing tables can hold is an error and stores nothing for the group.
      if (r.STATIONGROUP < 1) {
        sink.line(" WARNING: Station" + format_i(k, 3) + "-" + format_i(i, 5) + " (" + common::rtrim(r.STATIONNAME) +
                  (fixed ? ") has no input group, station is reassigned to group 1)"
                         : ") has no valid input group, station is reassigned to group 1)"));
        // Comes before the limit test, so the group is at least 1 when it is narrowed to 16 bits
        // and used as an index.
        r.STATIONGROUP = 1;
      }
      if (r.STATIONGROUP > kMaxStationGroup) {
        sink.say(" Limit on number of station groups (" + format_i(kMaxStationGroup, 5) + "),exceeded for City " +
                 format_i(k, 3));
        stations.READOK = 0;
        if (stations.failed_file.empty()) stations.failed_file = name;
      } else {
        const auto g = static_cast<std::int16_t>(r.STATIONGROUP);
        c.LOIGRP = c.LOJGRP = std::min(c.LOIGRP, g);
        c.HIIGRP = c.HIJGRP = std::max(c.HIIGRP, g);
        // A blank name does not wipe out one already found; where stations of a group give
        // different names, the last in sorted order stays.
        if (!common::trim(group_name).empty()) c.GROUPNAME[static_cast<std::size_t>(g)] = common::pad(group_name, 6);
      }
      c.stations.push_back(std::move(r));
    }
    if (c.stations.empty()) c.LOIGRP = c.LOJGRP = 0;

    // Listing sums of the scenario.
    std::array<double, 7> sums{};
    for (const StationRecord& r : c.stations) {
      const auto v = listing_values(r);
      for (std::size_t n = 0; n < sums.size(); ++n) sums[n] += static_cast<float>(v[n]);
    }
    // The existing stations share the last sequence, "Other".
    if (c.NSEQN + 1 > kMaxProjectSequences + 1) {
      stations.READOK = 0;
      throw InputError(" Number of project station sequences exceeded.  Limit=" + format_i(kMaxProjectSequences + 1, 6),
                       InputEnd::ProgramEndNoBox);
    }
    // "Other" takes the number after the project stations: with three new stations it is 4, and
    // the loop below gives it to the records whose slot is still 0. In the comma form all stations
    // have a slot by now, yet the entry is added all the same.
    ++c.NSEQN;
    c.STATIONSEQNAME.push_back(common::pad("Other, Non-New Station", 20));
    c.STATIONSEQCODE.push_back(common::pad("Other", 9));
    for (StationRecord& r : c.stations)
      if (r.STATIONSEQSLOT == 0) r.STATIONSEQSLOT = static_cast<std::int16_t>(c.NSEQN);

    // Listing head.
    const bool listed = !fixed || k == s.ncity;
    const std::string& scenario_name = s.scenario_names[static_cast<std::size_t>(k - 1)];
    const std::string title = "Station Listing for Scenario" + format_i(k, 3) + ": " + common::rtrim(scenario_name);
    const std::string comma_rule = std::string(6, '=') + " " + std::string(124, '=') + " " + std::string(9, '=') +
                                   " " + std::string(12, '=') + " " + std::string(4, '=') + " " + std::string(9, '=') +
                                   " " + std::string(76, '=');
    // The comma form lists all scenarios, the fixed form only the last one; sums and goals are
    // worked out either way.
    if (listed) {
      if (fixed) {
        // Tested because calling an empty std::function throws.
        if (s.table_header) s.table_header();
        sink.line(title);
        sink.line(kFixedHeader);
        sink.line(kFixedRule);
      } else {
        sink.line("Run:    " + s.run_title);
        sink.line("System: " + s.system_name);
        sink.line(" ");
        sink.line("");
        sink.line("");
        sink.line(title);
        sink.line(std::string(189, ' ') + "IN AREA TRIPS");
        sink.line(std::string(166, ' ') + std::string(65, '='));
        sink.line(kCommaHeader);
        sink.line(comma_rule);
      }
    }

    // Count goals, and the listing line of each station.
    c.SURVEYSTOTAL.assign(c.stations.size(), 0.0f);
    // Observed boardings serve as the goal when a target ridership was given, or when the in-area
    // purposes of the whole scenario add up to zero and so offer nothing to aim at.
    const bool from_boardings = s.target_given[static_cast<std::size_t>(k - 1)] || sums[6] == 0.0;
    for (std::size_t n = 0; n < c.stations.size(); ++n) {
      const StationRecord& r = c.stations[n];
      if (listed) {
        if (fixed) {
          const bool named = r.STATIONGROUP >= 0 && r.STATIONGROUP <= kStationGroupSlots;
          sink.line(station_listing_line(r, named ? c.GROUPNAME[static_cast<std::size_t>(r.STATIONGROUP)] : ""));
        } else {
          sink.line(comma_listing_line(r, c));
        }
      }
      std::array<double, 4> v{};
      if (from_boardings) {
        v[3] = r.STATIONBOARDINGS;
      } else {
        v = {r.INAREAPURPBOARDINGS[0], r.INAREAPURPBOARDINGS[1], r.INAREAPURPBOARDINGS[2],
             static_cast<double>(r.INAREAPURPBOARDINGS[0]) + r.INAREAPURPBOARDINGS[1] + r.INAREAPURPBOARDINGS[2]};
      }
      // With in-area values of 10, 20 and 5, application types 1 and 3 take the HBW value, 10, and
      // the others take the sum, 35. In-area HBS is in neither.
      const double goal = s.application_type == 1 || s.application_type == 3 ? v[0] : v[3];
      c.SURVEYSTOTAL[n] += static_cast<float>(goal);
      // The group test guards the index: a station over the group limit keeps its own goal above
      // but adds to no group total.
      if (goal > 0.0 && r.STATIONGROUP >= 1 && r.STATIONGROUP <= kMaxStationGroup)
        c.SURVEYGTOTAL[static_cast<std::size_t>(r.STATIONGROUP)] += static_cast<float>(goal);
    }

    // Listing end.
    if (listed) {
      if (fixed) {
        sink.line(kFixedRule);
        // The 74 blanks equal the width of what station_listing_line prints before the boardings,
        // so the total falls under that column.
        sink.line(std::string(74, ' ') + format_i(nearest(sums[0]), 11));
        sink.line(kFixedRule);
      } else {
        sink.line(comma_rule);
        std::string total(105, ' ');
        for (double v : sums) total += format_i(nearest(v), 11);
        sink.line(total);
        sink.line(comma_rule);
      }
    }
  }
}

}  // namespace tarvo::model
