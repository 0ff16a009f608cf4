// Reading the records of the zone-to-zone input in either form: the zone
// keys and the journey-to-work flows that the passes use.
#pragma once

#include <array>
#include <string>

#include "growth/growth_run.h"

namespace growth {

struct InputRecord {
  std::string line;                       // text form: the line as read
  common::zonepair::BinaryRecordBytes raw{};  // binary form: the packed record
  std::string pkey, akey;                 // 12-character zone keys
  std::array<float, 16> jtw{};            // JTW_NM_0 .. JTW_All_ALL
};

// Reads the next record; false at the end of the table. first_flow is the
// first of the 16 flows that the caller needs (12 = JTW_All_0 for pass 1).
// A text value that is not a number throws Fatal; a short last binary record
// ends the table and sets *partial.
bool read_input_record(GrowthRun& run, InputRecord& r, long long record_no, int first_flow, bool* partial);

}  // namespace growth
