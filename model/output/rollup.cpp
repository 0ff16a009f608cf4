#include "model/output/rollup.h"

#include <algorithm>
#include <vector>

#include "model/model_common.h"

namespace tarvo::model {

namespace {

// The detailed source indices of target index t on axis d (0 purpose, 1 path,
// 2 access, 3 ownership).
void sources(int d, int t, int lo, std::vector<int>& out) {
  out.clear();
  const bool total = d == 1 ? t >= 4 : t == 4;
  if (!total) {
    out.push_back(t);
    return;
  }
  if (d == 1 && t == 5) {  // all fixed guideway: paths 1 and 2
    out = {1, 2};
    return;
  }
  for (int s = d == 2 ? lo : 1; s <= 3; ++s) out.push_back(s);
}

bool is_total(int d, int t) { return d == 1 ? t >= 4 : t == 4; }

// Offset (in cells) of (purpose, path, access, ownership) in the block.
std::size_t cell(const ClassBlock& b, int p, int h, int a, int o) {
  return static_cast<std::size_t>((((p - b.lo[0]) * b.n[1] + (h - b.lo[1])) * b.n[2] + (a - b.lo[2])) * b.n[3] +
                                  (o - b.lo[3]));
}

template <class T, class... Ix>
ClassBlock block_of(const Table<T, Ix...>& t, std::size_t first_class_dim) {
  ClassBlock b{};
  for (int i = 0; i < 4; ++i) {
    b.lo[i] = t.lo(first_class_dim + static_cast<std::size_t>(i));
    b.n[i] = t.hi(first_class_dim + static_cast<std::size_t>(i)) - b.lo[i] + 1;
  }
  std::size_t tail = 1;
  for (std::size_t d = first_class_dim + 4; d < sizeof...(Ix); ++d)
    tail *= static_cast<std::size_t>(t.hi(d) - t.lo(d) + 1);
  b.tail = tail;
  return b;
}

// Base of the block of leading indices `lead` (scenario, or kind and scenario).
template <class T, class... Ix>
float* lead_base(Table<T, Ix...>& t, std::initializer_list<int> lead) {
  std::size_t off = 0, d = 0;
  for (int v : lead) {
    off = off * static_cast<std::size_t>(t.hi(d) - t.lo(d) + 1) + static_cast<std::size_t>(v - t.lo(d));
    ++d;
  }
  std::size_t rest = 1;
  for (; d < sizeof...(Ix); ++d) rest *= static_cast<std::size_t>(t.hi(d) - t.lo(d) + 1);
  return t.data() + off * rest;
}

template <class... Ix>
void roll_scenario_table(Table<float, Ix...>& t, int k) {
  if (t.empty() || k < t.lo(0) || k > t.hi(0)) return;
  roll_up_block(lead_base(t, {k}), block_of(t, 1));
}

template <class... Ix>
void roll_table(Table<float, Ix...>& t) {
  if (t.empty()) return;
  roll_up_block(t.data(), block_of(t, 0));
}

}  // namespace

void roll_up_block(float* base, const ClassBlock& b) {
  const int hi[4] = {b.lo[0] + b.n[0] - 1, b.lo[1] + b.n[1] - 1, b.lo[2] + b.n[2] - 1, b.lo[3] + b.n[3] - 1};
  std::vector<int> sp, sh, sa, so;
  std::vector<double> sum(b.tail);
  for (int o = std::max(1, b.lo[3]); o <= std::min(4, hi[3]); ++o)
    for (int h = std::max(1, b.lo[1]); h <= std::min(5, hi[1]); ++h)
      for (int p = std::max(1, b.lo[0]); p <= std::min(4, hi[0]); ++p)
        for (int a = std::max(b.lo[2], 0); a <= std::min(4, hi[2]); ++a) {
          if (!is_total(0, p) && !is_total(1, h) && !is_total(2, a) && !is_total(3, o)) continue;
          sources(3, o, b.lo[3], so);
          sources(1, h, b.lo[1], sh);
          sources(0, p, b.lo[0], sp);
          sources(2, a, b.lo[2], sa);
          float* target = base + cell(b, p, h, a, o) * b.tail;
          std::fill(sum.begin(), sum.end(), 0.0);
          // Sources in the order ownership, path, purpose, access.
          for (int so_ : so)
            for (int sh_ : sh)
              for (int sp_ : sp)
                for (int sa_ : sa) {
                  if (sa_ < b.lo[2] || sa_ > hi[2]) continue;
                  const float* src = base + cell(b, sp_, sh_, sa_, so_) * b.tail;
                  for (std::size_t i = 0; i < b.tail; ++i) sum[i] += src[i];
                }
          for (std::size_t i = 0; i < b.tail; ++i) target[i] = static_cast<float>(sum[i]);
        }
}

void roll_up_survey(SurveyInputs& survey, int k) {
  roll_scenario_table(survey.SURVEYTRIPDATA, k);
  roll_scenario_table(survey.SURVEYROWSUM, k);
  roll_scenario_table(survey.SURVEYCOLSUM, k);
  roll_scenario_table(survey.SURVEYTOTSUM, k);
}

void roll_up_totals(MODELCOMMON& mc, Scenario ks) {
  const int k = number(ks);
  LoadTables& L = mc.loads;
  for (auto* t : {&L.MODELTRIPDATA, &L.MODELTRIPDATAKYZ, &L.PMTTRIPDATA}) roll_scenario_table(*t, k);
  for (auto* t : {&L.MODELROWSUM, &L.MODELCOLSUM, &L.MODELROWSUMKYZ, &L.MODELCOLSUMKYZ, &L.PMTROWSUM, &L.PMTCOLSUM})
    roll_scenario_table(*t, k);
  for (auto* t : {&L.MODELTOTSUM, &L.MODELTOTSUMKYZ, &L.PMTTOTSUM}) roll_scenario_table(*t, k);
  roll_scenario_table(mc.inputs.work.MODELS2SPA, k);
  roll_scenario_table(L.PROJECTTRIPS, k);
  if (!L.MODELMOA.empty())
    for (int kind = L.MODELMOA.lo(0); kind <= L.MODELMOA.hi(0); ++kind)
      if (k >= L.MODELMOA.lo(1) && k <= L.MODELMOA.hi(1))
        roll_up_block(lead_base(L.MODELMOA, {kind, k}), block_of(L.MODELMOA, 2));
  if (k != 3) return;
  OutputTables& o = mc.outputs;
  roll_table(o.MODELTRIPDATAP);
  roll_table(o.MODELROWSUMP);
  roll_table(o.MODELCOLSUMP);
  roll_table(o.MODELTOTSUMP);
  roll_table(mc.inputs.work.MODELS2SPPA);
}

}  // namespace tarvo::model
