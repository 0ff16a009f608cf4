/*
 * Collects zone pairs and writes the special-market trips of those with a "$" zone part as
 * fixed-length binary records, beside a dictionary and a field status file. The constructor writes
 * the two text files and opens the binary one. append lists pairs and passes a full batch to
 * write_batch, which reads the planner's table once per batch and sums its lines into one record
 * per listed pair. finish writes the last batch and commits the binary file, so it has to come
 * after the last append.
 */
#include "censusflow/output/special_market_output.h"

#include <cerrno>
#include <unordered_map>

#include "censusflow/files/fileop.h"
#include "censusflow/run/cenflow_run.h"
#include "common/fortran_format.h"
#include "common/text.h"
#include "common/csv/field_text.h"
#include "common/csv/read_field.h"

namespace censusflow {

namespace zp = common::zonepair;

std::vector<std::string> special_market_dictionary_lines() {
  std::vector<std::string> lines{" ", std::to_string(zp::kSpecMkt4YRecordLength)};
  auto add = [&](const std::string& name, char type, int start, int width, int display, int decimals) {
    lines.push_back("\"" + name + "\"," + type + "," + std::to_string(start) + "," + std::to_string(width) + ",0," +
                    std::to_string(display) + "," + std::to_string(decimals) + ",,\"\",\"\",,\"Blank\",");
  };
  add("P_ZONE", 'C', 1, 12, 11, 0);
  add("A_ZONE", 'C', 13, 12, 11, 0);
  add("SPECIALFLAG", 'I', 25, 4, 8, 2);
  const char* purposes[3] = {"HW", "HO", "NH"};
  const char* years[4] = {"CURR", "OPYR", "10YR", "20YR"};
  const char* measures[2] = {"TRN", "TOT"};
  int start = 29;
  // The nesting fixes the name and place of the 72 values, purpose changing slowest and measure
  // fastest. OPYR1CHOTOT is value ((1*4+1)*3+1)*2+1 = 33 counted from 0 and starts at 29 + 33*4 =
  // 161; the last value fills columns 313 to 316.
  for (const char* p : purposes)
    for (const char* y : years)
      for (int c = 0; c < 3; ++c)
        for (const char* m : measures) {
          add(std::string(y) + std::to_string(c) + "C" + p + m, 'F', start, 4, 8, 2);
          start += 4;
        }
  return lines;
}

std::vector<std::string> special_market_field_status_lines(const std::array<int, kSpecialMarketFields>& SPECFIELD) {
  std::vector<std::string> lines;
  // SPECFIELD[0] and [1] are the columns of the two zones, so value k, counted from 1, has its
  // column number at k + 1.
  for (int k = 1; k <= 72; ++k) lines.push_back(common::format_i(k, 2) + common::format_i(SPECFIELD[k + 1], 3));
  return lines;
}

namespace {

void write_text_file(CenflowRun& run, const std::string& path, const std::vector<std::string>& lines,
                     const std::string& failure) {
  platform::AtomicOutput out(path);
  if (out.is_open()) {
    for (const std::string& l : lines) out.stream() << l << "\r\n";
    if (out.commit()) return;
  }
  // Reached when the open or the commit failed; EIO stands in when no error code was recorded, so
  // the box still names a cause.
  fatal_box(run, platform::with_cause(failure + path, out.error() ? out.error() : EIO));
}

}  // namespace

SpecialMarketOutput::SpecialMarketOutput(CenflowRun& run, const std::array<int, kSpecialMarketFields>& SPECFIELD,
                                         const SpecialMarketIndex& index)
    : run_(run), SPECFIELD_(SPECFIELD), index_(index), stem_(common::rtrim(run.s.control.SPECIALMKTSOUTFILENAME)) {
  write_text_file(run, stem_ + ".dcb", special_market_dictionary_lines(),
                  "Could not create special markets directory file:");
  write_text_file(run, stem_ + "fieldstatus.txt", special_market_field_status_lines(SPECFIELD_),
                  "Could not create special markets field status file:");
  bin_ = std::make_unique<platform::AtomicOutput>(stem_ + ".bin", true);
  if (!bin_->is_open()) {
    run.IOMESSAGE = platform::error_cause(bin_->error() ? bin_->error() : EIO);
    DERR(run, kStatusOpenFailed, stem_ + ".bin");
  }
}

void SpecialMarketOutput::append(const std::string& p_zone, const std::string& a_zone) {
  // Set ahead of the filter below, so finish writes its empty record only when append was never
  // called, not when pairs came but none had a "$".
  added_ = true;
  // Only pairs with a "$" zone part get records; the others need not be held.
  if (p_zone.size() < 6 || a_zone.size() < 6 || (p_zone[5] != '$' && a_zone[5] != '$')) return;
  if (pairs_.size() >= kSpecialMarketBatch) write_batch();
  // write_batch cuts this text at 12 again, so p_zone has to be padded to its full 12 characters.
  pairs_.push_back(p_zone + a_zone);
}

void SpecialMarketOutput::write_batch() {
  const std::string table = common::trim(run_.s.control.SPECIALMKTSFILENAME);
  if (table.empty()) {
    pairs_.clear();
    return;
  }
  // The trips of each listed pair, summed over the table's lines in order.
  std::vector<zp::SPECMKT4YRECORD> records(pairs_.size());
  // Maps a pair's 24 characters to its record. emplace keeps the first entry, so a pair listed
  // twice in a batch collects its trips in the earlier record.
  std::unordered_map<std::string, std::size_t> where;
  where.reserve(pairs_.size());
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    zp::set_text(records[i].P_ZONE, std::string_view(pairs_[i]).substr(0, 12));
    zp::set_text(records[i].A_ZONE, std::string_view(pairs_[i]).substr(12, 12));
    where.emplace(pairs_[i], i);
  }
  FILEOP(run_, table, kInput, kOpenRead, {kLog, kStderr});
  std::string line;
  run_.units.read_line(kInput, line);  // the header; its column map is already known
  std::int16_t ok = 1;
  while (run_.units.read_line(kInput, line)) {
    if (line.size() > kSpecialMarketLineLength) line.resize(kSpecialMarketLineLength);
    std::string p(csvfields::field_text(line, SPECFIELD_[0]).view().substr(0, 12));
    std::string a(csvfields::field_text(line, SPECFIELD_[1]).view().substr(0, 12));
    // A table line counts only if FULLSPECTAZ turns its zone names into the same text as the
    // listed keys, padding included.
    const auto it = where.find(index_.FULLSPECTAZ(p) + index_.FULLSPECTAZ(a));
    if (it == where.end()) continue;
    zp::SPECMKT4YRECORD& r = records[it->second];
    r.SPECIALFLAG = 1;
    // A column number of zero or less means the table lacks that value, which then stays as
    // constructed. Several lines for one pair add up.
    for (int k = 0; k < 72; ++k)
      if (SPECFIELD_[k + 2] > 0)
        r.SMVAL[k] += csvfields::cenflow::READFIELDR(run_.g, SPECFIELD_[k + 2], line, "Special Markets", ok);
  }
  FILEOP(run_, table, kInput, kClose, {kLog, kStderr});
  std::array<unsigned char, zp::kSpecMkt4YRecordLength> buf;
  // Listed pairs without a table line are written too, so the records follow the list order one
  // for one.
  for (const zp::SPECMKT4YRECORD& r : records) {
    zp::pack(r, buf);
    bin_->stream().write(reinterpret_cast<const char*>(buf.data()), buf.size());
  }
  pairs_.clear();
}

void SpecialMarketOutput::finish() {
  write_batch();
  if (!added_) {
    zp::SPECMKT4YRECORD empty;
    zp::set_text(empty.P_ZONE, "");
    zp::set_text(empty.A_ZONE, "");
    std::array<unsigned char, zp::kSpecMkt4YRecordLength> buf;
    zp::pack(empty, buf);
    bin_->stream().write(reinterpret_cast<const char*>(buf.data()), buf.size());
  }
  if (!bin_->commit())
    fatal_box(run_, platform::with_cause("Error writing file: " + stem_ + ".bin. Abnormal Stop!", bin_->error()));
}

}  // namespace censusflow
