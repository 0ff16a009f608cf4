// The state of one skim-merge run: run names, the census-block table, the
// auto-zone lookups and auto skim, the skim sets, the stop and trip
// dictionaries, the scenario index and the open table. Owned by RUNIT and
// passed by reference to every step.
#pragma once

#include <istream>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/listings/skim_counts.h"
#include "common/shell.h"
#include "common/zonepair/zone2zone_record.h"

namespace skimmerge {

inline constexpr int kSkimSets = 6;
inline constexpr int kAccessTypes = 3;
inline constexpr int kLegs = 4;
// Stop and trip numbers of one skim set run 1..kMaxListNumber.
inline constexpr int kMaxListNumber = 80000;
// ISKIMREC of an exhausted or absent stream.
inline constexpr std::int32_t kStreamEnd = 2147483647;
// The largest table the scenario index takes (reported in the log and the status file).
inline constexpr long long kScenIndexCapacity = 36000000;
inline constexpr int kMaxBlockRecords = 50000;
inline constexpr int kMaxEquivRecords = 100000;
inline constexpr int kMaxAutoZone = 999998;
inline constexpr int kMaxCensusPerAutoZone = 1000;
// In-memory auto skim larger than this is not attempted; the direct pass serves.
inline constexpr unsigned long long kMaxAutoTableBytes = 4ULL << 30;

inline constexpr std::size_t kTextStride = common::zonepair::kTextRecordLength + 2;  // with CR LF
inline constexpr std::size_t kBinaryLength = common::zonepair::kBinaryRecordLength;

// Period-and-path codes of skim sets 1..6.
inline constexpr std::array<std::string_view, kSkimSets> kSetCodes = {"PK_TR_", "OP_TR_", "PK_FG_",
                                                                       "OP_FG_", "PK_BS_", "OP_BS_"};
inline constexpr std::array<std::string_view, kAccessTypes> kAccessCodes = {"WLK", "KNR", "PNR"};

struct RunNames {
  std::string SKIMPATH;   // project folder of the skim sets
  std::string SKIMROOT;   // "Skims\" + geography + "_" + label + "_TARVO_Path_"
  std::string SCENPATH;   // project folder of the table
  std::string SCEN;       // "OutputData\" + geography + "_" + label + "_"
  std::string BLOCK;      // "OutputData\" + geography + "_CensusBlocksinTAZ"
  std::string BASEBUILD;  // scenario code, trimmed; may be empty
  std::string GEOTYPE;    // 2 characters, blank-padded
  std::string SCENLABEL;
};

struct CensusBlocks {
  std::vector<std::string> keys;      // 12-character zone keys, sorted
  std::vector<std::int32_t> counts;   // block count of keys[i]
  // Production-zone lookup kept from one record to the next.
  std::string last_production;
  int last_result = 0;                // entry number from 1, 0 = not found
  int find(std::string_view key12) const;
};

struct AutoEquivalence {
  struct CensusEntry {
    std::string key;  // 12 characters
    std::int32_t zone;
  };
  struct AutoEntry {
    std::int32_t zone;
    std::int32_t sequence;  // 1, 2, ... within the auto zone, in key order
    std::string key;
  };
  std::vector<CensusEntry> by_census;  // sorted by key
  std::vector<AutoEntry> by_auto;      // sorted by zone, then key
  std::int32_t N = 0;                  // highest auto zone number
  bool read = false;
  std::string name;                    // the file read
  std::vector<std::string> listed;     // every census key of the file, with or without an auto zone; sorted
  // Auto zone of a census zone, 0 when it has none.
  std::int32_t auto_zone(std::string_view key12) const;
};

struct AutoSkimTable {
  std::int32_t N = 0;
  bool held = false;
  std::unique_ptr<float, void (*)(void*)> values{nullptr, nullptr};
  // (o, d) from 1; 8 values: distance and time of years 1..4.
  float* pair(std::int32_t o, std::int32_t d) const {
    return values.get() + (static_cast<std::size_t>(o - 1) * static_cast<std::size_t>(N) +
                           static_cast<std::size_t>(d - 1)) * 8;
  }
};

struct SkimSets {
  std::array<std::string, kSkimSets> SKIMFILENAME;
  std::array<int, kSkimSets> SCRATCHORNATIVE{1, 1, 1, 1, 1, 1};  // 1 converted, 2 native, 0 absent
  std::array<std::array<std::string, kSkimSets>, kAccessTypes> SKIMSCRATCHFILENAME;
  std::array<std::array<int, kSkimSets>, kAccessTypes> SKIMFILESIZE{};
  // The record counts the path builder wrote beside each set; none for a set
  // without them (written by hand, or by an earlier path builder).
  std::array<std::optional<common::listings::skim_counts::Counts>, kSkimSets> counts;
  std::array<std::string, kSkimSets> counts_file;
};

struct StopTripDictionaries {
  // Indexed [set 0..5][number 0..79999].
  struct Stop {
    std::string id, idfull, name;
  };
  struct Trip {
    std::string tripid, routeid, routeidfull, routename;
    std::int8_t mode = -1;
    float begin = 9999.99f, end = -9999.99f, mileage = 0.0f;
  };
  std::array<std::vector<Stop>, kSkimSets> stops;
  std::array<std::vector<Trip>, kSkimSets> trips;
  StopTripDictionaries();
  // 10-character ids, blank for an empty entry or a number outside 1..80000.
  std::string stop_id(int set, std::int64_t n) const;
  std::string trip_id(int set, std::int64_t n) const;
};

struct ScenarioIndex {
  struct Entry {
    std::array<char, 24> key;
    std::int32_t record;  // from 1
  };
  std::vector<Entry> entries;  // sorted by key, then record
  // Record number of a zone pair (production + attraction keys, 24
  // characters), 0 when the table lacks it.
  std::int32_t find(std::string_view key24) const;
};

// The zone-to-zone table, open for direct access.
struct ScenarioTable {
  common::zonepair::TableForm form = common::zonepair::TableForm::Text;
  std::string path;  // the table's name (text name, or the binary name)
  int fd = -1;
  std::int64_t count = 0;
  std::size_t stride() const {
    return form == common::zonepair::TableForm::Text ? kTextStride : kBinaryLength;
  }
  void close();
  ~ScenarioTable() { close(); }
};

struct LOSMERGE {
  explicit LOSMERGE(common::SHELLGLOBALS& g) : shell(g) {}
  common::SHELLGLOBALS& shell;
  RunNames names;
  std::string LOSMERGESTATUSFILENAME;
  std::string BLOCKFILENAME;
  std::string SCENFILENAME;
  CensusBlocks blocks;
  AutoEquivalence equivalence;
  AutoSkimTable autoskim;
  SkimSets sets;
  StopTripDictionaries dictionaries;
  ScenarioIndex index;
  ScenarioTable table;
  unsigned long long auto_table_limit = kMaxAutoTableBytes;
  // Stream counters, kept here for the key-mismatch report.
  std::array<std::array<std::int32_t, kSkimSets>, kAccessTypes> JSKIMREC{};
  // Stop and trip numbers of native skims that their set's listing does not name.
  std::array<std::int64_t, kSkimSets> unnamed_stops{}, unnamed_trips{};
  std::array<std::array<std::int32_t, kSkimSets>, kAccessTypes> ISKIMREC{};
};

// A fatal error of the run: list, log, box, end.
[[noreturn]] void fail(LOSMERGE& run, std::string_view text);
// The next line of an input whole, a byte-order mark and extra CRs read past;
// a NUL byte or an overlong line ends the run naming the file and line.
bool read_input_line(LOSMERGE& run, std::istream& in, std::string& line, std::string_view name, long& line_no);
// A progress or information message.
void message(LOSMERGE& run, std::string_view text);
// Integer right-aligned in w columns.
std::string iw(long long value, int w);
// A file name for opening: '\' to '/', found case-insensitively when the
// exact name is missing.
std::string input_path(std::string_view name);
std::string output_path(std::string_view name);

}  // namespace skimmerge
