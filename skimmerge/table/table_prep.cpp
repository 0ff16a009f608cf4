/*
 * Turns the scenario's text name into an open table in two passes over the records. The first
 * bytes of the named file decide the form, which sets the path and stride for both passes. The
 * first pass checks the table, counts its records and builds the sorted key index; the second
 * writes a scratch copy with the block fields, bounded by that count, and renames it over the
 * table. The steps share run.table, so their order is fixed. The descriptor is opened last, on the
 * renamed file.
 */
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/text.h"
#include "common/zonepair/scenario_tables.h"
#include "platform/files.h"
#include "platform/stream_buffer.h"
#include "skimmerge/blocks/census_blocks.h"
#include "skimmerge/skims/listings.h"
#include "skimmerge/table/scenario_table.h"

namespace skimmerge {

namespace {

constexpr std::int64_t kProgressEvery = 10000;

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void open_error(LOSMERGE& run, int open_number, int error, const std::string& path = {}) {
  // The scratch copy is written beside the table: its name and the cause
  // tell a folder that takes no new file from a table not found.
  fail(run, platform::with_cause(" Open#" + iw(open_number, 3) + " Error #" + iw(error, 10) +
                                     " Scenario input file not found: " + common::rtrim(run.SCENFILENAME) +
                                     (path.empty() ? std::string() : " (" + path + ")"),
                                 error));
}

// Only a write mode passes its path on, so the message names the scratch copy when that cannot be
// created and just SCENFILENAME when a read fails.
platform::BufferedFile open_stream(LOSMERGE& run, const std::string& path, const char* mode, int open_number) {
  platform::BufferedFile f(std::fopen(path.c_str(), mode), 1 << 22);
  if (!f) open_error(run, open_number, errno, mode[0] == 'w' ? path : std::string());
  return f;
}

// Step 1: the text name decides the form; a binary table gets its lists.
void decide_form(LOSMERGE& run) {
  const std::string text_name = input_path(run.SCENFILENAME);
  // Update mode is asked for although only a read follows: a file that cannot be written stops the
  // run here, before the long passes.
  File f(std::fopen(text_name.c_str(), "r+b"));
  if (!f) open_error(run, 1, errno);
  char first[23] = {};  // the tag, after a byte-order mark if there is one
  // A file shorter than the buffer is no error here, since the view below covers only the bytes
  // read.
  const std::size_t got = std::fread(first, 1, sizeof first, f.get());
  f.reset();
  if (common::zonepair::is_placeholder_prefix(std::string_view(first, got))) {
    run.table.form = TableForm::Binary;
    write_stop_and_trip_lists(run);  // leaves the binary name in SCENFILENAME
    run.table.path = input_path(run.SCENFILENAME);
  } else {
    run.table.form = TableForm::Text;
    run.table.path = text_name;
  }
}

// Step 2: one index entry per complete record.
void build_index(LOSMERGE& run) {
  const bool text = run.table.form == TableForm::Text;
  platform::BufferedFile f = open_stream(run, run.table.path, "rb", text ? 2 : 3);
  message(run, " Initial scenario read... record:");
  const std::size_t stride = run.table.stride();
  std::vector<std::uint8_t> buf(stride);
  auto& entries = run.index.entries;
  entries.clear();
  std::int64_t n = 0;
  std::size_t got = 0;
  // A short read ends the loop at the end of the file, at a cut record and on a read error alike;
  // ferror and `got` tell them apart below.
  while ((got = std::fread(buf.data(), 1, stride, f.get())) == stride) {
    ++n;
    if (n % kProgressEvery == 0) message(run, "+Initial scenario read... record:" + iw(n, 8));
    // Tested before the entry is stored, so a table of exactly kScenIndexCapacity records passes
    // and one more stops the run.
    if (n > kScenIndexCapacity)
      fail(run, " maximum number of scenario records exceeded " + iw(kScenIndexCapacity, 10));
    ScenarioIndex::Entry e;
    // The key joins the p_zone and a_zone bytes. Both forms keep them at the same offsets, so the
    // raw stride serves without loading a RecordImage.
    std::memcpy(e.key.data(), buf.data() + 8, 12);
    std::memcpy(e.key.data() + 12, buf.data() + 24, 12);
    e.record = static_cast<std::int32_t>(n);
    entries.push_back(e);
  }
  // Tested before the leftover bytes, because a read error can also leave `got` above 0 and would
  // then be reported as a cut table.
  if (std::ferror(f.get())) fail(run, " error reading scenario file, record:" + iw(n + 1, 10));
  // A table cut short or empty is not a market to merge into: the run stops
  // before anything is rewritten.
  if (got > 0)
    fail(run, " Scenario file is not a whole number of records (" + std::to_string(got) + " bytes after record " +
                  std::to_string(n) + "):" + run.table.path);
  if (n == 0) fail(run, " Scenario file holds no records:" + run.table.path);
  if (const std::string m = common::zonepair::scenario_table_mismatch(run.table.path); !m.empty()) fail(run, " " + m);
  run.table.count = n;
  message(run, " scenario records read: " + iw(n, 10));
  message(run, " sorting...");
  // std::sort does not keep the order of equal keys, so the record number breaks ties: records
  // with the same zone pair stay in file order. Keys compare as unsigned bytes, and a binary
  // search over the entries must use that same order.
  std::sort(entries.begin(), entries.end(), [](const ScenarioIndex::Entry& a, const ScenarioIndex::Entry& b) {
    const int c = std::memcmp(a.key.data(), b.key.data(), a.key.size());
    return c != 0 ? c < 0 : a.record < b.record;
  });
  message(run, "+sorting... done");
}

// Steps 4 and 5: the copy with the census-block fields, then the copy
// replaces the table in one rename, so a failed run leaves the original.
void copy_with_blocks(LOSMERGE& run) {
  const bool text = run.table.form == TableForm::Text;
  message(run, " Loading block data ");
  const std::string scratch = run.table.path + ".skr";
  // Any end before the rename (an error, Cancel) removes the scratch copy.
  struct ScratchGuard {
    // A reference, so `scratch` has to be declared before the guard and outlive it.
    const std::string& path;
    bool keep = false;
    ~ScratchGuard() {
      if (!keep) platform::delete_file(path);
    }
  } guard{scratch};
  {
    // Both streams live in this inner block, so they are closed before the rename and, on an
    // error, before the guard deletes the scratch copy.
    platform::BufferedFile in = open_stream(run, run.table.path, "rb", text ? 4 : 6);
    platform::BufferedFile out = open_stream(run, scratch, "wb", text ? 5 : 7);
    const std::size_t stride = run.table.stride();
    std::vector<std::uint8_t> buf(stride);
    RecordImage rec;
    run.blocks.last_production.clear();
    run.blocks.last_result = 0;
    for (std::int64_t r = 1; r <= run.table.count; ++r) {
      // The count from the index pass bounds the copy: a table that has shrunk since then fails
      // here.
      if (std::fread(buf.data(), 1, stride, in.get()) != stride) {
        fail(run, " error reading scenario file, record:" + iw(r, 10));
      }
      if (r % kProgressEvery == 0)
        message(run, "+Loading block data, record " + iw(r, 8) + " of " + iw(run.table.count, 8));
      load_image(run.table.form, buf.data(), rec);
      // The last argument is the first record of the current progress block: r = 10000 gives 9999
      // / 10000 = 0 and so 1, while r = 10001 gives 10001.
      fill_block_fields(run, rec, (r - 1) / kProgressEvery * kProgressEvery + 1);
      // The line end stays as read.
      if (text)
        std::memcpy(buf.data(), rec.text.data(), rec.text.size());
      else
        std::memcpy(buf.data(), rec.bin.data(), kBinaryLength);
      if (std::fwrite(buf.data(), 1, stride, out.get()) != stride) {
        fail(run, platform::with_cause(" error writing scenario file, record:" + iw(r, 10) + " " + scratch,
                                       errno ? errno : EIO));
      }
    }
    in.close();
    // Cleared so that a value left over from the copy loop is not reported as the cause; EIO
    // stands in when a failing call sets none.
    errno = 0;
    // fflush hands the stream's buffer to the system and fsync sends it on to the disk. Without
    // both before the rename, a crash could leave the table's name on incomplete data.
    const bool flushed = std::fflush(out.get()) == 0 && ::fsync(fileno(out.get())) == 0;
    int error = flushed ? 0 : errno;
    // The close can fail too, but an earlier flush error is kept as the cause.
    if (out.close() != 0 && error == 0) error = errno ? errno : EIO;
    if (!flushed || error != 0) {
      fail(run, platform::with_cause(" error writing scenario file, record:" + iw(run.table.count, 10) + " " + scratch,
                                     error ? error : EIO));
    }
  }
  if (!platform::rename_file(scratch, run.table.path)) {
    // Saved at once, before building the message can change errno.
    const int error = errno;
    fail(run, platform::with_cause(" Error #" + iw(error, 10) +
                                       " opening scenario file after rename operation for read/write  :" +
                                       common::rtrim(run.SCENFILENAME),
                                   error));
  }
  // Set only after the rename has succeeded, so a failed rename still removes the scratch copy.
  guard.keep = true;
  // Opened after the rename, since a descriptor taken earlier would still refer to the replaced
  // file. It stays open for read_record and write_record.
  run.table.fd = ::open(run.table.path.c_str(), O_RDWR);
  const auto size = run.table.fd >= 0 ? ::lseek(run.table.fd, 0, SEEK_END) : -1;
  // The file must hold at least `count` strides, which is what the range checks of the record
  // calls rely on. Error number 0 in the message means the open worked but the file is too short.
  if (run.table.fd < 0 || size < run.table.count * static_cast<std::int64_t>(run.table.stride()))
    fail(run, " Error #" + iw(run.table.fd < 0 ? errno : 0, 10) +
                  " opening scenario file after rename operation for read/write  :" + common::rtrim(run.SCENFILENAME));
}

}  // namespace

void prepare_scenario_table(LOSMERGE& run) {
  decide_form(run);
  build_index(run);
  copy_with_blocks(run);
}

}  // namespace skimmerge
