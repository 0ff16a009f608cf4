/*
 * Merges the skim streams into the table in one forward pass, 1,000 records at a time, and writes
 * each block back where it came from. Every record is unpacked into an image, cleared, given its
 * auto fields if they are in memory, then filled from each stream whose ISKIMREC names it. Both
 * sides only move forward, so skim files must follow table order; what comes late is counted and
 * dropped. The streams must be primed beforehand and are closed at the end.
 */
#include "skimmerge/merge/transit_merge.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "skimmerge/autoskim/auto_skim.h"
#include "skimmerge/table/scenario_table.h"

namespace skimmerge {

namespace {

constexpr std::int64_t kProgressEvery = 1000;
constexpr std::int64_t kBlockRecords = 1000;

// The text form's cleared skim columns: 164 zeros, 96 blank ids, 8 zeros.
const std::string& cleared_text_tail() {
  // Built at the first call and shared afterwards. Its parts take 1312, 960 and 64 characters,
  // 2336 in all.
  static const std::string tail = [] {
    std::string t;
    for (int i = 0; i < 164; ++i) t += f8_2(0.0);
    t += std::string(960, ' ');
    for (int i = 0; i < 8; ++i) t += f8_2(0.0);
    return t;
  }();
  return tail;
}

}  // namespace

void clear_skim_fields(RecordImage& rec) {
  if (rec.form == TableForm::Binary) {
    // Bytes before index 168 are kept, among them the block counts and factors filled earlier.
    std::fill(rec.bin.begin() + 168, rec.bin.end(), std::uint8_t{0});
    return;
  }
  rec.put(297, cleared_text_tail());
}

void FILLTRANSITCOLUMNS(LOSMERGE& run, const LookAhead& la, int s, RecordImage& rec) {
  const int t = la.access;
  if (t < 1 || t > 3) fail(run, " unrecognized access type " + iw(t, 10));
  // The access type of the record, not the stream it came from, chooses the block within the set.
  const auto S = static_cast<std::size_t>(s), T = static_cast<std::size_t>(t - 1);
  if (rec.form == TableForm::Binary) {
    // Nine floats of 4 bytes make 36 per access type and 108 per set. For s = 2 and access type 2
    // the measures start at 177 + 216 + 36 = 429.
    const std::size_t measures = 177 + 108 * S + 36 * T;
    for (std::size_t m = 0; m < 8; ++m) rec.set_f32(measures + 4 * m, la.times[m]);
    rec.set_f32(measures + 32, la.fare);
    for (std::size_t k = 0; k < kLegs; ++k) {
      rec.set_i32(825 + 96 * S + 32 * T + 8 * k, la.istop_no[k]);
      rec.set_i32(829 + 96 * S + 32 * T + 8 * k, la.jstop_no[k]);
      rec.set_i32(1401 + 48 * S + 16 * T + 4 * k, la.trip_no[k]);
    }
    rec.set_i16(1721 + 6 * S + 2 * T, la.project_flag);
    return;
  }
  std::string block;
  for (float v : la.times) block += f8_2(v);
  block += f8_2(0.0);  // the text form carries no fare
  rec.put(313 + 216 * S + 72 * T, block);
  // The text form has stop ids for the first four sets only: 4 sets by 3 access types by 80
  // characters fill the 960 blanks of the cleared tail.
  if (s < 4) {
    std::string ids;
    for (std::size_t k = 0; k < kLegs; ++k) ids += la.istop[k] + la.jstop[k];
    rec.put(1609 + 240 * S + 80 * T, ids);
  }
}

void TRANSITMERGEPASS(LOSMERGE& run, SkimStreams& streams) {
  const std::int64_t N = run.table.count;
  const std::size_t stride = run.table.stride();
  std::vector<std::uint8_t> block;
  RecordImage rec;
  for (std::int64_t first = 1; first <= N; first += kBlockRecords) {
    // The last block may be shorter: with 2,500 records the block from 2001 holds 500.
    const std::int64_t n = std::min(kBlockRecords, N - first + 1);
    if (!read_records(run.table, first, n, block)) fail(run, " error reading scenario file, record:" + iw(first, 10));
    for (std::int64_t j = 0; j < n; ++j) {
      const std::int64_t r = first + j;
      std::uint8_t* bytes = block.data() + static_cast<std::size_t>(j) * stride;
      load_image(run.table.form, bytes, rec);
      clear_skim_fields(rec);
      // Must follow the clearing, which would otherwise wipe the auto fields again.
      if (run.autoskim.held) FILLAUTOCOLUMNS(run, rec);
      if (r % kProgressEvery == 0) message(run, "+ Transit skims for scenario record:" + iw(r, 10));
      for (int a = 0; a < kAccessTypes; ++a)
        for (int s = 0; s < kSkimSets; ++s) {
          auto& current = run.ISKIMREC[static_cast<std::size_t>(a)][static_cast<std::size_t>(s)];
          // current refers to the ISKIMREC entry that NEXTSKIMRECORD updates, so the loop takes
          // all skim records of this table record; when two have the same access type, the later
          // one overwrites the earlier. At r = 500 a look-ahead for record 498 is dropped, while
          // one for 503 waits.
          while (current != kStreamEnd && r >= current) {
            if (r == current)
              FILLTRANSITCOLUMNS(run, streams.at(a, s).ahead, s, rec);
            else
              ++streams.at(a, s).dropped;  // the skim file is not in table order
            NEXTSKIMRECORD(run, streams, a, s);
          }
        }
      store_image(rec, bytes);
    }
    if (!write_records(run.table, first, n, block))
      fail(run, platform::with_cause(" error writing scenario file, record:" + iw(first, 10) + " " + run.table.path,
                                     errno ? errno : EIO));
  }
  for (int a = 0; a < kAccessTypes; ++a)
    for (int s = 0; s < kSkimSets; ++s) {
      auto& st = streams.at(a, s);
      if (st.dropped > 0)
        message(run, " skim records out of table order dropped, " + std::string(kSetCodes[static_cast<std::size_t>(s)]) +
                         std::string(kAccessCodes[static_cast<std::size_t>(a)]) + ":" + iw(st.dropped, 10));
      st.file.close();
    }
}

}  // namespace skimmerge
