// The state of one growth run: the control values, the zone table, the
// per-pair work tables and the sums that the phases hand on to each other.
// One instance is owned by the run routine and passed to every phase.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/zonepair/zone2zone_record.h"
#include "growth/report.h"
#include "platform/staged_file.h"
#include "platform/stream_buffer.h"

namespace growth {

inline constexpr int kMaxZoneEntries = 9000;    // zones of the factor table plus the end entry
inline constexpr int kMaxCloneRecords = 10000;
inline constexpr int kMaxCloneGroups = 200;
inline constexpr int kDistrictSlots = 100;      // districts 1..99, 100 = totals
inline constexpr std::string_view kEndZone = "999999999999";

// A fatal error of the run: the text of its box, and for a few failures a
// second box that follows it.
struct Fatal {
  std::string text;
  std::string second;
  bool usage = false;  // the arguments were unusable: the usage line follows
};

// Where a run reports besides its report file; the program binds these to the
// shell, tests to recorders.
struct RunHooks {
  std::function<void(std::string_view)> message;   // numbered message (WRITEMESSAGE)
  std::function<void(std::string_view)> log_line;  // a plain line straight into the log
  std::function<void(std::string_view)> warning;   // a box titled "Error" that the run waits for
};

struct ControlValues {
  std::string FACTORFILENAME, INPUTZONE2ZONEFILENAME, OUTPUTZONE2ZONEFILENAME, HOMEDISTRICTFILENAME,
      WORKDISTRICTFILENAME, PRINTFILE, SCRATCHFILE, SPECIALMKTSINFILENAME, SPECIALMKTSOUTFILENAME;
  bool DOSPECIALMKTS = false;
  std::array<std::int16_t, 72> FIELDSTATUS{};
  int BALANCE = 2;
  int FACTORLEVEL = 1;
  std::int16_t RUNYEAROPTION = 1;
  std::int16_t NITERATIONS = 0;
  std::int16_t NSPECIALITERATIONS = 10;
  float AUTODELAYBUSADJFRAC = 1.0f;
  bool SPECIALSESMOOTH = false;
  bool SPECIALMKTSONLY = false;
  std::string BaseYearLabel = "Y2000";
};

struct CloneRecord {
  std::string CloneText;  // 12 characters
  std::string CloneZone;  // 12 characters
};

// Per-zone values; vectors are indexed 1..ZoneCount (entry 0 unused).
struct ZoneTable {
  int ZoneCount = 0;
  std::vector<std::string> ZoneID;
  std::vector<std::array<double, 2>> ZoneProd, ZoneAttr, ZoneProdCurrent, ZoneAttrCurrent;
  std::vector<std::array<std::int16_t, 2>> ZoneDistrict, ZoneFactorDistrict, ZoneCloneGroup;
  std::vector<std::array<float, 2>> ZoneLat, ZoneLon;
  // Sorted keys with their zone positions.
  std::vector<std::pair<std::string, int>> keys;
  int NDistricts = 0;

  void resize(int count);
  // Zone position of a 12-character key, or 0 when absent.
  int find(std::string_view key) const;
  // Zone position, or the end entry ZoneCount when absent.
  int find_or_end(std::string_view key) const {
    int z = find(key);
    return z ? z : ZoneCount;
  }
};

struct DistDist {
  // (block 1..3, home 1..100, work 1..100)
  std::vector<double> cells = std::vector<double>(3 * 101 * 101, 0.0);
  double& at(int block, int h, int w) { return cells[(static_cast<std::size_t>(block - 1) * 101 + h) * 101 + w]; }
  double at(int block, int h, int w) const { return cells[(static_cast<std::size_t>(block - 1) * 101 + h) * 101 + w]; }
};

// The two per-pair tables, allocated once the zone count is known.
struct PairTables {
  int n = 0;
  std::vector<float> flow;          // CTPPFlow (p, a)
  std::vector<std::int32_t> iflow;  // CTPPiFlow (p, a, k): 32 bits, as car-group sums can pass 32767
  float& F(int p, int a) { return flow[static_cast<std::size_t>(p - 1) * n + (a - 1)]; }
  float F(int p, int a) const { return flow[static_cast<std::size_t>(p - 1) * n + (a - 1)]; }
  std::int32_t& I(int k, int p, int a) {
    return iflow[(static_cast<std::size_t>(p - 1) * n + (a - 1)) * 4 + (k - 1)];
  }
  std::int32_t I(int k, int p, int a) const {
    return iflow[(static_cast<std::size_t>(p - 1) * n + (a - 1)) * 4 + (k - 1)];
  }
};

struct CloneSums {
  int groups = 0, zones = 0;
  std::vector<float> CGROWFLOW, CGCOLFLOW;           // (g, z)
  std::vector<std::int32_t> CGROWSEG, CGCOLSEG;      // (g, k, z)
  std::vector<float> CGROWTOTAL, CGCOLTOTAL, CGPOP, CGEMP;  // (g)
  void allocate(int g, int z);
  float& rowflow(int g, int z) { return CGROWFLOW[static_cast<std::size_t>(g - 1) * zones + (z - 1)]; }
  float& colflow(int g, int z) { return CGCOLFLOW[static_cast<std::size_t>(g - 1) * zones + (z - 1)]; }
  std::int32_t& rowseg(int g, int k, int z) {
    return CGROWSEG[(static_cast<std::size_t>(g - 1) * 4 + (k - 1)) * zones + (z - 1)];
  }
  std::int32_t& colseg(int g, int k, int z) {
    return CGCOLSEG[(static_cast<std::size_t>(g - 1) * 4 + (k - 1)) * zones + (z - 1)];
  }
};

// The open tables of the zone-to-zone input and the grown output.
struct TableFiles {
  common::zonepair::TableForm form = common::zonepair::TableForm::Text;
  float CellLimit = 99999.99f;
  std::string InputDictName, OutputDictName, InputStopListName, InputTripListName, OutputStopListName,
      OutputTripListName;
  std::string OutputPlaceholderName;  // the output name as the control file gave it
  std::FILE* input = nullptr;
  platform::StreamBuffer input_buffer;  // the input's, until it is closed
  // Grown outputs, written under temporary names and put in place together
  // once the grown table is complete.
  platform::StagedFile placeholder, dictionary, stop_list, trip_list, output;
  ~TableFiles();
};

struct GrowthRun {
  RunHooks hooks;
  ControlValues c;
  std::string PARMFILENAME;
  std::vector<CloneRecord> clones;
  std::vector<std::string> CloneGroupName;  // 1-based, entry 0 unused
  int NCloneGroups() const { return static_cast<int>(CloneGroupName.size()) - 1; }
  ZoneTable z;
  TableFiles t;
  Report report;
  std::vector<std::array<int, 10>> NearZone;  // (zone)[k]; 0 = none
  DistDist dd;
  std::array<int, 101> DistrictLabel{};
  std::vector<std::array<double, 2>> FDISTPOP, FDISTEMP, DISTPOP, DISTEMP;
  PairTables pairs;
  CloneSums cg;
  // Cloning and goals
  std::vector<double> ZONEROWTOTAL, ZONECOLTOTAL, CLONEROWTOTAL, CLONECOLTOTAL;
  std::vector<std::array<double, 2>> ZONEPOPORIG, ZONEEMPORIG;
  double CLONETOTAL = 0;
  std::array<double, 2> RegionalPopulation{}, RegionalEmployment{}, FactorIdPopTotal{}, FactorIdEmpTotal{};
  std::vector<double> ProductionGoal, AttractionGoal;
  double ProductionGoalSum = 0, AttractionGoalSum = 0;
  // Balancing and factoring
  double ProductionBalancingFactor = 1, AttractionBalancingFactor = 1;
  std::vector<double> FactoredRowTotal, FactoredColTotal;
  double FactoredGrandTotal = 0;
  // Records whose zone key was not in the zone table, by pass.
  long long unknown_keys_pass1 = 0, unknown_keys_pass2 = 0;
  // The zones of the district files, sorted: with the factor file's, the
  // zones of the project.
  std::vector<std::string> district_zones;
  bool project_zone(std::string_view key) const;

  GrowthRun() { CloneGroupName.emplace_back(); DistrictLabel.fill(0); }
  void message(std::string_view text) const {
    if (hooks.message) hooks.message(text);
  }
};

// Zone key in the 12-character form used for look-ups.
std::string key12(std::string_view s);

}  // namespace growth
