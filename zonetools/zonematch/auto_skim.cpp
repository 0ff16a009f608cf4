/*
 * Turns the skim's text lines, in whatever order they come, into a table addressed by zone pair.
 * convert_auto_skim maps zone numbers to positions, prefills a square table as wide as the highest
 * zone number, and writes each usable line straight to its pair's record. On the way it keeps each
 * origin's shortest outgoing pair, from which the intrazonal records are made after the last line.
 * The output files belong to the caller's ZonematchOutputs and are not committed here.
 */
#include "zonetools/zonematch/auto_skim.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>

#include "common/fortran_format.h"
#include "common/key_twice.h"
#include "common/shapefile/zone_tool_helpers.h"
#include "common/table_dictionary.h"
#include "common/line_check.h"
#include "common/text.h"
#include "common/csv/read_field.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "zonetools/shared/tool_messages.h"

namespace zonetools::zonematch {

using common::format_i;

namespace {

// Longer lines are cut to this length before their fields are read. convert_auto_skim and
// first_line_of_pair must cut alike, or they could see different fields in the same line.
constexpr std::size_t kSkimLineLength = 1000;
// The starting value of the minima and also the mark of a zone with no usable pair: a distance of
// 99999 or more never replaces it.
constexpr float kNoMinimum = 99999.0f;
const std::string kSkimLabel = common::pad("input auto skims", 20);

// A zone field cut toward zero, or 0 when it is no zone number of 1..n.
std::int32_t zone_number(float v, std::int32_t n) {
  // The negated test also turns away a value that is not a number. With n = 500, 500.9 gives 500,
  // while 501.0 and 0.99 give 0.
  if (!(v >= 1.0f) || v >= static_cast<float>(n) + 1.0f) return 0;
  return static_cast<std::int32_t>(v);
}

struct ZoneCentre {
  float lat = 0.0f, lon = 0.0f;
};

// MPOBOX holds x before y, and x is the longitude, so the latitude comes from entries 1 and 3.
ZoneCentre centre_of(const MpoZone& z) {
  return {(z.MPOBOX[1] + z.MPOBOX[3]) / 2.0f, (z.MPOBOX[0] + z.MPOBOX[2]) / 2.0f};
}

// The number of the first line that gives the pair P, A: read again only
// when the pair comes twice.
long first_line_of_pair(const std::string& input_name, std::int32_t n, std::int32_t P,
                        std::int32_t A) {
  // The zones are read quietly here: the lines were read, and told, once.
  auto zone = [n](std::string_view field) {
    // Quotes and blanks are dropped, so a quoted 12 and a padded 12 both read as 12. Text that is
    // no number gives 0, which matches no pair because P and A are at least 1.
    std::string text;
    for (char c : field)
      if (c != '"' && c != ' ' && c != '\t') text += c;
    const std::optional<double> v = common::read_f(text, 0);
    return v ? zone_number(static_cast<float>(*v), n) : 0;
  };
  // A second stream on the same file leaves the main loop's place in it untouched.
  std::ifstream input(platform::find_input(input_name), std::ios::binary);
  std::string line, fault;
  long count = 0;
  while (common::read_line(input, line, count, fault)) {
    if (line.size() > kSkimLineLength) line.resize(kSkimLineLength);
    const std::size_t c1 = line.find(',');
    if (c1 == std::string::npos) continue;
    const std::size_t c2 = line.find(',', c1 + 1);
    const std::string_view l(line);
    if (zone(l.substr(0, c1)) == P && zone(l.substr(c1 + 1, c2 == std::string::npos ? c2 : c2 - c1 - 1)) == A)
      return count;
  }
  return 0;
}

}  // namespace

std::string auto_skim_dictionary() {
  common::TableDictionary d;
  d.title = " ";
  // The sum of the field sizes below, 2 + 2 + 4 + 4 + 4. The fields stand in the order in which
  // convert_auto_skim fills a SkimRecord, so a change to one must be made in the other.
  d.record_length = 16;
  d.add("P_MPO", 'S', 2, 5, 0);
  d.add("A_MPO", 'S', 2, 5, 0);
  d.add("X_Y_DIST", 'F', 4, 8, 2);
  d.add("SKIMDIST", 'F', 4, 8, 2);
  d.add("SKIMTIME", 'F', 4, 8, 2);
  return common::format_table_dictionary(d);
}

// Bad numbers are counted rather than stored, so highest covers usable numbers only. Zones
// numbered 7, 3, 7 give MPOLOC[3] = 2, MPOLOC[7] = 3 and highest = 7: of two zones with one number
// the later is found.
MpoLocator locate_mpo_zones(const MpoZoneTable& mpo) {
  MpoLocator loc;
  loc.MPOLOC.assign(kMaxMpoZoneNumber + 1, 0);
  for (std::size_t k = 0; k < mpo.zones.size(); ++k) {
    const std::int32_t z = mpo.zones[k].MPOTAZ;
    if (z <= 0) {
      ++loc.without_number;
    } else if (z > kMaxMpoZoneNumber) {
      ++loc.too_high;
    } else {
      // Positions start at 1 so that 0 can mean no such zone; whoever indexes the zones with them
      // must subtract 1.
      loc.MPOLOC[z] = static_cast<std::int32_t>(k) + 1;
      loc.highest = std::max(loc.highest, z);
    }
  }
  return loc;
}

// The order of the tests matters: the second one needs no look at too_high because the first has
// already taken the case where it is 0. An empty result tells the caller to go on.
std::string zone_number_error(const MpoLocator& loc) {
  const std::string tail = ". Please correct the MPO layer and try again";
  if (loc.without_number != 0 && loc.too_high == 0)
    return "Error: " + format_i(loc.without_number, 5) +
           " MPO zones have no zone number. Please correct the MPO layer and try again";
  if (loc.without_number != 0)
    return "Eror: " + format_i(loc.without_number, 5) + " MPO zones have no zone number. " +
           format_i(loc.too_high, 5) + " MPO zones have a zone number higher than " +
           format_i(kMaxMpoZoneNumber, 5) + tail;
  if (loc.too_high != 0)
    return "Eror: " + format_i(loc.too_high, 5) + " MPO zones have a zone number higher than " +
           format_i(kMaxMpoZoneNumber, 5) + tail;
  return "";
}

void convert_auto_skim(common::SHELLGLOBALS& g, const ZonematchParams& p, const MpoZoneTable& mpo,
                       ZonematchOutputs& out) {
  common::WRITEMESSAGE(g, " Creating MPO auto skim direct access file ");
  const std::string input_name = env_path(p.auto_skim_file);
  std::ifstream input(platform::find_input(input_name), std::ios::binary);
  if (!input) tool_error(g, " input autoskim file not found: " + common::rtrim(p.auto_skim_file));

  const std::string base = env_path(p.auto_skim2_file);
  // Both files are handed to out, so they outlive this function and can be committed with the
  // others.
  out.skim_dictionary = std::make_unique<platform::AtomicOutput>(base + ".dcb", true);
  if (!out.skim_dictionary->is_open()) tool_error(g, " could not create output autoskim file: " + base + ".dcb");
  out.skim_dictionary->stream() << auto_skim_dictionary();
  out.skim_table = std::make_unique<SkimTableFile>(base + ".bin");
  SkimTableFile& table = *out.skim_table;
  if (!table.open()) tool_error(g, " could not create output autoskim file: " + base + ".bin " + table.error());

  const MpoLocator loc = locate_mpo_zones(mpo);
  const std::string bad_numbers = zone_number_error(loc);
  // Has to come before n is used, since highest passes over the bad numbers and the table would be
  // sized without them.
  if (!bad_numbers.empty()) tool_error(g, bad_numbers);

  const std::int32_t n = loc.highest;
  // Worked out in 64 bits: 20000 zones make 400 million pairs, and at 16 bytes a record that is
  // 6.4 billion bytes, more than 32 bits can hold.
  const std::uint64_t nn = static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(n);
  // Space is checked before filling. Prefilling gives every pair a record, so the lines can be
  // written in any order.
  if (!table.check_space(nn * kSkimRecordLength) || !table.prefill(n))
    tool_error(g, " could not write output autoskim file: " + base + ".bin " + table.error());
  common::WRITEMESSAGE(g, "Highest MPO zone: " + format_i(n, 10));
  common::WRITEMESSAGE(g, " Processing MPO autoskim record: " + format_i(0, 10));

  // Indexed by the origin's zone number. The three change together, so that they describe one and
  // the same pair.
  std::vector<float> MINDIST(kMaxMpoZoneNumber + 1, kNoMinimum);
  std::vector<float> MINTIME(kMaxMpoZoneNumber + 1, kNoMinimum);
  std::vector<float> MINXY(kMaxMpoZoneNumber + 1, kNoMinimum);
  csvfields::FieldSink sink{g, {}};
  std::string line, fault;
  long count = 0;
  std::int64_t readable = 0, pairs = 0;
  const std::string shown_name = common::rtrim(p.auto_skim_file);
  // Pairs read so far, a bit each: a pair given again replaces the earlier
  // line's values, as the skim's rules say; the lines that do are counted
  // and told, and the pairs count once towards a full table.
  std::vector<std::uint64_t> seen((nn + 63) / 64, 0);
  // Only the first repeat is described in full, because finding its earlier line means reading the
  // file again.
  std::int64_t repeats = 0;
  std::string first_repeat;
  auto write_or_fail = [&](std::uint64_t rec, const SkimRecord& r) {
    if (!table.write(rec, r))
      tool_error(g, " could not write output autoskim file: " + base + ".bin " + table.error());
  };
  while (common::read_line(input, line, count, fault)) {
    if (!fault.empty()) tool_error(g, " " + common::line_message(shown_name, count, fault));
    // A line cut before its time would read the time as 0.
    if (!common::trim(line).empty() && std::count(line.begin(), line.end(), ',') < 3)
      tool_error(g, " " + common::line_message(shown_name, count, "no time after the zones and distance: the line is cut short"));
    if (count % 10000 == 0) common::WRITEMESSAGE(g, "+Processing MPO autoskim record: " + format_i(count, 10));
    if (line.size() > kSkimLineLength) line.resize(kSkimLineLength);
    // Set afresh for each line and shared by its four reads; the line counts as readable only when
    // it is still 1 after them.
    std::int16_t status = 1;
    const float f1 = csvfields::zonematch::READFIELDR(sink, 1, line, kSkimLabel, status);
    const float f2 = csvfields::zonematch::READFIELDR(sink, 2, line, kSkimLabel, status);
    const float D = csvfields::zonematch::READFIELDR(sink, 3, line, kSkimLabel, status);
    const float T = csvfields::zonematch::READFIELDR(sink, 4, line, kSkimLabel, status);
    const std::int32_t P = zone_number(f1, n);
    const std::int32_t A = zone_number(f2, n);
    if (status == 1 && P != 0 && A != 0) ++readable;
    // Lines with a zone the layer lacks are passed over. This must precede the centres below,
    // where a location of 0 would index position -1.
    if (P == 0 || A == 0 || loc.MPOLOC[P] == 0 || loc.MPOLOC[A] == 0) continue;
    // Miles and minutes of a drive: a negative or endless one is damage, and
    // would pass for the zone's shortest pair.
    if (!(D >= 0.0f && std::isfinite(D) && T >= 0.0f && std::isfinite(T)))
      tool_error(g, " " + common::line_message(shown_name, count,
                                               "the distance or time of the pair of MPO zones " + std::to_string(P) +
                                                   " and " + std::to_string(A) +
                                                   " is not a number of 0 or more: " + common::trim(line)));
    const ZoneCentre cp = centre_of(mpo.zones[loc.MPOLOC[P] - 1]);
    const ZoneCentre ca = centre_of(mpo.zones[loc.MPOLOC[A] - 1]);
    const float X = static_cast<float>(common::shapefile::LL2D(cp.lat, cp.lon, ca.lat, ca.lon));
    // Records run from 1, row by row of the origin. With n = 500 the pair 2, 3 is record 1 * 500 +
    // 3 = 503, and the pair 500, 500 is record 250000, the last.
    const std::uint64_t rec = static_cast<std::uint64_t>(P - 1) * static_cast<std::uint64_t>(n) +
                              static_cast<std::uint64_t>(A);
    // Bits count from 0 and records from 1, hence the - 1: record 65 is bit 0 of word 1.
    std::uint64_t& word = seen[(rec - 1) / 64];
    const std::uint64_t bit = std::uint64_t{1} << ((rec - 1) % 64);
    if (word & bit) {
      if (repeats++ == 0)
        first_repeat = common::key_twice_message(shown_name, first_line_of_pair(input_name, n, P, A), count,
                                                 "the pair of MPO zones " + std::to_string(P) + " and " +
                                                     std::to_string(A));
    } else if (P != A) {
      ++pairs;
    }
    word |= bit;
    // The zone numbers fit in 16 bits because they are at most 20000.
    write_or_fail(rec, {static_cast<std::int16_t>(P), static_cast<std::int16_t>(A), X, D, T});
    // X goes into a division later and must be above 0. On equal distances the earlier line stays,
    // as only a shorter one replaces it.
    if (X > 0.0f && D > 0.0f && MINDIST[P] > D) {
      MINDIST[P] = D;
      MINTIME[P] = T;
      MINXY[P] = X;
    }
  }
  if (repeats > 0)
    common::WRITEMESSAGE(g, " *** Warning--- " + std::to_string(repeats) + " lines of the auto skim give a zone pair "
                                "again (first: " + first_repeat + "): the later line's values are kept");
  // The loop also stops on a read error, which must not be taken for the end of the file.
  if (input.bad()) tool_error(g, " error reading input autoskim file: " + common::rtrim(p.auto_skim_file));
  // An empty or unreadable skim would leave every pair at its fill values.
  if (readable == 0)
    tool_error(g, " input autoskim file has no readable record (two zone numbers of the MPO layer and the "
                  "distance and time): " + common::rtrim(p.auto_skim_file));

  // The skim is a full table of the agency's zones (the intrazonal pairs are
  // replaced below): fewer pairs is a file cut short, whose missing pairs
  // would keep their fill values.
  std::int64_t zones = 0;
  // Adds 1 for each number that has a zone, so gaps in the numbering do not raise the number of
  // pairs needed. Three zones need 3 * 2 = 6 pairs.
  for (std::int32_t z = 1; z <= n; ++z) zones += loc.MPOLOC[z] != 0;
  if (pairs < zones * (zones - 1))
    tool_error(g, " input autoskim file " + shown_name + " holds " + std::to_string(pairs) +
                      " pairs of different MPO zones where the MPO layer's " + std::to_string(zones) + " zones need " +
                      std::to_string(zones * (zones - 1)) + ": the file is cut short");

  // An intrazonal pair takes the rate of the zone's shortest outgoing pair
  // over a hundredth of a mile.
  for (std::int32_t z = 1; z <= n; ++z) {
    // Leaves out unused numbers and zones with no usable outgoing pair; their intrazonal record
    // stays as it is.
    if (!(MINXY[z] > 0.0f && MINXY[z] < kNoMinimum)) continue;
    // When the shortest pair is 2.0 miles apart in a straight line, 2.5 by road and 5 minutes, the
    // zone gets 2.5 * 0.01 / 2.0 = 0.0125 miles and 0.025 minutes.
    const float dist = MINDIST[z] * 0.01f / MINXY[z];
    const float time = MINTIME[z] * 0.01f / MINXY[z];
    const std::uint64_t rec = static_cast<std::uint64_t>(z - 1) * static_cast<std::uint64_t>(n) +
                              static_cast<std::uint64_t>(z);
    // Replaces the values the skim itself may have given for this pair, so it has to follow the
    // reading loop.
    write_or_fail(rec, {static_cast<std::int16_t>(z), static_cast<std::int16_t>(z), 0.01f, dist, time});
  }
}

}  // namespace zonetools::zonematch
