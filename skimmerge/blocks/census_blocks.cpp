/*
 * Holds a sorted list of block counts by zone and writes each record's counts and blocks-per-area
 * factors from it. Loading pads and sorts the input lines, then splits them into parallel key and
 * count vectors in run.blocks. The coverage warning needs both that list and the table index.
 * Filling then runs record by record, looks up both zones, reads the areas already in the record
 * and works on either the text or the binary form. A zone without an entry leaves its fields as
 * they were.
 */
#include "skimmerge/blocks/census_blocks.h"

#include <algorithm>
#include <fstream>
#include <numeric>

#include "common/block_coverage.h"
#include "common/fortran_format.h"
#include "common/line_check.h"
#include "common/text.h"
#include "common/zonepair/fixed_field.h"
#include "platform/files.h"

namespace skimmerge {

namespace {
// First bytes of the binary fields and text columns touched here.
constexpr std::size_t kBinPArea = 57, kBinAArea = 61, kBinPBlocks = 65, kBinABlocks = 69,
                      kBinPPef = 73, kBinAPef = 77;
constexpr std::size_t kColPArea = 73, kColAArea = 81, kColPBlocks = 89, kColABlocks = 97,
                      kColPPef = 105, kColAPef = 113;
}  // namespace

void load_census_blocks(LOSMERGE& run) {
  std::ifstream in(input_path(run.BLOCKFILENAME));
  if (!in) fail(run, " Block input file not found: " + common::rtrim(run.BLOCKFILENAME));
  std::vector<std::string> lines;
  std::string line;
  long line_no = 0;
  while (read_input_line(run, in, line, run.BLOCKFILENAME, line_no)) {
    // A zone key and its count fill 22 columns: a shorter line was cut.
    if (!common::trim(line).empty() && line.size() < 22)
      fail(run, " " + common::line_message(common::rtrim(run.BLOCKFILENAME), line_no,
                                           common::short_line_fault(line, 22)));
    // The test comes before the line is stored, so 50,000 lines pass and the next one ends the
    // run. Blank lines are stored too and count towards the limit.
    if (lines.size() == static_cast<std::size_t>(kMaxBlockRecords))
      fail(run, " maximum number of block records exceeded " + iw(kMaxBlockRecords, 10));
    lines.push_back(common::pad(line, 22));
  }
  // Every zone system has zones with census blocks: an empty file is one lost.
  if (std::none_of(lines.begin(), lines.end(), [](const std::string& l) { return !common::trim(l).empty(); }))
    fail(run, " Block input file holds no zone lines: " + common::rtrim(run.BLOCKFILENAME));
  // CensusBlocks::find searches by halves and needs the keys in ascending order. The key leads the
  // line, so sorting whole lines sorts the keys; lines with the same key then fall in order of
  // their count text, and find returns the first of them.
  std::sort(lines.begin(), lines.end());
  auto& b = run.blocks;
  b.keys.clear();
  b.counts.clear();
  b.keys.reserve(lines.size());
  b.counts.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto n = common::read_i(std::string_view(lines[i]).substr(12, 10));
    // The count must fit 32 bits, because it is narrowed below. The record number in the message
    // is the position after sorting, not the line of the file.
    if (!n || *n < INT32_MIN || *n > INT32_MAX)
      fail(run, " error reading block file, record:" + iw(static_cast<long long>(i + 1), 10) + "-" +
                    lines[i].substr(11, 11) + " (" + common::rtrim(run.BLOCKFILENAME) + ", in zone order)");
    b.keys.push_back(lines[i].substr(0, 12));
    b.counts.push_back(static_cast<std::int32_t>(*n));
  }
  // No production zone looked up yet: the first record always looks up.
  b.last_production.clear();
  b.last_result = 0;
}

void warn_zones_without_blocks(LOSMERGE& run) {
  // The table's records are keyed production zone first.
  std::vector<std::string> zones;
  // The first 12 characters of the 24-character index key are the production zone, so a zone comes
  // up once for each of its records. Attraction zones are not checked here.
  for (const auto& e : run.index.entries) zones.emplace_back(e.key.data(), 12);
  const std::string warning = common::block_coverage_warning(
      common::block_coverage(std::move(zones), run.blocks.keys), "the zone-to-zone table",
      common::rtrim(run.BLOCKFILENAME), "Their pairs keep the block counts the table holds.");
  if (!warning.empty()) message(run, " " + warning);
}

void fill_block_fields(LOSMERGE& run, RecordImage& rec, std::int64_t block_start) {
  auto& b = run.blocks;
  const std::string p(rec.p_zone());
  // Neighbouring records often share a production zone, so its result is kept and searched again
  // only when the zone changes. A result of 0 is kept as well, which spares repeated searches for
  // a zone that is not listed.
  if (b.last_production.empty() || p != b.last_production) {
    b.last_production = p;
    b.last_result = b.find(p);
  }
  const int i = b.last_result;
  const int j = b.find(rec.a_zone());
  using common::zonepair::fixed::format_i;
  if (rec.form == TableForm::Text) {
    // Entry numbers start at 1, hence the i - 1 below; 0 means not found and skips the zone, its
    // area check included.
    if (i >= 1) {
      const auto area = common::read_f(rec.columns(kColPArea, 8));
      if (!area)
        fail(run, " error reading scenario production area:" + iw(block_start, 10) + "-" +
                      std::string(rec.columns(kColPArea, 8)));
      const float n = static_cast<float>(b.counts[static_cast<std::size_t>(i - 1)]);
      const float a = static_cast<float>(*area);
      rec.put(kColPBlocks, format_i(b.counts[static_cast<std::size_t>(i - 1)], 8));
      // With 50 blocks on an area of 0.25 the factor is 50 / 0.25 = 200.00. The test on the area
      // keeps a zero from being used as divisor.
      rec.put(kColPPef, f8_2(a > 0 ? n / a : a));
    }
    if (j >= 1) {
      const auto area = common::read_f(rec.columns(kColAArea, 8));
      if (!area)
        fail(run, " error reading scenario attraction area:" + iw(block_start, 10) + "-" +
                      std::string(rec.columns(kColAArea, 8)));
      const float n = static_cast<float>(b.counts[static_cast<std::size_t>(j - 1)]);
      const float a = static_cast<float>(*area);
      rec.put(kColABlocks, format_i(b.counts[static_cast<std::size_t>(j - 1)], 8));
      rec.put(kColAPef, f8_2(a > 0 ? n / a : 0.0f));
    }
    return;
  }
  // The binary form stores the count as a float and needs no parsing, so no area error can arise
  // here.
  if (i >= 1) {
    const float n = static_cast<float>(b.counts[static_cast<std::size_t>(i - 1)]);
    const float a = rec.f32(kBinPArea);
    rec.set_f32(kBinPBlocks, n);
    rec.set_f32(kBinPPef, a > 0 ? n / a : a);
  }
  if (j >= 1) {
    const float n = static_cast<float>(b.counts[static_cast<std::size_t>(j - 1)]);
    const float a = rec.f32(kBinAArea);
    rec.set_f32(kBinABlocks, n);
    rec.set_f32(kBinAPef, a > 0 ? n / a : a);
  }
}

}  // namespace skimmerge
