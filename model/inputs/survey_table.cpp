#include "model/inputs/survey_table.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "common/fortran_format.h"
#include "model/control/control_settings.h"
#include "model/inputs/columns.h"
#include "model/inputs/input_lines.h"
#include "model/summaries/class_rollup.h"

namespace tarvo::model {

namespace {

constexpr std::size_t kMaxBadSurveyZones = 51;
constexpr std::size_t kMaxStopsNotFound = 50000;

// What a survey can hold. One cell of one zone pair (a path, car class,
// purpose and access mode) carrying a million weekday trips is more than
// the largest systems carry in all; a value a hundred times the survey's
// median is a weight keyed in wrong far more often than a real cell.
constexpr double kImpossibleTrips = 1.0e6;
constexpr double kFarValueTimes = 100.0;
constexpr std::size_t kFarValuesNamed = 10;
// A survey is expanded to the region's linked transit trips, the trips the
// targets stand for. Beyond a third off them in either direction (2/3 to
// 3/2) no unlinked-to-linked ratio explains it: the survey is cut, doubled
// or of another region, and is refused; beyond a fifth it is told.
constexpr double kRefuseBelow = 2.0 / 3.0, kRefuseAbove = 1.5;
constexpr double kWarnBelow = 0.8, kWarnAbove = 1.25;
// The share of the survey's trips on pairs the district file lacks beyond
// which the survey is not the project's.
constexpr double kMostOutside = 0.5;

const char* const kAccessTags[3] = {"walk", "KNR", "PNR"};

// A text field as a spreadsheet may write it, in quotes: the same key.
std::string unquoted(std::string_view field) {
  std::string t = common::trim(field);
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = common::trim(t.substr(1, t.size() - 2));
  return t;
}

std::string whole(double v) { return std::to_string(std::llround(v)); }

std::string percent(double part, double of) { return common::format_f(of > 0 ? 100.0 * part / of : 0.0, 0, 1) + " %"; }

// One trip value of a survey line: expanded trips. A field that is not a
// number gives nullopt (its group is skipped, the layout's rule); a value no
// survey holds ends the run naming the file, line and field.
std::optional<double> trip_value(const InputLine& l, std::size_t first, int k, int o, int p, int a,
                                 const std::string& name) {
  const auto where = [&] {
    return "Survey line " + std::to_string(l.number) + " cols " + std::to_string(first) + "-" +
           std::to_string(first + 9) + " (path " + std::to_string(k) + " cars " + std::to_string(o) + " purpose " +
           std::to_string(p) + " " + kAccessTags[a] + "): ";
  };
  const auto v = col_real(l.text, {first, 10});
  if (!v) {
    // The number reader takes no infinity or NaN; such a field is damage,
    // not a group that does not convert.
    const std::string t = common::trim(col(l.text, {first, 10}));
    char* end = nullptr;
    const double d = std::strtod(t.c_str(), &end);
    if (!t.empty() && end == t.c_str() + t.size() && !std::isfinite(d))
      refuse_input(where() + t + ", not finite: ", name);
    return std::nullopt;
  }
  if (!std::isfinite(*v)) refuse_input(where() + "not finite: ", name);
  if (*v < 0.0) refuse_input(where() + common::format_f(*v, 0, 1) + ", negative: ", name);
  if (*v >= kImpossibleTrips) refuse_input(where() + common::format_f(*v, 0, 1) + ", over 1000000: ", name);
  return v;
}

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

double survey_expansion_target(const std::array<double, 3>& purpose_targets, double target_boards,
                               double unlinked_to_linked) {
  double total = 0;
  for (int p = 1; p <= 3; ++p) {
    const double t =
        purpose_linked_target(p, purpose_targets[static_cast<std::size_t>(p - 1)], target_boards, unlinked_to_linked);
    if (!(t > 0)) return 0.0;
    total += t;
  }
  return total;
}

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

namespace {

// What one scenario's survey was held to once read: its values against its
// own median, its zones against the project, its total against the linked
// trips it must expand to. Told in the log; refused where it cannot be the
// project's survey.
void hold_survey(const SurveySettings& s, int city, const std::string& name,
                 const std::vector<std::pair<double, int>>& values, SurveyInputs::Read& rd, std::vector<std::string>& notes, const InputSink& sink) {
  sink.say("Survey of scenario " + std::to_string(city) + ": " + std::to_string(rd.records) + " records, " +
           whole(rd.trips) + " trips read");
  if (!values.empty()) {
    std::vector<double> v;
    v.reserve(values.size());
    for (const auto& x : values) v.push_back(x.first);
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    const double median = v[v.size() / 2];
    for (const auto& [value, number] : values) {
      if (!(value > kFarValueTimes * median)) continue;
      if (rd.far_values.size() < kFarValuesNamed)
        rd.far_values.push_back("line " + std::to_string(number) + ": " + common::format_f(value, 0, 1) +
                                " trips (the survey's median value " + common::format_f(median, 0, 1) + ")");
      ++rd.far_count;
    }
  }
  if (rd.trips > 0 && rd.trips_unknown > kMostOutside * rd.trips)
    refuse_input("Survey trips " + percent(rd.trips_unknown, rd.trips) + " outside the project (" +
                     std::to_string(rd.zones_unknown) + " zones not in the district file): ",
                 name);
  // Only a calibration set-up compares the survey's trips with the model's.
  if (s.application_type == 0 || !(rd.expand_to > 0)) return;
  const double ratio = rd.trips / rd.expand_to;
  const std::string totals = whole(rd.trips) + " trips, " + percent(rd.trips, rd.expand_to) + " of the targets' " +
                             whole(rd.expand_to) + " linked trips";
  if (ratio < kRefuseBelow || ratio > kRefuseAbove) refuse_input("Survey total off: " + totals + ": ", name);
  if (ratio < kWarnBelow || ratio > kWarnAbove)
    notes.push_back("scenario " + std::to_string(city) + ": " + totals + ", " + name_for_message(name, 60));
}

}  // namespace

void read_survey_tables(const SurveySettings& s, const ZoneInputs& zones, const StationInputs& stations,
                        const SummaryClasses& classes, SurveyInputs& survey, const InputSink& sink) {
  const int slots = s.application_type != 0 ? s.ncity + 1 : s.ncity;
  size_survey_tables(classes, slots, survey);
  survey.STATNOTFOUNDSTAT.clear();
  survey.BADSURVEYTAZ.clear();
  survey.read = {};
  survey.total_notes.clear();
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
    SurveyInputs::Read& rd = survey.read[static_cast<std::size_t>(city - 1)];
    rd.expand_to = s.expand_to[static_cast<std::size_t>(city - 1)];
    std::set<std::string> unknown_keys;
    std::vector<std::pair<double, int>> values;  // the non-zero trip values and their lines
    for (const InputLine& l : *in) {
      const std::string& line = l.text;
      if (common::trim(line).empty()) continue;
      ++rd.records;
      // The line's trip groups, every value checked: (path, cars, purpose)
      // with path outermost; a group that does not convert stays empty.
      std::array<std::optional<std::array<float, 3>>, 27> groups;
      double line_trips = 0;
      for (int k = 1; k <= 3; ++k)
        for (int o = 1; o <= 3; ++o)
          for (int p = 1; p <= 3; ++p) {
            const std::size_t first = static_cast<std::size_t>(480 * k + 120 * o + 40 * p - 134);
            std::array<float, 3> acc{};
            bool ok = true;
            for (int a = 0; a < 3; ++a) {
              const auto v = trip_value(l, first + 10 * static_cast<std::size_t>(a), k, o, p, a, name);
              if (!v) ok = false;
              else acc[static_cast<std::size_t>(a)] = static_cast<float>(*v);
            }
            if (!ok) {
              ++rd.groups_unread;
              continue;
            }
            for (float t : acc) {
              line_trips += t;
              if (t > 0.0f) values.emplace_back(t, l.number);
            }
            groups[static_cast<std::size_t>(9 * (k - 1) + 3 * (o - 1) + (p - 1))] = acc;
          }
      rd.trips += line_trips;
      // Zones of the pair; an unknown zone counts as the "Other" district.
      std::array<std::optional<std::int32_t>, 2> zone;
      bool excluded = false;
      for (int side = 0; side < 2; ++side) {
        std::string key = col_text(line, {static_cast<std::size_t>(2 + 12 * side), 12});
        if (key.find('"') != std::string::npos) key = common::pad(unquoted(key), 12);
        zone[static_cast<std::size_t>(side)] = zones.find_zone(city, key);
        if (!zone[static_cast<std::size_t>(side)]) {
          unknown_keys.insert(key);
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
      if (!zone[0] || !zone[1]) rd.trips_unknown += line_trips;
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
            const auto& group = groups[static_cast<std::size_t>(9 * (k - 1) + 3 * (o - 1) + (p - 1))];
            if (!group) continue;  // a group that does not convert is skipped
            for (int a = 1; a <= 3; ++a) {
              const float t = (*group)[static_cast<std::size_t>(a - 1)];
              rd.taken += t;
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
            const std::string id = unquoted(col(line, {base + static_cast<std::size_t>(80 * k + 20 * a + 10 * sIdx), 10}));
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
    rd.zones_unknown = static_cast<std::int64_t>(unknown_keys.size());
    hold_survey(s, city, name, values, rd, survey.total_notes, sink);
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
