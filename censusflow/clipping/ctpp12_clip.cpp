/*
 * Cuts census Part 1 and Part 2 tables down to short records for the study area. clip_part12_files
 * opens an input and its clip on two shared units, clip12 moves the lines across, and both units
 * are closed before the next pair takes them. clip12 checks a line's length before clip12_record
 * picks its columns, since that function tests no length itself, and writes the record once its
 * counts have been read as numbers. Counties are compared as text, so the codes must be formatted
 * just as the census line holds them.
 */
#include "censusflow/clipping/ctpp12_clip.h"

#include <cstdio>

#include "censusflow/files/fileop.h"
#include "censusflow/run/cenflow_run.h"
#include "censusflow/util/fixed_columns.h"

namespace censusflow {

std::vector<std::string> study_area_counties6(const SETUP& s) {
  std::vector<std::string> out;
  for (int r = 1; r <= s.NUMCTPP3 && r <= kMaxPart3Rows; ++r)
    for (int j = 0; j < s.NUMFIPS[r - 1]; ++j) {
      char buf[32];
      // Zero-padded to the six columns compared with: code 6001 becomes 006001.
      std::snprintf(buf, sizeof buf, "%06d", s.FIPS[r - 1][j]);
      out.emplace_back(buf);
    }
  return out;
}

// Both parts start with the county, a blank, seven columns of zone and a blank. Counts follow in
// ten columns each, a blank and nine digits: twelve of them for Part 1 and two for Part 2.
std::string clip12_record(std::string_view line, Ctpp12Part part, std::string_view sumlevel3,
                          const std::vector<std::string>& counties6, bool tz) {
  if (column_text(line, 6, 8) != sumlevel3) return {};
  const std::string county = column_text(line, 9, 14);
  bool inside = false;
  for (const std::string& c : counties6)
    if (c == county) {
      inside = true;
      break;
    }
  if (!inside) return {};
  std::string out = county + " ";
  // The six-column zone gets a blank in front so that it fills seven columns like the other
  // layout, and the counts start at the same place.
  out += tz ? " " + column_text(line, 52, 57) : column_text(line, 32, 38);
  out += ' ';
  if (part == Ctpp12Part::One) {
    for (int k = 0; k < 6; ++k) {
      // Six pairs lie 99 columns apart, with the second count 90 columns after the first. The last
      // pair, k = 5, reads 4599-4607 and 4689-4697.
      const int first = 4104 + 99 * k;
      out += ' ' + column_text(line, first, first + 8);
      out += ' ' + column_text(line, first + 90, first + 98);
    }
  } else {
    out += ' ' + column_text(line, 441, 449);
    out += ' ' + column_text(line, 594, 602);
  }
  return out;
}

namespace {

void clip12(CenflowRun& run, Ctpp12Part part) {
  const SETUP& s = run.s;
  char level[16];
  // GEOINDEX counts from 1. The level is written as three digits because it is compared as text
  // with columns 6-8.
  std::snprintf(level, sizeof level, "%03d", GEOID[s.GEOINDEX - 1].SUMLEVEL);
  const std::vector<std::string> counties = study_area_counties6(s);
  const bool tz = s.GEOINDEX == 3;
  // The last columns read: the sixth at-home pair (Part 1), at-home workers (Part 2).
  const int needed = part == Ctpp12Part::One ? 4104 + 99 * 5 + 98 : 602;
  const std::string file = run.units.path(kInput);
  std::string line;
  long line_number = 0;
  RecordLength record;
  KeyLines keys(true);
  while (run.units.read_line(kInput, line)) {
    ++line_number;
    if (line.empty()) continue;
    const LinePlace at{file, line_number};
    // Applies to lines outside the study area too, as the check comes before the line is chosen or
    // dropped.
    require_line_length(run, at, line, needed);
    require_within_record(run, at, line, record);
    const std::string rec = clip12_record(line, part, level, counties, tz);
    if (rec.empty()) continue;
    // Of a zone given on several lines the last line read counts: told, as
    // the other lines' counts are lost.
    keys.add(run, at, rec.substr(0, 14), "the census zone");
    // The counts kept are checked here, where the census file and its line
    // can be named, not only in the clipped copy.
    const auto count = [&](int first) {
      // The value is not used; the call is made for the check of the columns.
      column_int(run, at, line, first, first + 8);
      census_number(run, at, line, first, first + 8, "count of workers");
    };
    if (part == Ctpp12Part::One) {
      for (int k = 0; k < 6; ++k) {
        count(4104 + 99 * k);
        count(4194 + 99 * k);
      }
    } else {
      count(441);
      count(594);
    }
    run.units.write_line(kClip, rec);
  }
  // line_number includes empty and dropped lines, so a table with lines but none in the study area
  // is not the case tested here.
  require_records(run, file, line_number, part == Ctpp12Part::One ? "census Part 1 line" : "census Part 2 line");
  keys.tell(run, file, "the last line read counts");
}

}  // namespace

void GETCTPP1(CenflowRun& run) { clip12(run, Ctpp12Part::One); }
void GETCTPP2(CenflowRun& run) { clip12(run, Ctpp12Part::Two); }

void clip_part12_files(CenflowRun& run, Ctpp12Part part) {
  SETUP& s = run.s;
  const bool one = part == Ctpp12Part::One;
  const char* split = one ? "Read CTPP1" : "Read CTPP2";
  const std::string heading =
      one ? "Reading CTPP Part 1 data files..." : "Reading CTPP Part 2 data files...";
  // The same split name is given before the loop and again after it, so the two calls must keep
  // matching names.
  STOPWATCH_SPLIT(run.stopwatch, split);
  run.log("");
  run.log(heading);
  for (int k = 1; k <= s.NUMCTPP12; ++k) {
    const std::string of = fmt_i(k, 3) + " of " + fmt_i(s.NUMCTPP12, 3);
    run.post(heading + "file " + of);
    run.log("Reading file " + of);
    const std::string& input = one ? s.control.CTPP1FILE[k - 1] : s.control.CTPP2FILE[k - 1];
    const std::string& clip = one ? s.files.CLIP1FILE[k - 1] : s.files.CLIP2FILE[k - 1];
    FILEOP(run, input, kInput, kOpenRead, {kStderr, kLog});
    FILEOP(run, clip, kClip, kOpenWriteStaged, {kStderr, kLog});
    if (one) GETCTPP1(run);
    else GETCTPP2(run);
    FILEOP(run, input, kInput, kClose, {kStderr, kLog});
    FILEOP(run, clip, kClip, kClose, {kStderr, kLog});
  }
  STOPWATCH_SPLIT(run.stopwatch, split);
}

}  // namespace censusflow
