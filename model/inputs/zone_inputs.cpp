/*
 * Loads the zone-level tables of a forecast run into one ZoneInputs that the functions here share.
 * The district files come first: they create each scenario's zone records and the sorted keys
 * through which find_zone turns a zone key into a record number. The zone data and
 * population-employment readers then look their lines up by that number and fill in the figures,
 * setting found marks as they go. The last check compares those marks with the zones a
 * zone-to-zone table names, so it has to run after the three readers. Input that cannot be used
 * ends in an InputError, while lines for unknown zones are passed over and counted.
 */
#include "model/inputs/zone_inputs.h"

#include <algorithm>

#include "common/fortran_format.h"
#include "model/inputs/columns.h"
#include "model/inputs/input_lines.h"
#include "platform/files.h"

namespace tarvo::model {

namespace dt = common::listings::district_table;
namespace zs = common::listings::zone_summary;
namespace gf = common::listings::growth_factors;

namespace {

constexpr std::string_view kScenarioCodes[] = {"BAS", "NOB", "BLD"};

// Scenario numbers count from 1, so k must lie in 1 to 3; nothing here checks it.
std::string_view scenario_code(int k) { return kScenarioCodes[static_cast<std::size_t>(k - 1)]; }

// A zone key whose state code lost its leading zero.
std::string zero_filled(std::string key) {
  // Only the first character is looked at: " 6037" becomes "06037", while a second blank after it
  // would stay.
  if (!key.empty() && key[0] == ' ') key[0] = '0';
  return key;
}

}  // namespace

// The key is the 3-character scenario code, the zone key padded to 12 and 5 blanks, 20 characters
// in all. Stored keys and searched keys both come from here, so a change of layout reaches both
// sides of the comparison in find_zone.
std::string zone_search_key(int scenario, std::string_view key12) {
  return std::string(scenario_code(scenario)) + common::pad(key12, 12) + std::string(5, ' ');
}

// A binary search that relies on TAZNAME being in ascending order, as read_district_files leaves
// it; before that call the list is empty and no zone is found. The result is the record's place in
// the district file counted from 1, so vectors indexed by it need a minus 1.
std::optional<std::int32_t> ZoneInputs::find_zone(int scenario, std::string_view key12) const {
  const ScenarioZones& z = city[static_cast<std::size_t>(scenario - 1)];
  const std::string key = zone_search_key(scenario, key12);
  const auto at = std::lower_bound(z.TAZNAME.begin(), z.TAZNAME.end(), key);
  if (at == z.TAZNAME.end() || *at != key) return std::nullopt;
  return z.TAZINDEX[static_cast<std::size_t>(at - z.TAZNAME.begin())];
}

// Works in three stages: every scenario slot is reset and labelled, the files of scenarios 1 to
// ncity are read, and the search keys are built once the records are complete. The lowest and
// highest district are taken over all the files together, so the scenarios share one district
// range.
void read_district_files(const std::array<std::string, kMaxScenarios>& names, int ncity, int application_type,
                         ZoneInputs& zones, const InputSink& sink) {
  // Starting values outside the legal districts 1 to 98, so the first legal record replaces both.
  zones.DISTRICTMIN = 99;
  zones.DISTRICTMAX = 0;
  for (auto& k : zones.DISTRICTKEYNAME) k.assign(20, ' ');
  for (int k = 1; k <= kMaxScenarios; ++k) {
    ScenarioZones& z = zones.city[static_cast<std::size_t>(k - 1)];
    z = ScenarioZones{};
    // The slot after the last scenario holds the all-scenario sums when the
    // application type is not 0.
    const std::string code = application_type != 0 && k == ncity + 1 ? "ALL" : std::string(scenario_code(k));
    // Default labels are the code and the number in two columns, such as "BAS 5" or "BAS12". They
    // stay for districts that no description names.
    for (auto& labels : z.DISTRICTNAME)
      for (int d = 0; d <= kDistrictOther; ++d) labels[static_cast<std::size_t>(d)] = code + common::format_i(d, 2);
  }
  for (int k = 1; k <= ncity; ++k) {
    ScenarioZones& z = zones.city[static_cast<std::size_t>(k - 1)];
    const std::string& name = names[static_cast<std::size_t>(k - 1)];
    const auto in = read_input_lines(name, kEditedTableRule);
    if (!in) throw InputError("Input district file not found: " + common::trim(name));
    long long bad = 0;
    KeyLines keys;
    for (const InputLine& l : *in) {
      const std::string& line = l.text;
      if (common::trim(line).empty()) continue;
      // The clone zone after the parking cost is often blank, and trimmed.
      need_columns(l, dt::kParkCost.last(), name);
      const auto d = col_int(line, dt::kDistrict);
      if (!d) throw InputError("Non-integer district number" + std::string(col(line, {30, 4})));
      // Illegal districts are counted rather than refused at once, so that the message after the
      // loop can give the number for the whole file. The record is left out before it can touch
      // the district range or the zone list.
      if (*d < 1 || *d > kMaxDistrict) {
        ++bad;
        continue;
      }
      const auto district = static_cast<std::int16_t>(*d);
      zones.DISTRICTMAX = std::max(zones.DISTRICTMAX, district);
      zones.DISTRICTMIN = std::min(zones.DISTRICTMIN, district);
      // Tested before the record is added, so the list stops at kMaxZones records at most.
      if (z.NTAZ() >= kMaxZones) throw InputError("Too many TAZ district records to process");
      const auto lat = col_real(line, dt::kLatitude), lon = col_real(line, dt::kLongitude),
                 cost = col_real(line, dt::kParkCost);
      if (!lat || !lon || !cost)
        throw InputError("Non-numeric data in input district file: " + common::trim(name) + "=" + common::trim(line));
      ZoneRecord r;
      r.key = col_text(line, dt::kZoneKey);
      r.TAZDISTRICT = district;
      r.TAZLAT = static_cast<float>(*lat);
      r.TAZLON = static_cast<float>(*lon);
      r.TAZMOPARKCOST = static_cast<float>(*cost);
      r.TAZCLONE = col_text(line, dt::kCloneZone);
      keys.add(r.key, l.number);
      z.zones.push_back(r);
      const std::string description = col_text(line, dt::kDescription);
      // A later record with a description for the same district replaces the label, so the last
      // one in the file stands. Only the first scenario also records key zones: the zone is marked
      // and its search key stored under the district.
      if (application_type == 0 && !common::trim(description).empty()) {
        for (auto& labels : z.DISTRICTNAME) labels[static_cast<std::size_t>(district)] = description.substr(0, 5);
        if (k == 1) {
          z.zones.back().DISTRICTKEYZONE = 1;
          zones.DISTRICTKEYNAME[static_cast<std::size_t>(district)] = zone_search_key(1, r.key);
        }
      }
    }
    // Every scenario's file is held to the legal districts: a zone dropped
    // silently would take its trips out of the forecast.
    if (bad > 0)
      throw InputError(common::format_i(bad, 5) +
                           " records in the district file have a district number less than 1 or greater than 98.  "
                           "Please update the district file with legal district numbers and re-run TARVO",
                       InputEnd::ProgramEnd);
    // Comes after the count of illegal districts, so a file in which every record was dropped is
    // reported for its district numbers and not as empty.
    if (z.zones.empty()) throw InputError("No zone records in input district file: " + common::trim(name));
    keys.refuse_repeats("District file zone", name);
  }
  // The district after the highest stands for everything else.
  zones.DISTRICTMAX = static_cast<std::int16_t>(zones.DISTRICTMAX + 1);
  // The number was raised by one just above: with 12 as the highest district read, "Other" is
  // district 13. The label goes into all slots, the all-scenario one included, and replaces the
  // default label there.
  for (ScenarioZones& z : zones.city)
    for (auto& labels : z.DISTRICTNAME) labels[static_cast<std::size_t>(zones.DISTRICTMAX)] = "Other";
  // Sorted search keys; the record number travels with each key through the sort.
  for (int k = 1; k <= ncity; ++k) {
    ScenarioZones& z = zones.city[static_cast<std::size_t>(k - 1)];
    std::vector<std::pair<std::string, std::int32_t>> keys;
    keys.reserve(z.zones.size());
    // Record numbers start at 1 in file order, and the zone records themselves are not moved.
    // Sorting the pairs keeps each number with its key.
    for (std::size_t r = 0; r < z.zones.size(); ++r)
      keys.emplace_back(zone_search_key(k, z.zones[r].key), static_cast<std::int32_t>(r + 1));
    std::sort(keys.begin(), keys.end());
    z.TAZNAME.clear();
    z.TAZINDEX.clear();
    for (auto& [key, r] : keys) {
      // TAZNAME and TAZINDEX run in parallel: entry i of one belongs to entry i of the other.
      // find_zone depends on this, so the two must be filled and reordered together.
      z.TAZNAME.push_back(key);
      z.TAZINDEX.push_back(r);
    }
  }
}

// Each line is matched to a record made by read_district_files and its seven figures are stored
// there. A line for an unknown zone gives a warning and is skipped before its figures are checked.
void read_zone_files(const std::array<std::string, kMaxScenarios>& names, int ncity,
                     const std::vector<std::string>& exclude, ZoneInputs& zones, const InputSink& sink) {
  // Reset once per call and not per scenario, so the count covers the files of all scenarios.
  zones.zone_lines_unknown = 0;
  for (int k = 1; k <= ncity; ++k) {
    ScenarioZones& z = zones.city[static_cast<std::size_t>(k - 1)];
    const std::string& name = names[static_cast<std::size_t>(k - 1)];
    const auto in = read_input_lines(name, kEditedTableRule);
    if (!in) throw InputError("Input zone data file not found: " + name);
    long long found = 0;
    KeyLines keys;
    for (const InputLine& l : *in) {
      const std::string& line = l.text;
      if (common::trim(line).empty()) continue;
      need_columns(l, zs::kHalfMileArea.last(), name);
      // Blanks in columns 6 and 7 mean that the zone key stands at its shifted position. Both
      // forms end up as a 12-character key with the leading zero restored, as the search expects.
      const bool shifted = common::trim(col(line, {6, 2})).empty();
      const std::string key = zero_filled(shifted ? common::pad(col(line, zs::kZoneKeyShifted), 12)
                                                  : col_text(line, zs::kZoneKey));
      // Entered before the lookup, so repeated zones are noticed even when the district file does
      // not have them.
      keys.add(key, l.number);
      const auto r = zones.find_zone(k, key);
      if (!r) {
        sink.line("*** WARNING:  Zone " + key + " not included in the district file");
        ++zones.zone_lines_unknown;
        continue;
      }
      ZoneRecord& zr = z.record(*r);
      // check_table_zones later reads this mark to tell a zone without a record from one whose
      // figures are really 0.
      zr.TAZFOUND = 1;
      for (const std::string& entry : exclude) {
        // The entry is a prefix: an entry of 5 characters marks every zone whose text from column
        // 8 begins with those 5. Entries are cut to 11 characters, and blank ones are skipped
        // because an empty prefix would match every zone.
        const std::string e = common::rtrim(entry).substr(0, std::min<std::size_t>(11, common::rtrim(entry).size()));
        if (e.empty()) continue;
        if (col(line, {zs::kExclusionFirst, e.size()}) == e) zr.TAZEXCLUDE = 'Y';
      }
      const auto w = col_real(line, zs::kWorkers), em = col_real(line, zs::kEmployees), a = col_real(line, zs::kArea),
                 ed = col_real(line, zs::kEmpDensity), hd = col_real(line, zs::kHalfMileEmpDensity),
                 he = col_real(line, zs::kHalfMileEmp), ha = col_real(line, zs::kHalfMileArea);
      if (!w || !em || !a || !ed || !hd || !he || !ha)
        throw InputError("Non-numeric data in zone file: " + common::trim(name) + "=" + common::trim(line));
      zr.TAZWORKERS = static_cast<float>(*w);
      zr.TAZEMPLOYEES = static_cast<float>(*em);
      zr.TAZAREA = static_cast<float>(*a);
      zr.TAZEMPDEN = static_cast<float>(*ed);
      zr.TAZHALFMILEEMPDEN = static_cast<float>(*hd);
      zr.TAZHALFMILEEMP = static_cast<float>(*he);
      zr.TAZHALFMILEAREA = static_cast<float>(*ha);
      ++found;
    }
    keys.refuse_repeats("Zone data file zone", name);
    // Unknown zones only give warnings, so a file that belongs to another zone system would
    // otherwise pass with every figure left unset.
    if (found == 0)
      throw InputError("No record of the zone data file names a zone of the district file: " +
                       name_for_message(name, 40));
  }
}

// The population and employment vectors are indexed by the record numbers of scenario 1, so its
// district file must have been read. Zones without a line keep zeros and a found mark of 0. Both
// record counts are set afresh on each call.
void read_popemp(const std::string& name, const std::array<int, kYears>& option_year, ZoneInputs& zones,
                 const InputSink& sink) {
  const auto in = read_input_lines(name, kEditedTableRule);
  if (!in) throw InputError("Input pop emp data file not found: " + name);
  const std::size_t n = zones.city[0].zones.size();
  zones.TAZPOPULATION.assign(n, {});
  zones.TAZEMPLOYMENT.assign(n, {});
  zones.popemp_found.assign(n, 0);
  zones.popemp_records = 0;
  zones.popemp_known = 0;
  KeyLines keys;
  for (const InputLine& l : *in) {
    const std::string& line = l.text;
    if (common::trim(line).empty()) continue;
    // Every record holds the base and all four forecast years.
    need_columns(l, gf::employment(4).last(), name);
    ++zones.popemp_records;
    const std::string key = zero_filled(col_text(line, gf::kZoneKey));
    keys.add(key, l.number);
    const auto r = zones.find_zone(1, key);
    if (!r) continue;
    ++zones.popemp_known;
    zones.popemp_found[static_cast<std::size_t>(*r - 1)] = 1;
    for (int c = 0; c < kYears; ++c) {
      // Options outside the table are pulled to its ends: -1 reads the base year and 7 reads
      // forecast 4. Two run years with the same option get the same figures.
      const int option = std::clamp(option_year[static_cast<std::size_t>(c)], 0, 4);
      const auto pop = col_real(line, gf::population(option)), emp = col_real(line, gf::employment(option));
      if (!pop || !emp)
        throw InputError("Non-numeric data in pop emp file: " + common::trim(name) + "=" + common::trim(line));
      zones.TAZPOPULATION[static_cast<std::size_t>(*r - 1)][static_cast<std::size_t>(c)] = static_cast<float>(*pop);
      zones.TAZEMPLOYMENT[static_cast<std::size_t>(*r - 1)][static_cast<std::size_t>(c)] = static_cast<float>(*emp);
    }
  }
  keys.refuse_repeats("Pop emp data file zone", name);
  // Not one record of a known zone: the file is another one, or garbage.
  if (zones.popemp_known == 0)
    throw InputError("No record of the pop emp data file names a zone of the district file: " +
                     name_for_message(name, 40));
  sink.line(" Population/employment records read:           " + common::format_i(zones.popemp_records, 10));
  sink.line(" Population/employment records with known TAZ: " + common::format_i(zones.popemp_known, 10));
}

// Collects the zones lacking either record over the whole table before refusing, so the message
// can give the full count. Keys the district file does not know are passed over.
void check_table_zones(int scenario, const std::vector<std::string>& table_keys, const std::string& zone_file,
                       const std::string& popemp_file, const ZoneInputs& zones, const InputSink& sink) {
  const ScenarioZones& z = zones.city[static_cast<std::size_t>(scenario - 1)];
  std::vector<std::string> no_summary, no_popemp;
  for (const std::string& key : table_keys) {
    const auto r = zones.find_zone(scenario, key);
    if (!r) continue;
    const ZoneRecord& zr = z.record(*r);
    if (zr.TAZFOUND == 0) no_summary.push_back(key);
    // The exclusion mark is set only on zones that have a zone data record, so an excluded zone
    // cannot be in the first list; here it is also spared the second.
    if (zr.TAZEXCLUDE == 'Y') continue;
    // The population-employment records are kept by the existing scenario's zones.
    const auto r1 = zones.find_zone(1, key);
    // A zone that exists only in a project scenario has no scenario 1 record and so counts as
    // lacking. The size test also covers a population-employment file that was not read, when
    // every remaining zone is listed.
    if (!r1 || static_cast<std::size_t>(*r1) > zones.popemp_found.size() ||
        !zones.popemp_found[static_cast<std::size_t>(*r1 - 1)])
      no_popemp.push_back(key);
  }
  const auto refuse = [&](const std::vector<std::string>& missing, const std::string& what, const std::string& file) {
    if (missing.empty()) return;
    // A message keeps 112 characters: the first zones on a line of their
    // own, then the count and the file.
    std::string listed = " Zones of scenario " + std::to_string(scenario) + "'s zone-to-zone table without a " + what +
                         " record:";
    for (const std::string& key : missing) {
      const std::string k = common::rtrim(key);
      // The blank before the key is counted too. Zones that no longer fit are left out of the
      // line, but the count in the error includes them.
      if (listed.size() + 1 + k.size() > 112) break;
      listed += " " + k;
    }
    sink.say(listed);
    const std::string text = "Input " + what + " file lacks " + std::to_string(missing.size()) + " table zones, first " +
                             common::rtrim(missing.front()) + ": ";
    // The file name gets what the text leaves of 112 characters: 42 after a text of 70. Capping
    // the text at 90 keeps at least 22 for the name and stops the unsigned subtraction from
    // wrapping.
    throw InputError(text + name_for_message(file, 112 - std::min<std::size_t>(text.size(), 90)));
  };
  // A refusal throws, so when both files lack zones only the zone data file is named.
  refuse(no_summary, "zone data", zone_file);
  refuse(no_popemp, "pop emp data", popemp_file);
}

}  // namespace tarvo::model
