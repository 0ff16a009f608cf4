/*
 * Finds two records that share a key but differ in values, by sorting indices so that the records
 * themselves stay in place.
 */
#include "common/key_twice.h"

#include <algorithm>
#include <numeric>

#include "common/text.h"

namespace common {

std::string key_twice_message(const std::string& file, long first_line, long second_line, const std::string& key) {
  return "File " + file + " lines " + std::to_string(first_line) + " and " + std::to_string(second_line) +
         " both give " + key;
}

std::optional<KeyConflict> differing_repeat(const std::vector<KeyedRecord>& records) {
  std::vector<std::size_t> order(records.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const std::string_view ka = rtrim_view(records[a].key), kb = rtrim_view(records[b].key);
    // Equal keys fall into line order, so the conflict names the earlier line first.
    return ka != kb ? ka < kb : records[a].line < records[b].line;
  });
  for (std::size_t i = 1; i < order.size(); ++i) {
    const KeyedRecord& a = records[order[i - 1]];
    const KeyedRecord& b = records[order[i]];
    if (rtrim_view(a.key) != rtrim_view(b.key) || trim(a.key).empty() || a.values == b.values) continue;
    return KeyConflict{order[i - 1], order[i]};
  }
  return std::nullopt;
}

}  // namespace common
