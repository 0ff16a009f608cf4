// Special-market pairs of the zone-pair pass: each marked record of the
// zone-to-zone table is matched with its special-market record and its
// mode-share record of the previous pass (both in table order), takes the
// special-market trips in place of the census flows, and gets a default
// transit share where the special market gives transit trips but no total.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "common/zonepair/special_market_record.h"
#include "common/zonepair/zone2zone_record.h"
#include "model/run_messages.h"
#include "model/types.h"

namespace platform {
class StagingSet;
}

namespace tarvo::model {

struct ControlSettings;
struct CalibrationState;
struct ZoneInputs;
struct SpecialMarketInputs;
struct MarketTotals;
struct PairMarket;
class TextFile;

// The mode-share record: the pair's last modelled transit trips for 0, 1,
// 2+ cars, then its total trips for the same classes (48 bytes).
inline constexpr std::size_t kModeShareRecordLength = 48;
struct MODESHARERECORD {
  std::array<char, 12> P_ZONE{};
  std::array<char, 12> A_ZONE{};
  std::array<float, 6> SPECIALMARKETSZONEMS{};
};
void pack(const MODESHARERECORD& r, std::span<unsigned char, kModeShareRecordLength> out);
void unpack(std::span<const unsigned char, kModeShareRecordLength> in, MODESHARERECORD& r);
// false at the end of the file; *partial set when a record was cut short.
bool read_record(std::FILE* f, MODESHARERECORD& r, bool* partial);
bool write_record(std::FILE* f, const MODESHARERECORD& r);
// The special-market record with the same end-of-file rule.
bool read_record(std::FILE* f, common::zonepair::SPECMKTRECORD& r, bool* partial);

// The special-market type, upper-cased and trimmed ("SPECIAL", "INCREMENTAL",
// "TYPE2 SPEC", "TYPE2 INCR" or anything else).
std::string special_market_type(const ControlSettings& c);

// The files of one purpose read in step with the table.
struct SpecialMarketFiles {
  std::FILE* spec = nullptr;  // the scenario's special-market file
  std::FILE* ms = nullptr;    // the purpose's mode-share file
  std::string spec_name, ms_name;
  std::int64_t spec_records = 0, ms_records = 0;
  SpecialMarketFiles() = default;
  SpecialMarketFiles(const SpecialMarketFiles&) = delete;
  SpecialMarketFiles& operator=(const SpecialMarketFiles&) = delete;
  ~SpecialMarketFiles() { close(); }
  void close();
};

// Opens the special-market and mode-share files of scenario k and purpose
// PURP (this run's mode shares where still staged); a file that cannot be
// opened ends the run.
void open_special_market_files(const SpecialMarketInputs& s, const platform::StagingSet& staged,
                               const RunMessages& say, int k, int PURP, SpecialMarketFiles& f);

// Default transit share of ownership class o (1..3) from the previous pass's
// shares, else the census flows of the district pair, the attraction
// district, the production district or the region; never below 0.01.
float default_share(const MarketTotals& t, int o, int PDIST, int ADIST, float ms_transit, float ms_total,
                    double MINSPECSHARE);

// What the special-market merge of a record reads of the run, and what it
// writes: the running sums of the special-market trips taken, and the debug
// pair's trace.
struct SpecialMarketMerge {
  const ControlSettings& control;
  const CalibrationState& calib;
  const ZoneInputs& zones;
  const MarketTotals& totals;
  SpecialMarketInputs& special;
  TextFile& report;
  std::vector<std::string>& trace;
  RunMessages say;
};

// The whole special-market treatment of the (marked) record of market m.
void merge_special_market(const SpecialMarketMerge& in, PairMarket& m, int k, int PURP, SpecialMarketFiles& f);

}  // namespace tarvo::model
