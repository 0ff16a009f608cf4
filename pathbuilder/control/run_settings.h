// The path builder's run settings: one value per control-file key, the feed
// lists and the resolved file roots. Filled while the control file is read
// and read-only for every later phase.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pathbuilder {

inline constexpr int kMaxFeeds = 20;
inline constexpr std::size_t kMaxDayTypes = 50000;
inline constexpr std::size_t kMaxPrintCentroids = 2000;
inline constexpr int kMaxTimeSamples = 20;

// Names of the GTFS route types 0..8 as the reports show them.
inline constexpr std::array<const char*, 9> ROUTETYPENAME = {
    "Light Rail", "Metro Rail", "LD Rail", "Bus", "Ferry",
    "Cable Car", "Gondola", "Funicular", "Other"};

// Per-feed settings; index 0 is feed 1.
struct FeedControl {
  std::string GTFROOT;            // as written on the GTFRoot line
  char GTFROOTSUFFIXOF = ' ';     // suffix in force when the GTFRoot line was read
  std::int16_t TRIPIDBEGCOL = 1, TRIPIDENDCOL = 100;
  std::int16_t ROUTEIDBEGCOL = 1, ROUTEIDENDCOL = 100;
  std::int16_t STOPIDBEGCOL = 1, STOPIDENDCOL = 100;
  std::int64_t CALENDARDAY = 0;   // seconds since 1970-01-01 of the service day; 0 = none
  std::string FEEDROOT;           // resolved folder prefix; file names are appended directly
};

struct RUNSETTINGS {
  // Text settings (trailing blanks removed, cut to the setting's length).
  std::string SYSTEMNAME = "SkednetSystem";
  std::string RUNNAME = "Skednet Run";
  std::string PATHNAME = "General Path";
  std::string STOP_PROJECT_PENALTY, TARVO_FARE_STRUCTURE;
  std::string EXPORTROOT, IMPORTROOT, GTFEXPORTROOT, TAZROOT, OUTPUTROOT;
  std::string ZONETOSKIMLOOKUP, AUTOSKIMFILE, WALKSHAPEFILE;
  std::string TESTICENT, TESTJCENT;  // 11 characters at most

  std::int32_t SKIMFORMAT = 2;  // 1 CSV skims, 2 binary skims

  // Speeds (mph), distances (miles), times (minutes), weights.
  float WALKSPEED = 3.0f, PNRSPEED = 25.0f, KNRSPEED = 25.0f;
  float WAITMINIMUM = 0.0f;
  float WALKCOST = 1.0f, PNRCOST = 1.0f, KNRCOST = 1.0f;
  std::array<float, 2> WAITCOST = {1.0f, 1.0f};           // initial, transfer
  std::array<float, 2> WAITCOSTEXPONENT = {-0.08f, -0.08f};
  std::array<float, 2> WAITCOSTEXPFACTOR = {0.0f, 0.0f};
  float ARRIVALTIMECOST = 0.0f;
  float BOARDCOST = 0.0f, IVTTCOST = 1.0f;
  std::array<float, 9> WARNSPEED = {-99, -99, -99, -99, -99, -99, -99, -99, -99};
  std::array<float, 4> PNRLIMIT = {10.0f, 6.0f, 5.0f, 3.0f};
  float WALKLIMIT = 1.0f, KNRLIMIT = 3.0f, XFERLIMIT = 0.5f;
  float WALKCONSTANT = 0.0f, PNRCONSTANT = 0.0f, KNRCONSTANT = 0.0f;
  std::array<float, 9> PEFBREAK = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::array<float, 9> PEFFACTOR = {1, 0, 0, 0, 0, 0, 0, 0, 0};
  std::int16_t NPEF = 1;
  std::array<float, 9> IVTTMODE = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::array<float, 9> CONSTMODE = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  float STOP_TOLERANCE = 30.0f, FGBUS_COST_ADJUSTMENT = 0.0f, STOPTM_TOLERANCE = 10.0f;
  float CHOICETIMEFACTOR = 10.0f, CHOICECOSTFACTOR = 1.0f, ACTUAL_AVGWAITCOSTFACTOR = 0.0f;
  float BANDBUFFERDISTANCE = 0.0f;
  float STARTTIMEMARGIN = 0.0f, STARTTIMEMARGINCOST = 2.0f;
  float WALKTOLERANCE = 0.1f, XFERTOLERANCE = 0.1f, PNRTOLERANCE = 1.0f, KNRTOLERANCE = 0.1f;
  float DAILYFREQUENCYMINUTES = 720.0f;

  // Integers.
  std::int32_t STRICTFREQTIMES = 0;
  std::int16_t STARTHR = 0, STARTMIN = 0, HWSTARTHR = -99, HWSTARTMIN = 0;
  std::int16_t ARRIVALHR = -99, ARRIVALMIN = 0;
  std::int16_t NTIMESAMPLES = 1, SAMPLETIMERANGE = 1, MAXTRIPMIN = 0;
  std::int32_t MAXEXPORTRECORDS = 10000;
  std::int32_t ACCESSTYPELOW = 1, ACCESSTYPEHIGH = 5, MAXBOARD = 4;
  std::int64_t PERSON_TRIPSTART = -1, PERSON_TRIPEND = -1;

  // Switches and coded choices.
  bool RUNONE = false, PERSON_TRIPS = false, BANDSFROMSTOPS = false, TERSEPATHS = false;
  std::int32_t ARRIVALBASEDS2S = 1;
  std::int32_t SKIMROUTEDESC = 0;   // 0 ID, 1 SHORT_NAME, 2 LONG_NAME, 3 DESC
  std::array<std::int32_t, 10> MODEUSEFLAG = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::int32_t FASTPATHS = 1, TERSEKNRLINKS = 0, OUTPUTPATH = 0;
  std::int32_t DEBUG = 0;           // 0 FALSE, 1 TRUE, 2 FULL
  std::int32_t PATHTYPE = 2;        // 1 TIME, 2 COST, 3 TIME-COST
  std::int32_t GTFEXPORTFREQUENCIESFILE = 0, GTFEXPORT = 0;
  // The exported feed's agency URL and time zone (blank: the export's defaults).
  std::string GTFEXPORTAGENCYURL, GTFEXPORTTIMEZONE;
  std::int32_t EXPORTONLY = 0, EXPORTESTIMATEONLY = 1;
  std::int32_t WAITCALCTYPE = 0;    // 0 STARTTIME, 1 FREQUENCY, 2 FREQ-WAIT1/START-WAITX, 3 USER-WAIT-TIME
  std::int32_t IMPORTACCESSLINKS = 0, EXPORTACCESSLINKS = 0;
  std::int32_t DAILYFREQUENCY = 0, PROCFULLDAY = 0;

  // Feeds: the per-feed keys before the first GTFRoot line set all 20 slots.
  char GTFROOTSUFFIX = ' ';         // suffix in force for the next GTFRoot/DayType lines
  std::array<FeedControl, kMaxFeeds> FEED{};
  int NFEEDS = 0;

  // Service ids named in the control file, with the suffix in force.
  std::vector<std::string> DAYTYPE;
  std::vector<char> DAYTYPESUFFIX;

  // Zone keys (12 characters at most) whose paths are printed.
  std::vector<std::string> PRINTICENTROID, PRINTJCENTROID;

  // Presence marks.
  bool PENALTYGIVEN = false, FAREGIVEN = false, AUTOSKIMGIVEN = false;
  bool WALKSHAPEGIVEN = false, WARNSPEEDGIVEN = false;

  // Resolved roots (after the last line).
  std::string GTFEXPORTPREFIX, TAZPREFIX, OUTPUTPREFIX, EXPORTPREFIX, IMPORTPREFIX;

  // Derived minutes after midnight (set after the report headers).
  int PERIODSTART = 0, PERIODEND = 0, HWSTART = 0, ARRIVALTIME = -99;

  std::size_t NDAYTYPES() const { return DAYTYPE.size(); }
};

// Sets the default file roots from the control file's folder (blank = current folder).
void set_default_roots(RUNSETTINGS& s, const std::string& controldir);

// Derived times and the speed limits, applied once the report headers are written.
void set_derived_values(RUNSETTINGS& s);

}  // namespace pathbuilder
