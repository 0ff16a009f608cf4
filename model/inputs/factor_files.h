// The output data and factor files of the output pass: one trip file and one
// factor file per scenario and purpose (the build scenario also a project
// trip file), and the existing and no-build factor files the later
// scenarios read back. The factor record has one codec here, for the writer
// and the readers alike.
#pragma once

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "model/inputs/input_error.h"
#include "platform/staged_file.h"
#include "platform/stream_buffer.h"

namespace tarvo::model {

inline constexpr std::size_t kFactorRecordLength = 567;
using FactorRecordBytes = std::array<unsigned char, kFactorRecordLength>;

// "EXST", "NOBL", "BLD-" for scenarios 1..3 (SCENFILETAG).
std::string_view scenario_file_tag(int scenario);
// TRIM(stem) + purpose code + tag + "factors.bin" / ".skr".
std::string factor_file_name(const std::string& stem, std::string_view purpose_code, std::string_view tag);
std::string data_file_name(const std::string& stem, std::string_view purpose_code, std::string_view tag);

// The factor record: scenario code, the two zone keys, then for path 1..3
// (outermost), access 1..3, ownership 1..3 and period 1..2 the factors of
// ends 1 and 2 as 4-byte reals, then the flags in the same order as 1-byte
// integers.
inline constexpr int kFactorValues = 108;
struct FACTORSRECORD {
  std::array<char, 3> CITYCODE{};
  std::array<char, 12> PZONE{}, AZONE{};
  std::array<float, kFactorValues> factor{};
  std::array<std::int8_t, kFactorValues> flag{};
};
// Position (from 0) of (path, access, ownership, period, end) in the record's values.
constexpr int factor_value_index(int path, int acc, int own, int period, int end) {
  return ((((path - 1) * 3 + (acc - 1)) * 3 + (own - 1)) * 2 + (period - 1)) * 2 + (end - 1);
}
void pack(const FACTORSRECORD& r, std::span<unsigned char, kFactorRecordLength> out);
void unpack(std::span<const unsigned char, kFactorRecordLength> in, FACTORSRECORD& r);

// A binary file of fixed 567-byte factor records. A written file is staged
// with the run's other outputs and put in place when the run completes; the
// later scenarios read it under its temporary name, so they read only what
// this run wrote, and never a factor file cut short.
class FactorFile {
 public:
  // `background`: written by a thread of the file's own (StagedFile::open).
  bool open_write(platform::StagingSet& staging, const std::string& path, bool background = false);
  bool open_read(const std::string& path);
  // A factor file this run wrote (closed), read where it is staged.
  bool open_staged_read(const platform::StagingSet& staging, const std::string& path);
  bool is_open() const { return f_ != nullptr || (staged_ && staged_->is_open()); }
  bool write(std::span<const unsigned char, kFactorRecordLength> record);
  // False at the end of the file; a record cut short is an error (InputError).
  bool read(std::span<unsigned char, kFactorRecordLength> record);
  // Record n from 1 (direct access); false when past the end.
  bool read_at(std::int64_t n, std::span<unsigned char, kFactorRecordLength> record);
  bool close();
  const std::string& path() const { return path_; }
  // The error number of the first failed open, write or close of a written
  // file, for the message that names it; 0 when none.
  int error() const { return error_; }

 private:
  struct Closer {
    void operator()(std::FILE* f) const {
      if (f) std::fclose(f);
    }
  };
  platform::StreamBuffer buffer_;  // of a staged file read in step with the table; outlives f_
  std::unique_ptr<std::FILE, Closer> f_;
  platform::StagedFile* staged_ = nullptr;  // owned by the run's staging set
  std::string path_;
  int error_ = 0;
};

// The files of one scenario-and-purpose pass. The written ones belong to the
// run's staging set.
struct PassOutputFiles {
  platform::StagedFile* trips = nullptr;    // unit 8
  platform::StagedFile* project = nullptr;  // unit 9
  FactorFile factors;   // unit 33, written
  FactorFile existing;  // unit 31, read in scenarios 2 and 3
  FactorFile nobuild;   // unit 32, read in scenario 3
  std::string trips_name, project_name;
};

struct PassFileSettings {
  platform::StagingSet* staging = nullptr;  // the run's outputs
  std::string OUTPUTDATA;   // the output data stem
  int scenario = 1;
  std::string_view purpose_code;  // OUTPURPNAME(p)
  // The written files' system calls on threads of their own (a run with
  // worker threads).
  bool background = false;
  // MAKEDATAOUTDCT and MAKEFACTOUTDCB of the report tables, called with the tag.
  std::function<void(std::string_view tag)> data_dictionary, factor_dictionary;
};

// Opens the pass's files when the output pass of an ordinary application
// runs. Throws InputError with the run's messages when one cannot be opened.
void open_pass_files(const PassFileSettings& s, PassOutputFiles& f);
// The end of a read of the table: the trip file and, in the output pass, the
// factor files closed (the project file stays open). InputError when the
// written factor file could not be completed.
void close_pass_files(PassOutputFiles& f, bool output_pass);
// Closes a trip file of the pass (it stays staged); false when a write or
// the close failed.
bool close_trip_file(platform::StagedFile*& f);

}  // namespace tarvo::model
