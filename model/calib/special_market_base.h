// The special-market base files of the forecast: the start-up copy of the
// first base file onto the second, the completion of the second with the
// all-mode trips the existing scenario's application pass computes, and the
// growth program's re-run that grows the completed file for the no-build and
// build scenarios.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "model/run_messages.h"
#include "model/types.h"

namespace tarvo::model {

struct MODELCOMMON;
struct CalibrationState;
struct LoadTables;
struct SpecialMarketInputs;

// The second base file, open for update while the existing scenario's
// application pass runs.
struct SpecialMarketBaseFile {
  std::FILE* f = nullptr;
  std::string name;  // the second stem + ".bin"
  SpecialMarketBaseFile() = default;
  SpecialMarketBaseFile(const SpecialMarketBaseFile&) = delete;
  SpecialMarketBaseFile& operator=(const SpecialMarketBaseFile&) = delete;
  ~SpecialMarketBaseFile() { close(); }
  bool is_open() const { return f != nullptr; }
  bool close();  // false when buffered writes failed
};

// Both base-file keys are named.
bool base_files_named(const MODELCOMMON& mc);

// Start-up: copies the first base file's ".bin", ".dcb" and "FieldStatus.txt"
// onto the second's, replacing them; a copy that fails ends the run naming it.
void copy_special_market_base_files(MODELCOMMON& mc);

// Puts the staged copies of the second base file in place now, for the
// growth program that reads them by name.
void commit_special_market_base_files(MODELCOMMON& mc);

// Application pass, existing scenario: opens the second base file for update.
void open_special_market_base_file(MODELCOMMON& mc, SpecialMarketBaseFile& base);

// At a special-market pair of the existing scenario's application pass:
// record `record_number` (from 1) of the base file gets, for the purpose and
// each ownership class whose special-market input had no all-mode trips, the
// pair's modelled all-mode trips. Keys that differ from the pair's end the run.
// `special`: the start-up sums that say which classes had no all-mode trips.
void update_special_market_base_record(const SpecialMarketInputs& special, const RunMessages& say,
                                       SpecialMarketBaseFile& base, std::int64_t record_number,
                                       const std::string& p_key, const std::string& a_key, int PURP,
                                       const float PERSONTRIPSOUT2[3]);

// The same for the pair just modelled, with its all-mode person trips
// (PERSONTRIPSOUT2) and the running count of special-market records of the
// table pass; does nothing outside the existing scenario's application pass
// or when the base file is not open. For the zone-pair pass to call once
// per special-market pair, after the pair's mode choice.
void complete_special_market_base(SpecialMarketBaseFile& base, const CalibrationState& calib, const LoadTables& loads,
                                  const SpecialMarketInputs& special, const RunMessages& say,
                                  std::int64_t record_number, const std::string& p_key, const std::string& a_key);

// The growth program to start: YEARSCALE in the folder of the GrowExeFilename
// key, else YEARSCALE in own_folder; never looked up on the search path.
// Empty when neither exists; *tried lists the names looked at.
std::string growth_program(const std::string& grow_exe_key, const std::string& own_folder,
                           std::vector<std::string>* tried = nullptr);

// The folder this program was started from.
std::string own_program_folder();

// Start-up, when the run will re-grow its special markets: each growth
// control file's SpecialMktsOutFilename must name the file the no-build and
// build scenarios read (SpecialMktsFilename2); otherwise the run ends naming
// both, since the re-grown markets would never reach the forecast.
void check_growth_rerun_files(MODELCOMMON& mc);

// After the existing scenario of the application pass: closes the base file
// and, for a forecast year, runs the growth program on the two growth control
// files, checks each run, re-reads the grown special-market file and reports
// its totals. Any failure ends the run naming the program or the file.
void rerun_special_market_growth(MODELCOMMON& mc, SpecialMarketBaseFile& base);

}  // namespace tarvo::model
