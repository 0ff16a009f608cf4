// The pair loop of one scenario pass: which production-attraction pairs get
// a zone-to-zone record, and the value of every field of that record.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "censusflow/output/output_state.h"
#include "censusflow/run/setup.h"
#include "common/zonepair/zone2zone_record.h"

namespace censusflow {

// The 12-character key: county code in 5 digits with leading zeros, then the
// zone part as stored.
std::string zone_key_text(const ZONERECORD& z);

// The record of a pair; flows is null for a pair without census flows.
void build_zone_pair_record(const ZONERECORD& p, const ZONERECORD& a, const float* flows,
                            common::zonepair::ZONE2ZONERECORD& r);

struct PairLoopSinks {
  // Appends one record; returns false when the write failed.
  std::function<bool(const common::zonepair::ZONE2ZONERECORD&)> record;
  // The running count of pairs with flows ("+writing line number ...").
  std::function<void(std::string_view)> progress;
  // The pair's keys for the special-market pair list (build pass only); may be empty.
  std::function<void(const std::string&, const std::string&)> special_pair;
};

// Visits every pair (attraction outer, production inner) and writes the
// records. The pass state must have been reset by the caller. Returns the
// number of records written, or -1 when a write failed.
long long zone_pair_loop(const SETUP& s, OutputState& st, const PairLoopSinks& out);

}  // namespace censusflow
