// The planning-area (MPO) table: codes and their order are fixed, and so is
// the split of entries 2 to 358 among the states. Areas and agencies without a
// known name carry a neutral label of the same form, "(ST-Area NN [...])".
#include "common/parmfile/code_tables.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <utility>

#include "common/parmfile/parameter_set.h"
#include "common/parmfile/text_fields.h"

namespace parmfile {

namespace {

// Position carries meaning: element n - 1 is the code of entry n, and build_mpo_table pairs it
// with a state purely by counting through kMpoStates. Inserting, dropping or moving a code
// therefore shifts the labels of the entries after it. The counts there add up to 357, which with
// entry 1 makes the 358 here, and both must change together. Codes are text, not numbers: the zero
// in "0561" is part of the code.
constexpr std::array<std::string_view, 358> kMpoCodes{
    "0", "381", "2461", "451", "581", "1001", "2031", "2181", "2651", "2881", "3441", "5161",
    "5241", "8601", "2581", "2721", "3341", "3701", "4401", "6241", "8951", "2621", "6201",
    "8521", "9361", "681", "1621", "2841", "4471", "4941", "5171", "6691", "6921", "7121", "7321",
    "7361", "7461", "7481", "8121", "8781", "1721", "2081", "2671", "2996", "6561", "907", "909",
    "902", "906", "910", "911", "908", "913", "912", "915", "901", "904", "903", "905", "914",
    "8841", "2191", "9161", "2021", "2681", "2701", "2711", "2751", "2901", "3601", "3981",
    "4901", "5001", "5346", "5791", "5961", "6016", "6081", "6581", "7511", "8131", "8241",
    "8281", "8701", "8961", "121", "501", "521", "601", "1251", "1801", "4681", "6911", "7521",
    "8821", "3321", "1361", "1961", "2121", "2201", "3501", "7721", "8921", "1081", "3461",
    "6341", "1041", "1401", "1601", "2041", "3741", "6121", "6881", "7881", "401", "1021", "2441",
    "2761", "2961", "3481", "3851", "3921", "5281", "7801", "8321", "4151", "8441", "9041",
    "3411", "1141", "4281", "4521", "5991", "221", "761", "3351", "3881", "3961", "5201", "5561",
    "7681", "741", "1121", "1126", "1201", "2481", "2601", "3101", "4161", "4561", "4861", "5301",
    "6321", "8001", "9241", "721", "1901", "3181", "731", "4241", "6401", "7471", "781", "801",
    "871", "2161", "2641", "3001", "3311", "3521", "3721", "4041", "5291", "6961", "2241", "5121",
    "6821", "6981", "1741", "3711", "3761", "7921", "7001", "7041", "921", "3286", "3561", "881",
    "3041", "5141", "481", "3111", "1521", "1861", "2261", "2561", "2966", "2981", "3121", "3151",
    "3291", "3301", "3606", "6641", "6896", "9181", "9201", "1011", "2521", "2986", "4361",
    "5921", "4761", "5351", "6451", "7061", "0561", "5641", "201", "4101", "7491", "4121", "6721",
    "9371", "161", "961", "1281", "2281", "2336", "2976", "3511", "3836", "5601", "5661", "6841",
    "8161", "8681", "81", "1321", "1641", "1681", "1841", "2001", "4321", "4801", "5651", "8011",
    "8081", "8401", "9321", "4201", "5881", "8561", "2401", "4991", "6441", "7081", "241", "281",
    "2361", "3241", "3681", "4001", "5401", "6161", "6281", "6681", "7561", "7611", "8051",
    "9141", "9281", "6481", "406", "1441", "1761", "2656", "2971", "3161", "6861", "7821", "8141",
    "6661", "7761", "1161", "1561", "1661", "3581", "3661", "3831", "3841", "4921", "5361", "41",
    "321", "641", "841", "1241", "1261", "1881", "1921", "2321", "3201", "3361", "3811", "4081",
    "4421", "4601", "4881", "5801", "7201", "7241", "7641", "8361", "8641", "8751", "8801",
    "9081", "4411", "6521", "7161", "6971", "1541", "1951", "2801", "4641", "5721", "6141",
    "6761", "6801", "1306", "861", "4416", "5261", "5911", "6741", "7601", "7841", "8691", "8946",
    "9261", "461", "866", "2291", "3086", "3621", "3871", "4721", "5081", "3081", "8941", "1481",
    "3401", "5251", "6021", "9001", "1351", "1581",
};

// States of entries 2 to 358, in table order, with their number of entries.
constexpr std::array<std::pair<std::string_view, int>, 51> kMpoStates{{
    {"AK", 2}, {"AL", 11}, {"AR", 7}, {"AZ", 4}, {"CA", 15}, {"CO", 5}, {"CT", 15}, {"DC", 1},
    {"DE", 2}, {"FL", 22}, {"GA", 10}, {"HI", 1}, {"IA", 7}, {"ID", 3}, {"IL", 8}, {"IN", 11},
    {"KS", 3}, {"KY", 5}, {"LA", 8}, {"MA", 14}, {"MD", 3}, {"ME", 4}, {"MI", 12}, {"MN", 4},
    {"MO", 6}, {"MS", 3}, {"MT", 3}, {"NC", 17}, {"ND", 3}, {"NE", 2}, {"NH", 4}, {"NJ", 2},
    {"NM", 3}, {"NV", 3}, {"NY", 13}, {"OH", 13}, {"OK", 3}, {"OR", 4}, {"PA", 15}, {"RI", 1},
    {"SC", 9}, {"SD", 2}, {"TN", 9}, {"TX", 25}, {"UT", 4}, {"VA", 8}, {"VT", 1}, {"WA", 10},
    {"WI", 10}, {"WV", 5}, {"WY", 2},
}};

// Entries whose label is known, by entry number.
constexpr std::array<std::pair<int, std::string_view>, 3> kKnownLabels{{
    {1, "(Not Located in an MPO (Cannot use TZ or BG for Geography Type)"},
    {2, "(AK-Anchorage [Anchorage MATS])"},
    {265, "(PA-Philadelphia-Wilmington-Atlantic City [Delaware Valley Regional Planning Commission])"},
}};

// Walks codes and states side by side. entry is the running entry number, counted from 1 and
// advanced only by add, so each pass of the inner loop must call add exactly once. Entry 3, for
// instance, is the second of AK: code 2461 with the label "(AK-Area 02 [Metropolitan Planning
// Organization])".
std::vector<std::string> build_mpo_table() {
  std::vector<std::string> table;
  table.reserve(kMpoCodes.size());
  std::size_t entry = 1;
  auto add = [&](std::string_view label) {
    // The code is padded to 4 characters and a blank follows, so the label starts at character 6
    // whatever the code's length. The label of entry 265 has 89 characters and fills the 94
    // exactly; a longer one would not fit whole.
    std::string text = fit(kMpoCodes[entry - 1], kMpoCodeLength) + " ";
    text += label;
    table.push_back(fit(text, kMpoWidth));
    ++entry;
  };
  // An empty view means the entry has no fixed label and one must be generated.
  auto known = [&](std::size_t n) -> std::string_view {
    for (const auto& [number, label] : kKnownLabels)
      if (static_cast<std::size_t>(number) == n) return label;
    return {};
  };
  // Entry 1 belongs to no state, so it goes in ahead of the loops, which then start at entry 2.
  add(known(1));
  for (const auto& [state, count] : kMpoStates) {
    for (int k = 1; k <= count; ++k) {
      // k goes on counting when a fixed label is used, so the numbers skip: entry 265 is the 8th
      // of PA, and its neighbours are PA-Area 07 and PA-Area 09.
      std::string_view label = known(entry);
      if (!label.empty()) {
        add(label);
        continue;
      }
      char buf[96];
      // The precision taken from state.size() is needed because a string_view need not end in a
      // null character. With a two-letter state and a two-digit k the text has 49 characters, well
      // within buf.
      std::snprintf(buf, sizeof buf, "(%.*s-Area %02d [Metropolitan Planning Organization])",
                    static_cast<int>(state.size()), state.data(), k);
      add(buf);
    }
  }
  return table;
}

}  // namespace

const std::vector<std::string>& OPTIONALMPOCODES() {
  // Built on the first call and kept for the run, so the returned reference stays valid.
  static const std::vector<std::string> table = build_mpo_table();
  return table;
}

}  // namespace parmfile
