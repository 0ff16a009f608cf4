// The record counts the path builder writes beside a complete skim set, and
// the skim merge checks: a skim file carries no count of its own, so a file
// cut exactly at a record or line end would otherwise read as a network
// with fewer paths.
//
// The file (the set's prefix + "skimcount.txt") is text: a heading line, one
// line per skim file of the set ("WLKskim.bin,1234": the file name after the
// set's prefix, a comma, the number of skim records), and an end line.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common::listings::skim_counts {

inline constexpr std::string_view kSuffix = "skimcount.txt";
inline constexpr std::string_view kHeading = "Skim records of a complete path-builder run";
inline constexpr std::string_view kEnd = "End of skim records";

struct Entry {
  std::string file;  // after the set's prefix: "skim.csv", "WLKskim.bin", ...
  std::int64_t records = 0;
};

std::string format(const std::vector<Entry>& entries);

struct Counts {
  std::vector<Entry> entries;
  // What is wrong with the file ("" when nothing) and the line it is on.
  std::string fault;
  long fault_line = 0;
  // The count of a file, its name compared without regard to case.
  std::optional<std::int64_t> find(std::string_view file) const;
};

Counts read(std::istream& in);

}  // namespace common::listings::skim_counts
