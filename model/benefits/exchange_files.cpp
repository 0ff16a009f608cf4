/*
 * Collects the user-benefit records of a purpose pass and, in the application pass, turns them
 * into staged files. begin_user_benefit_pass resets the state shared through mc.benefits and
 * decides whether the pass writes; add then counts each record and keeps it only when writing;
 * end_user_benefit_pass sorts, writes and closes, or just folds the count into largest_count. The
 * calls must come in that order, because the header and the open file set up at the start are used
 * again at the end. The file name helpers serve the analysis too, so writer and reader agree on
 * names.
 */
#include "model/benefits/exchange_files.h"

#include <algorithm>
#include <cerrno>
#include <tuple>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/inputs/startup_inputs.h"
#include "model/model_common.h"
#include "model/model_error.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tarvo::model::benefits {

std::optional<UBForm> ub_form(int QUORIXFORM) {
  switch (QUORIXFORM) {
    case 1: return UBForm::Binary;
    case 2: return UBForm::Version2;
    case 3: return UBForm::Text;
    default: return std::nullopt;
  }
}

std::string equivalence_file_name(const std::string& stem) { return common::rtrim(stem) + "Quorix.eqv"; }

std::string trip_file_name(const std::string& stem, int purpose, int scenario, UBForm form) {
  // Both binary forms end in Quorix.bin, so the name does not tell version 1 from version 2; the
  // reader learns that from the tag inside the file.
  return common::rtrim(stem) + std::string(OUTPURPNAME(static_cast<Purpose>(purpose))) +
         std::string(CITYFILECODE(static_cast<Scenario>(scenario))) +
         (form == UBForm::Text ? "Quorix.txt" : "Quorix.bin");
}

std::vector<std::string> equivalence_lines(const ScenarioZones& zones, std::vector<std::int32_t>& TAZINDEX2) {
  const std::vector<std::string>& names = zones.TAZNAME;
  // Zero marks a sorted position that no key reached; positions stored below start at 1.
  TAZINDEX2.assign(names.size(), 0);
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string key = names[i];
    // The lookup uses a zero in place of a blank fourth character. With the sorted names "ABC 12"
    // and "ABC012" both look up index 1: TAZINDEX2[1] becomes 1 and then 2, TAZINDEX2[0] stays 0,
    // and two lines are produced.
    if (key.size() >= 4 && key[3] == ' ') key[3] = '0';
    // The binary search relies on TAZNAME being in ascending order.
    const auto at = std::lower_bound(names.begin(), names.end(), key);
    if (at == names.end() || *at != key) continue;  // keys not found get no line
    const auto p = static_cast<std::size_t>(at - names.begin());
    TAZINDEX2[p] = static_cast<std::int32_t>(i + 1);
    const std::int32_t zone = zones.TAZINDEX[p];
    const int district = zones.record(zone).TAZDISTRICT;
    // District 7 and zone 42 give "DIST  7 = 42", padded to 80 characters. The key is added as it
    // stands in TAZNAME, without the zero put in for the lookup.
    lines.push_back(common::pad("DIST " + common::format_i(district, 2) + " = " +
                                    common::trim(common::format_i(zone, 6)),
                                80) +
                    names[i]);
  }
  return lines;
}

void UserBenefitOutput::add(std::int16_t pzone, std::int16_t azone, std::int16_t segment,
                            const std::array<float, kUBValues>& values) {
  // Incremented before the test, so passes that do not write still get a count, and arrival
  // numbers start at 1.
  ++count;
  if (!writing) return;
  Collected c;
  c.record.PZONE = pzone;
  c.record.AZONE = azone;
  c.record.SEGNO = segment;
  c.record.VALUES = values;
  c.number = count;
  records.push_back(c);
}

namespace {

// With NITER at 10, the application pass is the one where ITER is 11.
bool application_pass(const MODELCOMMON& mc) { return mc.calib.ITER == mc.calib.NITER + 1; }

std::string_view alternative(int scenario) {
  return scenario == 1 ? "Existing" : scenario == 2 ? "No Build" : "Build";
}

// `error`: the system's cause.
[[noreturn]] void cannot_write(MODELCOMMON& mc, int scenario, int error) {
  // model_error does not return, so the partial file is dropped and the pointer cleared before it
  // is called.
  if (mc.benefits.file) mc.benefits.file->discard();
  mc.benefits.file = nullptr;
  model_error(mc, platform::with_cause("Unable to open output quorix file: " +
                                           std::string(CITYFILECODE(static_cast<Scenario>(scenario))),
                                       error != 0 ? error : EIO));
}

}  // namespace

void begin_user_benefit_pass(MODELCOMMON& mc, int scenario, int purpose) {
  UserBenefitOutput& ub = mc.benefits;
  // Reset ahead of the early return, so that a pass that only counts cannot inherit records or the
  // writing flag from the pass before.
  ub.count = 0;
  ub.records.clear();
  ub.writing = false;
  const auto form = ub_form(mc.control.QUORIXFORM);
  if (!form || !application_pass(mc)) return;
  const std::string& stem = mc.control.OUTPUTDATA;

  if (scenario == 1 && purpose == 1) {
    const std::string name = equivalence_file_name(stem);
    std::string text;
    for (const std::string& line : equivalence_lines(mc.inputs.zones.city[0], ub.TAZINDEX2)) text += line + "\n";
    if (!platform::write_staged_text(mc.files.staged, platform::native_path(name), text))
      cannot_write(mc, scenario, mc.files.staged.error_of(platform::native_path(name)));
  }

  ub.form = *form;
  ub.file_name = trip_file_name(stem, purpose, scenario, *form);
  ub.file = mc.files.staged.open(platform::native_path(ub.file_name));
  if (!ub.file) cannot_write(mc, scenario, mc.files.staged.error_of(platform::native_path(ub.file_name)));
  // The header stays in mc.benefits because the end of the pass needs the same values to find the
  // Info line again.
  UBHEADER& h = ub.header;
  h.NFILEZONE = static_cast<std::int32_t>(mc.inputs.zones.city[static_cast<std::size_t>(scenario - 1)].NTAZ());
  h.NFILESEG = 3;
  h.RFILECOEFT = static_cast<float>(mc.control.IVTTCOEFFICIENT);
  // Transit and auto share the one in-vehicle coefficient from the control data.
  h.RFILECOEFA = h.RFILECOEFT;
  h.CFILEPURP = common::pad(OUTPURPNAME(static_cast<Purpose>(purpose)), 6);
  h.CFILETOD = "Allday";
  h.CFILEALT = common::pad(alternative(scenario), 60);
  // The text head's count is written now and made the real one at the end.
  if (!write_head(ub.file->get(), ub.form, h, 0)) cannot_write(mc, scenario, errno);
  // Set last, so add keeps records only once the file is open and its head is written.
  ub.writing = true;
}

void end_user_benefit_pass(MODELCOMMON& mc, int scenario) {
  UserBenefitOutput& ub = mc.benefits;
  if (!ub.writing) {
    ub.largest_count = std::max(ub.largest_count, ub.count);
    return;
  }
  // std::sort is not stable; the arrival number as last key keeps records with equal zones and
  // segment in the order they came.
  std::sort(ub.records.begin(), ub.records.end(), [](const Collected& a, const Collected& b) {
    return std::tie(a.record.PZONE, a.record.AZONE, a.record.SEGNO, a.number) <
           std::tie(b.record.PZONE, b.record.AZONE, b.record.SEGNO, b.number);
  });
  std::FILE* f = ub.file->get();
  bool ok = true;
  // After the first failure the remaining records are skipped, and so is the patch of the count.
  for (const Collected& c : ub.records) ok = ok && write_record(f, ub.form, c.record);
  if (ub.form == UBForm::Text) ok = ok && patch_text_info(f, ub.header, static_cast<std::int64_t>(ub.records.size()));
  if (!ok) ub.file->note_error(errno != 0 ? errno : EIO);
  // Complete: the benefit analysis reads it under its temporary name.
  ok = ub.file->close() && ok;
  const int error = ub.file->error();
  // The error code is copied out before the pointer goes, and the state is reset before
  // model_error leaves the function.
  ub.file = nullptr;
  ub.writing = false;
  ub.records.clear();
  ub.records.shrink_to_fit();
  if (!ok)
    model_error(mc, platform::with_cause("Unable to write output quorix file: " +
                                             std::string(CITYFILECODE(static_cast<Scenario>(scenario))),
                                         error));
}

}  // namespace tarvo::model::benefits
