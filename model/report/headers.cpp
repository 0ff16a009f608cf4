/*
 * Writes the page, table and section heads and advances the counters in the caller's ReportHead.
 * Each opener updates its own counters, then calls write_page_header, which counts the page, and
 * closes with its number or title line. The counters persist between calls, so the order of calls
 * fixes the numbering.
 */
#include "model/report/headers.h"

#include "common/fortran_format.h"
#include "common/text.h"

namespace tarvo::model {
namespace {

// Text padded with blanks to reach `column` (1-based) before what follows;
// a longer text is kept whole and the rest follows right after it.
std::string at_column(std::string text, std::size_t column) {
  // For column 120 the text is filled to 119 characters. The column must be at least 1, since 0
  // would wrap the unsigned subtraction.
  if (text.size() < column - 1) text.resize(column - 1, ' ');
  return text;
}

std::string two_digits(int v) { return common::format_i(v, 2, 2); }

// The two counters move independently: from 4.7, steps 1 and 0 give 5.7, so a new table needs -1
// or a manual reset to restart its sub-tables.
void table_steps(ReportHead& h, int table_step, int subtable_step) {
  h.TABLENUMBER = static_cast<std::int16_t>(table_step < 0 ? 1 : h.TABLENUMBER + table_step);
  h.SUBTABLENUMBER = static_cast<std::int16_t>(subtable_step < 0 ? 1 : h.SUBTABLENUMBER + subtable_step);
}

}  // namespace

void write_page_header(TextFile& out, ReportHead& h) {
  h.PAGENUMBER = static_cast<std::int16_t>(h.PAGENUMBER + 1);
  out.line(at_column("Program TARVO - KVO Corvane Software", 120) + "Page " + common::format_i(h.PAGENUMBER, 5));
  out.line(at_column("Version: " + common::pad(h.VERSIONTEXT, 40), 120) + common::format_i(h.STARTDATE[0], 2) +
           "/" + two_digits(h.STARTDATE[1]) + "/" + common::format_i(h.STARTDATE[2], 4, 4));
  out.line(at_column("Run:    " + common::trim(h.RUNTITLE), 122) + common::format_i(h.STARTCLOCK[0], 2) + ":" +
           two_digits(h.STARTCLOCK[1]) + ":" + two_digits(h.STARTCLOCK[2]));
  out.line("System: " + common::trim(h.SYSTEMNAME));
}

void TABLEHEADER(TextFile& out, ReportHead& h, int rule_flag, int table_step, int subtable_step) {
  table_steps(h, table_step, subtable_step);
  if (rule_flag == 1) {
    out.line();
    out.line(std::string(133, '-'));
  }
  write_page_header(out, h);
  out.line("Table " + common::format_i(h.TABLENUMBER, 5) + "." + common::format_i(h.SUBTABLENUMBER, 2, 2));
  out.line(" ");
}

void TABLEHEADER5(TextFile& out, ReportHead& h, int rule_flag, int table_step, int subtable_step) {
  table_steps(h, table_step, subtable_step);
  if (rule_flag == 1) {
    out.line();
    out.line(std::string(133, '-'));
  }
  write_page_header(out, h);
  out.line("Table " + common::format_i(h.TABLENUMBER, 5) + "." + common::format_i(h.SUBTABLENUMBER, 5, 5));
  out.line(" ");
}

// The section number advances before the page header but is printed after it. Table numbers run on
// across sections.
void SECTIONHEADER(TextFile& out, ReportHead& h, int section_flag, std::string_view title) {
  if (section_flag == 1) {
    out.line();
    out.line("\f" + std::string(129, '='));
    h.SECTIONNUMBER = static_cast<std::int16_t>(h.SECTIONNUMBER + 1);
  }
  write_page_header(out, h);
  if (section_flag == 1)
    out.line("SECTION " + common::format_i(h.SECTIONNUMBER, 4) + ": " + common::trim(title));
  else
    out.line(common::trim(title));
  out.line(std::string(129, '='));
  out.line(" ");
}

}  // namespace tarvo::model
