/*
 * Sizes, clears and compacts the large work arrays: the station-to-station matrices and the G4G
 * keys with their trips. The G4G trips are one flat vector of 40 values per key, in the order of
 * the key list, so whatever reorders or merges the keys must do the same to the trips. Running out
 * of memory while sizing them is turned into an InputError that ends the program.
 */
#include "model/inputs/work_arrays.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "common/fortran_format.h"

namespace tarvo::model {

void allocate_s2s_arrays(WorkArrays& w, const StationInputs& stations, int ncity, const InputSink& sink) {
  std::int64_t most = 0;
  for (int k = 1; k <= ncity; ++k) most = std::max(most, stations.city[static_cast<std::size_t>(k - 1)].NSEQN);
  // One slot above the sequences holds the margins of the station-to-station tables.
  w.S = std::max<int>(w.S, static_cast<int>(most) + 1);
  sink.say("Allocating S2S arrays to " + std::to_string(w.S) + " records");
  const auto seq = axis<StationSeq>(std::max(w.S, 1));
  try {
    w.MODELS2SPA.resize(axis<Scenario>(std::max(ncity, 1)), axis<Purpose>(kPurposeSlots), axis<Path>(kPathSlots),
                        axis<Access>(kAccessSlots), axis<Own>(kOwnSlots), seq, seq);
  } catch (const std::bad_alloc&) {
    throw InputError(
        "Could not allocate sufficient memory for Station-to-Station Matrix. Please contact KVO for assistance",
        InputEnd::ProgramEnd);
  }
  // This matrix has no scenario dimension. It has its own try block so that the message names the
  // matrix that did not fit.
  try {
    w.MODELS2SPPA.resize(axis<Purpose>(kPurposeSlots), axis<Path>(kPathSlots), axis<Access>(kAccessSlots),
                         axis<Own>(kOwnSlots), seq, seq);
  } catch (const std::bad_alloc&) {
    throw InputError(
        "Could not allocate sufficient memory for Project Station-to-Station Matrix. Please contact KVO for assistance",
        InputEnd::ProgramEnd);
  }
}

bool uses_g4g(int type) { return type == 10 || type == 11 || type == 12; }

// For any type other than 10, 11 or 12 nothing is touched and g4g_allocated keeps its value.
void allocate_g4g_arrays(WorkArrays& w, int group_calibration_type, const InputSink& sink) {
  if (!uses_g4g(group_calibration_type)) return;
  const std::string size = common::format_i(kG4GRecords, 10);
  sink.say("Allocating G4G arrays to " + size + " records");
  // The records grow with the keys in use; only a first block is taken now.
  constexpr std::size_t kFirstBlock = 4096;
  try {
    w.G4GKEY.G4GKEY.clear();
    w.G4GKEY.G4GKEY.reserve(kFirstBlock);
    w.G4GKEY.NG4GKEY = 0;
  } catch (const std::bad_alloc&) {
    throw InputError(
        "Could not allocate sufficient memory for G4G Station/Route Calibration Key Array. Please contact KVO for "
        "assistance",
        InputEnd::ProgramEnd);
  }
  try {
    w.G4GTRIPS.clear();
    // Room for 4096 keys of 40 values, 163840 floats. The vector stays empty, so its size still
    // tells how many keys have trips.
    w.G4GTRIPS.reserve(kFirstBlock * 2 * 5 * 4);
  } catch (const std::bad_alloc&) {
    throw InputError(
        "Could not allocate sufficient memory for G4G Station/Route Calibration Trip Array. Please contact KVO for "
        "assistance",
        InputEnd::ProgramEnd);
  }
  w.g4g_allocated = true;
  sink.say("Allocating G4G arrays to " + size + " records... done");
}

void clear_s2s_arrays(WorkArrays& w) {
  w.MODELS2SPA.clear();
  w.MODELS2SPPA.clear();
}

void clear_g4g_trips(WorkArrays& w, std::int64_t keys_in_use) {
  constexpr std::size_t kPerKey = 2 * 5 * 4;
  // A negative key count becomes 0, and a count above the stored blocks is cut to them, which
  // keeps the index below inside the vector.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max<std::int64_t>(keys_in_use, 0)),
                                              w.G4GTRIPS.size() / kPerKey);
  // G4GTRIPS(v 1..2, path 1..5, access 1..4, key): v fastest.
  for (std::size_t k = 0; k < n; ++k)
    for (std::size_t a = 0; a < 3; ++a)
      for (std::size_t p = 0; p < 3; ++p)
        for (std::size_t v = 0; v < 2; ++v) w.G4GTRIPS[k * kPerKey + a * 10 + p * 2 + v] = 0.0f;
}

// Merges equal keys into one and adds up their trips, value by value, so that block i still
// belongs to key i afterwards.
void collapse_g4g_store(WorkArrays& w) {
  constexpr std::size_t kPerKey = 2 * 5 * 4;
  summaries::G4GKEYLIST& keys = w.G4GKEY;
  const std::size_t n = static_cast<std::size_t>(
      std::clamp<std::int64_t>(keys.NG4GKEY, 0, static_cast<std::int64_t>(keys.G4GKEY.size())));
  // There may be more keys than trip blocks; keys without a block are ranked but add nothing. With
  // no blocks at all, only the keys need collapsing.
  const std::size_t with_trips = std::min(n, w.G4GTRIPS.size() / kPerKey);
  if (with_trips == 0) {
    summaries::COLLAPSEG4G(keys);
    return;
  }
  // The place of every collected key in the collapsed list: its rank among
  // the distinct keys in ascending order, as COLLAPSEG4G orders them.
  std::vector<std::uint32_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
  // Indices are sorted instead of the keys, because the trips are still in the keys' collected
  // order.
  std::stable_sort(order.begin(), order.end(),
                   [&keys](std::uint32_t a, std::uint32_t b) { return keys.G4GKEY[a] < keys.G4GKEY[b]; });
  std::vector<std::uint32_t> rank(n);
  std::uint32_t r = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // The rank rises only where the key changes. Keys 7, 3, 7 sort as indices 1, 0, 2 and get
    // ranks 1, 0, 1, so blocks 0 and 2 are summed into block 1.
    if (i > 0 && keys.G4GKEY[order[i]] != keys.G4GKEY[order[i - 1]]) ++r;
    rank[order[i]] = r;
  }
  // Frees the index list before the second trip array is allocated, which lowers the memory peak.
  order.clear();
  order.shrink_to_fit();
  std::vector<float> trips(static_cast<std::size_t>(r + 1) * kPerKey, 0.0f);
  for (std::size_t i = 0; i < with_trips; ++i)
    for (std::size_t c = 0; c < kPerKey; ++c) trips[rank[i] * kPerKey + c] += w.G4GTRIPS[i * kPerKey + c];
  // The keys are collapsed only now, since the ranks were worked out from the uncollapsed list.
  summaries::COLLAPSEG4G(keys);
  w.G4GTRIPS.swap(trips);
}

}  // namespace tarvo::model
