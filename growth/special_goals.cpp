// Special-market goals: the written run-year table with its sums, the goals
// by zone or district growth, their balancing to the attractions and the
// goal report.
#include <cerrno>

#include "common/zonepair/fixed_field.h"
#include "growth/special_markets.h"
#include "growth/text_lines.h"
#include "platform/files.h"

namespace growth {
namespace zp = common::zonepair;
namespace fx = common::zonepair::fixed;

// Reduces a record to the 18 values of the run year, writes it to both the table and the hold
// file, and adds it to the sums that the goals are built from. p and a must be valid zone numbers,
// as they index the sums directly.
void take_special_record(GrowthRun& run, SpecialMarkets& sm, const zp::SPECMKT4YRECORD& r, int p, int a) {
  zp::SPECMKTRECORD out;
  out.P_ZONE = r.P_ZONE;
  out.A_ZONE = r.A_ZONE;
  float sum = 0.0f;
  for (std::size_t k = 0; k < 18; ++k) {
    // SMCOLINDEX counts columns from 1, hence the step back.
    out.VALUES[k] = r.SMVAL[static_cast<std::size_t>(SMCOLINDEX[k] - 1)];
    sum += out.VALUES[k];
  }
  out.SPECIALFLAG = sum > 0 ? 1 : 0;
  // Both files get the same records in the same order; if the first write fails, the second is not
  // tried.
  if (!zp::write_record(sm.table->get(), out) || !zp::write_record(sm.hold->get(), out))
    throw Fatal{platform::with_cause(" output special market .bin file not created:" + sm.stem + ".bin",
                                     errno ? errno : EIO),
                {}};
  const int dP = run.z.ZoneDistrict[p][0];
  const int dA = run.z.ZoneDistrict[a][1];
  for (std::size_t k = 0; k < 18; ++k) {
    double v = out.VALUES[k];
    sm.SMPSUM[static_cast<std::size_t>(p)][k] += v;
    sm.SMASUM[static_cast<std::size_t>(a)][k] += v;
    // Both totals grow by the same value, so they stay equal to each other; only the split by zone
    // and district differs.
    sm.SMPTOT[k] += v;
    sm.SMATOT[k] += v;
    if (dP >= 1) sm.SMPDSUM[static_cast<std::size_t>(dP)][k] += v;
    if (dA >= 1) sm.SMADSUM[static_cast<std::size_t>(dA)][k] += v;
  }
}

// Sets a production and an attraction goal for each zone and value by applying land-use growth to
// the base trips. At factor level 2 the district's growth is used; otherwise the zone's own, with
// the district's trip rate as a fallback. The district sums and goal totals are added to, so they
// must be zero on entry.
void set_special_goals(GrowthRun& run, SpecialMarkets& sm) {
  const ZoneTable& z = run.z;
  const int n = z.ZoneCount;
  for (int i = 1; i <= n; ++i) {
    int d = z.ZoneDistrict[i][0];
    if (d < 1) continue;
    for (std::size_t t = 0; t < 2; ++t) {
      sm.SMDISTPOP[static_cast<std::size_t>(d)][t] += z.ZoneProdCurrent[i][t];
      sm.SMDISTEMP[static_cast<std::size_t>(d)][t] += z.ZoneAttrCurrent[i][t];
    }
  }
  // 40 trips with land use going from 200 to 300 become 60. The base must not be zero, which the
  // callers test first.
  auto grow = [](double sum, double target, double base) { return sum * target / base; };
  if (run.c.FACTORLEVEL == 2) {
    for (std::size_t k = 0; k < 18; ++k)
      for (int i = 1; i <= n; ++i) {
        auto u = static_cast<std::size_t>(i);
        int d = z.ZoneDistrict[i][0];
        double& pg = sm.SMPGOAL[u][k];
        double& ag = sm.SMAGOAL[u][k];
        // A zone outside the districts has no growth to borrow and keeps its base trips as the
        // goal.
        if (d <= 0) {
          pg = sm.SMPSUM[u][k];
          ag = sm.SMASUM[u][k];
        } else {
          auto du = static_cast<std::size_t>(d);
          // Values 0 to 11 belong to the first two purposes and grow with population at the
          // production end; the third purpose, 12 to 17, grows with employment at both ends.
          const auto& lu = k < 12 ? sm.SMDISTPOP[du] : sm.SMDISTEMP[du];
          pg = lu[0] == 0 ? sm.SMPSUM[u][k] : grow(sm.SMPSUM[u][k], lu[1], lu[0]);
          ag = sm.SMDISTEMP[du][0] == 0 ? sm.SMASUM[u][k] : grow(sm.SMASUM[u][k], sm.SMDISTEMP[du][1], sm.SMDISTEMP[du][0]);
        }
        sm.SMPGOALTOT[k] += pg;
        sm.SMAGOALTOT[k] += ag;
      }
    return;
  }
  for (int i = 1; i <= n; ++i) {
    int d = z.ZoneDistrict[i][0];
    if (d < 1) continue;
    auto du = static_cast<std::size_t>(d);
    auto u = static_cast<std::size_t>(i);
    for (std::size_t k = 0; k < 18; ++k) {
      // Sums land use only over the district's zones that have trips of value k, so that the rate
      // formed later is not thinned out by zones without that market.
      if (sm.SMPSUM[u][k] > 0)
        for (std::size_t t = 0; t < 2; ++t) sm.SMDPOPK[du][t][k] += z.ZoneProdCurrent[i][t];
      if (sm.SMASUM[u][k] > 0)
        for (std::size_t t = 0; t < 2; ++t) sm.SMDEMPK[du][t][k] += z.ZoneAttrCurrent[i][t];
    }
  }
  const bool own_growth_only = run.c.SPECIALSESMOOTH;
  for (std::size_t k = 0; k < 18; ++k)
    for (int i = 1; i <= n; ++i) {
      auto u = static_cast<std::size_t>(i);
      const int d = z.ZoneDistrict[i][0];
      double& pg = sm.SMPGOAL[u][k];
      double& ag = sm.SMAGOAL[u][k];
      const auto& plu = k < 12 ? z.ZoneProdCurrent[i] : z.ZoneAttrCurrent[i];
      bool pset = false, aset = false;
      // Own growth counts only while it stays below a doubling: 100 to 180 is used as 1.8, but 100
      // to 200 goes to the district rate. With own_growth_only set there is no such limit. The
      // test for a base above zero comes first and guards the division.
      if (plu[0] > 0 && (plu[1] / plu[0] < 2.0 || own_growth_only)) {
        pg = grow(sm.SMPSUM[u][k], plu[1], plu[0]);
        pset = true;
        sm.SMPGOALTOT[k] += pg;
      }
      const auto& alu = z.ZoneAttrCurrent[i];
      if (alu[0] > 0 && (alu[1] / alu[0] < 2.0 || own_growth_only)) {
        ag = grow(sm.SMASUM[u][k], alu[1], alu[0]);
        aset = true;
        sm.SMAGOALTOT[k] += ag;
      }
      // From here on only the ends not yet set are handled, by district rate; pset and aset keep a
      // goal from entering the totals twice.
      if (own_growth_only || d <= 0) continue;
      auto du = static_cast<std::size_t>(d);
      if (!pset) {
        const bool pop = k < 12;
        double dl = pop ? sm.SMDISTPOP[du][0] : sm.SMDISTEMP[du][0];
        if (dl > 0) {
          double div = pop ? sm.SMDPOPK[du][0][k] : sm.SMDEMPK[du][0][k];
          // Trips per base-year unit of land use in the district: 500 trips over 10000 residents
          // give 0.05, and a zone with 2400 residents in the run year gets 120. A zone without
          // base trips gets no production goal.
          float R = div > 0 ? static_cast<float>(sm.SMPDSUM[du][k] / div) : 0.0f;
          double mult = pop ? z.ZoneProdCurrent[i][1] : z.ZoneAttrCurrent[i][1];
          pg = sm.SMPSUM[u][k] > 0 ? static_cast<double>(R) * mult : 0.0;
        } else {
          pg = 0;
        }
        sm.SMPGOALTOT[k] += pg;
      }
      if (!aset) {
        if (sm.SMDISTEMP[du][0] > 0) {
          double div = sm.SMDEMPK[du][0][k];
          float R = div > 0 ? static_cast<float>(sm.SMADSUM[du][k] / div) : 0.0f;
          ag = static_cast<double>(R) * z.ZoneAttrCurrent[i][1];
          if (sm.SMASUM[u][k] > 0) sm.SMAGOALTOT[k] += ag;
        } else {
          ag = 0;
        }
      }
    }
}

// Scales the production goals so that their total meets the attraction total, which stays as it
// is. With totals of 800 and 1000, a goal of 40 becomes 50. If there are no production goals to
// scale, they are all set to zero. The new total is summed from the scaled goals.
void balance_special_goals(GrowthRun& run, SpecialMarkets& sm) {
  const int n = run.z.ZoneCount;
  for (std::size_t k = 0; k < 18; ++k) {
    const double P = sm.SMPGOALTOT[k];
    double sum = 0;
    for (int i = 1; i <= n; ++i) {
      double& g = sm.SMPGOAL[static_cast<std::size_t>(i)][k];
      g = P > 0 ? g * sm.SMAGOALTOT[k] / P : 0.0;
      sum += g;
    }
    sm.SMPGOALTOT[k] = sum;
  }
}

namespace {

// Builds a label of 12 places followed by numbers 12 wide. The second group may be left out, which
// gives a row with only the left half filled.
std::string value_row(std::string_view label, const double* first, std::size_t count, const double* second = nullptr,
                      std::size_t second_count = 0) {
  std::string row = label.size() >= 12 ? std::string(label.substr(0, 12)) : fx::right(label, 12);
  for (std::size_t i = 0; i < count; ++i) row += fx::format_f(first[i], 12, 2);
  for (std::size_t i = 0; i < second_count; ++i) row += fx::format_f(second[i], 12, 2);
  return row;
}

// 12 signs and 12 groups of a blank and 11 signs make 156 places, the width of a row with two
// groups of six values.
std::string rule_line() {
  std::string r(12, '=');
  for (int i = 0; i < 12; ++i) r += " " + std::string(11, '=');
  return r;
}

// The order matches the blocks of six in the 18 values: purpose p starts at value 6 * p.
const char* const kPurpose[3] = {"HBW", "HBO", "NHB"};

}  // namespace

// Meant to be called on both sides of balance_special_goals: with after false it prints the
// headings, the base trips and the unbalanced goals, with after true only the goals as they then
// stand.
void write_goal_report_totals(GrowthRun& run, const SpecialMarkets& sm, bool after) {
  Report& rp = run.report;
  if (!after) {
    rp.line();
    rp.line(" Special Market totals and goals");
    rp.line("             ------------------------------ Productions ---------------------------- ---------------------------- Attractions ------------------------------");
    rp.line("Purpose        0carTRN     0carTOT     1carTRN     1carTOT     2carTRN     2carTOT     0carTRN     0carTOT     1carTRN     1carTOT     2carTRN     2car   ");
    rp.line(rule_line());
    rp.line("Input special market trips");
    for (int p = 0; p < 3; ++p)
      rp.line(value_row(std::string(kPurpose[p]) + " base", &sm.SMATOT[static_cast<std::size_t>(6 * p)], 6,
                        &sm.SMPTOT[static_cast<std::size_t>(6 * p)], 6));
    rp.line(" ");
    rp.line("Goals prior to balancing to attractions");
  } else {
    rp.line(" ");
    rp.line("Goals after to balancing to attractions");
  }
  for (int p = 0; p < 3; ++p)
    rp.line(value_row(std::string(kPurpose[p]) + " goal", &sm.SMPGOALTOT[static_cast<std::size_t>(6 * p)], 6,
                      &sm.SMAGOALTOT[static_cast<std::size_t>(6 * p)], 6));
}

// Prints six tables, productions then attractions for each purpose: t = 3 is the second purpose's
// attractions. Base values fill the left six columns and run-year values the right six.
void write_goal_tables(GrowthRun& run, const SpecialMarkets& sm) {
  const ZoneTable& z = run.z;
  Report& rp = run.report;
  rp.line();
  rp.line();
  rp.line(" Special generator factoring goals  ");
  const char* heads[6] = {"0carTRN", "0carTOT", "1carTRN", "1carTOT", "2carTRN", "2carTOT"};
  for (int t = 0; t < 6; ++t) {
    const int purpose = t / 2;
    const bool prod = t % 2 == 0;
    const std::size_t k0 = static_cast<std::size_t>(6 * purpose);
    rp.line();
    rp.line(prod ? "Productions (and zone/district population) ---" : "Attractions (and zone/district employment) ---");
    rp.line("             ----------------------------- BASE YEAR ------------------------------- ---------------------------- HORIZON YEAR -----------------------------");
    std::string head = "    TAZ      ";
    for (int h = 0; h < 12; ++h) head += std::string(h ? " " : "") + kPurpose[purpose] + " " + heads[h % 6];
    rp.line(head);
    rp.line(rule_line());
    for (int i = 1; i <= z.ZoneCount; ++i) {
      auto u = static_cast<std::size_t>(i);
      const auto& sums = prod ? sm.SMPSUM[u] : sm.SMASUM[u];
      const auto& goals = prod ? sm.SMPGOAL[u] : sm.SMAGOAL[u];
      rp.line(value_row(z.ZoneID[i], &sums[k0], 6, &goals[k0], 6));
      const auto& lu = prod ? z.ZoneProdCurrent[i] : z.ZoneAttrCurrent[i];
      // The zone's land use is the same for all six values, so it is repeated to stand under each
      // trip column.
      double base6[6], run6[6];
      for (int j = 0; j < 6; ++j) {
        base6[j] = lu[0];
        run6[j] = lu[1];
      }
      rp.line(value_row(prod ? "  TAZ pop." : "  TAZ emp.", base6, 6, run6, 6));
      const int d = z.ZoneDistrict[i][0];
      // A zone without a district prints zeros in its district land-use row and has no district
      // trip row.
      double db[6] = {0, 0, 0, 0, 0, 0}, dr[6] = {0, 0, 0, 0, 0, 0};
      if (d >= 1) {
        auto du = static_cast<std::size_t>(d);
        const auto& dsum = prod ? sm.SMPDSUM[du] : sm.SMADSUM[du];
        rp.line(value_row("  Dist trp.", &dsum[k0], 6));
        const auto& dlu = prod ? sm.SMDISTPOP[du] : sm.SMDISTEMP[du];
        for (int j = 0; j < 6; ++j) {
          db[j] = dlu[0];
          dr[j] = dlu[1];
        }
      }
      rp.line(value_row(prod ? "  Dist pop." : "  Dist emp.", db, 6, dr, 6));
    }
    const auto& tot = prod ? sm.SMATOT : sm.SMPTOT;
    const auto& goaltot = prod ? sm.SMPGOALTOT : sm.SMAGOALTOT;
    rp.line(value_row("Total", &tot[k0], 6, &goaltot[k0], 6));
    rp.line();
  }
}

}  // namespace growth
