// The model's control settings: every value the control file can set, under
// the key's own name, with its built-in value. Filled once at start-up
// (pass 1, derived defaults, pass 2) and never changed by the passes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/types.h"

namespace tarvo::model {

// Curve rows of the density and short in-vehicle-time tables: 1..6 and 99.
using CurveRow = int;
// "-99.99": a table entry the control file did not give.
inline constexpr double kNotGiven = -99.99;
// A density or short-time table: (row, 1 threshold / 2 value).
using CurveTable = Fixed2<double, CurveRow, 1, 99, int, 1, 2>;

// Scenario slots 1..3 plus the all-scenario sum slot.
template <class T>
using PerScenario = Fixed<T, Scenario, 1, kMaxScenarios + 1>;

// RAWBUSBIAS(purpose, ownership, access) and the like: three 1..3 axes.
struct Bias3 {
  std::array<double, 27> v{};
  double& operator()(Purpose p, Own o, Access a) { return v[at(p, o, a)]; }
  double operator()(Purpose p, Own o, Access a) const { return v[at(p, o, a)]; }
  static std::size_t at(Purpose p, Own o, Access a) {
    if (number(p) < 1 || number(p) > 3) table_index_fault("of biases", 1, number(p), 1, 3);
    if (number(o) < 1 || number(o) > 3) table_index_fault("of biases", 2, number(o), 1, 3);
    if (number(a) < 1 || number(a) > 3) table_index_fault("of biases", 3, number(a), 1, 3);
    return static_cast<std::size_t>((number(p) - 1) * 9 + (number(o) - 1) * 3 + (number(a) - 1));
  }
};

struct ControlSettings {
  // ---- Pass 1: model parameters ----------------------------------------
  double IVTTCOEFFICIENT = 99.0;  // 99: not given; the derived defaults set -0.025
  Fixed<double, int, 1, 3> KNRUSAGEADJ{{1.0, 0.25, 1.0}};
  Fixed2<double, Access, 1, 4, Path, 1, 5> ACCPATHCONSTMULTIPLIER;  // all 1.0
  double PNRBUSPENFACTOR = 1.0, PNRDENSITYFACTOR = 1.0, PNRDENSITYSCALE = 1.0, PNRAUTOTIMEFACT = 1.0;
  double PNRSHARESCALE = 1.0;
  double PNRACCTIMEADD = 0.0;
  int PNRFUTUREYEARFLAG = 0, USEEXISTTIMEALWAYS = 0;
  double AUTOTIMEFACTOR = 1.0, AUTOTIMECONSTANT = 0.0;
  double FGBIASMULTIPLIER = 1.0;
  Fixed<double, Purpose, 1, 3> TRNSHRFGBIASREDUCE{{1.6, 1.6, 1.6}};
  Fixed<double, Purpose, 1, 3> TRNSHRFGBIASKEEP{{0.5, 0.5, 0.5}};
  Bias3 RAWBUSBIAS;  // (purpose, ownership, access), minutes
  Bias3 RAWFGBBIAS;
  Fixed2<double, int, 1, 3, int, 1, 3> KPNRMIN;  // minimum PNR constants; KPNRADDMINADJij adds
  // Mode constants by purpose and ownership as a calibration run left them
  // (KWLK, KKNR, KPNR, KAUTO, KWALKMODE keys, "(p,o)" with p, o = 1..3): the
  // walk, kiss-and-ride and park-and-ride access constants, the auto and the
  // walk-mode constant. 0 unless given.
  Fixed2<double, Purpose, 1, 4, Own, 1, 4> KWLK{}, KKNR{}, KPNR{}, KAUTO{}, KWALKMODE{};
  double PNRCIRCTRANTIMEFACTOR = -99.0, PNRCIRCPNRTIMEFACTOR = -99.0, PNRCIRCPNRTIMECONSTANT = -99.0;
  double CIRCUITYMATTERSFACTOR = 1.0, CIRCUITYMINIMUM = -99.0, CIRCUITYTHRESHOLD = -99.0,
         CIRCUITYAUTOTIMEFACTOR = 1.0;
  double CAPSUMTRANSITCONSTANT = 99.0;
  double BACKTRACKMATTERSFACTOR = 0.0, BACKTRACKALLOWANCE = 0.05, BACKTRACKSHAPE = 7.0,
         BACKTRACKSIDEALLOWANCE = 0.0, BACKTRACKSIDESHAPE = 10.0, BACKTRACKSIDEEXPONENT = 2.0,
         BACKTRACKSOFTNESS = 1.0;
  Fixed2<double, CurveRow, 1, 99, int, 1, 2> WALKPEFPERCEIVEDFACTOR;  // rows 1, 2, 3, 99
  // AUTOTOOVTTTIME/AUTOTOOVTTTIMEFACT (pass 1) and AUTOOVTTTIME/AUTOOVTTFACT
  // (pass 2) are the same two settings.
  double AUTOOVTTTIME = 45.0, AUTOOVTTFACT = 2.0;
  double MAXINCRGROWTH = 0.0;
  double MINSPECSHARE = 0.01;
  // User-benefit files: 0 off, 1 binary, 2 version-2 binary, 3 text; the last
  // of the three switches read decides.
  int QUORIXFORM = 0;
  std::string DEBUGTAZI, DEBUGTAZJ;  // 12 characters, blank = no debug pair

  // ---- Derived defaults and pass-2 model settings ----------------------
  double VOT = 12.0;        // dollars an hour
  double COSTFACTOR = 5.0;  // minutes per dollar, 60 / VOT
  double NESTCOEFFNONTRANSIT = 0.5, NESTCOEFFTRANSIT = 0.7;
  double NESTCOEFFWALKTRANSIT = 1.0, NESTCOEFFKNRTRANSIT = 1.0, NESTCOEFFPNRTRANSIT = 1.0;
  double GTFWAITCOST = 99.99, GTFWAIT2COST = 99.99, MINWAITCOST = 0.0, MINWAIT2COST = 0.0;
  Fixed2<double, int, 1, 3, int, 1, 3> GTFBOARDCOST;
  double ACCESSWEIGHT = 1.5, EGRESSWEIGHT = 1.5;
  double PNRFACT = 1.0;  // limited to 0.5 .. 3.0
  // (row 1..6 or 99, 1 threshold / 2 constant); kNotGiven where not given.
  Fixed2<double, CurveRow, 1, 99, int, 1, 2> DENSITYCONSTANTKNRACC, DENSITYCONSTANTPNRACC,
      PCTDENSITYCONSTANTPNRACC;
  Fixed2<double, CurveRow, 1, 99, int, 1, 2> WLKTRANSITSHORTIVTT, KNRTRANSITSHORTIVTT, PNRTRANSITSHORTIVTT;
  bool USEAUTOTIMEFORSHORTIVTT = false;
  int RDENSITY2SAVETYPE = 1;  // 1: PNR density measures saved by district, else by zone
  double PNRTRANSHRCAP = 0.1, PNRDENSITYCAP = 4000.0;
  Fixed<double, int, 1, 2> PNRXSAUTO{{0.7, 0.0}};
  Fixed<double, Purpose, 1, 3> PURPOSERATIOA{{1.0, 12.0, 1.0}}, PURPOSERATIOB{}, PURPOSERATIOMAX{{1.0, 2.5, 1.0}},
      PURPOSERATIOMIN{}, PURPOSEADDON{};
  int ALTKNRFLAG = 1, ALTKNRFLAG2 = 0;
  double ALTKNRFGFULLWEIGHT = 0.0, ALTKNRFGPARTWEIGHT = 0.0;
  // District-indexed adjustments (districts 1..99).
  Fixed<double, District, 1, 99> TRANSITTRIPFACTORPDIST, TRANSITTRIPFACTORADIST, PNRDENSTRNSHAREFACTOR,
      TRANSITPNRADDCONSPDIST, TRANSITPNRADDCONSADIST;
  Table<double, District, District> TRANSITPNRADDCONSPADIST{"TRANSITPNRADDCONSPADIST"}, PNRKADJ{"PNRKADJ"},
      PNRSHORTIVTTADJ{"PNRSHORTIVTTADJ"};
  double MINFGIVTTFGSETTING1 = 0.0, MINFGIVTTFGSETTING2 = 0.0;
  double DISTRICTCONSTLOWSHARE = 0.0, DISTRICTCONSTLOWTRIP = 0.0, DISTRICTCONSTMINTRIP = 0.0;
  Fixed<double, Own, 1, 3> DISTRICTCONSTLOWSHAREP{}, DISTRICTCONSTLOWSHAREA{};
  double DISTRICTCONSTLOWSHFACP = 1.0, DISTRICTCONSTLOWSHFACA = 1.0;
  Fixed2<double, Purpose, 1, 4, Own, 1, 4> MAXCONST, MINCONST;  // 99.0 / -99.99
  Fixed2<double, Purpose, 1, 4, Own, 1, 4> MINCONSTPNRPROD, MAXCONSTPNRPROD, MINCONSTPNRATTR, MAXCONSTPNRATTR;
  int NONHBADJUST = 0;  // "TRUE": the two non-home-based adjustments become 1.0
  double NONHBADJ1 = 0.0, NONHBADJ2 = 0.0;

  // ---- Pass 2: run settings --------------------------------------------
  std::string CTPPCALIBRATIONTYPE;
  int CTPPCALIBFLAG = 0;
  double UNLTOLNKRATIO = 1.4;
  std::string TARVOGEOGRAPHYTYPE;
  std::string GEOGRAPHYYEAR;  // "2008" (AC) or "2015" (A2)
  char GEOGRAPHYFLAG = ' ';
  bool TARVOPROJECTNOTHRU = false;
  std::string ROUTECOUNTFILENAME;
  int ROUTECOUNTFLAG = 0;
  std::string SPECIALMKTSTYPE;
  int DOSPECIALMKTS = 0;
  std::string SPECIALMKTSSTEM;
  PerScenario<std::string> SPECIALMKTSFILENAME;  // scenario 1 from ...1, 2 and 3 from ...2, with ".bin"
  std::string GROWCTLFILENAME, GROWEXEFILENAME;
  std::string SPECIALMKTSBASEFILE1, SPECIALMKTSBASEFILE2;
  std::string GROUPCALIBRATIONTYPE;
  int G4GTYPE = 1;
  int G4GFLAG = 0;
  Fixed<double, int, 1, 6> G4GPARAM{};   // set by types 7 and 8
  Fixed<double, int, 1, 4> G4GFACTOR{};  // set to 1.0 by types 12, 11, 10, 7, 8 and 1
  int NCALDISTCONST = 9;
  double TRNSHRTARGETMAX = 0.8;
  int NG4GITER = 7;
  double G4GBOUND = 5.0, G4GFACTORLIMIT = 5.0;
  std::string RUNTITLE = "Not specified", SYSTEMNAME = "Not specified";
  // What the calibration of the mode constants left for the planner to doubt
  // them by (the calibration command writes it into the override file when
  // its chain did not settle); blank = nothing.
  std::string CALIBRATIONNOTE;

  // ---- Scenario blocks ---------------------------------------------------
  int NCITY = 0;  // the highest scenario number seen on a CITY line
  PerScenario<std::string> CITYNAME;
  PerScenario<std::string> INPUTCTPPSKIMFILENAME, INPUTPKTRIPGROUPSFILENAME, INPUTOPTRIPGROUPSFILENAME,
      INPUTPKGTFSSTOPSFILENAME, INPUTOPGTFSSTOPSFILENAME, INPUTPKTRIPGROUPSTOPSFILENAME,
      INPUTOPTRIPGROUPSTOPSFILENAME, INPUTDISTRICTFILENAME, INPUTDISTRICTSHAPEFILENAME, INPUTZONEFILENAME,
      INPUTSURVEYFILENAME, INPUTSTATIONFILENAME, OUTPUTCTPPG2GFILENAME;
  PerScenario<int> STATIONFILEFLAG{}, SURVEYFILEFLAG{};
  // Every scenario takes part in the calibration unless its block says
  // "CalibrationCity=False" (the menu writes that line for the no-build and
  // build blocks only), so the existing scenario's station-group factors
  // reach the application pass.
  PerScenario<int> CALIBRATIONCITYFLAG = [] {
    PerScenario<int> f{};
    f.fill(1);
    return f;
  }();
  PerScenario<double> KFGDISCOUNTTYPE0{}, KFGDISCOUNTOTHER{}, KPNRADDPEN{};

  // ---- Run files and zone lists ------------------------------------------
  std::string OUTPUTREPORT, OUTPUTUTILITIES, INPUTPOPEMP, OUTPUTPOPEMP, OUTPUTDATA;
  std::string BASEYEARNAME, RUNYEARNAME;
  int RUNYEAROPTION = 0;
  Fixed<int, int, 0, 3> OPTIONYEAR{};          // year option (0 base, 1..4) of population-employment year c
  Fixed<std::string, int, 0, 3> YEARNAME{};    // names of the population-employment years (blank until set)
  std::string MPOEQUIV;
  // (1 productions summed into, 2 attractions summed into, 3 production
  // constant taken from, 4 attraction constant taken from; district).
  Fixed2<int, int, 1, 4, District, 1, 99> AGGREGATECALDIST;
  std::vector<std::string> EXCLUDEZONE;  // 11-character zone keys

  // ---- Application, targets and switches -----------------------------------
  int SUMMARYTYPE = 1;
  int APPLICATIONTYPE = 0;
  PerScenario<std::int64_t> TARGETRIDERSHIP{};
  // (scenario, purpose 1..3, ownership 1..4 with 4 the purpose total).
  Table<double, Scenario, Purpose, Own> TARGETLINKEDTRIPS{"TARGETLINKEDTRIPS"};
  Fixed2<double, Purpose, 1, 3, Own, 1, 3> TRIPGENRATE{};  // HBWGEN-0CAR ..
  bool STATIONCALIBRATION = true;
  int NOFULLFG_IF_RT0 = 0;  // 1 "TRUE", 2 "FGO_ONLY"
  bool NODISTADJUST = false;

  // Values the file gave that the run does not use as given, by key (a
  // later line of the key takes its note back or writes another): what was
  // given and what is used instead.
  struct Replaced {
    std::string key;
    std::string note;
  };
  std::vector<Replaced> replaced;
  // Mode constants beyond what a calibration gives (taken as given, told),
  // by key as above.
  std::vector<Replaced> far_constants;

  // Keys of the file that matched no setting and are not among the menu's
  // known extras, in file order (listed in one warning at start-up).
  std::vector<std::string> unknown_keys;
  // Keys that name a setting with an index it lacks (the line is dropped).
  std::vector<std::string> skipped_keys;
  // Keys of the lines a setting took, as read (upper-cased, without blanks).
  std::vector<std::string> given_keys;

  // Keys the menu writes that no step of this model reads, with the value
  // read last (per scenario for the keys of the scenario blocks, scenario 0
  // for the others), so that section 1 can show them as unused.
  struct UnusedSetting {
    std::string name;   // as the menu spells the key
    int scenario = 0;
    std::string value;  // as written, trimmed
  };
  std::vector<UnusedSetting> unused_settings;
};

// The linked-trip target of a purpose (1..3): the purpose-wide target the
// control file gives, or else the purpose's built-in share of the boarding
// target turned into linked trips at the unlinked-to-linked ratio.
inline double purpose_linked_target(int purpose, double target, double target_boards, double unlinked_to_linked) {
  if (target != 0.0) return target;
  // The shares are 32-bit values held in 64-bit reals.
  constexpr double hbw = static_cast<double>(0.527f), hbo = static_cast<double>(0.751f),
                   nhb = static_cast<double>(0.249f);
  const double L = unlinked_to_linked != 0.0 ? target_boards / unlinked_to_linked : 0.0;
  return purpose == 1 ? hbw * L : purpose == 2 ? (1.0 - hbw) * hbo * L : (1.0 - hbw) * nhb * L;
}

// The all-scenario slot of the run (0 when there is none).
inline int all_scenario_slot(const ControlSettings& c) { return c.APPLICATIONTYPE != 0 ? c.NCITY + 1 : 0; }
// The 3-character report code of a scenario slot ("ALL" for the sum slot).
inline std::string_view scenario_code(const ControlSettings& c, int slot) {
  if (slot >= 1 && slot == all_scenario_slot(c)) return "ALL";
  static constexpr std::string_view codes[] = {"BAS", "NOB", "BLD"};
  return slot >= 1 && slot <= 3 ? codes[slot - 1] : std::string_view{};
}

}  // namespace tarvo::model
