/*
 * Feeds the transit merge with skim records, one look-ahead per stream, reading each file forward.
 * Opening sets the record lengths and marks absent streams as ended; checking reads the files
 * through and rewinds them; priming then loads the first usable record of each stream. From there
 * NEXTSKIMRECORD advances one stream at a time. ISKIMREC holds the table record that the
 * look-ahead belongs to, or kStreamEnd, and is what tells the merge whether the look-ahead may be
 * used. The counts of unnamed stops and trips grow during reading, so their warning belongs after
 * the merge.
 */
#include "skimmerge/merge/skim_streams.h"

#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/text.h"
#include "skimmerge/skims/skim_sets.h"

namespace skimmerge {

void open_skim_streams(LOSMERGE& run, SkimStreams& streams) {
  for (auto& row : run.JSKIMREC) row.fill(0);
  for (int a = 0; a < kAccessTypes; ++a)
    for (int s = 0; s < kSkimSets; ++s) {
      const auto ai = static_cast<std::size_t>(a), si = static_cast<std::size_t>(s);
      auto& st = streams.at(a, s);
      run.ISKIMREC[ai][si] = 0;
      const int form = run.sets.SCRATCHORNATIVE[si];
      const std::string& name = run.sets.SKIMSCRATCHFILENAME[ai][si];
      if (form != 0) st.file = platform::BufferedFile(std::fopen(input_path(name).c_str(), "rb"), 1 << 20);
      // An absent set (form 0) and a file that would not open both end here. Even values of s are
      // the peak sets, which must exist; an odd one is marked as ended, so priming and the merge
      // pass it by.
      if (!st.file) {
        if (s % 2 == 0) fail(run, " Skim scratch file not found :" + common::rtrim(name));
        run.ISKIMREC[ai][si] = kStreamEnd;
        continue;
      }
      st.native = form == 2;
      // Native files come in two lengths, so theirs is taken from SKIMFILESIZE; converted records
      // have one fixed length. Every later read of the stream relies on this value.
      st.record_length = st.native ? run.sets.SKIMFILESIZE[ai][si] : static_cast<int>(kConvertedLength);
    }
}

namespace {

// Reads one stream's file from its start to its end, checking that it holds
// whole records of finite values; returns its record count and rewinds it.
std::int64_t check_skim_file(LOSMERGE& run, SkimStream& st, const std::string& name) {
  std::FILE* f = st.file.get();
  const auto length = static_cast<std::size_t>(st.record_length);
  struct stat info {};
  if (::fstat(fileno(f), &info) != 0) fail(run, " Skim file cannot be read:" + name);
  const auto size = static_cast<std::uint64_t>(info.st_size);
  // A remainder means a cut file or a wrong record length. With 120-byte records, 1,200 bytes make
  // 10 records, while 1,210 bytes end the run.
  if (size % length != 0)
    fail(run, " Skim file is not a whole number of " + std::to_string(length) + "-byte records (" +
                  std::to_string(size) + " bytes):" + name);
  std::vector<std::uint8_t> buf(length);
  SkimRecord rec;
  std::int64_t n = 0;
  while (std::fread(buf.data(), 1, length, f) == length) {
    ++n;
    if (st.native) {
      unpack_native(buf.data(), rec);
      // Only the longer native record has a fare, in the four bytes from offset 116; in a 116-byte
      // record that offset is already past the end.
      if (length == kNativeFareLength) rec.fare = common::get_f32(common::ConstBytes(buf.data(), length), 116);
    } else {
      unpack_converted(buf.data(), rec);
    }
    bool finite = std::isfinite(rec.fare);
    for (float v : rec.times) finite = finite && std::isfinite(v);
    if (!finite) fail(run, " Skim file holds a value that is not a finite number, record" + iw(n, 10) + ":" + name);
  }
  // The loop stops at the first short read, whatever its reason. Comparing the bytes read with the
  // size found at the start tells a true end of file from a failed read.
  if (std::ferror(f) || static_cast<std::uint64_t>(n) * length != size)
    fail(run, " Skim file cannot be read:" + name);
  // NEXTSKIMRECORD goes on from the current file position, so without the rewind each stream would
  // look empty to the merge.
  std::rewind(f);
  return n;
}

}  // namespace

void check_skim_streams(LOSMERGE& run, SkimStreams& streams) {
  std::array<std::int64_t, kSkimSets> records{}, walk{};
  std::array<bool, kSkimSets> present{};
  for (int s = 0; s < kSkimSets; ++s)
    for (int a = 0; a < kAccessTypes; ++a) {
      auto& st = streams.at(a, s);
      if (!st.file) continue;
      present[static_cast<std::size_t>(s)] = true;
      const std::int64_t n = check_skim_file(
          run, st, common::rtrim(run.sets.SKIMSCRATCHFILENAME[static_cast<std::size_t>(a)][static_cast<std::size_t>(s)]));
      if (st.native)
        check_skim_count(run, s, std::string(kAccessCodes[static_cast<std::size_t>(a)]) + "skim.bin", n,
                         run.sets.SKIMSCRATCHFILENAME[static_cast<std::size_t>(a)][static_cast<std::size_t>(s)]);
      records[static_cast<std::size_t>(s)] += n;
      // Access type 0 is walk; its count is kept apart from the set's total for the warning below.
      if (a == 0) walk[static_cast<std::size_t>(s)] = n;
    }
  // Any path with drive access has a walk counterpart somewhere: a set with
  // drive-access skims and no walk skims has lost its walk table.
  for (int s = 0; s < kSkimSets; ++s) {
    const auto si = static_cast<std::size_t>(s);
    if (present[si] && records[si] > 0 && walk[si] == 0)
      message(run, " *** Warning--- walk skims of skim set " + std::string(kSetCodes[si]) + " hold no records: " +
                       input_path(common::rtrim(run.sets.SKIMSCRATCHFILENAME[0][si])));
  }
  bool any = false;
  for (int s = 0; s < kSkimSets; ++s) any = any || records[static_cast<std::size_t>(s)] > 0;
  // An empty set beside full ones usually means a path-builder part found no
  // service; the merge goes on, but the planner must see it.
  for (int s = 0; s < kSkimSets; ++s) {
    const auto si = static_cast<std::size_t>(s);
    if (!present[si] || records[si] > 0) continue;
    // An empty set is a warning only when another set has records; when all are empty the line is
    // plain information.
    message(run, std::string(any ? " *** Warning--- skim set " : " Skim set ") + std::string(kSetCodes[si]) +
                     " holds no skim records: " + input_path(common::rtrim(run.sets.SKIMFILENAME[si])));
  }
}

void warn_unnamed_stops_and_trips(LOSMERGE& run) {
  for (int s = 0; s < kSkimSets; ++s) {
    const auto si = static_cast<std::size_t>(s);
    for (const bool stops : {true, false}) {
      // These totals count occurrences, not different numbers: a stop missing from the listing and
      // used by three legs adds three.
      const std::int64_t n = stops ? run.unnamed_stops[si] : run.unnamed_trips[si];
      if (n > 0)
        message(run, " *** Warning--- " + std::to_string(n) + (stops ? " stop" : " trip") + " numbers of skim set " +
                         std::string(kSetCodes[si]) + " are not in its " + (stops ? "SKIMstops.txt" : "SKIMtrips.txt") +
                         " listing: their ids stay blank in the scenario's lists");
    }
  }
}

void NEXTSKIMRECORD(LOSMERGE& run, SkimStreams& streams, int a, int s) {
  const auto ai = static_cast<std::size_t>(a), si = static_cast<std::size_t>(s);
  auto& st = streams.at(a, s);
  auto& buf = st.buf;
  buf.resize(static_cast<std::size_t>(st.record_length));
  SkimRecord rec;
  for (;;) {
    if (!st.file || std::fread(buf.data(), 1, buf.size(), st.file.get()) != buf.size()) {
      run.ISKIMREC[ai][si] = kStreamEnd;
      return;
    }
    if (st.native) {
      unpack_native(buf.data(), rec);
      rec.fare = st.record_length == static_cast<int>(kNativeFareLength)
                     ? common::get_f32(common::ConstBytes(buf.data(), buf.size()), 116)
                     : 0.0f;
      for (std::size_t k = 0; k < kLegs; ++k) {
        // Native records hold only numbers, so the ids for the text table are looked up here in
        // the set's own listings.
        rec.istop_in[k] = run.dictionaries.stop_id(s, rec.istop_no[k]);
        rec.jstop_in[k] = run.dictionaries.stop_id(s, rec.jstop_no[k]);
        rec.trip_in[k] = run.dictionaries.trip_id(s, rec.trip_no[k]);
        // A listing cut short leaves the higher numbers unnamed.
        auto unnamed = [](std::int64_t n, const std::string& id) {
          return n >= 1 && n <= kMaxListNumber && common::trim(id).empty();
        };
        // Each test adds 0 or 1. A number of 0 or below is not counted, although its id is blank
        // too. Records whose zone pair the table lacks are counted as well, because the index is
        // searched later.
        run.unnamed_stops[si] += unnamed(rec.istop_no[k], rec.istop_in[k]) + unnamed(rec.jstop_no[k], rec.jstop_in[k]);
        run.unnamed_trips[si] += unnamed(rec.trip_no[k], rec.trip_in[k]);
      }
    } else {
      unpack_converted(buf.data(), rec);
    }
    auto& la = st.ahead;
    la.access = rec.access;
    la.itaz = rec.itaz;
    la.jtaz = rec.jtaz;
    la.times = rec.times;
    // Bus legs carry no stop ids in the table: the kept legs move to the front.
    std::size_t j = 0;
    for (std::size_t k = 0; k < kLegs; ++k) la.istop[k] = la.jstop[k] = std::string(10, ' ');
    for (std::size_t k = 0; k < kLegs; ++k) {
      // Legs with modes 3, 5, 3, 7 leave the ids of the second and fourth legs in slots 0 and 1,
      // and slots 2 and 3 stay blank.
      if (rec.mode_in[k] == 3) continue;
      la.istop[j] = rec.istop_in[k];
      la.jstop[j] = rec.jstop_in[k];
      ++j;
    }
    // The numbers keep their leg positions, bus legs included, unlike the packed ids above; the
    // binary table stores these.
    la.istop_no = rec.istop_no;
    la.jstop_no = rec.jstop_no;
    la.trip_no = rec.trip_no;
    la.project_flag = rec.project_flag;
    la.fare = rec.fare;
    // Counts every whole record read, also those skipped because the table lacks their pair.
    ++run.JSKIMREC[ai][si];
    // The index key is 24 characters with the attraction zone in the second half, so itaz has to
    // fill its 12 characters for the joined key to match.
    const std::int32_t r = run.index.find(la.itaz + la.jtaz);
    if (r != 0) {
      run.ISKIMREC[ai][si] = r;
      return;
    }
  }
}

// Has to run once, after the check has rewound the files and before the merge pass, which expects
// a look-ahead in every stream that has not ended.
void prime_skim_streams(LOSMERGE& run, SkimStreams& streams) {
  message(run, "  Transit skims for scenario record:");
  for (int s = 0; s < kSkimSets; ++s)
    for (int a = 0; a < kAccessTypes; ++a)
      if (run.ISKIMREC[static_cast<std::size_t>(a)][static_cast<std::size_t>(s)] != kStreamEnd)
        NEXTSKIMRECORD(run, streams, a, s);
}

}  // namespace skimmerge
