// MODELCOMMON: everything one model run holds, owned by the run routine and
// passed by reference to every phase. Its member groups follow what fills
// them: the control file, the start-up inputs, the market of the zone pair
// being worked, the choice results, the loads and tables, and the
// calibration state carried from pass to pass. Tables are sized at start-up
// to the run's own zones, stations and records.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/shell.h"
#include "common/thread_pool.h"
#include "model/control/control_settings.h"
#include "model/benefits/exchange_files.h"
#include "model/calib/district_calibration.h"
#include "model/calib/station_groups.h"
#include "model/choice/choice_results.h"
#include "model/inputs/startup_inputs.h"
#include "model/loads/load_tables.h"
#include "model/market/census_flows.h"
#include "model/output/output_tables.h"
#include "model/pair/pair_market.h"
#include "model/report/headers.h"
#include "model/report/text_file.h"
#include "model/held_steps.h"
#include "model/run_drops.h"
#include "model/run_messages.h"
#include "model/stations/path_stations.h"
#include "model/types.h"

namespace tarvo::model {

class LegLoadsThread;

// The run's text outputs on their fixed units, with the report numbering.
struct RunFiles {
  // Every file the run writes, put in place together when it completes
  // (declared first: the files below hold places in it).
  platform::StagingSet staged;
  TextFile RESULTSREPORT;  // unit 6: the results report
  TextFile UTILITIES;      // unit 7: the utilities file
  TextFile DETAIL;         // unit 10: the utility-detail file
  ReportHead head;
  std::string LABEL;       // application label of the run
  // Where section 1 shows the trip rates in force for HBW, HBO and NHB, to be
  // completed once the targets have adjusted them (-1: not written).
  std::array<long, 3> RATESINFORCE{-1, -1, -1};
  // Where the table of contents lists section 2's entries from the first
  // calibration pass on, and for how many passes, to be corrected once the
  // station counts fix the passes (at -1: not written).
  struct ContentsPasses {
    long at = -1, length = 0;
    int passes = 0;
  } CONTENTSPASSES;
};


// The pass loop and the values carried between passes.
struct CalibrationState {
  int ITER = 0;       // pass being run, 1 .. NITER + 1
  int NITER = 0;      // calibration passes; NITER + 1 is the application pass
  int LASTFLAG = 0;   // 1 while the last pass that runs is under way
  int k = 0;          // scenario of the pass being run
  int PURP = 0;       // purpose being run
  int STEP = 0;       // district-calibration step of the purpose
  int FIRSTSTEP = 1;  // the purpose's first step: 1 when it is calibrated, else its last
  std::string ITERLABEL;  // label of the pass
  // Passes that ran, in order (for the end-of-run summary).
  std::vector<int> passes_run;
  // Every read of a zone-to-zone table the passes asked for: pass,
  // scenario, purpose, district-calibration step.
  struct TableRead {
    int ITER, k, PURP, STEP;
  };
  std::vector<TableRead> zone_table_reads;
  DistrictCalibrationState district;  // district constants, targets, base file
  GroupCalibrationState group;        // station-group and district factors, group-for-group sums
};

struct MODELCOMMON {
  // The shell's message list, log and Cancel (null in tests without a shell).
  common::SHELLGLOBALS* shell = nullptr;
  std::string PARMFILENAME;     // the control file
  std::string PROGRAMTITLE;     // version text

  ControlSettings control;
  StartupInputs inputs;
  PairMarket market;
  MarketTotals totals;           // census sums and trip factors of the run
  PathStations stations;         // path stations and station-group factors of the pair
  benefits::UserBenefitOutput benefits;  // user-benefit exchange files
  ChoiceResults choice;
  LoadTables loads;
  OutputTables outputs;          // project tables and output files of the pass
  CalibrationState calib;
  RunFiles files;
  RunDrops drops;                // what the run left out, by kind

  // Scenarios of the run and the all-scenario slot (0 when there is none).
  int scenarios() const { return control.NCITY; }
  int all_slot() const { return all_scenario_slot(control); }
  // The 3-character report code of a scenario slot ("ALL" for the sum slot).
  std::string_view CITYCODE(int slot) const { return scenario_code(control, slot); }

  // While a block of pairs is read: where its messages, trace lines and
  // fatal errors wait for their turn (null otherwise). Each thread has its
  // own, so that a table read on a thread of its own holds its messages
  // while this thread writes those of the records before.
  static inline thread_local std::vector<HeldStep>* held = nullptr;
  // Threads of the mode choice (0 until TARVO_THREADS is read) and their
  // pool, made by the first zone-pair pass that uses it.
  int threads = 0;
  std::shared_ptr<common::OrderedPool> pool;
  // The zone-pair pass's block of prepared pairs, kept from table to table
  // so that its buffers are made once.
  std::shared_ptr<void> pair_block;
  // While a threaded zone-pair pass runs: the thread that adds the legs'
  // loads of its transit cells (null: they are added where they are worked).
  LegLoadsThread* legs = nullptr;

  // Messages of a run without a shell (tests), in order.
  std::vector<std::string> messages;

  // Where the run's steps report (see RunMessages).
  RunMessages say() { return {shell, messages}; }
  // A numbered message in the list and the log.
  void message(std::string_view text);
  // A plain line in the log.
  void log_line(std::string_view text);
};

// Where the run reads a file it may have written itself: while staged, under
// its temporary name; otherwise looked up as an input.
std::string staged_or_input(const MODELCOMMON& mc, const std::string& name);

}  // namespace tarvo::model
