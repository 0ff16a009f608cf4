/*
 * Sorts census flow lines by whether home and workplace lie in the study area. clip_part3_files
 * opens file k and its clip on shared units and calls GETCTPP3, which takes a line through
 * read_part3_line and rebalance. Flows with both ends inside are written by clip3_record, flows
 * leaving the area go to MISSJTRIP, HOMESLEAVING and TRIPSOUTOFAREA, and the rest go to
 * TRIPSOUTSIDEHOME. Rebalancing must come first because the clip and the totals alike take their
 * workers from VAL.
 */
#include "censusflow/clipping/ctpp3_clip.h"

#include <cmath>
#include <cstdio>

#include "censusflow/counties/fips_list.h"
#include "censusflow/files/fileop.h"
#include "censusflow/run/cenflow_run.h"
#include "censusflow/util/fixed_columns.h"
#include "common/text.h"

namespace censusflow {

namespace {

// Trimming before padding gives a zone one spelling wherever it stood in its columns, so keys
// compare equal.
std::string left_aligned7(std::string_view text) { return common::pad(common::trim(text), 7); }

// row counts from 1 and picks one row of the county table; a row without counties matches nothing.
bool in_row(const SETUP& s, int row, int county) {
  for (int j = 0; j < s.NUMFIPS[row - 1]; ++j)
    if (s.FIPS[row - 1][j] == county) return true;
  return false;
}

// The last column a Part 3 line is read to: the aggregate time of means column 7.
constexpr int kPart3LineLength = 1639 + 24 * 11 + 10;

// Fills l from fixed columns, counted from 1. Everything rebalance reads is set again for each
// line except columns 1 and 8 of the times, which are not read and stay 0.
void read_part3_line(CenflowRun& run, const LinePlace& at, std::string_view line, bool layout_b,
                     Part3Line& l) {
  // Comes first because the reads below reach as far as column 1913.
  require_line_length(run, at, line, kPart3LineLength);
  l.residence_county = column_int(run, at, line, 13, 18);
  l.workplace_county = column_int(run, at, line, 51, 56);
  // The layouts differ by eight columns in where the zones stand; the counties are at the same
  // place in both.
  l.residence_zone = left_aligned7(column_text(line, layout_b ? 44 : 36, layout_b ? 50 : 42));
  l.workplace_zone = left_aligned7(column_text(line, layout_b ? 82 : 74, layout_b ? 88 : 80));
  for (int n = 0; n < 32; ++n) {
    // Counts are nine columns wide and run class by class: n = 9 is columns 181-189 and goes to
    // VAL[1][1].
    const int c = 100 + n * 9;
    l.VAL[n / 8][n % 8] = static_cast<float>(census_number(run, at, line, c, c + 8, "count of workers"));
  }
  for (int j = 2; j <= 7; ++j) {
    const int n = 4 * (j - 1);  // value 4(J-1)+1 of the block, from 0
    // For j = 2 the mean is at 955-963 and the aggregate at 1683-1693; for j = 7 they are at
    // 1135-1143 and 1903-1913.
    const int m = 919 + n * 9, a = 1639 + n * 11;
    l.MTT1[j] = census_number(run, at, line, m, m + 8, "mean travel time", 1);
    // Aggregate minutes of a flow's workers, whose quotient by the mean
    // replaces the workers: it must give a count.
    l.ATT1[j] = census_number(run, at, line, a, a + 10, "aggregate travel time", 0, kMaxCensusCount * 1440.0);
    // The same quotient that rebalance stores as workers, tested here while the file, line and
    // columns can still be named. A mean of 0 is passed over, so nothing is divided by it.
    if (l.MTT1[j] > 0.0 && l.ATT1[j] / l.MTT1[j] > kMaxCensusCount)
      fatal_box(run, "Error reading " + std::string(at.file) + ": line " + std::to_string(at.line_number) +
                         ", columns " + std::to_string(a) + "-" + std::to_string(a + 10) + " (\"" +
                         common::trim(column_text(line, a, a + 10)) + "\") divided by the mean travel time of columns " +
                         std::to_string(m) + "-" + std::to_string(m + 8) + " give more workers than a census counts (" +
                         std::to_string(static_cast<long long>(kMaxCensusCount)) + "). Abnormal Stop!");
  }
}

}  // namespace

// Works in place and in a fixed order: row 1 first, then the classes scaled to it, then column 1.
// An aggregate of 600 minutes with a mean of 20 gives 30 workers; classes of 10, 5 and 5 sum to 20
// and are scaled by 1.5 to 15, 7.5 and 7.5.
void rebalance(Part3Line& l) {
  auto& V = l.VAL;
  // The total read from the line is discarded and built up again from columns 2 to 8.
  V[0][0] = 0.0f;
  for (int j = 2; j <= 7; ++j) {
    // Without a mean time the count read from the line stands.
    if (l.MTT1[j] > 0.0) V[0][j - 1] = static_cast<float>(l.ATT1[j] / l.MTT1[j]);
    V[0][0] += V[0][j - 1];
  }
  // Column 8 has no travel time, so its count goes into the total as read.
  V[0][0] += V[0][7];
  for (int j = 2; j <= 8; ++j) {
    const float s = V[1][j - 1] + V[2][j - 1] + V[3][j - 1];
    if (s > 0.0f) {
      const float f = V[0][j - 1] / s;
      for (int i = 1; i <= 3; ++i) V[i][j - 1] *= f;
    } else {
      // With no workers in the three classes there are no shares to scale, so row 1 is split
      // evenly: 9 workers become 3, 3 and 3.
      for (int i = 1; i <= 3; ++i) V[i][j - 1] = V[0][j - 1] / 3.0f;
    }
  }
  for (int i = 1; i <= 3; ++i) {
    // Summed after the scaling, so the class totals agree with row 1's total up to float rounding.
    float sum = 0.0f;
    for (int j = 2; j <= 8; ++j) sum += V[i][j - 1];
    V[i][0] = sum;
  }
}

void append_f12_2(std::string& out, double v) {
  const double scaled = v * 100.0;
  // Values within a hair of a half cent go to the exact decimal rounding below.
  const double frac = std::fabs(scaled - std::trunc(scaled));
  // A value such as 0.125 scales to 12.5, where the product's own rounding could tip the last
  // digit, so it goes to fmt_f. So do infinities, NaN and large values.
  if (std::isfinite(v) && std::fabs(v) < 9.0e8 && std::fabs(frac - 0.5) > 1e-6) {
    long long cents = std::llround(scaled);
    // The sign is taken from the rounded cents, so -0.001 is written as 0.00 without a minus.
    const bool negative = cents < 0;
    if (negative) cents = -cents;
    char buf[16];
    // Digits are filled in from the right end. p ends one place before the first character, which
    // is why the length is 14 - p.
    int p = 15;
    buf[p--] = '\0';
    buf[p--] = static_cast<char>('0' + cents % 10);
    buf[p--] = static_cast<char>('0' + cents / 10 % 10);
    buf[p--] = '.';
    long long whole = cents / 100;
    // Runs at least once, so a value below 1 keeps a zero before the point.
    do {
      buf[p--] = static_cast<char>('0' + whole % 10);
      whole /= 10;
    } while (whole > 0);
    if (negative) buf[p--] = '-';
    const int len = 14 - p;
    out.append(static_cast<std::size_t>(12 - len), ' ');
    out.append(buf + p + 1, static_cast<std::size_t>(len));
    return;
  }
  out += fmt_f(v, 12, 2);
}

// Each end takes 6 + 1 + 2 + 7 = 16 columns and the 32 values take 12 each: 32 + 384 = 416, within
// the space reserved.
std::string clip3_record(const Part3Line& l, std::string_view geography, bool block_group) {
  std::string out;
  out.reserve(420);
  auto end = [&](int county, const std::string& zone) {
    out += fmt_i(county, 6);
    out += ' ';
    out += common::pad(geography, 2);
    // Block groups use the seventh character of the zone; otherwise it is blanked, keeping the
    // width the same.
    out += block_group ? zone : zone.substr(0, 6) + " ";
  };
  end(l.residence_county, l.residence_zone);
  end(l.workplace_county, l.workplace_zone);
  for (const auto& row : l.VAL)
    for (float v : row) append_f12_2(out, v);
  return out;
}

void GETCTPP3(CenflowRun& run, int K) {
  SETUP& s = run.s;
  // A row without counties reads nothing, and as the caller has already opened the clip, no record
  // is written to it.
  if (s.NUMFIPS[K - 1] == 0) return;
  const bool layout_b = s.GEOINDEX == 2 || s.GEOINDEX == 3;
  const bool block_group = s.GEOINDEX == 2;
  const std::string file = run.units.path(kInput);
  FlowSummaries& sums = s.sums;
  std::string line;
  Part3Line l;
  long line_number = 0, kept = 0;
  RecordLength record;
  KeyLines keys(true);
  while (run.units.read_line(kInput, line)) {
    ++line_number;
    if (line.empty()) continue;  // an empty line holds no flow
    require_within_record(run, {file, line_number}, line, record);
    read_part3_line(run, {file, line_number}, line, layout_b, l);
    rebalance(l);
    // Home is tested against row K alone, but work against the rows of the whole study area, as a
    // flow may end in a county of another row.
    const bool home = in_row(s, K, l.residence_county);
    // The flows of a pair given on several lines add up: told, as a line
    // given twice by mistake would count its flow twice. Only the flows from
    // the study area are kept, and only they are looked at.
    if (home)
      keys.add(run, {file, line_number},
               fmt_i(l.residence_county, 6) + " " + l.residence_zone + " to " + fmt_i(l.workplace_county, 6) + " " +
                   l.workplace_zone,
               "the flow from");
    bool work = false;
    for (int r = 1; r <= s.NUMCTPP3 && !work; ++r) work = in_row(s, r, l.workplace_county);
    if (home && work) {
      if (++kept % 10000 == 0) run.post("+writing line number " + fmt_i(kept, 8));
      run.units.write_line(kClip, clip3_record(l, s.control.GEOGRAPHYTYPE, block_group));
    } else if (home) {
      // Six or seven characters are kept as in the clip record, then trimmed and padded again so
      // that the key has a fixed width.
      const std::string zone = common::pad(common::trim(block_group ? l.residence_zone : l.residence_zone.substr(0, 6)), 7);
      s.HOMESLEAVING.insert(fmt_i(l.residence_county, 6) + " " + zone);
      sums.TRIPSOUTOFAREA += l.VAL[0][0];
      const int f = fipslist_position(s, l.residence_county, kMaxFipsList);
      for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 8; ++j) {
          // Index 0 gathers the whole study area and index f the residence county, which is added
          // only when the county has a place in the list.
          sums.MISSJTRIP(i, j, 0) += l.VAL[i - 1][j - 1];
          if (f > 0) sums.MISSJTRIP(i, j, f) += l.VAL[i - 1][j - 1];
        }
    } else {
      // Reached whenever the home is outside row K, wherever the workplace lies.
      sums.TRIPSOUTSIDEHOME += l.VAL[0][0];
    }
  }
  // A census table of no line at all is a file lost, not an area without flows.
  require_records(run, file, line_number, "census Part 3 line");
  keys.tell(run, file, "their flows add up");
}

void clip_part3_files(CenflowRun& run) {
  SETUP& s = run.s;
  STOPWATCH_SPLIT(run.stopwatch, "Clip CTPP3");
  run.log("");
  run.log("Creating clipped CTPP Part 3 files...");
  // k picks the census file, the clip file and the county row together, so the three must be kept
  // in the same order.
  for (int k = 1; k <= s.NUMCTPP3; ++k) {
    const std::string of = fmt_i(k, 3) + " of " + fmt_i(s.NUMCTPP3, 3);
    run.post("Creating clipped CTPP Part 3 files...file " + of);
    run.post(" writing line number ");
    run.log("Reading file " + of);
    FILEOP(run, s.control.CTPP3FILE[k - 1], kInput, kOpenRead, {kStderr, kLog});
    FILEOP(run, s.files.CLIP3FILE[k - 1], kClip, kOpenWriteStaged, {kStderr, kLog});
    GETCTPP3(run, k);
    FILEOP(run, s.control.CTPP3FILE[k - 1], kInput, kClose, {kStderr, kLog});
    FILEOP(run, s.files.CLIP3FILE[k - 1], kClip, kClose, {kStderr, kLog});
  }
  STOPWATCH_SPLIT(run.stopwatch, "Clip CTPP3");
}

}  // namespace censusflow
