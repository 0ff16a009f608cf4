// The project parameter file in memory: every setting of one project, as the
// menu and the editor each hold it. Texts are fixed-width and blank-padded
// (each std::string always has exactly its member's width); numbers travel
// as 10-character texts that the validation pass normalises.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace parmfile {

// Widths of the members, in characters.
inline constexpr std::size_t kLongTextWidth = 1000;
inline constexpr std::size_t kGeographyWidth = 15;
inline constexpr std::size_t kStateWidth = 28;
inline constexpr std::size_t kMpoWidth = 94;
inline constexpr std::size_t kOpModeWidth = 19;
inline constexpr std::size_t kCodeWidth = 2;
inline constexpr std::size_t kNumberWidth = 10;
inline constexpr std::size_t kPrefixWidth = 40;
inline constexpr std::size_t kSuffixWidth = 1;
inline constexpr std::size_t kColumnWidth = 3;
inline constexpr std::size_t kCalendarDayWidth = 8;

// GTFS file sets: 20 for each of the three scenarios.
inline constexpr int kFeedEntries = 60;
inline constexpr int kStates = 3;
inline constexpr int kPnrDensityRows = 7;
inline constexpr int kPnrShortRows = 4;

// Presets of the numbers a file does not give.
inline constexpr const char* kBasicPreset = "-99.";
inline constexpr const char* kSeries251Sentinel = "-99.99";
inline constexpr const char* kFixedBreakpoint = "99.00";
inline constexpr const char* kNotDefined = "Not Defined";

// n blanks.
inline std::string blanks(std::size_t n) { return std::string(n, ' '); }

using Number = std::string;  // 10 characters
using FeedTexts = std::array<std::string, kFeedEntries>;

struct PARAMETERSET {
  // Run identification and names.
  std::string PARMRUNTITLE = blanks(kLongTextWidth);
  std::string PARMSYSTEMNAME = blanks(kLongTextWidth);
  std::string PARMDISTRICTNAME = blanks(kLongTextWidth);
  std::string PARMIMPORTTRIPFILENAME = blanks(kLongTextWidth);
  std::string PARMCOMPARISONFILECONTROL = blanks(kLongTextWidth);

  // Code-table entries (the whole entry, or "Not Defined").
  std::string PARMGEOGRAPHYTYPE = blanks(kGeographyWidth);
  std::array<std::string, kStates> PARMSTATECODE{blanks(kStateWidth), blanks(kStateWidth),
                                                 blanks(kStateWidth)};  // StateCode(1..3)
  std::string PARMMPOCODE = blanks(kMpoWidth);
  std::string PARMOPMODE = blanks(kOpModeWidth);
  std::string PARMGROUPCALIBTYPE = blanks(kCodeWidth);
  std::string PARMCTPPCALIBTYPE = blanks(kCodeWidth);
  std::string PARMWALKCONTYPE = blanks(kCodeWidth);

  // Switches: 1 on, 0 off.
  std::int32_t PARMSUBURBCBDFLAG = 0;
  std::int8_t PARMPROJECTTRIPTYPE = 0;
  std::int8_t PARM251FGRULE = 0;
  std::int8_t PARM251FGPATHTYPE = 0;
  std::int8_t PARM251STRICTFREQ = 0;
  std::int8_t PARM251AUTOTIMEPNRRULE = 0;
  std::int8_t PARM251FUTUREAUTOPNRRULE = 0;
  std::int8_t PARM251SHORTPNRAUTORULE = 0;
  std::int8_t PARM251IGNORPCONSTANTSPNR = 0;

  // Basic numbers ("-99." until read; the validation pass gives the default).
  Number PARMTARVOHBOHBW1 = blanks(kNumberWidth);
  Number PARMTARVOHBOHBW2 = blanks(kNumberWidth);
  Number PARMTARVOHBOHBW3 = blanks(kNumberWidth);
  Number PARMTARVONHBHB1 = blanks(kNumberWidth);
  Number PARMTARVONHBHB2 = blanks(kNumberWidth);
  Number PARMTARVONHBHB3 = blanks(kNumberWidth);
  Number PARMFGFACTOR = blanks(kNumberWidth);
  Number PARMFGTYPE0FACTOR = blanks(kNumberWidth);
  Number PARMFGOTHERFACTOR = blanks(kNumberWidth);
  Number PARMHBWTOTRATIO = blanks(kNumberWidth);
  Number PARMUNLLNKRATIO = blanks(kNumberWidth);
  Number PARMXFRBALANCE = blanks(kNumberWidth);
  Number PARMPNRPENALTY = blanks(kNumberWidth);
  Number PARMTARVOHBWGEN1 = blanks(kNumberWidth);
  Number PARMTARVOHBWGEN2 = blanks(kNumberWidth);
  Number PARMTARVOHBWGEN3 = blanks(kNumberWidth);
  Number PARMTARVOHBOGEN1 = blanks(kNumberWidth);
  Number PARMTARVOHBOGEN2 = blanks(kNumberWidth);
  Number PARMTARVOHBOGEN3 = blanks(kNumberWidth);
  Number PARMTARVONHBGEN1 = blanks(kNumberWidth);
  Number PARMTARVONHBGEN2 = blanks(kNumberWidth);
  Number PARMTARVONHBGEN3 = blanks(kNumberWidth);
  Number PARMAUTOTIMEFACTOR = blanks(kNumberWidth);
  Number PARMAUTOTIMECONSTANT = blanks(kNumberWidth);
  Number PARMPNRDENSITYFACTOR = blanks(kNumberWidth);
  Number PARMPNRBUSPENFACTOR = blanks(kNumberWidth);
  Number PARMWALKPENFACTOR = blanks(kNumberWidth);
  Number PARMKNRUSEFACTOR = blanks(kNumberWidth);

  // Linked transit trip goals (blank: no goal). 1-3: households with 0, 1,
  // 2+ cars; 4: all households.
  Number PARMTARVOHBWLINK1 = blanks(kNumberWidth);
  Number PARMTARVOHBWLINK2 = blanks(kNumberWidth);
  Number PARMTARVOHBWLINK3 = blanks(kNumberWidth);
  Number PARMTARVOHBWLINK4 = blanks(kNumberWidth);
  Number PARMTARVOHBOLINK1 = blanks(kNumberWidth);
  Number PARMTARVOHBOLINK2 = blanks(kNumberWidth);
  Number PARMTARVOHBOLINK3 = blanks(kNumberWidth);
  Number PARMTARVOHBOLINK4 = blanks(kNumberWidth);
  Number PARMTARVONHBLINK1 = blanks(kNumberWidth);
  Number PARMTARVONHBLINK2 = blanks(kNumberWidth);
  Number PARMTARVONHBLINK3 = blanks(kNumberWidth);
  Number PARMTARVONHBLINK4 = blanks(kNumberWidth);

  // 251-series numbers ("-99.99": the model keeps its built-in value).
  // PARM251PNRDENSITY[i-1][j-1] is key 251PNRDensity<i><j>;
  // PARM251PNRSHORTIVTT[i-1][j-1] is key 251PNRSHORTPEN<i><j>.
  std::array<std::array<Number, 2>, kPnrDensityRows> PARM251PNRDENSITY{};
  std::array<std::array<Number, 2>, kPnrShortRows> PARM251PNRSHORTIVTT{};
  Number PARM251PNRMAXDEN = blanks(kNumberWidth);
  Number PARM251PNRMAXSHR = blanks(kNumberWidth);
  Number PARM251PNRCIRCMATTERS = blanks(kNumberWidth);
  Number PARM251PNRBACKMATTERS = blanks(kNumberWidth);
  Number PARM251CIRCUITYTHRESHOLD = blanks(kNumberWidth);
  Number PARM251CIRCUITYMINIMUM = blanks(kNumberWidth);
  Number PARM251CIRCUITYTTFACTOR = blanks(kNumberWidth);
  Number PARM251CAPSUMTRNCONST = blanks(kNumberWidth);
  Number PARM251HBW0CARMINCONST = blanks(kNumberWidth);
  Number PARM251HBW0CARMAXCONST = blanks(kNumberWidth);
  Number PARM251HBO0CARMINCONST = blanks(kNumberWidth);
  Number PARM251HBO0CARMAXCONST = blanks(kNumberWidth);
  Number PARM251NHB0CARMINCONST = blanks(kNumberWidth);
  Number PARM251NHB0CARMAXCONST = blanks(kNumberWidth);
  Number PARM251HBW1CARMINCONST = blanks(kNumberWidth);
  Number PARM251HBW1CARMAXCONST = blanks(kNumberWidth);
  Number PARM251HBO1CARMINCONST = blanks(kNumberWidth);
  Number PARM251HBO1CARMAXCONST = blanks(kNumberWidth);
  Number PARM251NHB1CARMINCONST = blanks(kNumberWidth);
  Number PARM251NHB1CARMAXCONST = blanks(kNumberWidth);
  Number PARM251HBW2CARMINCONST = blanks(kNumberWidth);
  Number PARM251HBW2CARMAXCONST = blanks(kNumberWidth);
  Number PARM251HBO2CARMINCONST = blanks(kNumberWidth);
  Number PARM251HBO2CARMAXCONST = blanks(kNumberWidth);
  Number PARM251NHB2CARMINCONST = blanks(kNumberWidth);
  Number PARM251NHB2CARMAXCONST = blanks(kNumberWidth);
  Number PARM2510CARLOWSHAREP = blanks(kNumberWidth);
  Number PARM2510CARLOWSHAREA = blanks(kNumberWidth);
  Number PARM2510CARLOWSHAREMULTP = blanks(kNumberWidth);
  Number PARM2510CARLOWSHAREMULTA = blanks(kNumberWidth);
  Number PARM2510CARLEASTCALTRIPS = blanks(kNumberWidth);
  Number PARM2511CARLOWSHAREP = blanks(kNumberWidth);
  Number PARM2511CARLOWSHAREA = blanks(kNumberWidth);
  Number PARM2511CARLOWSHAREMULTP = blanks(kNumberWidth);
  Number PARM2511CARLOWSHAREMULTA = blanks(kNumberWidth);
  Number PARM2511CARLEASTCALTRIPS = blanks(kNumberWidth);
  Number PARM2512CARLOWSHAREP = blanks(kNumberWidth);
  Number PARM2512CARLOWSHAREA = blanks(kNumberWidth);
  Number PARM2512CARLOWSHAREMULTP = blanks(kNumberWidth);
  Number PARM2512CARLOWSHAREMULTA = blanks(kNumberWidth);
  Number PARM2512CARLEASTCALTRIPS = blanks(kNumberWidth);
  Number PARM2510BUSBIASMINUTES = blanks(kNumberWidth);
  Number PARM2510FGBBIASMINUTES = blanks(kNumberWidth);
  Number PARM2511BUSBIASMINUTES = blanks(kNumberWidth);
  Number PARM2511FGBBIASMINUTES = blanks(kNumberWidth);
  Number PARM2512BUSBIASMINUTES = blanks(kNumberWidth);
  Number PARM2512FGBBIASMINUTES = blanks(kNumberWidth);
  Number PARM251G4GFACTORLIMITBOUND = blanks(kNumberWidth);
  Number PARM251KNRCONSTMULTFGO = blanks(kNumberWidth);
  Number PARM251KNRCONSTMULTFGB = blanks(kNumberWidth);
  Number PARM251AUTOTIMEBEGINAC = blanks(kNumberWidth);
  Number PARM251LONGAUTOTIMEFAC = blanks(kNumberWidth);

  // GTFS file sets; element n-1 is entry n (1 to 60). A blank prefix marks a
  // file set the project does not use.
  FeedTexts PARMGTFFILEDATAPREFIX;
  FeedTexts PARMGTFFILEDATASUFFIX;
  FeedTexts PARMROUTEIDCOLUMNSBEG;
  FeedTexts PARMROUTEIDCOLUMNSEND;
  FeedTexts PARMTRIPIDCOLUMNSBEG;
  FeedTexts PARMTRIPIDCOLUMNSEND;
  FeedTexts PARMSTOPIDCOLUMNSBEG;
  FeedTexts PARMSTOPIDCOLUMNSEND;
  FeedTexts PARMGTFCALENDARDAY;

  // Every text blank and every switch 0, as before any read.
  PARAMETERSET();
  bool operator==(const PARAMETERSET&) const = default;
};

// Whether a read gives identifier positions that the file lacks or leaves
// empty the default of the whole identifier ("  1", "100"), or keeps them blank.
enum class Positions { Preset, AsGiven };

// Puts every member in the state a read starts from: the presets ("-99.",
// "-99.99", blank goals, "1 (Synthetic)", 0 switches), "Not Defined" in the
// code-list members, the default identifier positions ("  1", "100") unless
// `positions` says otherwise, and every other member emptied, so nothing of an
// earlier read survives.
void preset_parameter_set(PARAMETERSET& p, Positions positions = Positions::Preset);

}  // namespace parmfile
