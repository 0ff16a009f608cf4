// The zone-to-zone query: one production-attraction pair of the three
// scenarios, from the grown zone-to-zone tables, the path builder's skims and
// the model's trip tables, written as a report and shown to the planner.
#include <array>
#include <cstdio>
#include <fstream>

#include "common/binary_record.h"
#include "common/fortran_format.h"
#include "common/text.h"
#include "common/zonepair/zone2zone_record.h"
#include "mainmenu/menu/menu.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "resources/main_menu.h"

namespace tarvomenu {

namespace {

using Block = std::array<float, 196>;  // INFLOAT1; element n-1 is value n

// These must equal the scenario codes used when the file names are built, since the trip table
// names end in them.
const char* const kScenario[3] = {"EXST", "NOBL", "BLD-"};
const char* const kHeading[3] = {"Z2Z information-- Existing", "Z2Z information-- No-Build", "Z2Z information-- Build"};
const char* const kPurpose[4] = {"HBW", "HBO", "NHB", "TOT"};
// Appended to a skim's root name, so walk access gives "...WLKskim.bin". The order is also the
// column order of the skim tables.
const char* const kAccess[3] = {"WLK", "KNR", "PNR"};
constexpr const char* kDotted = ". . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . ";

class Report {
 public:
  // Binary mode keeps the stream from translating line ends, so the "\r\n" written by line() is
  // the same on every platform. An earlier report of the same name is emptied.
  explicit Report(const std::string& path) : out_(path, std::ios::binary | std::ios::trunc) {}
  bool is_open() const { return out_.is_open(); }
  void line(const std::string& text) { out_ << text << "\r\n"; }
  bool close() {
    out_.close();
    // Closing flushes the last text, so a full disk may show only here. Errors of earlier writes
    // are still set in the stream and are caught as well.
    return !out_.fail();
  }

 private:
  std::ofstream out_;
};

std::string f10(float v) { return common::format_f(v, 10, 2); }

// Gives the position, counted from 1, of a skim value: m is the measure 0 to 8, a the access 1 to
// 3, p the period 1 to 2 and t the transit type 1 to 3. The range runs from 35 to 35 + 8 + 18 + 27
// + 108 = 196, the last element of a Block. Callers subtract 1 for the array index.
int value_index(int m, int a, int p, int t) { return 35 + m + 9 * (a - 1) + 27 * (p - 1) + 54 * (t - 1); }

void skim_tables(Report& r, const Block& v, int only_period = 0) {
  static const char* headers[2] = {
      "Peak transit skims       WLK-TRN    WLK-FG   WLK-BUS   KNR-TRN    KNR-FG   KNR-BUS   PNR-TRN    PNR-FG   PNR-BUS",
      "Off-peak transit skims   WLK-TRN    WLK-FG   WLK-BUS   KNR-TRN    KNR-FG   KNR-BUS   PNR-TRN    PNR-FG   PNR-BUS"};
  static const char* labels[9] = {"Access time           ", "Xfer Walk             ", "Egress Walk           ",
                                  "Wait 1                ", "Wait xfer             ", "FG ivtt               ",
                                  "Bus ivtt              ", "Boardings             ", "Fare                  "};
  for (int p = 1; p <= 2; ++p) {
    // Zero prints both periods; 1 or 2 prints just that one.
    if (only_period && p != only_period) continue;
    r.line(headers[p - 1]);
    for (int m = 0; m <= 8; ++m) {
      std::string row = labels[m];
      // Access is the outer loop and transit type the inner one, to match the headings: WLK-TRN,
      // WLK-FG, WLK-BUS, then KNR.
      for (int a = 1; a <= 3; ++a)
        for (int t = 1; t <= 3; ++t) row += f10(v[value_index(m, a, p, t) - 1]);
      r.line(row);
    }
    r.line(" ");
  }
}

// The record length a skim dictionary gives: 120 with fares, else 116.
int skim_record_length(const std::string& dictionary) {
  std::ifstream in(platform::find_input(dictionary));
  std::string first, second;
  if (!in || !platform::read_line(in, first) || !platform::read_line(in, second)) return 116;
  std::string digits;
  // The length stands in the first 20 characters of the second line; blanks around or between the
  // digits are dropped.
  for (char c : cut(second, 20))
    if (c != ' ') digits += c;
  // At most four digits pass, which keeps stoi from throwing on an overlong number.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 4) return 116;
  const int n = std::stoi(digits);
  // Only two lengths can come out, so a strange number in the dictionary cannot make the caller
  // read past its 120-byte buffer.
  return n == 120 ? 120 : 116;
}

// Fills the nine values of one scenario, period, access and type from the skim file. A missing
// file or pair leaves v as it was, which prints as zeros because the caller starts with a zeroed
// Block.
void skim_lookup(const TARVOMENUGLOBALS& m, int i, int p, int a, int t, const std::string& from,
                 const std::string& to, Block& v) {
  // The inverse of the numbering in build_second_names: scenario 2, type 2 and period 2 give 6 + 2
  // + 2 = 10.
  const int q = 6 * (i - 1) + 2 * (t - 1) + p;
  const std::string root = common::trim(m.SKEDNETOUTPUTFILENAME[q - 1]) + kAccess[a - 1] + "skim";
  const int length = skim_record_length(root + ".dcb");
  std::FILE* f = std::fopen(platform::find_input(root + ".bin").c_str(), "rb");
  if (!f) return;
  std::array<std::uint8_t, 120> rec{};
  const std::string want_from = common::rtrim(from), want_to = common::rtrim(to);
  // A partial record at the end of the file ends the search instead of being compared.
  while (std::fread(rec.data(), 1, static_cast<std::size_t>(length), f) == static_cast<std::size_t>(length)) {
    const common::ConstBytes b(rec.data(), rec.size());
    // Only trailing blanks are ignored here, so leading blanks in a zone take part in the
    // comparison.
    if (common::rtrim(common::get_text(b, 2, 12)) != want_from || common::rtrim(common::get_text(b, 14, 12)) != want_to)
      continue;
    for (int k = 0; k < 8; ++k) v[value_index(k, a, p, t) - 1] = common::get_f32(b, 26 + 4 * k);
    // The fare fills the last four bytes of the long record. In a short record those bytes are not
    // read from the file, so the fare is set to zero.
    v[value_index(8, a, p, t) - 1] = length == 120 ? common::get_f32(b, 116) : 0.0f;
    break;
  }
  std::fclose(f);
}

// Stands in for zone_section when the table lacks the pair: the skims are collected straight from
// the path builder's files, up to 18 lookups for one scenario.
void no_data_section(Report& r, const TARVOMENUGLOBALS& m, int i, const std::string& from, const std::string& to,
                     const std::string& binary) {
  r.line(" ");
  r.line(std::string(91, '-'));
  r.line(" ");
  r.line(kHeading[i - 1]);
  r.line(" ");
  r.line("File: " + common::trim(binary));
  r.line("Production zone " + from);
  r.line("Attraction zone " + to);
  r.line(" ");
  r.line("No Zone-to-Zone data found--processing skim records");
  Block v{};
  for (int p = 1; p <= 2; ++p) {
    for (int a = 1; a <= 3; ++a)
      for (int t = 1; t <= 3; ++t) skim_lookup(m, i, p, a, t, from, to, v);
    // Prints just the period whose values have been looked up; the other one is printed on the
    // next turn.
    skim_tables(r, v, p);
  }
}

void zone_section(Report& r, int i, const std::string& from, const std::string& to, const std::string& binary,
                  const Block& v) {
  r.line(" ");
  r.line(std::string(91, '-'));
  r.line(" ");
  r.line(kHeading[i - 1]);
  r.line(" ");
  r.line(kDotted);
  r.line("File: " + common::trim(binary));
  r.line("Production zone      " + from);
  r.line("Attraction zone      " + to);
  r.line(" ");
  // The flows of households with 0, 1 and 2+ cars, labelled by their car count.
  for (int k = 1; k <= 3; ++k)
    r.line("CTPP JTW - " + common::format_i(k - 1, 2) + " Car:    " + f10(v[28 + k - 1]));
  r.line(" ");
  r.line(" ");
  // Value 33 of the record, at index 32; the auto time follows it, and the skim values start at
  // 35.
  r.line("Auto distance         " + f10(v[32]));
  r.line("Auto time             " + f10(v[33]));
  r.line(" ");
  skim_tables(r, v);
  r.line(kDotted);
}

// Looks up the pair in the four purpose tables of a scenario. The tables are text with fixed
// columns, so the values are cut out by position.
void trip_section(Report& r, const TARVOMENUGLOBALS& m, int i, const std::string& from, const std::string& to,
                  const std::string& year) {
  const std::string d = common::rtrim(m.TARVOOUTPUTDATANAME);
  const std::size_t L = d.size();
  // The name must be at least 11 characters long, or the subtraction below would wrap round.
  if (L <= 10) return;
  const std::string want_from = common::trim(from), want_to = common::trim(to);
  for (int k = 0; k < 4; ++k) {
    // The data name ends in a four-character year and "Results", 11 characters in all. The year is
    // exchanged and the rest kept, so "...Y2030Results" with "2040" gives
    // "...Y2040ResultsHBWEXST.asc".
    const std::string name = d.substr(0, L - 11) + year + d.substr(L - 7) + kPurpose[k] + kScenario[i - 1] + ".asc";
    r.line("Trip file: " + common::trim(name));
    std::ifstream in;
    if (file_present(name)) in.open(platform::find_input(common::trim(name)), std::ios::binary);
    if (!in.is_open()) continue;
    std::string raw;
    bool found = false;
    while (platform::read_line(in, raw)) {
      // Padding to 1000 characters lets the fixed columns be cut from a short line without substr
      // throwing.
      const std::string line = common::pad(cut(raw, 1000), 1000);
      if (common::trim(line.substr(4, 12)) != want_from || common::trim(line.substr(16, 12)) != want_to) continue;
      found = true;
      r.line(" ");
      r.line(std::string("Person trips by mode for purpose: ") + kPurpose[k]);
      r.line("Auto Ownership   WLK-TRN    WLK-FG   WLK-BUS   KNR-TRN    KNR-FG   KNR-BUS   PNR-TRN    PNR-FG   PNR-BUS "
             "PersTrips");
      // The position of the last non-blank character, from which the shift and the total columns
      // are counted.
      const int lt = static_cast<int>(common::rtrim(line).size());
      // A line longer than 876 characters has its mode columns moved right by the excess: at 900
      // characters s is 24 and the first block starts at column 61 instead of 37.
      const int s = lt > 876 ? lt - 876 : 0;
      static const char* rows[4] = {"0 cars        ", "1 cars        ", "2+ cars       ", "All HHs       "};
      // Ten characters from a column counted from 1; blanks before the line's start.
      auto field = [&](int column) { return column < 1 ? std::string(10, ' ') : line.substr(column - 1, 10); };
      for (int c = 0; c < 4; ++c) {
        // Each car ownership group takes 200 columns, so unshifted blocks start at 37, 237, 437
        // and 637.
        const int b = 37 + 200 * c + s;
        std::string row = rows[c];
        // The file's columns are not in report order; these offsets pick TRN, FG and BUS for walk,
        // then for KNR and PNR.
        for (int offset : {40, 0, 80, 50, 10, 90, 60, 20, 100}) row += field(b + offset);
        // The person totals are the last four fields of the line: group 0 starts at lt - 39 and
        // group 3 at lt - 9, ending exactly at lt.
        row += field(lt - 39 + 10 * c);
        r.line(row);
      }
      break;
    }
    if (!found) {
      r.line(" ");
      r.line(" No matching trip records");
    }
  }
}

void note(TARVOMENUGLOBALS& m, const std::string& text) {
  m.TEXTMESSAGE = cut(text, kMessageLength);
  warning_box("Note...", m.TEXTMESSAGE);
}

}  // namespace

// Runs one query from the window's fields to the finished report. Missing zones or names end it
// with a note, while a missing table only skips that scenario, so the report can cover fewer than
// three.
void Z2ZQUERYRUN(TARVOMENUGLOBALS& m) {
  namespace id = resources::menu;
  // Blank by default, so a call without a dialog stops at the check for blank zones.
  std::string from(20, ' '), to(20, ' ');
  // The report's name comes from the parameter file the window shows; before
  // any other action (or after another file was chosen) it is read first.
  if (m.dialog && !common::trim(m.dialog->text(id::kParmField)).empty() &&
      (common::trim(m.TARVOOUTPUTQUERY).empty() ||
       common::trim(m.dialog->text(id::kParmField)) != common::trim(m.CTLFILENAME)))
    REFRESH(m);
  if (m.dialog) {
    from = common::pad(m.dialog->text(id::kFromZone), 20);
    to = common::pad(m.dialog->text(id::kToZone), 20);
    for (int k = 0; k < 4; ++k) m.RUNYEAR[k] = m.dialog->checked(id::kYearCurrent + k);
  }
  int entry = 18;
  // If several years are checked the last one wins; with none, entry 18, the current year, is
  // used.
  for (int k = 0; k < 4; ++k)
    if (m.RUNYEAR[k]) entry = 18 + k;
  // Exactly four characters, because the year is written over a four-character place in each name.
  const std::string year = common::pad(cut(m.YRDEFVAR[entry - 1], 4), 4);

  if (common::trim(from).empty() || common::trim(to).empty())
    return note(m, "Production and Attraction Zones must be non-blank");
  if (common::trim(m.TARVOOUTPUTQUERY).empty() || common::trim(m.ZONE2ZONEFILENAME[0]).empty() ||
      common::trim(m.ZONE2ZONEFILENAME[1]).empty() || common::trim(m.ZONE2ZONEFILENAME[2]).empty())
    return note(m, "Parameter File must be specified and complete before running this step");

  std::string name = common::rtrim(m.TARVOOUTPUTQUERY);
  // The name ends in the year and "Query.prn", 13 characters together. Only the four year
  // characters are replaced, so the length stays the same and the stored name can be changed again
  // by the next query.
  if (name.size() > 13) name.replace(name.size() - 13, 4, year);
  m.TARVOOUTPUTQUERY = name;
  const std::string report_path = platform::native_path(common::trim(name));
  Report r(report_path);
  if (!r.is_open())
    return note(m, "Could not create query, make sure that parameter file is specified and complete before running this step");
  r.line("TARVO Query File - Year" + year);

  for (int i = 1; i <= 3; ++i) {
    const std::string grown = common::rtrim(m.GROWNZ2ZFILENAME[i - 1]);
    if (!file_present(grown)) {
      note(m, "Z2Z file not available: " + grown);
      continue;
    }
    // Guarantees that the positions counted from the end below lie inside the name.
    if (grown.size() < 15) {
      note(m, "Incomplete scenario name, make sure that parameter file is specified and complete before running this step");
      r.close();
      return;
    }
    const std::size_t L = grown.size();
    // The existing scenario's table is always the one of the current year, as set_run_year names
    // it; the others follow the chosen year.
    const std::string scenario_year = i == 1 ? common::pad(cut(m.YRDEFVAR[17], 4), 4) : year;
    // From "...Y2030NOBL.asc" the last 12 characters are dropped, then the year, the code at L - 8
    // and ".bin" are added, giving the binary twin of the text table.
    const std::string binary = grown.substr(0, L - 12) + scenario_year + grown.substr(L - 8, 4) + ".bin";
    std::FILE* f = file_present(binary) ? std::fopen(platform::find_input(common::trim(binary)).c_str(), "rb") : nullptr;
    if (!f) {
      note(m, "Z2Z file not available: " + binary);
      continue;
    }
    common::zonepair::ZONE2ZONERECORD rec;
    bool matched = false;
    const std::string want_from = common::trim(from), want_to = common::trim(to);
    // Reads the table from its start and stops at the first record of the pair, so rec still holds
    // that record afterwards.
    while (common::zonepair::read_binary(f, rec)) {
      if (common::trim(rec.p_zone()) == want_from && common::trim(rec.a_zone()) == want_to) {
        matched = true;
        break;
      }
    }
    std::fclose(f);
    if (matched) {
      Block v{};
      std::copy(rec.INFLOAT1.begin(), rec.INFLOAT1.end(), v.begin());
      zone_section(r, i, from, to, binary, v);
    } else {
      no_data_section(r, m, i, from, to, binary);
    }
    // Written whether or not the pair was in the zone table. The chosen year applies here to all
    // three scenarios, because the trip tables carry the run year in their names.
    trip_section(r, m, i, from, to, year);
  }
  // Closed before viewing, so that the viewer finds the complete text; a failed write shows the
  // note instead of a partial report.
  if (!r.close()) return note(m, "Could not create query, make sure that parameter file is specified and complete before running this step");
  view_file(m, report_path);
}

}  // namespace tarvomenu
