/*
 * Loads a CSV table of stop penalties whose columns may stand in any order. The header is matched
 * first to learn which field number holds each known column, and the run ends if a required one is
 * absent. Each later non-blank line then becomes one row through those numbers. Field errors are
 * left to the field readers and the shared input flag, which the row loop does not test.
 */
#include "pathbuilder/control/penalty_file.h"

#include <array>

#include "common/fortran_format.h"
#include "pathbuilder/control/control_values.h"
#include "common/csv/read_field.h"
#include "pathbuilder/gtfs/feed_file.h"
#include "pathbuilder/run/run_error.h"

namespace pathbuilder {

namespace {

struct Column {
  const char* text;  // compared on its first n characters (blank-padded)
  std::size_t n;
  const char* missing;  // error (or, for the fare zone, warning) when absent
};

// The order is fixed: the row reader picks its fields by position in this table, so field[1] has
// to stay the stop id. Each text must hold at least n characters, hence the blanks after STOP_ID,
// because matches reads n of them.
constexpr std::array<Column, 13> kColumns = {{
    {"GTFFILENUM", 10, "***Error: No GTFFileNumber Field in Project_Penalty file"},
    {"STOP_ID   ", 10, "***Error: No Stop_ID Field in Project_Penalty file"},
    {"PROJECT_FLAG", 12, "***Error: No Project Flag Field in Project_Penalty file"},
    {"MINLONGITUDE", 12, "***Error: No Min_Longitude Field in Project_Penalty file"},
    {"MINLATITUDE", 11, "***Error: No Min_Latitude Field in Project_Penalty file"},
    {"MAXLONGITUDE", 12, "***Error: No Max_Longitude Field in Project_Penalty file"},
    {"MAXLATITUDE", 11, "***Error: No Max_Latitude Field in Project_Penalty file"},
    {"WALKXTRATIME", 12, "***Error: No WalkXtraTime Field in Project_Penalty file"},
    {"KNRXTRATIME", 11, "***Error: No KNRXtraTime Field in Project_Penalty file"},
    {"PNRXTRATIME", 11, "***Error: No PNRXtraTime Field in Project_Penalty file"},
    {"INTERNALXFERXTRATIME", 20, "***Error: No InternalXferXtraTime Field in Project_Penalty file"},
    {"EXTERNALXFERXTRATIME", 20, "***Error: No ExternalXferXtraTime Field in Project_Penalty file"},
    {"FAREZONE", 8, "***Warning: No FareZone Field in Project_Penalty file"},
}};
// Position of FAREZONE in kColumns, the one column that may be absent; it has to move with that
// entry.
constexpr int kFareZoneColumn = 12;
// Header fields past the fifteenth are not looked at, so a column placed there counts as absent.
constexpr int kHeaderFields = 15;
const char* const kLabel = "Project Penalty";

// Compares a prefix: GTFFILENUMBER fits GTFFILENUM, and FAREZONE2 would fit FAREZONE. STOP_ID is
// padded to 10 characters, so STOP_ID2 does not fit.
bool matches(const std::string& name, const Column& c) {
  std::string head = name.substr(0, std::min(name.size(), c.n));
  head.resize(c.n, ' ');
  return head == std::string_view(c.text, c.n);
}

}  // namespace

std::vector<PENALTYROW> read_penalty_file(gtfs::GtfsIo& io, const std::string& path, OutputUnits& units) {
  auto file = gtfs::TextFile::open(path);
  if (!file) {
    const std::string msg = "Unable to open project_penalty file:" + path;
    io.message(msg);
    io.to_report(msg);
    units.report.close();
    error_exit(io, msg);
  }
  std::vector<PENALTYROW> rows;
  // An empty file gives no rows and is not an error; line(0) below needs at least one line.
  if (file->line_count() == 0) return rows;

  const std::string_view header = file->line(0);
  io.to_report("header:" + std::string(header) + "<");
  // Field numbers start at 1, which leaves 0 to mean that the column was not found.
  std::array<int, kColumns.size()> field{};
  for (int k = 1; k <= kHeaderFields; ++k) {
    const std::string name = control_values::upper_noblank(csvfields::field_text(header, k).view());
    io.to_report("field" + common::format_i(k, 2) + ":" + name);
    for (std::size_t c = 0; c < kColumns.size(); ++c)
      if (matches(name, kColumns[c])) field[c] = k;  // a later field wins
  }
  bool missing = false;
  std::string first_error;
  for (std::size_t c = 0; c < kColumns.size(); ++c) {
    io.to_report("fieldindex " + common::format_i(static_cast<int>(c + 1), 5) + common::format_i(field[c], 5));
    if (field[c] != 0) continue;
    io.message(kColumns[c].missing);
    if (static_cast<int>(c) != kFareZoneColumn) {
      // All absent columns are shown, but the run ends with the message of the first required one.
      if (!missing) first_error = kColumns[c].missing;
      missing = true;
    }
  }
  if (missing) {
    units.report.close();
    error_exit(io, first_error);
  }

  csvfields::FieldSink sink{*io.shell, io.report};
  std::int16_t& ok = io.INPUTOK;
  using csvfields::skednet::READFIELDR;
  for (std::size_t i = 1; i < file->line_count(); ++i) {
    const std::string_view line = file->line(i);
    if (control_values::rtrim(line).empty()) continue;
    // Tested only for non-blank lines and before the push, so row 50000 is accepted and one more
    // ends the run.
    if (rows.size() >= kMaxPenaltyRows) {
      const std::string msg = "Too many records in Project_Penalty File. Limit=" +
                              common::format_i(static_cast<std::int64_t>(kMaxPenaltyRows), 7);
      io.message(msg);
      units.report.close();
      error_exit(io, msg);
    }
    PENALTYROW r;
    r.GTFFileNumber = static_cast<std::int16_t>(csvfields::skednet::READFIELDI(sink, field[0], line, kLabel, ok));
    r.Stop_ID = control_values::cut(csvfields::skednet::READFIELDC(sink, field[1], line, kLabel, ok).view(), 25);
    r.Project_Flag = READFIELDR(sink, field[2], line, kLabel, ok);
    r.MinLongitude = READFIELDR(sink, field[3], line, kLabel, ok);
    r.MinLatitude = READFIELDR(sink, field[4], line, kLabel, ok);
    r.MaxLongitude = READFIELDR(sink, field[5], line, kLabel, ok);
    r.MaxLatitude = READFIELDR(sink, field[6], line, kLabel, ok);
    r.WalkXtraTime = READFIELDR(sink, field[7], line, kLabel, ok);
    r.KNRXtraTime = READFIELDR(sink, field[8], line, kLabel, ok);
    r.PNRXtraTime = READFIELDR(sink, field[9], line, kLabel, ok);
    r.InternalXferXtraTime = READFIELDR(sink, field[10], line, kLabel, ok);
    r.ExternalXferXtraTime = READFIELDR(sink, field[11], line, kLabel, ok);
    // Without the optional column the row keeps its default fare zone of 0.
    if (field[kFareZoneColumn] != 0) r.FareZone = READFIELDR(sink, field[kFareZoneColumn], line, kLabel, ok);
    rows.push_back(std::move(r));
  }
  return rows;
}

}  // namespace pathbuilder
