/*
 * Prepares a special-market base file, fills it with modelled trips and, when set up, has an
 * outside growth program rebuild the special markets from it. The order matters: the base files
 * are first copied into the staging set, the copy is then opened and changed record by record in
 * the last pass of scenario 1, and it must be closed and committed under its own name before the
 * growth program reads it. The grown file is read back to renew the application-year sums and
 * print them. Failures are reported with the file concerned.
 */
#include "model/calib/special_market_base.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/fortran_format.h"
#include "common/fields.h"
#include "common/text.h"
#include "common/zonepair/special_market_record.h"
#include "model/inputs/input_lines.h"
#include "model/model_common.h"
#include "model/model_error.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace tarvo::model {
namespace zp = common::zonepair;
namespace fs = std::filesystem;

namespace {

std::string stem_name(const std::string& key, const std::string& suffix) {
  return platform::native_path(common::trim(key) + suffix);
}

bool executable_file(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool marked(const std::array<char, 12>& key) { return key[5] == '$'; }

std::string key_text(const std::array<char, 12>& key) { return std::string(key.data(), key.size()); }

// The special-market output stem a growth control file names ("" when the
// file does not open or names none). The file is read through the checked
// reader, as the growth program reads it: a damaged one ends the run here,
// named, instead of passing for one that names no output.
std::string grown_file_of(MODELCOMMON& mc, const std::string& control_file) {
  std::optional<std::vector<InputLine>> in;
  try {
    in = read_input_lines(control_file);
  } catch (const InputError& e) {
    model_error(mc, std::string("Growth control file: ") + e.what());
  }
  if (!in) return {};
  std::string stem;
  for (const InputLine& l : *in) {
    const std::string& line = l.text;
    // Blank lines, lines starting with ! or * and lines without a key before the equals sign are
    // passed over. Blanks and case in the key do not matter, and when the key is repeated the last
    // one holds.
    if (line.empty() || line[0] == '!' || line[0] == '*') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    std::string key;
    for (char ch : line.substr(0, eq))
      if (ch != ' ' && ch != '\t') key += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (key == "SPECIALMKTSOUTFILENAME") stem = common::trim(line.substr(eq + 1));
  }
  return stem.empty() ? std::string() : platform::native_path(stem + ".bin");
}

// The message text of the last line of a log, from its 23rd column.
std::string last_log_message(const std::string& log) {
  std::ifstream in(log);
  std::string line, last;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!common::trim(line).empty()) last = line;
  }
  // A last line of 22 characters or fewer holds no message; the empty text then fails the success
  // test in run_growth.
  return last.size() > 22 ? common::trim(last.substr(22)) : std::string();
}

// One growth run on one control file, checked on its own.
void run_growth(MODELCOMMON& mc, const std::string& program, const std::string& control_file) {
  // A run has to pass four tests: the program starts, returns 0, ends its log with the success
  // text and writes the grown file. The exit code alone is not enough.
  const std::string grown = grown_file_of(mc, control_file);
  if (grown.empty())
    model_error(mc, "Growth control file " + control_file + " cannot be read or names no special-market output");
  const std::string log = platform::native_path(common::trim(platform::get_env("TARVOLogfileDirectory")) +
                                                "yearscale.log");
  // Nothing left from an earlier run may pass for this run's results. The
  // earlier grown file stays until the growth program replaces it (a run
  // that fails keeps it); only a file the program wrote counts.
  struct stat before {};
  const bool had = ::stat(grown.c_str(), &before) == 0;
  std::error_code ec;
  fs::remove(log, ec);

  const std::vector<std::string> argv{program, control_file};
  mc.message(" Running " + platform::command_line_text(argv));
  int error = 0;
  const int code = platform::run_and_wait(argv, &error);
  if (code < 0)
    model_error(mc, "Unable to start growth program " + program + ": " + std::strerror(error));
  if (code != 0)
    model_error(mc, "Growth program " + program + " failed (exit code " + std::to_string(code) + ") on " +
                        control_file);
  if (last_log_message(log).rfind("Yearscale Successful", 0) != 0)
    model_error(mc, "Growth program " + program + " did not report success in " + log + " for " + control_file);
  struct stat after {};
  // An unchanged inode and modification time, to the nanosecond, mean the file was left alone.
  // Writing in place moves the time and replacing by rename brings another inode, so either way
  // counts as written.
  const bool same = had && ::stat(grown.c_str(), &after) == 0 && after.st_ino == before.st_ino &&
                    after.st_mtim.tv_sec == before.st_mtim.tv_sec && after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
  if (!fs::is_regular_file(grown) || same)
    model_error(mc, "Growth program " + program + " did not write its special market file " + grown);
}

bool rerun_due(const MODELCOMMON& mc) {
  const ControlSettings& c = mc.control;
  return base_files_named(mc) && !common::trim(c.GROWCTLFILENAME).empty() &&
         !common::trim(c.GROWEXEFILENAME).empty() && c.RUNYEAROPTION != 1;
}

// A whole copy of `from`, staged under the name `to`.
bool copy_staged(platform::StagingSet& staging, const std::string& from, const std::string& to) {
  platform::StagedFile* out = platform::file_exists(from) ? staging.open(to) : nullptr;
  if (!out) return false;
  const bool copied = platform::copy_into(from, *out);
  // The close comes first in the expression, so the staged file is closed even after a failed
  // copy, and a failed close also makes the result false.
  return out->close() && copied;
}

bool same_file_name(const std::string& a, const std::string& b) {
  std::error_code ea, eb;
  // Weakly canonical paths also work for a file that does not exist yet, as may be the case for
  // the grown file. If either path cannot be resolved, the comparison falls back on the spelling
  // alone.
  const fs::path ca = fs::weakly_canonical(a, ea), cb = fs::weakly_canonical(b, eb);
  return ea || eb ? fs::path(a).lexically_normal() == fs::path(b).lexically_normal() : ca == cb;
}

}  // namespace

// Compares the output named in each control file, the stem plus 2.ctl and 3.ctl, with the
// special-market file of the no-build scenario. A mismatch would let the growth runs succeed while
// the scenario went on reading another file, so it ends the run. An empty scenario file name
// matches no output.
void check_growth_rerun_files(MODELCOMMON& mc) {
  if (!rerun_due(mc)) return;
  const std::string reads = common::trim(mc.control.SPECIALMKTSFILENAME(Scenario::NoBuild));
  const std::string stem = common::trim(mc.control.GROWCTLFILENAME);
  for (const char* n : {"2.ctl", "3.ctl"}) {
    const std::string control_file = platform::native_path(stem + n);
    const std::string writes = grown_file_of(mc, control_file);
    // A control file that cannot be read is reported by the re-run itself.
    if (writes.empty() || (!reads.empty() && same_file_name(writes, platform::native_path(reads)))) continue;
    model_error(mc, "The special-market growth re-run writes " + writes + " (SpecialMktsOutFilename of " +
                        control_file + "), but the no-build and build scenarios read " +
                        (reads.empty() ? std::string("no file") : reads) +
                        " (SpecialMktsFilename2): name the same file in both");
  }
}

// Closing twice is harmless, since f is cleared and a file that is not open reports success. The
// flush and the error flag are read before fclose, which runs even when they fail, so a late write
// error still reaches the caller.
bool SpecialMarketBaseFile::close() {
  if (!f) return true;
  const bool ok = std::fflush(f) == 0 && !std::ferror(f);
  const bool closed = std::fclose(f) == 0;
  f = nullptr;
  return ok && closed;
}

bool base_files_named(const MODELCOMMON& mc) {
  return !common::trim(mc.control.SPECIALMKTSBASEFILE1).empty() &&
         !common::trim(mc.control.SPECIALMKTSBASEFILE2).empty();
}

void copy_special_market_base_files(MODELCOMMON& mc) {
  if (!base_files_named(mc)) return;
  for (const char* suffix : {".bin", ".dcb", "FieldStatus.txt"}) {
    const std::string from = platform::find_input(stem_name(mc.control.SPECIALMKTSBASEFILE1, suffix));
    const std::string to = stem_name(mc.control.SPECIALMKTSBASEFILE2, suffix);
    std::error_code ec;
    if (fs::equivalent(from, to, ec)) continue;  // the same file: nothing to copy
    // The copy is staged with the run's outputs: the existing scenario
    // completes it under its temporary name.
    if (!copy_staged(mc.files.staged, from, to))
      model_error(mc, "Unable to copy special market base file " + from + " to " + to);
  }
}

void commit_special_market_base_files(MODELCOMMON& mc) {
  for (const char* suffix : {".bin", ".dcb", "FieldStatus.txt"}) {
    const std::string name = stem_name(mc.control.SPECIALMKTSBASEFILE2, suffix);
    // Only names found in staging are committed; when both base names are the same file nothing
    // was copied, and there is nothing to commit.
    if (mc.files.staged.find(name) && !mc.files.staged.commit(name))
      model_error(mc, platform::with_cause("Unable to write output base special market file: " + name,
                                           mc.files.staged.error_of(name)));
  }
}

void open_special_market_base_file(MODELCOMMON& mc, SpecialMarketBaseFile& base) {
  base.close();
  base.name = stem_name(mc.control.SPECIALMKTSBASEFILE2, ".bin");
  // Opens the staged copy through read_path, in update mode so that the existing records stay; a
  // write mode would empty the file.
  base.f = std::fopen(mc.files.staged.read_path(base.name).c_str(), "r+b");
  if (!base.f)
    model_error(mc, platform::with_cause("Unable to open output base special market bin file: " + base.name, errno));
}

void update_special_market_base_record(const SpecialMarketInputs& special, const RunMessages& say,
                                       SpecialMarketBaseFile& base, std::int64_t record_number,
                                       const std::string& p_key, const std::string& a_key, int PURP,
                                       const float PERSONTRIPSOUT2[3]) {
  const std::string N = std::to_string(record_number);
  const long offset = static_cast<long>((record_number - 1) * static_cast<std::int64_t>(zp::kSpecMkt4YRecordLength));
  std::array<unsigned char, zp::kSpecMkt4YRecordLength> buf{};
  if (!base.f || record_number < 1 || std::fseek(base.f, offset, SEEK_SET) != 0 ||
      std::fread(buf.data(), 1, buf.size(), base.f) != buf.size())
    say.error("Unable to read record " + N + " from output base special market file: " + base.name);
  zp::SPECMKT4YRECORD r;
  zp::unpack(buf, r);
  const std::string rp = key_text(r.P_ZONE), ra = key_text(r.A_ZONE);
  // The record's keys are 12 characters, so the caller's keys are brought to 12 before comparing.
  // The check keeps trips from landing in another zone pair's record when the file and the
  // calculation are out of step.
  const std::string pk = common::format_text(p_key, 12), ak = common::format_text(a_key, 12);
  const std::string pair = rp + "-" + ra + " vs. " + pk + "-" + ak;
  if (rp != pk)
    say.error("Rec:" + common::format_i(record_number, 7) + " ProdZn mis-match in Spec Mkts Base file " + pair);
  if (ra != ak)
    say.error("Rec:" + common::format_i(record_number, 7) + " Attr Zn mis-match in Spec Mkts Base file " + pair);
  const auto& sums = special.SPECIALMARKETSSUM[0][0];
  // Each purpose has six sums, transit and total by ownership, and 2 * o - 1 picks the total:
  // purpose 2, ownership 3 reads slot 11 and writes SMVAL slot 24 + 5 = 29. Only a total of
  // exactly 0 lets the modelled trips in; the other values of the record go back as they were
  // read.
  for (int o = 1; o <= 3; ++o)
    if (sums[static_cast<std::size_t>(6 * (PURP - 1) + 2 * o - 1)] == 0.0)
      r.SMVAL[static_cast<std::size_t>(24 * (PURP - 1) + 2 * o - 1)] = PERSONTRIPSOUT2[o - 1];
  zp::pack(r, buf);
  // The read has moved the position past the record, so the write must seek back; C also requires
  // a seek between reading and writing on one stream. The flush brings write errors out at this
  // record.
  if (std::fseek(base.f, offset, SEEK_SET) != 0 || std::fwrite(buf.data(), 1, buf.size(), base.f) != buf.size() ||
      std::fflush(base.f) != 0)
    say.error(platform::with_cause("Unable to write record " + N + " to output base special market file: " + base.name,
                                   errno != 0 ? errno : EIO));
}

void complete_special_market_base(SpecialMarketBaseFile& base, const CalibrationState& calib, const LoadTables& loads,
                                  const SpecialMarketInputs& special, const RunMessages& say,
                                  std::int64_t record_number, const std::string& p_key, const std::string& a_key) {
  // The base is completed only in the pass after the NITER iterations and only for scenario 1;
  // other passes and scenarios leave the file alone.
  if (!base.is_open() || calib.ITER != calib.NITER + 1 || calib.k != 1) return;
  const int PURP = calib.PURP;
  if (PURP < 1 || PURP > kRunPurposes) return;
  float trips[3];
  for (int o = 1; o <= 3; ++o) trips[o - 1] = loads.PERSONTRIPSOUT2(static_cast<Own>(o));
  update_special_market_base_record(special, say, base, record_number, p_key, a_key, PURP, trips);
}

// Only the folder of the key is used; the file name is always YEARSCALE. That folder goes before
// the program's own, a key without a folder leaves just the second, and tried collects the paths
// for the caller's error message. An empty result means no candidate is an executable regular
// file.
std::string growth_program(const std::string& grow_exe_key, const std::string& own_folder,
                           std::vector<std::string>* tried) {
  const fs::path key(platform::native_path(common::trim(grow_exe_key)));
  std::vector<std::string> candidates;
  if (key.has_parent_path()) candidates.push_back(platform::join_path(key.parent_path().string(), "YEARSCALE"));
  candidates.push_back(platform::join_path(own_folder, "YEARSCALE"));
  for (const std::string& c : candidates) {
    if (tried) tried->push_back(c);
    if (executable_file(c)) return c;
  }
  return {};
}

std::string own_program_folder() {
  std::error_code ec;
  // On Linux this link names the running program's file, so the result does not depend on the
  // folder it was started from; if the link cannot be read, the current folder is used.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? platform::current_folder() : self.parent_path().string();
}

void rerun_special_market_growth(MODELCOMMON& mc, SpecialMarketBaseFile& base) {
  const ControlSettings& c = mc.control;
  if (!base_files_named(mc)) return;
  if (!base.close())
    model_error(mc, platform::with_cause("Unable to write output base special market file: " + base.name,
                                         errno != 0 ? errno : EIO));
  if (!rerun_due(mc)) return;
  check_growth_rerun_files(mc);
  // The growth program reads the completed base file by its own name.
  commit_special_market_base_files(mc);

  std::vector<std::string> tried;
  const std::string program = growth_program(c.GROWEXEFILENAME, own_program_folder(), &tried);
  if (program.empty()) {
    std::string names;
    for (const std::string& t : tried) names += (names.empty() ? "" : ", ") + t;
    model_error(mc, "Growth program YEARSCALE not found (looked for " + names + ")");
  }
  const std::string stem = common::trim(c.GROWCTLFILENAME);
  run_growth(mc, program, platform::native_path(stem + "2.ctl"));
  run_growth(mc, program, platform::native_path(stem + "3.ctl"));

  const std::string grown = platform::find_input(common::trim(c.SPECIALMKTSFILENAME(Scenario::NoBuild)));
  std::FILE* in = std::fopen(grown.c_str(), "rb");
  if (!in) model_error(mc, " input special market .bin file not found: " + grown);
  auto& sums = mc.inputs.special_markets.SPECIALMARKETSSUM[0][1];
  sums.fill(0.0);
  const std::string type = common::UPPER(common::trim(c.SPECIALMKTSTYPE));
  std::array<unsigned char, zp::kSpecMktRecordLength> buf{};
  for (;;) {
    // Only zero bytes at the end of the file make a proper end; a partial record or a read error
    // takes the second branch and ends the run.
    const std::size_t got = std::fread(buf.data(), 1, buf.size(), in);
    if (got == 0 && std::feof(in)) break;
    if (got != buf.size()) {
      std::fclose(in);
      model_error(mc, " input special market .bin file is cut short: " + grown);
    }
    zp::SPECMKTRECORD r;
    zp::unpack(buf, r);
    // SPECIAL counts a record with either zone marked, while INCREMENTAL and TYPE2 SPEC need both;
    // any other type counts none, and the sums stay 0.
    bool counts = false;
    if (type == "SPECIAL") counts = marked(r.P_ZONE) || marked(r.A_ZONE);
    else if (type == "INCREMENTAL" || type == "TYPE2 SPEC") counts = marked(r.P_ZONE) && marked(r.A_ZONE);
    if (!counts) continue;
    // Summed as the table pass sums them (rounded to single precision at
    // every record), since the completeness check compares the two exactly.
    for (std::size_t i = 0; i < sums.size(); ++i) sums[i] = static_cast<float>(sums[i] + r.VALUES[i]);
  }
  std::fclose(in);

  TextFile& out = mc.files.RESULTSREPORT;
  out.line();
  out.line("Summary of Special Market Trips for Application Year: " + c.RUNYEARNAME);
  out.line(" (Updated--After Re-running Yearscale)");
  out.line("            --------HBW-------  --------HBO-------- --------NHB--------");
  out.line("Autos Owned   Transit   Total    Transit    Total    Transit   Total");
  out.line("=========== ========= ========= ========= ========= ========= =========");
  // The sums lie by purpose, then ownership, then transit before total: purpose 2, ownership 3,
  // total is slot 6 + 4 + 1 = 11. The cast cuts off fractions.
  for (int o = 1; o <= 3; ++o) {
    std::string row = common::format_text(OWNNAME(static_cast<Own>(o)), 11);
    for (int p = 1; p <= 3; ++p)
      for (int m = 1; m <= 2; ++m)
        row += common::format_i(static_cast<std::int64_t>(sums[static_cast<std::size_t>(6 * (p - 1) + 2 * (o - 1) + m - 1)]), 10);
    out.line(row);
  }
}

}  // namespace tarvo::model
