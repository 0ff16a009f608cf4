// The GTFS file-set block of the main page: five pages of four file sets, each
// with its existing, no-build and build folder.
#include <cstdio>

#include "common/service_day.h"
#include "common/text.h"
#include "editor/pad/editor.h"
#include "resources/parm_editor.h"

namespace parmpad {

namespace id = resources::editor;
using parmfile::PARAMETERSET;

namespace {

// Moves the GTFS settings of one page between the parameter set and the dialog. GTFPAGESTART is
// the 1-based number of the page's first entry; the page's twelve entries are four existing, four
// no-build and four build, and at() turns such a number into a zero-based index. SETGTFDLG and
// SETGTFDATES show a page, GETGTFDLG and GETGTFDATES store it, and a page turn stores, moves and
// then shows. The dialog has one suffix, one set of positions and one day per column, so storing
// copies them to all three entries of that column.
std::size_t at(int entry) { return static_cast<std::size_t>(entry - 1); }

// The six identifier-position members, in the order of the lists of a column.
struct Positions {
  parmfile::FeedTexts PARAMETERSET::*member;
  const int* controls;
};
// Each start position is followed directly by its end, because prepare_existing_columns takes rows
// 2 * pair and 2 * pair + 1 as one range.
const Positions kPositions[6] = {
    {&PARAMETERSET::PARMROUTEIDCOLUMNSBEG, id::kRouteFrom}, {&PARAMETERSET::PARMROUTEIDCOLUMNSEND, id::kRouteTo},
    {&PARAMETERSET::PARMTRIPIDCOLUMNSBEG, id::kTripFrom},   {&PARAMETERSET::PARMTRIPIDCOLUMNSEND, id::kTripTo},
    {&PARAMETERSET::PARMSTOPIDCOLUMNSBEG, id::kStopFrom},   {&PARAMETERSET::PARMSTOPIDCOLUMNSEND, id::kStopTo},
};

std::string left_justified(std::int64_t v) { return common::pad(std::to_string(v), parmfile::kColumnWidth); }

// A date field of `width` characters: blanks ignored, all blanks read as 0.
bool read_date_field(std::string_view text, int& value) {
  auto v = parmfile::read_whole_number(text);
  if (!v || *v < 0 || *v > 9999) return false;
  value = static_cast<int>(*v);
  return true;
}

}  // namespace

void set_file_set_labels(PARMPADGLOBALS& e) {
  e.GTFSETLABEL[0] = common::pad("GTF File Set 1", 25);
  for (int k = 2; k <= kFileSets; ++k)
    e.GTFSETLABEL[static_cast<std::size_t>(k - 1)] = common::pad("Optional GTF File Set " + std::to_string(k), 25);
}

// Rewrites both positions in place as left-aligned numbers. A start that is unreadable or below 1
// becomes 1; a nonzero end below the start is raised to it, so "  5" and "3" become 5 and 5.
void PREPARECOLUMNDATA(std::string& begin, std::string& end) {
  const auto b = parmfile::read_whole_number(common::pad(begin, 3));
  std::int64_t first = b ? *b : 1;
  if (first < 1) first = 1;
  if (first > 999) first = 999;
  const auto en = parmfile::read_whole_number(common::pad(end, 3));
  std::int64_t last;
  // A missing or zero end means the default of 100. This is tested before the comparison with the
  // start, which would otherwise turn 0 into the start.
  if (!en || *en == 0) last = 100;
  else if (*en < first) last = first;
  else if (*en > 999) last = 999;
  else last = *en;
  begin = left_justified(first);
  end = left_justified(last);
}

void prepare_existing_columns(PARAMETERSET& p) {
  for (int page = 1; page <= 5; ++page)
    for (int pair = 0; pair < 3; ++pair)
      for (int c = 0; c < 4; ++c) {
        // Only the existing entries are prepared: page 2 gives 13 to 16.
        const std::size_t n = at(12 * (page - 1) + c + 1);
        PREPARECOLUMNDATA((p.*kPositions[2 * pair].member)[n], (p.*kPositions[2 * pair + 1].member)[n]);
      }
}

void SETGTFDLG(PARMPADGLOBALS& e) {
  platform::ui::Dialog& d = *e.dialog;
  const PARAMETERSET& p = e.parm;
  const int P = e.GTFPAGESTART;
  d.set_enabled(id::kPrevious, P > 1);
  d.set_enabled(id::kNext, P < kLastPageStart);
  for (int c = 0; c < 4; ++c) {
    // Three entries share a label, so page start 13 gives indexes 4 to 7, the labels of sets 5 to
    // 8.
    d.set_text(id::kSetHeader[c], common::rtrim(e.GTFSETLABEL[static_cast<std::size_t>((P - 1) / 3 + c)]));
    d.set_text(id::kExistingDir[c], common::rtrim(p.PARMGTFFILEDATAPREFIX[at(P + c)]));
    d.set_text(id::kSuffix[c], common::rtrim(p.PARMGTFFILEDATASUFFIX[at(P + c)]));
    for (const Positions& pos : kPositions) d.set_text(pos.controls[c], common::rtrim((p.*pos.member)[at(P + c)]));
  }
  // A column without a valid service day shows it as blank; its picker keeps
  // whatever it shows, which is saved only once the planner picks a date.
  for (int c = 0; c < 4; ++c)
    d.set_checked(id::kNoScheduleDay[c], !common::valid_service_day(p.PARMGTFCALENDARDAY[at(P + c)]));
  for (int c = 0; c < 4; ++c) d.set_text(id::kNoBuildDir[c], common::rtrim(p.PARMGTFFILEDATAPREFIX[at(P + 4 + c)]));
  for (int c = 0; c < 4; ++c) d.set_text(id::kBuildDir[c], common::rtrim(p.PARMGTFFILEDATAPREFIX[at(P + 8 + c)]));
}

void GETGTFDLG(PARMPADGLOBALS& e) {
  const platform::ui::Dialog& d = *e.dialog;
  PARAMETERSET& p = e.parm;
  const int P = e.GTFPAGESTART;
  const int* folders[3] = {id::kExistingDir, id::kNoBuildDir, id::kBuildDir};
  for (int s = 0; s < 3; ++s)
    for (int c = 0; c < 4; ++c) {
      // On the page starting at 13, s = 2 and c = 1 give entry 22, the build folder of the second
      // column.
      const std::size_t n = at(P + 4 * s + c);
      p.PARMGTFFILEDATAPREFIX[n] = common::pad(d.text(folders[s][c]), parmfile::kPrefixWidth);
      p.PARMGTFFILEDATASUFFIX[n] = common::pad(d.text(id::kSuffix[c]), parmfile::kSuffixWidth);
      for (const Positions& pos : kPositions)
        (p.*pos.member)[n] = common::pad(d.text(pos.controls[c]), parmfile::kColumnWidth);
    }
}

void SETGTFDATES(PARMPADGLOBALS& e) {
  platform::ui::Dialog& d = *e.dialog;
  for (int c = 0; c < 4; ++c) {
    const std::string& day = e.parm.PARMGTFCALENDARDAY[at(e.GTFPAGESTART + c)];
    if (!common::valid_service_day(day)) continue;  // the picker keeps the date it shows
    int year = 0, month = 0, dd = 0;
    // The day has passed the check above, so the results of the reads are not tested; "20240315"
    // gives 2024, 3 and 15.
    read_date_field(day.substr(0, 4), year);
    read_date_field(day.substr(4, 2), month);
    read_date_field(day.substr(6, 2), dd);
    d.set_date(id::kScheduleDay[c], year, month, dd);
  }
}

void GETGTFDATES(PARMPADGLOBALS& e) {
  const platform::ui::Dialog& d = *e.dialog;
  for (int s = 0; s < 3; ++s)
    for (int c = 0; c < 4; ++c) {
      std::string& entry = e.parm.PARMGTFCALENDARDAY[at(e.GTFPAGESTART + 4 * s + c)];
      // A checked box wins over the picker's date, so a day that SETGTFDLG found invalid is stored
      // as blanks.
      if (d.checked(id::kNoScheduleDay[c])) {
        entry = parmfile::blanks(parmfile::kCalendarDayWidth);
        continue;
      }
      int year = 0, month = 0, day = 0;
      d.date(id::kScheduleDay[c], year, month, day);
      char text[16];
      // The remainders bound the digits, so the text fits the buffer; 2024, 3 and 5 give 20240305.
      std::snprintf(text, sizeof text, "%04d%02d%02d", year % 10000, month % 100, day % 100);
      entry = text;
    }
}

void RUNRIGHT(PARMPADGLOBALS& e) {
  // Store first: both routines find their entries through GTFPAGESTART, and after the move the
  // edits would land on another page.
  GETGTFDLG(e);
  GETGTFDATES(e);
  e.GTFPAGESTART = std::min(e.GTFPAGESTART + 12, kLastPageStart);
  SETGTFDLG(e);
  SETGTFDATES(e);
}

void RUNLEFT(PARMPADGLOBALS& e) {
  GETGTFDLG(e);
  GETGTFDATES(e);
  e.GTFPAGESTART = std::max(e.GTFPAGESTART - 12, 1);
  SETGTFDLG(e);
  SETGTFDATES(e);
}

}  // namespace parmpad
