#include "model/inputs/survey_table.h"

#include <algorithm>
#include <cmath>

#include "model/inputs/columns.h"
#include "model/inputs/input_lines.h"
#include "model/summaries/class_rollup.h"

namespace tarvo::model {

namespace {

constexpr std::size_t kMaxBadSurveyZones = 51;
constexpr std::size_t kMaxStopsNotFound = 50000;

struct ClassLabels {
  std::vector<std::string> prod, attr;
};

ClassLabels fixed_labels(int type) {
  switch (type) {
    case 2: {
      std::vector<std::string> l = {"< 1mi", "< 2mi", "< 3mi", "< 5mi", "<10mi", "<15mi", "<20mi", "<25mi", "25+mi", "Other"};
      return {l, l};
    }
    case 3:
      return {{"D< 1K", "D< 2K", "D< 5K", "D 5K+", "Other"},
              {"D<20K", "D<40K", "D<50K", "D<75K", "D<100", "D<125", "D<150", "D150+", "Other"}};
    case 4: {
      std::vector<std::string> l = {"P< 40", "P< 60", "P< 80", "P<100", "P<120", "P<140", "P140+", "Other"};
      return {l, l};
    }
    case 5:
      return {{" <1.0", " <2.0", " <3.0", " <5.0", "<10.0", "<15.0", "<20.0", "<25.0", "25.0+", "Other"},
              {" <1.0", " <2.0", " <3.0", " <5.0", "<10.0", "10.0+", "Other"}};
    default:
      return {};
  }
}

// SUMMARYNAME slots are 1-based; entry c of a slot holds class c.
void put_label(std::array<std::string, kDistrictOther + 2>& slot, int c, std::string_view prod, std::string_view attr) {
  if (c < 0 || c >= static_cast<int>(slot.size())) return;
  std::string& s = slot[static_cast<std::size_t>(c)];
  s = common::pad(s, 10);
  if (!prod.empty()) s.replace(0, 5, common::pad(prod, 5));
  if (!attr.empty()) s.replace(5, 5, common::pad(attr, 5));
}

std::optional<double> value_at(std::string_view line, std::size_t first, std::size_t width) {
  return col_real(line, {first, width});
}

}  // namespace

int band(std::optional<double> value, std::initializer_list<double> limits) {
  const int n = static_cast<int>(limits.size());
  if (!value || std::isnan(*value)) return n + 2;
  int k = 1;
  for (double l : limits) {
    if (*value <= l) return k;
    ++k;
  }
  return n + 1;
}

void setup_summary_classes(int summary_type, int ncity, int application_type, const ZoneInputs& zones,
                           SummaryClasses& out) {
  const int slots = application_type != 0 ? ncity + 1 : ncity;
  out.SUMMARYNAME.assign(static_cast<std::size_t>(std::max(slots, 1)), {});
  for (auto& slot : out.SUMMARYNAME)
    for (auto& s : slot) s.assign(10, ' ');
  if (summary_type == 1) {
    out.prod_first = out.attr_first = zones.DISTRICTMIN;
    out.prod_last = out.attr_last = zones.DISTRICTMAX;
    for (int k = 1; k <= slots && k <= kMaxScenarios; ++k) {
      const ScenarioZones& z = zones.city[static_cast<std::size_t>(k - 1)];
      for (int d = out.prod_first; d <= out.prod_last; ++d)
        put_label(out.SUMMARYNAME[static_cast<std::size_t>(k - 1)], d, z.DISTRICTNAME[0][static_cast<std::size_t>(d)],
                  z.DISTRICTNAME[1][static_cast<std::size_t>(d)]);
    }
    return;
  }
  const ClassLabels l = fixed_labels(summary_type);
  out.prod_first = out.attr_first = 1;
  out.prod_last = static_cast<int>(l.prod.size());
  out.attr_last = static_cast<int>(l.attr.size());
  for (auto& slot : out.SUMMARYNAME) {
    for (std::size_t c = 0; c < l.prod.size(); ++c) put_label(slot, static_cast<int>(c + 1), l.prod[c], {});
    for (std::size_t c = 0; c < l.attr.size(); ++c) put_label(slot, static_cast<int>(c + 1), {}, l.attr[c]);
  }
}

void size_survey_tables(const SummaryClasses& c, int slots, SurveyInputs& survey) {
  // Each class axis keeps a totals slot above its last class.
  const auto i = axis<District>(c.prod_first, c.prod_last + 1);
  const auto j = axis<District>(c.attr_first, c.attr_last + 1);
  const auto sc = axis<Scenario>(1, std::max(slots, 1));
  const auto p = axis<Purpose>(kPurposeSlots);
  const auto k = axis<Path>(kPathSlots);
  const auto a = axis<Access>(kAccessSlots);
  const auto o = axis<Own>(kOwnSlots);
  survey.SURVEYTRIPDATA.resize(sc, p, k, a, o, i, j);
  survey.SURVEYROWSUM.resize(sc, p, k, a, o, i);
  survey.SURVEYCOLSUM.resize(sc, p, k, a, o, j);
  survey.SURVEYTOTSUM.resize(sc, p, k, a, o);
}

void read_survey_tables(const SurveySettings& s, const ZoneInputs& zones, const StationInputs& stations,
                        const SummaryClasses& classes, SurveyInputs& survey, const InputSink& sink) {
  const int slots = s.application_type != 0 ? s.ncity + 1 : s.ncity;
  size_survey_tables(classes, slots, survey);
  survey.STATNOTFOUNDSTAT.clear();
  survey.BADSURVEYTAZ.clear();
  const int other = zones.DISTRICTMAX;
  for (int city = 1; city <= s.ncity; ++city) {
    if (s.flags[static_cast<std::size_t>(city - 1)] != 1) continue;
    const std::string& name = s.names[static_cast<std::size_t>(city - 1)];
    sink.say("+Reading Survey Data from " + name);
    // Read whole and checked first: a damaged survey ends the run naming the
    // file and line rather than calibrating against part of it. A short line
    // reads as blanks (zero trips): a last line without its end, as editors
    // leave it, is whole unless it is shorter than the lines before it.
    const auto in = read_input_lines(name, kEditedTableRule);
    if (!in) throw InputError("Input survey file not found: " + name);
    const ScenarioZones& z = zones.city[static_cast<std::size_t>(city - 1)];
    const ScenarioStations& sta = stations.city[static_cast<std::size_t>(city - 1)];
    const auto sc = static_cast<Scenario>(city);
    for (const InputLine& l : *in) {
      const std::string& line = l.text;
      if (common::trim(line).empty()) continue;
      ++survey.lines_read[static_cast<std::size_t>(city - 1)];
      // Zones of the pair; an unknown zone counts as the "Other" district.
      std::array<std::optional<std::int32_t>, 2> zone;
      bool excluded = false;
      for (int side = 0; side < 2; ++side) {
        const std::string key = col_text(line, {static_cast<std::size_t>(2 + 12 * side), 12});
        zone[static_cast<std::size_t>(side)] = zones.find_zone(city, key);
        if (!zone[static_cast<std::size_t>(side)]) {
          if (survey.BADSURVEYTAZ.size() < kMaxBadSurveyZones &&
              std::find(survey.BADSURVEYTAZ.begin(), survey.BADSURVEYTAZ.end(), key) == survey.BADSURVEYTAZ.end()) {
            survey.BADSURVEYTAZ.push_back(key);
            sink.line(std::string(side == 0 ? "*** WARNING:  Survey iZone " : "*** WARNING:  Survey jZone ") + key +
                      " not included in the district file");
          }
        } else if (z.record(*zone[static_cast<std::size_t>(side)]).TAZEXCLUDE == 'Y') {
          excluded = true;
        }
      }
      if (excluded) continue;
      int i = 0, j = 0;
      switch (s.summary_type) {
        case 2:
          i = j = band(value_at(line, 2018, 8), {1, 2, 3, 5, 10, 15, 20, 25});
          break;
        case 3: {
          const auto num = value_at(line, 2002, 8), den = value_at(line, 1946, 8);
          std::optional<double> d;
          if (num && den) d = *den <= 0.0 ? 0.0 : *num / *den;
          i = band(d, {1000, 2000, 5000});
          const std::optional<double> density =
              zone[1] ? std::optional<double>(z.record(*zone[1]).TAZHALFMILEEMPDEN) : value_at(line, 1994, 8);
          j = band(density, {20000, 40000, 50000, 75000, 100000, 125000, 150000});
          break;
        }
        case 4:
          i = band(value_at(line, 1978, 8), {40, 60, 80, 100, 120, 140});
          j = band(value_at(line, 1986, 8), {40, 60, 80, 100, 120, 140});
          break;
        case 5:
          i = band(value_at(line, 4290, 10), {1, 2, 3, 5, 10, 15, 20, 25});
          j = band(value_at(line, 4310, 10), {1, 2, 3, 5, 10});
          break;
        default:
          i = zone[0] ? z.record(*zone[0]).TAZDISTRICT : other;
          j = zone[1] ? z.record(*zone[1]).TAZDISTRICT : other;
          break;
      }
      i = std::clamp(i, classes.prod_first, classes.prod_last);
      j = std::clamp(j, classes.attr_first, classes.attr_last);
      bool nhb_kept = true;
      if (s.application_type == 4) {
        const auto di = value_at(line, 4290, 10), dj = value_at(line, 4310, 10);
        nhb_kept = di && dj && *di > 1.1 && *dj > 1.1 && (*di > 2.2 || *dj > 2.2);
      }
      for (int k = 1; k <= 3; ++k)
        for (int o = 1; o <= 3; ++o)
          for (int p = 1; p <= 3; ++p) {
            if (p == 3 && !nhb_kept) continue;
            const std::size_t first = static_cast<std::size_t>(480 * k + 120 * o + 40 * p - 134);
            std::array<float, 3> acc{};
            bool ok = true;
            for (std::size_t a = 0; a < 3; ++a) {
              const auto v = value_at(line, first + 10 * a, 10);
              if (!v) ok = false;
              else acc[a] = static_cast<float>(*v);
            }
            if (!ok) continue;  // a group that does not convert is skipped
            for (int a = 1; a <= 3; ++a) {
              const float t = acc[static_cast<std::size_t>(a - 1)];
              const auto pp = static_cast<Purpose>(p);
              const auto kk = static_cast<Path>(k);
              const auto aa = static_cast<Access>(a);
              const auto oo = static_cast<Own>(o);
              survey.SURVEYTRIPDATA(sc, pp, kk, aa, oo, static_cast<District>(i), static_cast<District>(j)) += t;
              survey.SURVEYROWSUM(sc, pp, kk, aa, oo, static_cast<District>(i)) += t;
              survey.SURVEYCOLSUM(sc, pp, kk, aa, oo, static_cast<District>(j)) += t;
              survey.SURVEYTOTSUM(sc, pp, kk, aa, oo) += t;
            }
          }
      // Surveyed stops: tied to the first station that has them, or listed.
      const std::size_t base = s.ALTKNRFLAG == 1 ? 3700 : 3220;
      for (int k = 1; k <= 3; ++k)
        for (int a = 1; a <= 3; ++a)
          for (int sIdx = 1; sIdx <= 2; ++sIdx) {
            const std::string id = common::trim(col(line, {base + static_cast<std::size_t>(80 * k + 20 * a + 10 * sIdx), 10}));
            if (id.empty()) continue;
            bool found = false;
            for (const StationRecord& r : sta.stations) {
              for (const auto& g : r.STATIONGTFSTOP)
                if (common::trim(g) == id) {
                  found = true;
                  break;
                }
              if (found) break;
            }
            if (found) continue;
            bool listed = false;
            for (int c = 1; c <= city && !listed; ++c) {
              const std::string entry = std::to_string(c) + common::pad(id, 25);
              listed = std::binary_search(survey.STATNOTFOUNDSTAT.begin(), survey.STATNOTFOUNDSTAT.end(), entry);
            }
            if (!listed && survey.STATNOTFOUNDSTAT.size() < kMaxStopsNotFound) {
              const std::string entry = std::to_string(city) + common::pad(id, 25);
              survey.STATNOTFOUNDSTAT.insert(
                  std::lower_bound(survey.STATNOTFOUNDSTAT.begin(), survey.STATNOTFOUNDSTAT.end(), entry), entry);
            }
          }
    }
    // The totals the mode-share analysis compares: all paths, access modes,
    // car classes and purposes of the scenario.
    roll_scenario_table(survey.SURVEYTRIPDATA, city);
    roll_scenario_table(survey.SURVEYROWSUM, city);
    roll_scenario_table(survey.SURVEYCOLSUM, city);
    roll_scenario_table(survey.SURVEYTOTSUM, city);
  }
  // The all-scenario slot.
  if (s.application_type != 0 && slots <= kMaxScenarios) {
    const auto all = static_cast<Scenario>(slots);
    for (int city = 1; city <= s.ncity; ++city) {
      const auto sc = static_cast<Scenario>(city);
      for (Own o : each<Own>(1, kOwnSlots))
        for (Path k : each<Path>(1, kPathSlots))
          for (Purpose p : each<Purpose>(1, kPurposeSlots))
            for (Access a : each<Access>(1, kAccessSlots)) {
              for (int i = classes.prod_first; i <= classes.prod_last; ++i) {
                for (int j = classes.attr_first; j <= classes.attr_last; ++j)
                  survey.SURVEYTRIPDATA(all, p, k, a, o, static_cast<District>(i), static_cast<District>(j)) +=
                      survey.SURVEYTRIPDATA(sc, p, k, a, o, static_cast<District>(i), static_cast<District>(j));
                survey.SURVEYROWSUM(all, p, k, a, o, static_cast<District>(i)) +=
                    survey.SURVEYROWSUM(sc, p, k, a, o, static_cast<District>(i));
              }
              for (int j = classes.attr_first; j <= classes.attr_last; ++j)
                survey.SURVEYCOLSUM(all, p, k, a, o, static_cast<District>(j)) +=
                    survey.SURVEYCOLSUM(sc, p, k, a, o, static_cast<District>(j));
              survey.SURVEYTOTSUM(all, p, k, a, o) += survey.SURVEYTOTSUM(sc, p, k, a, o);
            }
    }
  }
}

}  // namespace tarvo::model
