// The user-benefit exchange files of the application pass: the zone
// equivalence file (once per run) and, per scenario and purpose, a trip file
// of zone-pair records by car-ownership segment. Earlier passes only count
// their records.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/benefits/ub_trip_file.h"
#include "platform/staged_file.h"

namespace tarvo::model {

struct MODELCOMMON;
struct ScenarioZones;

namespace benefits {

// The form chosen by the control file's switches (0 off, 1 binary, 2
// version 2, 3 text); nullopt when the output is off.
std::optional<UBForm> ub_form(int QUORIXFORM);

// STEM // "Quorix.eqv" and STEM // purpose code // scenario file code //
// "Quorix.txt" (text) or "Quorix.bin" (binary forms).
std::string equivalence_file_name(const std::string& stem);
std::string trip_file_name(const std::string& stem, int purpose, int scenario, UBForm form);

// The equivalence lines of scenario 1's zones in sorted order: "DIST ", the
// district (I2), " = ", the zone number, and the zone's 20-character key from
// column 81. TAZINDEX2 gets, for each sorted position found, the position of
// the key that found it.
std::vector<std::string> equivalence_lines(const ScenarioZones& zones, std::vector<std::int32_t>& TAZINDEX2);

// Records of one purpose pass, held until the pass ends; they grow as they
// arrive.
struct Collected {
  UBRECORD record;
  std::int64_t number = 0;  // arrival order, the last sort key
};

struct UserBenefitOutput {
  std::int64_t count = 0;          // records of the current purpose pass
  std::int64_t largest_count = 0;  // largest count of the earlier passes
  std::vector<Collected> records;
  std::vector<std::int32_t> TAZINDEX2;
  // The trip file of the pass being written (staged with the run's outputs).
  platform::StagedFile* file = nullptr;
  std::string file_name;
  UBForm form = UBForm::Binary;
  UBHEADER header;
  bool writing = false;  // the application pass writes; earlier passes count

  // Collection of one record of the pass (the values come from the mode
  // choice); counted in every pass, kept only when the pass writes.
  void add(std::int16_t pzone, std::int16_t azone, std::int16_t segment, const std::array<float, kUBValues>& values);
};

// Start of a purpose pass (before the table is opened): in the application
// pass with the output on, the equivalence file (scenario 1, purpose 1), the
// trip file opened and its head written. Every pass clears the count.
void begin_user_benefit_pass(MODELCOMMON& mc, int scenario, int purpose);
// End of a purpose pass: the records sorted by production zone, attraction
// zone, segment and arrival, written, and the head's count made the real
// one; the file is closed. Earlier passes keep the largest count.
void end_user_benefit_pass(MODELCOMMON& mc, int scenario);

}  // namespace benefits
}  // namespace tarvo::model
