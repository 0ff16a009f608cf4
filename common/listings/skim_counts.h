// The record counts the path builder writes beside a complete skim set, and
// the skim merge checks: a skim file carries no count of its own, so a file
// cut exactly at a record or line end would otherwise read as a network
// with fewer paths.
//
// The file (the set's prefix + "skimcount.txt") is text: a heading line, one
// line per skim file of the set ("WLKskim.bin,1234": the file name after the
// set's prefix, a comma, the number of skim records), and an end line. The
// stop and trip listings of a set that searched paths have a line each too
// ("SKIMstops.txt,1097": the lines after the header), and one for the
// checksum of their lines ("SKIMstops.txt check,..."), which ties a listing to
// its set: the sets of one network list as many stops, but not the same lines.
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

// The name of a listing's checksum entry: the listing's name and " check".
std::string check_entry(std::string_view listing);

// The checksum of a listing's lines: FNV-1a over each line's bytes as read
// (without its line end, a byte-order mark or extra CRs) and a line feed,
// kept to 63 bits so it stands as a count does.
class ListingCheck {
 public:
  void add(std::string_view line) {
    for (const char c : line) mix(static_cast<unsigned char>(c));
    mix('\n');
  }
  std::int64_t value() const { return static_cast<std::int64_t>(hash_ & 0x7FFFFFFFFFFFFFFFULL); }

 private:
  void mix(unsigned char c) {
    hash_ ^= c;
    hash_ *= 0x100000001B3ULL;
  }
  std::uint64_t hash_ = 0xCBF29CE484222325ULL;
};

// The checksum of the listing file at path, read as the skim merge reads it;
// none when it cannot be read whole.
std::optional<std::int64_t> listing_check(const std::string& path);

}  // namespace common::listings::skim_counts
