/*
 * Picks out the census blocks near the modeling area in two passes. system_bounding_box grows one
 * box round the zones of the district layer, and read_blocks then keeps the blocks whose own box
 * meets it. A kept block goes through add, which packs its points into one flat array shared by
 * all blocks. Both passes use the reader's current record, so what is needed from a record must be
 * taken before the next one is fetched.
 */
#include "zonetools/walkfield/block_store.h"

#include "common/fortran_format.h"
#include "common/shapefile/point_in_polygon.h"
#include "common/shapefile/zone_tool_helpers.h"
#include "common/text.h"
#include "zonetools/shared/tool_messages.h"

namespace zonetools::walkfield {

namespace sf = common::shapefile;
using common::format_f;
using common::format_i;

void BlockStore::clear() {
  BLOCKBOX.clear();
  // The lone 0 keeps first one entry longer than BLOCKBOX even when the store is empty;
  // inside_count relies on it when it reads b + 1.
  first.assign(1, 0);
  points.clear();
}

void BlockStore::add(const sf::ShapeRecord& record, const sf::SampleGrid& grid) {
  // A store that was never cleared has no leading 0 yet, and without it the first block would have
  // no start.
  if (first.empty()) first.push_back(0);
  const auto& b = record.SHAPERECBOX;
  BLOCKBOX.push_back({static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2]),
                      static_cast<float>(b[3])});
  for (int i = 1; i <= grid.N; ++i)
    for (int j = 1; j <= grid.N; ++j)
      if (grid.in(i, j)) {
        points.push_back(static_cast<float>(grid.x(i, j)));
        points.push_back(static_cast<float>(grid.y(i, j)));
      }
  // Two floats make a point, hence the half. Blocks with 3, 0 and 5 inside points give first = 0,
  // 3, 3, 8, so the second block counts 3 - 3 = 0.
  first.push_back(static_cast<std::uint32_t>(points.size() / 2));
}

Box system_bounding_box(common::SHELLGLOBALS& g, sf::SHAPEREADER& reader, const WalkfieldParams& p) {
  // Starts inside out so that the first record sets all four sides.
  Box box{1.0e12, 1.0e12, -1.0e12, -1.0e12};
  sf::SHAPESLOT& slot = reader.slot(2);
  slot.SHAPEFILENAME = common::rtrim(p.district_zone);
  sf::STRIPDOTSHP(slot.SHAPEFILENAME);
  slot.SHAPEFILENAME = env_path(slot.SHAPEFILENAME);
  common::WRITEMESSAGE(g, "opening CTPP shape file: " + common::trim(slot.SHAPEFILENAME));
  common::WRITEMESSAGE(g, " Processing CTPP record (bounding box): ");
  open_shapes(g, reader, 2);
  const std::int32_t n = slot.SHAPENREC;
  for (std::int32_t r = 1; r <= n; ++r) {
    sf::GETSHAPEREC(reader, 2, r);
    if (r % 1000 == 0 || r == n)
      common::WRITEMESSAGE(g, "+Processing CTPP record (bounding box): " + format_i(r, 8) + " of " + format_i(n, 8));
    const auto& b = reader.current.SHAPERECBOX;
    box[0] = std::min(box[0], b[0]);
    box[1] = std::min(box[1], b[1]);
    box[2] = std::max(box[2], b[2]);
    box[3] = std::max(box[3], b[3]);
  }
  common::WRITEMESSAGE(g, " System Bounding box: " + format_f(box[0], 15, 6) + format_f(box[1], 15, 6) +
                              format_f(box[2], 15, 6) + format_f(box[3], 15, 6));
  return box;
}

void read_blocks(common::SHELLGLOBALS& g, sf::SHAPEREADER& reader, const WalkfieldParams& p, const Box& system,
                 BlockStore& store) {
  store.clear();
  for (const std::string& name : p.block_files) {
    if (common::trim(name).empty()) continue;
    sf::SHAPESLOT& slot = reader.slot(1);
    slot.SHAPEFILENAME = common::rtrim(name);
    sf::STRIPDOTSHP(slot.SHAPEFILENAME);
    slot.SHAPEFILENAME = env_path(slot.SHAPEFILENAME);
    common::WRITEMESSAGE(g, "opening Block shape file: " + common::trim(slot.SHAPEFILENAME));
    common::WRITEMESSAGE(g, " Processing Block record: ");
    open_shapes(g, reader, 1);
    const std::int32_t n = slot.SHAPENREC;
    for (std::int32_t r = 1; r <= n; ++r) {
      sf::GETSHAPEREC(reader, 1, r);
      if (r % 1000 == 0 || r == n)
        common::WRITEMESSAGE(g, "+Processing Block record: " + format_i(r, 8) + " of " + format_i(n, 8));
      const auto& b = reader.current.SHAPERECBOX;
      // Boxes that only touch count as meeting: with a system box ending at x = 10, a block
      // starting at x = 10 is kept.
      const bool meets = b[2] >= system[0] && b[3] >= system[1] && b[0] <= system[2] && b[1] <= system[3];
      if (!meets) continue;
      // Tested after the box, so blocks outside the area do not use up the limit.
      if (static_cast<std::int64_t>(store.size()) + 1 > kMaxBlocks)
        tool_error(g, "Too many blocks in database.  Limit= " + format_i(kMaxBlocks, 7));
      sf::GENERATESAMPLEPOINTS(reader);
      store.add(reader.current, reader.grid);
    }
    // The next block file uses slot 1 again.
    sf::SHAPECLOSE(reader, 1);
  }
}

}  // namespace zonetools::walkfield
