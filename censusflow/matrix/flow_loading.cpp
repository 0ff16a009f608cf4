/*
 * Spreads each home-to-work line of the clipped Part 3 files over the zone pieces at its two ends
 * and adds the shares to the matrix, the zone fields and the summary tables. load_clipped_flows
 * empties the matrix and runs GETCLIP on each file. The two closing steps use what that leaves
 * behind: check_part3_homes reads the PART3HOME marks and list_missing_zones prints MISSZ, so both
 * belong after the loading. Piece lists hold one-based zone numbers, hence the p - 1 on ZONE.
 */
#include "censusflow/matrix/flow_loading.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "censusflow/clipping/ctpp3_clip.h"
#include "censusflow/counties/fips_list.h"
#include "censusflow/files/fileop.h"
#include "censusflow/run/cenflow_run.h"
#include "censusflow/util/fixed_columns.h"
#include "censusflow/zones/zone_table.h"
#include "common/text.h"

namespace censusflow {

namespace {

// Matrix column group of each census means, and slot of each vehicle class.
constexpr std::array<int, 8> kGroupOfMeans{4, 2, 2, 2, 3, 3, 2, 1};
// Class 1 goes to slot 4, after the other three. For class 2 and means 8 the matrix column is (1 -
// 1) * 4 + 1 = 1; for class 1 and means 1 it is (4 - 1) * 4 + 4 = 16.
constexpr std::array<int, 4> kSlotOfClass{4, 1, 2, 3};

// The pieces of a census zone, in piece order; false past the piece limit.
bool find_pieces(const SETUP& s, int county, const std::string& zone7, std::vector<int>& pieces) {
  // Pieces are tried as 1, 2, 3 until a number is not found, so the numbering must have no gaps. A
  // zone with exactly kMaxPiecesPerZone pieces still passes: the limit is tested only once a
  // further piece is found.
  pieces.clear();
  for (int n = 1;; ++n) {
    const int z = find_zone_piece(s, zone_key(county, zone7, n));
    if (z == 0) return true;
    if (static_cast<int>(pieces.size()) == kMaxPiecesPerZone) return false;
    pieces.push_back(z);
  }
}

// The county must stay in the first six characters, where list_missing_zones reads it back.
std::string missing_key(int county, const std::string& zone7) { return fmt_i(county, 6) + " " + zone7; }

void too_many_pieces(CenflowRun& run) {
  fatal_box(run, "Too many splits of an individual Zone. Limit= " + fmt_i(kMaxPiecesPerZone, 5));
}

}  // namespace

void MissingZones::add(SETUP& s, const std::string& key) {
  if (seen.count(key)) return;
  // seen has to match MISSZ, so the key that gives up its place is forgotten too and can be listed
  // again if met later.
  if (static_cast<int>(s.MISSZ.size()) == kMaxMissingZones) {
    seen.erase(s.MISSZ.back());
    s.MISSZ.back() = key;
  } else {
    s.MISSZ.push_back(key);
  }
  seen.insert(key);
}

void GETCLIP(CenflowRun& run, MissingZones& missing) {
  SETUP& s = run.s;
  FlowSummaries& sums = s.sums;
  // Opened for the first file only; later files go on in the same trace.
  if (!run.units.is_open(kFlowTrace)) FILEOP(run, s.files.scratch_flow, kFlowTrace, kOpenWrite);
  const std::string file = run.units.path(kInput);
  const float threshold = static_cast<float>(s.control.DENSITYTHRESHOLD);
  std::string line, trace;
  std::vector<int> prod, attr;
  WorkerTable VAL{};
  long count = 0;
  while (run.units.read_line(kInput, line)) {
    ++count;
    if (count % 10000 == 0) run.post("+reading line number " + fmt_i(count, 8));
    if (line.size() > 600) line.resize(600);
    const LinePlace at{file, count};
    require_line_length(run, at, line, 32 + 12 * 32);
    const int pcounty = column_int(run, at, line, 1, 6);
    const std::string pzone = common::pad(common::trim(column_text(line, 10, 16)), 7);
    const int acounty = column_int(run, at, line, 17, 22);
    const std::string azone = common::pad(common::trim(column_text(line, 26, 32)), 7);
    for (int n = 0; n < 32; ++n) {
      // Each value is 12 columns wide from column 33, eight means per class: n = 9 is VAL[1][1],
      // read from columns 141 to 152.
      const int c = 33 + 12 * n;
      VAL[n / 8][n % 8] = static_cast<float>(column_double(run, at, line, c, c + 11));
    }
    int kf = fipslist_position(s, pcounty, s.NUMFIPSLIST);
    // A home county that is not found is counted at position 1. kf is then not 0, so the loop over
    // {0, kf} below cannot add a flow to row 0 twice.
    if (kf == 0) kf = 1;

    trace.clear();
    for (int c = 0; c < 4; ++c) append_f12_2(trace, VAL[c][0]);
    trace += '|';
    for (int m = 0; m < 8; ++m) append_f12_2(trace, VAL[0][m]);
    run.units.write_line(kFlowTrace, trace);

    const float total = VAL[0][0];
    if (!find_pieces(s, pcounty, pzone, prod)) too_many_pieces(run);
    // Raw flows and the home mark are set before the test for missing ends, so a line that is
    // dropped still counts at the end that was found.
    for (int p : prod) {
      s.ZONE[p - 1].PRAWFLOW += total * s.ZONE[p - 1].PRODSHARE;
      s.ZONE[p - 1].PART3HOME = true;
    }
    if (!find_pieces(s, acounty, azone, attr)) too_many_pieces(run);
    for (int a : attr) s.ZONE[a - 1].ARAWFLOW += total * s.ZONE[a - 1].ATTRSHARE;

    if (prod.empty() || attr.empty()) {
      // 1 means no home zone, 2 no work zone, 3 neither. The flow is booked to the home county in
      // each case.
      const int which = prod.empty() ? (attr.empty() ? 3 : 1) : 2;
      sums.DROPPEDFLOW[which - 1] += total;
      sums.NBADZONEFIPS[kf - 1] += total;
      if (prod.empty()) missing.add(s, missing_key(pcounty, pzone));
      if (attr.empty()) missing.add(s, missing_key(acounty, azone));
      continue;
    }

    run.log(" ");
    for (int p : prod) {
      ZONERECORD& zp = s.ZONE[p - 1];
      for (int a : attr) {
        ZONERECORD& za = s.ZONE[a - 1];
        const float PS = zp.PRODSHARE, AS = za.ATTRSHARE;
        const float C1 = za.COVERAGE[0], C2 = zp.COVERAGE[1], C3 = zp.COVERAGE[2];
        const bool station_pair = zp.NEARSTATION[0] > 0 && za.NEARSTATION[0] > 0 &&
                                  zp.NEARSTATION[0] != za.NEARSTATION[0];
        if (!(zp.ZONETYPE == "YY" && za.ZONETYPE == "YY")) {
          // Market 1 takes every pair that gets here; market 2 takes the pair again when its ends
          // have different nearest stations.
          for (int market = 1; market <= (station_pair ? 2 : 1); ++market) {
            for (int c = 1; c <= 4; ++c)
              for (int m = 1; m <= 8; ++m) {
                const float v = VAL[c - 1][m - 1];
                // With v = 100, coverages C1 = 0.5 and C2 = 0.8, and shares PS = 0.6 and AS = 0.5,
                // flow is 30 and walk is 12.
                const float W = v * C2 * C1, R = v * C3 * C1;
                const float flow = v * PS * AS, walk = W * PS * AS, pnr = R * PS * AS;
                for (int county : {0, kf}) {
                  sums.TABLE(market, c, m, 3, county) += flow;
                  sums.TABLE(market, c, m, 1, county) += walk;
                  sums.TABLE(market, c, m, 2, county) += pnr;
                }
                if (c == 1 && m == 1) {
                  zp.PCOVERAGEFLOW[2 * market - 2] += walk;
                  za.ACOVERAGEFLOW[2 * market - 2] += walk;
                  zp.PCOVERAGEFLOW[2 * market - 1] += pnr;
                  za.ACOVERAGEFLOW[2 * market - 1] += pnr;
                }
              }
          }
        }
        if (station_pair) {
          // The density is rounded half away from zero before the test.
          const double density = std::round(static_cast<double>(za.ZONEEMPDEN));
          // With a threshold of 50, a density of 49.5 rounds to 50 and falls in row 2.
          const int row = density < static_cast<double>(threshold) ? 1 : 2;
          sums.EMPDENSITY[row][0] += total * C2 * C1 * PS * AS;
          sums.EMPDENSITY[row][1] += total * C3 * C1 * PS * AS;
        }
        // Pairs of two "YY" zones skip the market tables above but still reach the matrix.
        const std::int32_t cell = s.matrix.cell_for(p, a);
        if (cell == 0)
          fatal_box(run, " Too many cells required for matrix storage (" +
                             fmt_i(s.matrix.NCELLS, 10) +
                             "). Try reducing the size of the area or the number of CTPP split zones");
        float* col = s.matrix.cell(cell);
        for (int c = 1; c <= 4; ++c)
          for (int m = 1; m <= 8; ++m)
            col[(kGroupOfMeans[m - 1] - 1) * 4 + kSlotOfClass[c - 1] - 1] +=
                VAL[c - 1][m - 1] * PS * AS;
      }
    }
  }
  // Row 0 is assigned, not added to, so repeating this after each file still leaves it equal to
  // rows 1 and 2 together.
  for (int w = 0; w < 2; ++w) sums.EMPDENSITY[0][w] = sums.EMPDENSITY[1][w] + sums.EMPDENSITY[2][w];
}

void load_clipped_flows(CenflowRun& run) {
  SETUP& s = run.s;
  STOPWATCH_SPLIT(run.stopwatch, "Read CTPP3");
  run.post("Reading clipped CTPP Part 3 tables...");
  run.post(" reading line number ");
  run.log("");
  run.log("Reading clipped CTPP Part 3 tables...");
  s.matrix.reset(s.NZONE());
  // Shared by all files, so a zone missing from several is not listed once per file.
  MissingZones missing;
  for (int i = 1; i <= s.NUMCTPP3; ++i) {
    FILEOP(run, s.files.CLIP3FILE[i - 1], kInput, kOpenRead, {kStderr, kLog});
    GETCLIP(run, missing);
    FILEOP(run, s.files.CLIP3FILE[i - 1], kInput, kClose, {kStderr, kLog});
  }
  STOPWATCH_SPLIT(run.stopwatch, "Read CTPP3");
}

void check_part3_homes(CenflowRun& run) {
  SETUP& s = run.s;
  // Part 3 holds every worker's flow from home to work, so a zone whose
  // Part 1 records give it commuters is the home end of some Part 3 line,
  // kept by the clipping or counted as leaving the area. Part 3 carries no
  // count of its own: a zone without any such line tells a file cut short.
  int commuting = 0, homeless = 0;
  std::string first;
  for (ZONERECORD& z : s.ZONE) {
    // Zones without Part 1 records or commuters prove nothing and are left out of both counts.
    if (!z.PART1SEEN || z.WORKERS[3] <= 0) continue;
    ++commuting;
    if (z.PART3HOME || s.HOMESLEAVING.count(missing_key(z.COUNTYFIPS, z.CTPPZONE))) continue;
    if (homeless++ == 0) first = missing_key(z.COUNTYFIPS, common::rtrim(z.CTPPZONE));
  }
  if (homeless == 0) return;
  std::string files;
  for (int k = 1; k <= s.NUMCTPP3; ++k) files += (k > 1 ? ", " : "") + common::rtrim(s.control.CTPP3FILE[k - 1]);
  const std::string msg = "Error reading CTPP Part 3 file(s) " + files + ": " + std::to_string(homeless) + " of " +
                          std::to_string(commuting) + " zones with commuters in the CTPP Part 1 file(s) (first " +
                          first + ") are the home of no flow line; a Part 3 file is cut short or belongs to "
                          "other Part 1 files. Abnormal Stop!";
  fatal_box(run, msg);
}

void list_missing_zones(CenflowRun& run) {
  SETUP& s = run.s;
  run.log("");
  run.log("List of missing zones");
  std::sort(s.MISSZ.begin(), s.MISSZ.end());
  for (std::size_t i = 0; i < s.MISSZ.size(); ++i) {
    const std::string& key = s.MISSZ[i];
    const int county = std::atoi(key.substr(0, 6).c_str());
    std::string name = " no fips code available";
    for (int j = 0; j < kMaxFipsList; ++j)
      if (s.FIPSLIST[j] == county) {
        name = common::pad(s.FIPSLISTC[j], 35);
        break;
      }
    run.log(fmt_i(static_cast<long long>(i + 1), 6) + " " + key + " - " + name);
  }
}

}  // namespace censusflow
