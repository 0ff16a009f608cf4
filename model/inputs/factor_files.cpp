#include "model/inputs/factor_files.h"

#include <chrono>
#include <thread>

#include "common/text.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tarvo::model {

namespace {

void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

}  // namespace

std::string_view scenario_file_tag(int scenario) {
  static constexpr std::string_view tags[] = {"EXST", "NOBL", "BLD-"};
  return scenario >= 1 && scenario <= 3 ? tags[scenario - 1] : std::string_view{};
}

std::string factor_file_name(const std::string& stem, std::string_view purpose_code, std::string_view tag) {
  return common::trim(stem) + std::string(purpose_code) + std::string(tag) + "factors.bin";
}

std::string data_file_name(const std::string& stem, std::string_view purpose_code, std::string_view tag) {
  return common::trim(stem) + std::string(purpose_code) + std::string(tag) + ".skr";
}

bool FactorFile::open_write(const std::string& path) {
  path_ = platform::native_path(path);
  f_.reset(std::fopen(path_.c_str(), "wb"));
  return f_ != nullptr;
}

bool FactorFile::open_read(const std::string& path) {
  path_ = platform::find_input(path);
  f_.reset(platform::file_exists(path_) ? std::fopen(path_.c_str(), "rb") : nullptr);
  return f_ != nullptr;
}

bool FactorFile::write(std::span<const unsigned char, kFactorRecordLength> record) {
  return f_ && std::fwrite(record.data(), 1, record.size(), f_.get()) == record.size();
}

bool FactorFile::read(std::span<unsigned char, kFactorRecordLength> record) {
  if (!f_) return false;
  const std::size_t got = std::fread(record.data(), 1, record.size(), f_.get());
  if (got == 0) return false;
  if (got != record.size()) throw InputError("Factor file record cut short: " + path_);
  return true;
}

bool FactorFile::read_at(std::int64_t n, std::span<unsigned char, kFactorRecordLength> record) {
  if (!f_ || n < 1) return false;
  if (std::fseek(f_.get(), static_cast<long>((n - 1) * static_cast<std::int64_t>(kFactorRecordLength)), SEEK_SET) != 0)
    return false;
  return read(record);
}

bool FactorFile::close() {
  if (!f_) return true;
  const bool ok = std::fclose(f_.release()) == 0;
  return ok;
}

void open_pass_files(const PassFileSettings& s, PassOutputFiles& f) {
  const std::string_view tag = scenario_file_tag(s.scenario);
  if (s.scenario == 3 && s.data_dictionary) s.data_dictionary("PROJ");
  if (common::trim(s.OUTPUTDATA).empty()) return;
  if (s.data_dictionary) s.data_dictionary(tag);
  if (s.factor_dictionary) s.factor_dictionary(tag);
  const std::string trips = data_file_name(s.OUTPUTDATA, s.purpose_code, tag);
  f.trips.reset(std::fopen(platform::native_path(trips).c_str(), "wb"));
  if (!f.trips) throw InputError("Unable to open output data file: " + trips);
  settle();
  if (!f.factors.open_write(factor_file_name(s.OUTPUTDATA, s.purpose_code, tag)))
    throw InputError("Unable to open output factor file: " + std::string(tag));
  if (s.scenario >= 2 && !f.existing.open_read(factor_file_name(s.OUTPUTDATA, s.purpose_code, "EXST")))
    throw InputError("Unable to open output factor file: EXST");
  if (s.scenario == 3) {
    if (!f.nobuild.open_read(factor_file_name(s.OUTPUTDATA, s.purpose_code, "NOBL")))
      throw InputError("Unable to open output factor file: NOBL");
    const std::string project = data_file_name(s.OUTPUTDATA, s.purpose_code, "PROJ");
    f.project.reset(std::fopen(platform::native_path(project).c_str(), "wb"));
    if (!f.project) throw InputError("Unable to open output data file: " + project);
  }
}

void close_pass_files(PassOutputFiles& f, bool output_pass) {
  f.trips.reset();
  if (!output_pass) return;
  // A factor file that could not be written completely would hand the later
  // scenarios short factors.
  const std::string written = f.factors.path();
  if (!f.factors.close()) throw InputError("Unable to write output factor file: " + written);
  f.existing.close();
  f.nobuild.close();
  settle();
}

}  // namespace tarvo::model
