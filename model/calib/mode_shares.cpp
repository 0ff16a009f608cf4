/*
 * Compares modelled transit shares with the survey's and, in the recalibrating set-ups, moves the
 * constants by logs of the odds ratios. For each purpose and ownership, mode_share_analysis sums
 * both trip tables over the calibration cities, hands the sums and a working copy of the constants
 * to analyse_share_block, prints the lines it returns and stores the stepped constants relative to
 * walk. A city table follows each purpose, and the attractions table closes the report. The
 * all-cities sums are a separate pass over the load tables.
 */
#include "model/calib/mode_shares.h"

#include <algorithm>
#include <cmath>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/model_common.h"
#include "model/report/headers.h"
#include "model/report/table_layout.h"

namespace tarvo::model {
namespace {

using common::format_f;
using common::format_i;
using report::value_in;

// Holds the access and walk-mode steps to 70 percent of the computed move; the auto constant takes
// its full step.
constexpr float kDamping = 0.7f;

Scenario scen(int s) { return Scenario{static_cast<std::int16_t>(s)}; }

// Classes (path, access) of the numerator and denominator of each statistic.
struct Statistic {
  std::string_view label;
  // Path and access index of the numerator, then of the denominator. Index 4 is the total of a
  // dimension, so 4, 1 over 4, 4 is walk access on all paths over all transit.
  int np, na, dp, da;
};
// The order is fixed by analyse_share_block: rows 0 to 2 step the walk, KNR and PNR constants,
// rows 3 to 8 are only reported, and row 9 steps the auto and walk-mode constants.
constexpr std::array<Statistic, 10> kStatistics{{
    {"   WLK|TRANSIT (share):                ", 4, 1, 4, 4},
    {"   KNR|TRANSIT (share):                ", 4, 2, 4, 4},
    {"   PNR|TRANSIT (share):                ", 4, 3, 4, 4},
    {"   FGO|TRANSIT (share)(manual)         ", 1, 4, 4, 4},
    {"   FGB|TRANSIT (share)(manual)         ", 2, 4, 4, 4},
    {"   BUS|TRANSIT (share)(manual)         ", 3, 4, 4, 4},
    {"   FGO|ALL WLK (share)(manual)         ", 1, 1, 4, 1},
    {"   FGO|ALL KNR (share)(manual)         ", 1, 2, 4, 2},
    {"   FGO|ALL PNR (share)(manual)         ", 1, 3, 4, 3},
    {"   ALL TRANSIT (auto cnts, trn trips): ", 4, 4, 4, 4},
}};

std::string stat_line(std::string_view label, float constant, float a, float b) {
  return std::string(label) + format_f(constant, 10, 6) + format_f(a, 10, 2) + format_f(b, 10, 2);
}

const char* const kResetWarning[3] = {"WARNING-UNEXPECTED RESET OF WLKCONSTANT", "WARNING-UNEXPECTED RESET OF KNRCONSTANT",
                                      "WARNING-UNEXPECTED RESET OF PNRCONSTANT"};

// The first city that takes part in the calibration gives the scenario
// terms (every calibration city has the same with the defaults).
int term_city(const MODELCOMMON& mc) {
  // Without a flagged city the loop falls through and city 1 supplies the terms.
  for (int c = 1; c <= mc.control.NCITY; ++c)
    if (mc.control.CALIBRATIONCITYFLAG(scen(c)) != 0) return c;
  return 1;
}

std::string rule(std::string_view lead, std::string_view cell, int columns) {
  std::string l = common::pad(lead, 41) + "|";
  for (int k = 0; k < columns; ++k) l += std::string(cell) + "|";
  return l;
}

void city_table(MODELCOMMON& mc, Purpose p) {
  TextFile& out = mc.files.RESULTSREPORT;
  const int ncity = mc.control.NCITY;
  if (number(p) == 1) {
    SECTIONHEADER(out, mc.files.head, 1, "SUMMARY OF TRIPS BY SUBMODE, ACCESS MODE, AUTO OWNERSHIP, AND SCENARIO");
    TABLEHEADER(out, mc.files.head, 1, 1, -1);
  } else {
    TABLEHEADER(out, mc.files.head, 1, 0, 1);
  }
  out.line("SUMMARY OF TRIPS BY SUBMODE, ACCESS MODE, AUTO OWNERSHIP, AND CITY");
  out.line("Purpose " + common::pad(PURPNAME(p), 20));
  out.line(" " + common::trim(mc.files.LABEL) + " " + mc.calib.ITERLABEL);
  std::string head = std::string(41, ' ') + "|";
  for (int c = 1; c <= ncity; ++c) head += " " + common::pad(mc.control.CITYNAME(scen(c)), 15) + "|";
  head += " " + common::pad("  SURVEY CITIES ", 15) + "|";
  head += " " + common::pad("   ALL CITIES   ", 15) + "|";
  out.line(head);
  const int columns = ncity + 2;
  out.line(rule("HH Cars Sub-mode            Access mode ", "  model  survey ", columns));
  const std::string equals = rule("======= =================== =============", " ======= =======", columns);
  out.line(equals);
  const LoadTables& L = mc.loads;
  const auto& S = mc.inputs.survey.SURVEYTOTSUM;
  const auto pair = [](double m, double s) { return format_f(m, 8, 0) + format_f(s, 8, 0) + "|"; };
  for (Own o : each<Own>(1, 4)) {
    for (Path h : each<Path>(1, 5)) {
      for (Access a : each<Access>(1, 4)) {
        std::string line = common::pad(common::pad(OWNNAME(o), 7) + " " + common::pad(PATHNAME(h), 19) + " " +
                                           common::pad(ACCNAME(a), 11) + " ",
                                       41) +
                           "|";
        // The survey-cities column compares like with like, so its model sum takes only cities
        // with a survey file, while the all-cities column takes each city and shows 0 as survey.
        // With 100 modelled and 90 surveyed trips in city 1 and 50 modelled in city 2 without a
        // survey, they show 100 and 90, then 150 and 0.
        double surveyed_model = 0, survey = 0, model = 0;
        for (int c = 1; c <= ncity; ++c) {
          const double m = value_in(L.MODELTOTSUM, scen(c), p, h, a, o), v = value_in(S, scen(c), p, h, a, o);
          line += pair(m, v);
          if (mc.control.SURVEYFILEFLAG(scen(c)) == 1) surveyed_model += m;
          survey += v;
          model += m;
        }
        line += pair(surveyed_model, survey) + pair(model, 0.0);
        out.line(line);
      }
      if (number(h) <= 4) out.line(" ");
    }
    if (number(o) <= 3) out.line(rule("------- ------------------- -------------", " ------- -------", columns));
  }
  out.line(equals);
}

void attractions_table(MODELCOMMON& mc) {
  TextFile& out = mc.files.RESULTSREPORT;
  const int ncity = mc.control.NCITY;
  for (int o = 1; o <= 3; ++o) {
    std::string line = common::pad("FG HB Attractions for auto ownership ", 37) + format_i(o, 2) + "  |";
    for (int c = 1; c <= ncity; ++c)
      line += format_f(value_in(mc.loads.TAZSUMHBATTRACTIONS, scen(c), Own{static_cast<std::int16_t>(o)}), 8, 0) +
              std::string(8, ' ') + "|";
    out.line(line);
  }
  out.line(rule("======= =================== =============", " ======= =======", ncity));
}

}  // namespace

// Each statistic's line is made before its constant steps, so the table shows the constants as
// they were passed in; the recalibration line at the end shows the stepped ones.
std::vector<std::string> analyse_share_block(ShareConstants& k, const std::array<ShareSums, 10>& sums,
                                             const ShareStepTerms& t) {
  std::vector<std::string> lines;
  float* const step_of[3] = {&k.W, &k.K, &k.P};
  for (std::size_t n = 0; n < kStatistics.size(); ++n) {
    const ShareSums& x = sums[n];
    float Ss = 0.0f, Ms = 0.0f;
    // Numerator and denominator of this row are the same class and would always give 1, so the
    // larger total is set to one third instead. With 100 surveyed and 80 modelled trips big is
    // 300, the shares are 0.333 and 0.267, and r is 0.2444 / 0.1778 = 1.375, which lowers the auto
    // constant by 0.318 and the walk-mode constant by 0.223.
    if (n == 9) {
      // The larger of the two trip totals becomes a share of one third.
      const float big = 3.0f * std::max(x.Mn, x.Sn);
      if (x.Sd > 0.0f) Ss = x.Sn / big;
      if (x.Md > 0.0f) Ms = x.Mn / big;
      lines.push_back(stat_line(kStatistics[n].label, k.A, x.Mn, x.Sn));
    } else {
      if (x.Sd > 0.0f) Ss = x.Sn / x.Sd;
      if (x.Md > 0.0f) Ms = x.Mn / x.Md;
      const float shown = n < 3 ? *step_of[n] : 0.0f;
      lines.push_back(stat_line(kStatistics[n].label, shown, Ms, Ss));
    }
    if (n >= 3 && n < 9) continue;
    // Ap is Ss(1 - Ms) and Bp is Ms(1 - Ss), so r is the survey's odds over the model's: shares of
    // 0.6 and 0.5 give 0.3 / 0.2 = 1.5. A modelled share of 0 or a survey share of 1 makes Bp
    // zero, and the constant then stays as it is.
    const float Ap = Ss - Ss * Ms, Bp = Ms - Ss * Ms;
    if (!t.recalibrate || Bp == 0.0f) continue;
    const float r = Ap / Bp;
    if (n < 3) {
      // The log needs a positive ratio, so a survey share of 0 brings no step. The floor of 0.05
      // keeps a zero discount from cancelling the step. With r = 1.5, a discount of 1, a nest of
      // 0.7 and an access nest of 1, the constant rises by 0.405 x 0.7 x 0.7 = 0.199.
      if (r > 0.0f)
        *step_of[n] += std::log(r) * std::max(t.fg_discount, 0.05f) * t.nest * t.access_nest[n] * kDamping;
      lines.emplace_back(kResetWarning[n]);
    } else if (r > 0.0f) {
      k.A -= std::log(r);
      k.M -= kDamping * std::log(r);
    }
  }
  if (t.recalibrate) {
    lines.push_back("Non-Normalized Recalibration WLK=" + format_f(k.W, 10, 6) + ", KNR=" + format_f(k.K, 10, 6) +
                    ", PNR=" + format_f(k.P, 10, 6) + ", Auto=" + format_f(k.A, 10, 6) + ", Walk=" + format_f(k.M, 10, 6));
  }
  return lines;
}

void mode_share_analysis(MODELCOMMON& mc) {
  const ControlSettings& c = mc.control;
  if (c.APPLICATIONTYPE == 0) return;
  TextFile& out = mc.files.RESULTSREPORT;
  ModeConstants& K = mc.choice.K;
  const TransitParams& tp = mc.choice.transit_params;
  const std::size_t tc = static_cast<std::size_t>(term_city(mc) - 1);
  ShareStepTerms terms;
  terms.recalibrate = c.APPLICATIONTYPE == 3 || c.APPLICATIONTYPE == 4;
  terms.fg_discount = tp.KFGDISCOUNTTYPE0[tc];
  terms.nest = tp.NESTT;
  terms.access_nest = tp.NESTAADJ[tc];
  const float pnr_penalty = tp.KPNRADDPEN[tc] * tp.IVTT;
  // Application types 1 and 3 analyse purpose 1 only; the others run through purpose 3.
  const int last = c.APPLICATIONTYPE == 1 || c.APPLICATIONTYPE == 3 ? 1 : 3;
  std::string dots;
  for (int i = 0; i < 75; ++i) dots += ". ";
  for (Purpose p : each<Purpose>(1, last)) {
    out.line(dots);
    out.line(" ANALYSES FOR PURPOSE: " + common::trim(PURPNAME(p)));
    out.line("   Iteration: " + format_i(mc.calib.ITER, 3) + " of " + format_i(mc.calib.NITER + 1, 3));
    for (Own o : each<Own>(1, 3)) {
      ShareConstants k{K.KWLK(p, o), K.KKNR(p, o), K.KPNR(p, o) + pnr_penalty, K.KAUTO(p, o), K.KWALKMODE(p, o)};
      out.line("Modal Share Analysis - " + common::trim(OWNNAME(o)));
      out.line(" STATISTIC                               Constant  Model     Survey");
      out.line("======================================= ========= ========= =========");
      std::array<ShareSums, 10> sums{};
      for (std::size_t n = 0; n < kStatistics.size(); ++n) {
        const Statistic& st = kStatistics[n];
        // Trips are pooled over the calibration cities before any division, so larger cities weigh
        // more in the shares.
        for (int city = 1; city <= c.NCITY; ++city) {
          if (c.CALIBRATIONCITYFLAG(scen(city)) == 0) continue;
          const auto at = [&](const auto& t, int path, int acc) {
            return static_cast<float>(value_in(t, scen(city), p, Path{static_cast<std::int16_t>(path)},
                                               Access{static_cast<std::int16_t>(acc)}, o));
          };
          sums[n].Sn += at(mc.inputs.survey.SURVEYTOTSUM, st.np, st.na);
          sums[n].Sd += at(mc.inputs.survey.SURVEYTOTSUM, st.dp, st.da);
          sums[n].Mn += at(mc.loads.MODELTOTSUM, st.np, st.na);
          sums[n].Md += at(mc.loads.MODELTOTSUM, st.dp, st.da);
        }
      }
      for (const std::string& l : analyse_share_block(k, sums, terms)) out.line(l);
      if (terms.recalibrate) {
        // Stored relative to the walk constant, which becomes 0.
        K.KWLK(p, o) = 0.0f;
        // The constants all lose the same amount, which leaves their differences unchanged: W =
        // 0.2 and A = -0.5 are stored as 0 and -0.7.
        K.KKNR(p, o) = k.K - k.W;
        K.KPNR(p, o) = k.P - k.W;
        K.KAUTO(p, o) = k.A - k.W;
        K.KWALKMODE(p, o) = k.M - k.W;
      }
    }
    city_table(mc, p);
  }
  attractions_table(mc);
}

// Slot NCITY + 1 is added to and not reset here, so it must be zero on entry; a second call
// without clearing would count the cities twice. Nothing happens in set-ups of type 0 or when the
// tables have no such slot.
void all_city_totals(MODELCOMMON& mc) {
  const ControlSettings& c = mc.control;
  if (c.APPLICATIONTYPE == 0) return;
  LoadTables& L = mc.loads;
  const int all = c.NCITY + 1;
  if (L.MODELTOTSUM.empty() || L.MODELTOTSUM.hi(0) < all) return;
  const SummaryClasses& sc = mc.inputs.summary;
  const Scenario A = scen(all);
  for (int s = 1; s <= c.NCITY; ++s) {
    const Scenario k = scen(s);
    for (Purpose p : each<Purpose>(1, 4))
      for (Path h : each<Path>(1, 5))
        for (Access a : each<Access>(1, 4))
          for (Own o : each<Own>(1, 4)) {
            // Each group of tables may be absent. One check on a modelled table stands for its PMT
            // partner as well, except at the last sum, where PMTTOTSUM has its own.
            if (!L.MODELTRIPDATA.empty())
              for (int i = sc.prod_first; i <= sc.prod_last; ++i)
                for (int j = sc.attr_first; j <= sc.attr_last; ++j) {
                  const District di{static_cast<std::int16_t>(i)}, dj{static_cast<std::int16_t>(j)};
                  L.MODELTRIPDATA(A, p, h, a, o, di, dj) += L.MODELTRIPDATA(k, p, h, a, o, di, dj);
                  L.PMTTRIPDATA(A, p, h, a, o, di, dj) += L.PMTTRIPDATA(k, p, h, a, o, di, dj);
                }
            if (!L.MODELROWSUM.empty()) {
              for (int i = sc.prod_first; i <= sc.prod_last; ++i) {
                const District d{static_cast<std::int16_t>(i)};
                L.MODELROWSUM(A, p, h, a, o, d) += L.MODELROWSUM(k, p, h, a, o, d);
                L.PMTROWSUM(A, p, h, a, o, d) += L.PMTROWSUM(k, p, h, a, o, d);
              }
              for (int j = sc.attr_first; j <= sc.attr_last; ++j) {
                const District d{static_cast<std::int16_t>(j)};
                L.MODELCOLSUM(A, p, h, a, o, d) += L.MODELCOLSUM(k, p, h, a, o, d);
                L.PMTCOLSUM(A, p, h, a, o, d) += L.PMTCOLSUM(k, p, h, a, o, d);
              }
            }
            L.MODELTOTSUM(A, p, h, a, o) += L.MODELTOTSUM(k, p, h, a, o);
            if (!L.PMTTOTSUM.empty()) L.PMTTOTSUM(A, p, h, a, o) += L.PMTTOTSUM(k, p, h, a, o);
          }
  }
}

}  // namespace tarvo::model
