/*
 * Builds the names of a pass's output files, converts factor records to and from 567 bytes, and
 * opens, reads, writes and closes the files that hold them. open_pass_files stages the trip and
 * factor files of one scenario, and in scenarios 2 and 3 reopens the factor files staged by the
 * earlier ones. close_pass_files must therefore have closed a scenario's factor file before the
 * next scenario opens its own. Staged files belong to the StagingSet, so the pointers here are
 * borrowed, while streams opened for reading are owned by FactorFile.
 */
#include "model/inputs/factor_files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "common/binary_record.h"
#include "common/text.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tarvo::model {

namespace {

void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

}  // namespace

// Scenario 2 gives tags[1], "NOBL". A number outside 1 to 3 gives an empty tag, so a name built
// from it has nothing between the purpose code and the ending.
std::string_view scenario_file_tag(int scenario) {
  static constexpr std::string_view tags[] = {"EXST", "NOBL", "BLD-"};
  return scenario >= 1 && scenario <= 3 ? tags[scenario - 1] : std::string_view{};
}

// The later scenarios rebuild this name to find the staged file, so a change here reaches writer
// and readers together. Stem "run " with code "HBW" and tag "EXST" gives "runHBWEXSTfactors.bin".
std::string factor_file_name(const std::string& stem, std::string_view purpose_code, std::string_view tag) {
  return common::trim(stem) + std::string(purpose_code) + std::string(tag) + "factors.bin";
}

std::string data_file_name(const std::string& stem, std::string_view purpose_code, std::string_view tag) {
  return common::trim(stem) + std::string(purpose_code) + std::string(tag) + ".skr";
}

// The layout is 3 + 12 + 12 = 27 bytes of text, 108 reals of 4 bytes up to 459, then 108 flags of
// one byte, which ends at 567. A changed field moves the offsets after it, here and in unpack, and
// kFactorRecordLength with them.
void pack(const FACTORSRECORD& r, std::span<unsigned char, kFactorRecordLength> out) {
  const common::Bytes b(out.data(), out.size());
  common::put_text(b, 0, 3, std::string_view(r.CITYCODE.data(), 3));
  common::put_text(b, 3, 12, std::string_view(r.PZONE.data(), 12));
  common::put_text(b, 15, 12, std::string_view(r.AZONE.data(), 12));
  for (std::size_t i = 0; i < r.factor.size(); ++i) common::put_f32(b, 27 + 4 * i, r.factor[i]);
  for (std::size_t i = 0; i < r.flag.size(); ++i) common::put_i8(b, 459 + i, r.flag[i]);
}

// Reads the same offsets as pack. The text fields are copied as they stand, with their padding
// blanks, so a key compares equal only to one padded the same way.
void unpack(std::span<const unsigned char, kFactorRecordLength> in, FACTORSRECORD& r) {
  const common::ConstBytes b(in.data(), in.size());
  std::copy_n(in.begin(), 3, r.CITYCODE.begin());
  std::copy_n(in.begin() + 3, 12, r.PZONE.begin());
  std::copy_n(in.begin() + 15, 12, r.AZONE.begin());
  for (std::size_t i = 0; i < r.factor.size(); ++i) r.factor[i] = common::get_f32(b, 27 + 4 * i);
  for (std::size_t i = 0; i < r.flag.size(); ++i) r.flag[i] = common::get_i8(b, 459 + i);
}

// Drops a stream left from an earlier read and clears the old error, so error() afterwards speaks
// of this file alone.
bool FactorFile::open_write(platform::StagingSet& staging, const std::string& path, bool background) {
  f_.reset();
  path_ = platform::native_path(path);
  error_ = 0;
  staged_ = staging.open(path_, background);
  if (!staged_) error_ = staging.error_of(path_);
  return staged_ != nullptr;
}

bool FactorFile::open_read(const std::string& path) {
  // close() and write() look at staged_ first, so it must be null here or they would act on the
  // earlier output instead of this stream.
  staged_ = nullptr;
  path_ = platform::find_input(path);
  f_.reset(platform::file_exists(path_) ? std::fopen(path_.c_str(), "rb") : nullptr);
  return f_ != nullptr;
}

bool FactorFile::open_staged_read(const platform::StagingSet& staging, const std::string& path) {
  staged_ = nullptr;
  path_ = platform::native_path(path);
  const platform::StagedFile* s = staging.find(path_);
  // A file still open for writing may hold records that have not reached the disk, so it is
  // refused until its writer has closed it. A path the set does not know is refused too.
  f_.reset(s && !s->is_open() && !s->temp_path().empty() ? std::fopen(s->temp_path().c_str(), "rb") : nullptr);
  // The buffer goes on before the first read, because the C library lets a stream's buffering
  // change only before other operations on it.
  buffer_.attach(f_.get(), 1 << 20);
  return f_ != nullptr;
}

bool FactorFile::write(std::span<const unsigned char, kFactorRecordLength> record) {
  std::FILE* f = staged_ && staged_->is_open() ? staged_->get() : f_.get();
  if (f && std::fwrite(record.data(), 1, record.size(), f) == record.size()) return true;
  // The first failure is kept, since later ones often just follow from it. EIO stands in when
  // errno is 0, so error() is never 0 after a failed write.
  if (error_ == 0) error_ = errno != 0 ? errno : EIO;
  return false;
}

// Zero bytes end the reading quietly, but a partial record throws: 300 bytes of 567 would
// otherwise pass as a record with stale values in its tail.
bool FactorFile::read(std::span<unsigned char, kFactorRecordLength> record) {
  if (!f_) return false;
  const std::size_t got = std::fread(record.data(), 1, record.size(), f_.get());
  if (got == 0) return false;
  if (got != record.size()) throw InputError("Factor file record cut short: " + path_);
  return true;
}

// Record 1 starts at offset 0 and record 3 at 2 * 567 = 1134. Seeking beyond the end can succeed,
// and it is then the empty read that returns false.
bool FactorFile::read_at(std::int64_t n, std::span<unsigned char, kFactorRecordLength> record) {
  if (!f_ || n < 1) return false;
  if (std::fseek(f_.get(), static_cast<long>((n - 1) * static_cast<std::int64_t>(kFactorRecordLength)), SEEK_SET) != 0)
    return false;
  return read(record);
}

bool FactorFile::close() {
  if (staged_) {
    platform::StagedFile* s = staged_;
    // Cleared before closing, so a second close finds nothing open and returns true.
    staged_ = nullptr;
    if (s->close()) return true;
    if (error_ == 0) error_ = s->error() != 0 ? s->error() : EIO;
    return false;
  }
  if (!f_) return true;
  // The stream is closed before its buffer is released, because fclose may still use that memory.
  const bool ok = std::fclose(f_.release()) == 0;
  buffer_.release();
  return ok;
}

// A null pointer counts as success, which lets a pass without output files close normally. The
// caller's pointer is cleared even when the close fails.
bool close_trip_file(platform::StagedFile*& f) {
  if (!f) return true;
  platform::StagedFile* s = f;
  f = nullptr;
  return s->close();
}

void open_pass_files(const PassFileSettings& s, PassOutputFiles& f) {
  const std::string_view tag = scenario_file_tag(s.scenario);
  if (s.scenario == 3 && s.data_dictionary) s.data_dictionary("PROJ");
  // A blank stem means no output files: f stays as it was. The "PROJ" dictionary call above comes
  // before this test and is made regardless.
  if (common::trim(s.OUTPUTDATA).empty()) return;
  if (s.data_dictionary) s.data_dictionary(tag);
  if (s.factor_dictionary) s.factor_dictionary(tag);
  platform::StagingSet& staging = *s.staging;
  const std::string trips = data_file_name(s.OUTPUTDATA, s.purpose_code, tag);
  f.trips = staging.open(platform::native_path(trips), s.background);
  f.trips_name = trips;
  if (!f.trips)
    throw InputError(platform::with_cause("Unable to open output data file: " + trips,
                                          staging.error_of(platform::native_path(trips))));
  settle();
  if (!f.factors.open_write(staging, factor_file_name(s.OUTPUTDATA, s.purpose_code, tag), s.background))
    throw InputError(platform::with_cause("Unable to open output factor file: " + std::string(tag), f.factors.error()));
  // The earlier scenarios' factor files of this run: an earlier run's are never read.
  if (s.scenario >= 2 &&
      !f.existing.open_staged_read(staging, factor_file_name(s.OUTPUTDATA, s.purpose_code, "EXST")))
    throw InputError("Unable to open output factor file: EXST");
  // Scenario 3 needs both earlier factor files, scenario 2 just the existing one and scenario 1
  // neither, so the scenarios must run in ascending order on one staging set.
  if (s.scenario == 3) {
    if (!f.nobuild.open_staged_read(staging, factor_file_name(s.OUTPUTDATA, s.purpose_code, "NOBL")))
      throw InputError("Unable to open output factor file: NOBL");
    const std::string project = data_file_name(s.OUTPUTDATA, s.purpose_code, "PROJ");
    f.project = staging.open(platform::native_path(project), s.background);
    f.project_name = project;
    if (!f.project)
      throw InputError(platform::with_cause("Unable to open output data file: " + project,
                                            staging.error_of(platform::native_path(project))));
  }
}

void close_pass_files(PassOutputFiles& f, bool output_pass) {
  const std::string trips = f.trips_name;
  // close_trip_file nulls f.trips, so the pointer is copied first to ask the file for its error
  // afterwards.
  platform::StagedFile* const trip_file = f.trips;
  if (!close_trip_file(f.trips))
    throw InputError(platform::with_cause("Unable to write output data file: " + trips, trip_file->error()));
  if (!output_pass) return;
  // The project file is closed with the purpose's other outputs: the summary
  // files at the end of the run read it.
  const std::string project = f.project_name;
  platform::StagedFile* const project_file = f.project;
  if (!close_trip_file(f.project))
    throw InputError(platform::with_cause("Unable to write output data file: " + project, project_file->error()));
  // A factor file that could not be written completely would hand the later
  // scenarios short factors.
  const std::string written = f.factors.path();
  if (!f.factors.close())
    throw InputError(platform::with_cause("Unable to write output factor file: " + written, f.factors.error()));
  // These two were only read, so a failed close loses no data and its result is not checked.
  f.existing.close();
  f.nobuild.close();
  settle();
}

}  // namespace tarvo::model
