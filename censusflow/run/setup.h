// The run's shared data: control values, file names, county, zone and station
// tables, the flow matrix and its summaries. One SETUP lives for one run and
// is passed by reference from phase to phase.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "censusflow/matrix/flow_matrix.h"
#include "censusflow/run/limits.h"

namespace censusflow {

struct GEOIDRECORD {
  const char* GEOCODE;
  std::int32_t SUMLEVEL;
};
// Built-in geography table, in its fixed order (index 1..5).
inline constexpr std::array<GEOIDRECORD, kGeographies> GEOID{{
    {"TR", 140}, {"BG", 150}, {"TZ", 940}, {"AC", 140}, {"A2", 140}}};

// Control values of the groups INPUTFILES and PARMS, with their defaults.
struct ControlValues {
  // INPUTFILES
  std::string SPECIALMKTSFILENAME;
  std::string SPECIALMKTSOUTFILENAME;
  std::string SPECIALMKTSTYPE = "None";
  std::array<std::string, kCtpp12Files> CTPP1FILE;
  std::array<std::string, kCtpp12Files> CTPP2FILE;
  std::array<std::string, kCtpp3Files> CTPP3FILE;
  // PARMS
  std::int32_t DENSITYTHRESHOLD = 50000;
  std::string GEOGRAPHYTYPE = "  ";
  std::string SCENARIOLABELX, SCENARIOLABELN, SCENARIOLABELB;
  std::string RUNTITLE;
  float SCALEFAC = 0.0f;
  bool JUMPSTARTFLAG = false;
  float DIRRTEMILES = 0, TRAINREVMILES = 0, TRAINREVHOURS = 0, AVGSPEED = 0,
        TRAINSPERDAYPERDIRECTION = 0, SUBURBCBDFLAG = 0;
  std::array<float, 3> HBWGEN{};
  std::array<float, 4> TARGHBWTRNTRP{};
  std::int32_t EXTRACTBUILD = 0, EXTRACTCURRENT = 0, EXTRACTNOBUILD = 0;
};

// Scenario tables in their fixed order: 1 build, 2 existing, 3 no-build.
inline constexpr std::array<const char*, 3> kScenarioCodes{"BLD-", "EXST", "NOBL"};

struct ProjectFiles {
  std::string PATH;   // project folder, with its closing separator (or empty)
  std::string SCEN;   // file-name prefix (or empty)
  std::string control;
  std::string scratch_flow;  // CenflowTemp.dat
  std::string log, report, print;
  std::string zone_data, district, station;
  std::string zonesum_dictionary, zonesum_table;
  std::array<std::string, 3> dictionary;         // .dcb
  std::array<std::string, 3> ZONEZONEFILEDATA;   // .bin
  std::array<std::string, 3> TEMPZONEZONEDATA;   // .asc pointer files
  std::array<std::string, kCtpp12Files> CLIP1FILE, CLIP2FILE;
  std::array<std::string, kCtpp3Files> CLIP3FILE;
  std::array<std::int32_t, 3> SKIPFILE{1, 1, 1};
};

struct ZONERECORD {
  std::int32_t COUNTYFIPS = 0;
  std::string CTPPZONE = std::string(7, ' ');  // left-justified, 7 characters
  std::string ZONEID = std::string(7, ' ');    // 7 characters, as in the file
  std::int16_t CFN = 0;
  std::array<float, 3> COVERAGE{};
  float LANDAREA = 0, ZONEPOP = 0, ZONEEMP = 0;
  std::int32_t EMPLOYEES = 0;
  std::array<std::int32_t, 4> WORKERS{};
  float ZONEEMPDEN = 0;
  float XCOORD = 0, YCOORD = 0;
  std::array<std::int32_t, 4> NEARSTATION{};
  std::array<float, 4> NEARESTDISTANCE{};
  float PRAWFLOW = 0, ARAWFLOW = 0;
  std::array<float, 4> PCOVERAGEFLOW{}, ACOVERAGEFLOW{};
  float HALFMILEEMPDEN = 0;
  std::string ZONETYPE = "  ";
  float PRODBASETOTAL = 0, ATTRBASETOTAL = 0, PRODBASE = 0, ATTRBASE = 0;
  float PRODSHARE = 0, ATTRSHARE = 0;
  bool CLONEFLAG = false;
  bool PART1SEEN = false, PART2SEEN = false;  // a clipped Part 1 / Part 2 record reached the zone
  bool PART3HOME = false;  // a Part 3 flow line has the zone's census zone as its home end
};

struct STATIONRECORD {
  std::int32_t SIDNO = 0;
  std::string STATNAME;  // 20 characters
  float XCOORD = 0, YCOORD = 0;
  std::int32_t NEWSTA = 0, USEFLG = 0;
  std::array<float, 25> TIME{};
  // ONS and OFFS are cleared on reading and used by nothing in this program.
};

// Flow summaries of the Part 3 clipping and loading.
struct FlowSummaries {
  // TABLE(market 1..2, class 1..4, means 1..8, measure 1..3, county 0..50)
  std::vector<float> table = std::vector<float>(2 * 4 * 8 * 3 * 51, 0.0f);
  float& TABLE(int market, int cls, int means, int measure, int county) {
    return table[((((market - 1) * 4 + (cls - 1)) * 8 + (means - 1)) * 3 + (measure - 1)) * 51 +
                 county];
  }
  std::array<std::array<float, 2>, 3> EMPDENSITY{};  // [row-1][weight-1]
  std::array<float, 3> DROPPEDFLOW{};
  std::array<float, kMaxFipsList> NBADZONEFIPS{};
  // Out-of-region flows of the Part 3 clipping: MISSJTRIP(1, class, means, county 0..50).
  std::vector<float> missjtrip = std::vector<float>(4 * 8 * 51, 0.0f);
  float& MISSJTRIP(int cls, int means, int county) {
    return missjtrip[((cls - 1) * 8 + (means - 1)) * 51 + county];
  }
  float TRIPSOUTOFAREA = 0;
  float TRIPSOUTSIDEHOME = 0;
};

struct SETUP {
  ControlValues control;
  ProjectFiles files;
  std::string banner;
  std::string start_stamp, end_stamp;

  int GEOINDEX = 0;  // 1..5 once the geography is checked
  int NUMCTPP12 = 0;
  int NUMCTPP3 = 0;

  // Study-area counties by Part 3 file number (rows 1..10 at [0..9]).
  std::array<std::array<std::int32_t, kMaxCountiesPerRow>, kMaxPart3Rows> FIPS{};
  std::array<int, kMaxPart3Rows> NUMFIPS{};
  std::array<std::int32_t, kMaxFipsList> FIPSLIST{};
  std::array<std::string, kMaxFipsList> FIPSLISTC;
  int NUMFIPSLIST = 0;

  std::vector<ZONERECORD> ZONE;  // NZONE = ZONE.size(); zone z at ZONE[z-1]
  std::vector<std::string> ZONEINDEX;       // 19-character keys, sorted
  std::vector<std::int32_t> ZONEINDEXLOC;   // zone number of each key
  int NZONE() const { return static_cast<int>(ZONE.size()); }

  std::vector<STATIONRECORD> STATION;
  int NSTATION() const { return static_cast<int>(STATION.size()); }

  FlowMatrix matrix;
  FlowSummaries sums;
  std::vector<std::string> MISSZ;  // 14-character keys of census zones not in the zone table
  // Home census zones (14-character keys, as MISSZ) of the Part 3 lines whose
  // work end lies outside the study area: the clipping keeps no line of them.
  std::set<std::string> HOMESLEAVING;
};

}  // namespace censusflow
