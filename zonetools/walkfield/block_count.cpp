/*
 * Works out how many census blocks belong to each zone, giving a block split between zones to each
 * in proportion to its sample points. count_blocks runs through the zone layer, lets
 * zone_block_sum add up the shares with the help of a box index, and keeps an entry for each zone
 * that received something. sort_and_merge must follow before block_table_records, which relies on
 * the zeros it leaves behind to write one record per key.
 */
#include "zonetools/walkfield/block_count.h"

#include <algorithm>
#include <cmath>

#include "common/fortran_format.h"
#include "common/shapefile/point_in_polygon.h"
#include "common/table_dictionary.h"
#include "common/text.h"
#include "zonetools/shared/tool_messages.h"
#include "zonetools/zonematch/zone_allocation.h"
#include "zonetools/zonematch/zone_key.h"

namespace zonetools::walkfield {

namespace sf = common::shapefile;
using common::format_i;
using zonematch::round3;

BoxIndex index_blocks(const BlockStore& store) {
  std::vector<std::array<double, 4>> boxes;
  boxes.reserve(store.size());
  // Boxes go in by storage order, so a position returned by a query is also the block's number in
  // the store.
  for (const auto& b : store.BLOCKBOX) boxes.push_back({b[0], b[1], b[2], b[3]});
  return BoxIndex(boxes);
}

float zone_block_sum(const sf::SHAPEREADER& reader, const BlockStore& store, const BoxIndex& index,
                     std::vector<std::uint32_t>& candidates) {
  const auto& zb = reader.current.SHAPERECBOX;
  // Ordered here so that a box with swapped corners still works.
  const double xlo = std::min(zb[0], zb[2]), xhi = std::max(zb[0], zb[2]);
  const double ylo = std::min(zb[1], zb[3]), yhi = std::max(zb[1], zb[3]);
  float sum = 0.0f;
  index.query(xlo, ylo, xhi, yhi, candidates);
  for (const std::uint32_t b : candidates) {
    const auto& bb = store.BLOCKBOX[b];
    // Skips a block lying wholly to one side of the zone; boxes that merely touch stay in.
    if ((bb[0] > xhi && bb[2] > xhi) || (bb[0] < xlo && bb[2] < xlo)) continue;
    if ((bb[1] > yhi && bb[3] > yhi) || (bb[1] < ylo && bb[3] < ylo)) continue;
    // The divisor of the share; a block without inside points is skipped to avoid dividing by
    // zero.
    const std::size_t inside = store.inside_count(b);
    if (inside == 0) continue;
    std::size_t hits = 0;
    for (std::uint32_t c = store.first[b]; c < store.first[b + 1]; ++c) {
      const double x = store.points[2 * c], y = store.points[2 * c + 1];
      // The zone's box first: points outside it cannot be inside the zone.
      if (x < xlo || x > xhi || y < ylo || y > yhi) continue;
      hits += static_cast<std::size_t>(sf::POINTINPOLY(reader, x, y));
    }
    // A block with 40 inside points, 10 of them in this zone, adds 0.25.
    sum += static_cast<float>(hits) / static_cast<float>(inside);
  }
  return sum;
}

std::vector<ZoneEntry> count_blocks(common::SHELLGLOBALS& g, sf::SHAPEREADER& reader, const WalkfieldParams& p,
                                    const BlockStore& store) {
  common::WRITEMESSAGE(g, " Processing CTPP record (blocks per zone): ");
  open_shapes(g, reader, 2);
  const std::int32_t n = reader.slot(2).SHAPENREC;
  sf::require_dbf_field(reader, 2, {"ST-CO-TAZ", "ST_CO_TAZ"});
  std::vector<ZoneEntry> entries;
  std::string record;
  const BoxIndex index = index_blocks(store);
  std::vector<std::uint32_t> candidates;
  for (std::int32_t r = 1; r <= n; ++r) {
    sf::GETSHAPEREC(reader, 2, r);
    sf::GETDBFRECORD(reader, record, 2, r);
    const std::string raw = district_zone_key(reader, record, 2);
    if (r % 1000 == 0 || r == n)
      common::WRITEMESSAGE(g, "+Processing CTPP record (blocks per zone): " + format_i(r, 8) + " of " +
                                  format_i(n, 8));
    const float sum = zone_block_sum(reader, store, index, candidates);
    // Zones without blocks get no entry and use up no sequence number.
    if (!(sum > 0.0f)) continue;
    if (static_cast<std::int64_t>(entries.size()) + 1 > kMaxZoneEntries)
      tool_error(g, "Too many zones in database.  Limit= " + format_i(kMaxZoneEntries, 7));
    ZoneEntry e;
    e.key = normalise_zone_key(raw, p.geography_type, KeyRule::Walkfield);
    e.sequence = static_cast<std::int32_t>(entries.size()) + 1;
    e.sum = round3(sum);
    entries.push_back(std::move(e));
  }
  return entries;
}

void sort_and_merge(std::vector<ZoneEntry>& entries) {
  std::sort(entries.begin(), entries.end(), [](const ZoneEntry& a, const ZoneEntry& b) {
    if (a.key != b.key) return a.key < b.key;
    // The sequence decides between equal keys because std::sort does not keep their order, and the
    // rounded additions below should run in the same order each time.
    return a.sequence < b.sequence;
  });
  for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
    if (entries[i].key != entries[i + 1].key) continue;
    // The total is carried forward through the run: 1.25, 0.5 and 2.0 under one key end as 0, 0
    // and 3.75.
    entries[i + 1].sum = round3(static_cast<double>(entries[i].sum + entries[i + 1].sum));
    entries[i].sum = 0.0f;
  }
}

std::vector<std::string> block_table_records(const std::vector<ZoneEntry>& entries) {
  std::vector<std::string> out;
  for (const ZoneEntry& e : entries) {
    if (!(e.sum > 0.0f)) continue;
    // Halves round up, so 2.5 gives 3. A sum of 0.3 still gets a record, with a count of 0.
    const auto count = static_cast<std::int64_t>(std::floor(static_cast<double>(e.sum) + 0.5));
    out.push_back(common::pad(e.key, 12) + format_i(count, 10));
  }
  return out;
}

std::string block_table_dictionary() {
  common::TableDictionary d;
  d.title = " ";
  // Widths 12 and 10 must match the padding in block_table_records.
  d.record_length = 22;
  d.add("STCOTAZ", 'C', 12, 12, 0, "");
  d.add("NUMCENBLOCKS", 'I', 10, 10, 0, "");
  return common::format_table_dictionary(d);
}

}  // namespace zonetools::walkfield
