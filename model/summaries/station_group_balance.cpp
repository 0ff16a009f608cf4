/*
 * Fills the margins of a scenario's station-group block and scales its adjusted trips to the goals
 * among them. TOTALG2G writes sums, goals and counts into the three slots behind the last row and
 * column group; GBALANCE reads the layer 2 goal slots and rewrites the layer 2 trip cells. Goals
 * must therefore be stored before a balancing step, and the stored totals can be out of date after
 * one until TOTALG2G runs again.
 */
#include "model/summaries/station_group_balance.h"

#include <stdexcept>
#include <string>

namespace tarvo::model::summaries {

StationGroupMatrix::StationGroupMatrix(int groups) : n_(groups) {
  // Four is the smallest size that holds one group plus its total, goal and count slots.
  if (groups < 4 || groups > kStationGroups) throw std::invalid_argument("station-group matrix size out of range");
  cells_.assign(static_cast<std::size_t>(kScenarios) * 2 * static_cast<std::size_t>(groups) * static_cast<std::size_t>(groups), 0.0f);
}

void StationGroupMatrix::clear() { std::fill(cells_.begin(), cells_.end(), 0.0f); }

namespace {

// A scenario's block with its three slots must lie inside the matrix.
void check_block(const StationGroupMatrix& m, const StationGroupRanges& g, int s) {
  if (s < 1 || s > kScenarios) throw std::invalid_argument("scenario out of range");
  const int n = m.groups();
  const int loi = g.LOIGRP(s), hii = g.HIIGRP(s), loj = g.LOJGRP(s), hij = g.HIJGRP(s);
  bool ok = hii >= 0 && hij >= 0 && hii + 3 <= n && hij + 3 <= n;
  // An empty row range such as the preset 9999 to 0 passes, since loops over it do nothing.
  if (loi <= hii && loi < 1) ok = false;
  if (loj <= hij + 1 && loj < 1) ok = false;
  if (!ok) throw std::invalid_argument("station-group range of scenario " + std::to_string(s) + " outside the matrix");
}

// A group worth balancing gets its count plus its uncounted trips scaled by
// the boardings factor; one with practically no trips keeps its own total.
float goal(float total, float s1, float s2, float factor) { return total > 0.01f ? s2 * factor + s1 : total; }

}  // namespace

void TOTALG2G(StationGroupMatrix& M, const StationGroupRanges& g, const ScenarioGroupTotals& SURVEYGTOTAL,
              const ScenarioGroupTotals& SURVEYG2TOTAL, std::int16_t scenario, float factor) {
  const int s = scenario;
  check_block(M, g, s);
  const int loi = g.LOIGRP(s), hii = g.HIIGRP(s), loj = g.LOJGRP(s), hij = g.HIJGRP(s);

  // Rows come first: the column pass below sums the row totals stored here in column hij + 1.
  for (int r = loi; r <= hii; ++r) {
    for (int layer = 1; layer <= 2; ++layer)
      for (int k = 1; k <= 3; ++k) M(s, layer, r, hij + k) = 0.0f;
    float t1 = 0.0f, t2 = 0.0f;
    for (int c = loj; c <= hij; ++c) {
      t1 += M(s, 1, r, c);
      t2 += M(s, 2, r, c);
    }
    const float s1 = SURVEYGTOTAL(s, r), s2 = SURVEYG2TOTAL(s, r);
    M(s, 1, r, hij + 1) = t1;
    M(s, 2, r, hij + 1) = t2;
    // With a total of 50, a count of 30, uncounted trips of 10 and a factor of 1.5, the goal is 10
    // * 1.5 + 30 = 45.
    M(s, 1, r, hij + 2) = goal(t1, s1, s2, factor);
    M(s, 2, r, hij + 2) = goal(t2, s1, s2, factor);
    M(s, 1, r, hij + 3) = s1;
    M(s, 2, r, hij + 3) = s1;
  }

  // The last column of this pass is the row-total column: its total is the grand total.
  for (int c = loj; c <= hij + 1; ++c) {
    float t1 = 0.0f, t2 = 0.0f;
    for (int r = loi; r <= hii; ++r) {
      t1 += M(s, 1, r, c);
      t2 += M(s, 2, r, c);
    }
    // In the last pass c is hij + 1, so the survey arrays are read one entry past the highest
    // column group.
    const float s1 = SURVEYGTOTAL(s, c), s2 = SURVEYG2TOTAL(s, c);
    M(s, 1, hii + 1, c) = t1;
    M(s, 2, hii + 1, c) = t2;
    M(s, 1, hii + 2, c) = goal(t1, s1, s2, factor);
    M(s, 2, hii + 2, c) = goal(t2, s1, s2, factor);
    M(s, 1, hii + 3, c) = s1;
    M(s, 2, hii + 3, c) = s1;
  }

  // The column pass ends at hij + 1, so these two corner cells are summed here from the row goals
  // and row counts.
  for (int layer = 1; layer <= 2; ++layer) {
    float goals = 0.0f, counts = 0.0f;
    for (int r = loi; r <= hii; ++r) {
      goals += M(s, layer, r, hij + 2);
      counts += M(s, layer, r, hij + 3);
    }
    M(s, layer, hii + 2, hij + 2) = goals;
    M(s, layer, hii + 3, hij + 3) = counts;
  }
}

void GBALANCE(StationGroupMatrix& M, const StationGroupRanges& g, std::int16_t NCITY, std::int16_t direction,
              const MessageSink& log) {
  const bool rows = direction == 1;
  long unmet = 0;  // rows (columns) with a goal but no trips to scale
  // An NCITY above 3 throws only at scenario 4, after the first three have been scaled.
  for (int s = 1; s <= NCITY; ++s) {
    check_block(M, g, s);
    const int loi = g.LOIGRP(s), hii = g.HIIGRP(s), loj = g.LOJGRP(s), hij = g.HIJGRP(s);
    if (rows) {
      for (int r = loi; r <= hii; ++r) {
        float sum = 0.0f;
        // Summed afresh, because an earlier step may have changed the cells since the totals were
        // stored.
        for (int c = loj; c <= hij; ++c) sum += M(s, 2, r, c);
        const float G = M(s, 2, r, hij + 2);
        if (!(sum > 0.0f)) {
          if (G > 0.0f) ++unmet;
          continue;
        }
        // A goal of zero leaves the row's trips as they are instead of wiping them out, and is not
        // counted as unmet.
        if (!(G > 0.0f)) continue;
        // Cells 10 and 30 with a goal of 60 become 60 * 10 / 40 = 15 and 45.
        for (int c = loj; c <= hij; ++c) M(s, 2, r, c) = (G * M(s, 2, r, c)) / sum;
      }
    } else {
      for (int c = loj; c <= hij; ++c) {
        float sum = 0.0f;
        for (int r = loi; r <= hii; ++r) sum += M(s, 2, r, c);
        const float G = M(s, 2, hii + 2, c);
        if (!(sum > 0.0f)) {
          if (G > 0.0f) ++unmet;
          continue;
        }
        if (!(G > 0.0f)) continue;
        for (int r = loi; r <= hii; ++r) M(s, 2, r, c) = (G * M(s, 2, r, c)) / sum;
      }
    }
  }
  // The default sink is an empty std::function, which would throw if called.
  if (unmet > 0 && log)
    log("Station group " + std::string(rows ? "row" : "column") + " balancing: " + std::to_string(unmet) +
        (rows ? " row(s)" : " column(s)") + " with a goal but no trips left unchanged");
}

}  // namespace tarvo::model::summaries
