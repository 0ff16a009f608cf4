// The page, table and section heads of the results report. Every table
// writer opens its tables with TABLEHEADER and every report section starts
// with SECTIONHEADER; the numbering they carry lives in ReportHead.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/report/text_file.h"

namespace tarvo::model {

// The numbering and the fixed texts of the page header; the counters start
// at 0 and the date and time are those of the run start.
struct ReportHead {
  std::int16_t TABLENUMBER = 0;
  std::int16_t SUBTABLENUMBER = 0;
  std::int16_t SECTIONNUMBER = 0;
  std::int16_t PAGENUMBER = 0;
  std::string VERSIONTEXT;      // 40 characters
  int STARTDATE[3] = {1, 1, 2000};  // month, day, year
  int STARTCLOCK[3] = {0, 0, 0};    // hour, minute, second
  std::string RUNTITLE = "Not specified";
  std::string SYSTEMNAME = "Not specified";
};

// The four page-header lines (banner with the page number, version and
// date, run title and time, system name); advances PAGENUMBER first.
void write_page_header(TextFile& out, ReportHead& head);

// Opens a table: rule flag 1 writes an empty line and a rule of 133 '-';
// a negative step sets its counter to 1, otherwise adds the step.
void TABLEHEADER(TextFile& out, ReportHead& head, int rule_flag, int table_step, int subtable_step);
// The same with a five-digit sub-table number.
void TABLEHEADER5(TextFile& out, ReportHead& head, int rule_flag, int table_step, int subtable_step);
// Opens a report section (flag 1: page break, numbered "SECTION n: title";
// otherwise the title alone).
void SECTIONHEADER(TextFile& out, ReportHead& head, int section_flag, std::string_view title);

}  // namespace tarvo::model
