// The parameter file as the editor's save writes it: one key=value line per
// setting in a fixed order of 679 lines, each ended by CR LF.
#include "common/fortran_format.h"
#include "common/text.h"
#include "editor/pad/editor.h"

namespace parmpad {

using parmfile::PARAMETERSET;

namespace {

using P = PARAMETERSET;

// Turns a parameter set into the text lines of the parameter file, without touching the disk.
// parameter_file_lines writes the general settings first, then nine lines for each file-set entry,
// then the settings of the kSettings table in table order; every line is put together by
// WRITEPARM. Nothing is checked or corrected here, so the save first gathers the pages, tests the
// numbers and validates the set, and only then asks for the lines and hands them to
// write_parameter_file.
struct Key {
  // The name exactly as it stands in the file. It can differ from the member's name in more than
  // the prefix: TARVOOpMode is read from PARMOPMODE, and 251PNRSHORTPEN11 from
  // PARM251PNRSHORTIVTT.
  const char* key;
  // A plain function pointer, so the function behind it cannot capture anything and gets the
  // parameter set as its argument.
  std::string (*value)(const P&);
};

// The leading plus turns the lambda into a function pointer. The argument is pasted after "p.",
// which is why an indexed element such as PARM251PNRDENSITY[0][0] works as well as a plain member.
#define TEXT(member) +[](const P& p) { return std::string(p.member); }
// For members held as integers; flag_text makes the one-character text.
#define FLAG(member) +[](const P& p) { return flag_text(p.member); }

// The order of the rows is the order of the lines in the file. In the keys with two subscripts the
// digits are one-based, first index first, and the first index runs fastest: 251PNRDensity21 is
// element [1][0] and is followed by 251PNRDensity31, element [2][0].
const Key kSettings[] = {
    {"TARVOHBOHBW1", TEXT(PARMTARVOHBOHBW1)},
    {"TARVOHBOHBW2", TEXT(PARMTARVOHBOHBW2)},
    {"TARVOHBOHBW3", TEXT(PARMTARVOHBOHBW3)},
    {"TARVONHBHB1", TEXT(PARMTARVONHBHB1)},
    {"TARVONHBHB2", TEXT(PARMTARVONHBHB2)},
    {"TARVONHBHB3", TEXT(PARMTARVONHBHB3)},
    {"FGTYPE0FACTOR", TEXT(PARMFGTYPE0FACTOR)},
    {"FGOTHERFACTOR", TEXT(PARMFGOTHERFACTOR)},
    {"GROUPCALIBTYPE", TEXT(PARMGROUPCALIBTYPE)},
    {"CTPPCALIBTYPE", TEXT(PARMCTPPCALIBTYPE)},
    {"WALKCONTYPE", TEXT(PARMWALKCONTYPE)},
    {"HBWTOTRATIO", TEXT(PARMHBWTOTRATIO)},
    {"UNLLNKRATIO", TEXT(PARMUNLLNKRATIO)},
    {"XFRBALANCE", TEXT(PARMXFRBALANCE)},
    {"PNRPENALTY", TEXT(PARMPNRPENALTY)},
    {"AUTOTIMEFACTOR", TEXT(PARMAUTOTIMEFACTOR)},
    {"AUTOTIMECONSTANT", TEXT(PARMAUTOTIMECONSTANT)},
    {"PNRDENSITYFACTOR", TEXT(PARMPNRDENSITYFACTOR)},
    {"PNRBUSPENFACTOR", TEXT(PARMPNRBUSPENFACTOR)},
    {"WALKPENFACTOR", TEXT(PARMWALKPENFACTOR)},
    {"KNRUSEFACTOR", TEXT(PARMKNRUSEFACTOR)},
    {"TARVOHBWGEN1", TEXT(PARMTARVOHBWGEN1)},
    {"TARVOHBWGEN2", TEXT(PARMTARVOHBWGEN2)},
    {"TARVOHBWGEN3", TEXT(PARMTARVOHBWGEN3)},
    {"TARVOHBOGEN1", TEXT(PARMTARVOHBOGEN1)},
    {"TARVOHBOGEN2", TEXT(PARMTARVOHBOGEN2)},
    {"TARVOHBOGEN3", TEXT(PARMTARVOHBOGEN3)},
    {"TARVONHBGEN1", TEXT(PARMTARVONHBGEN1)},
    {"TARVONHBGEN2", TEXT(PARMTARVONHBGEN2)},
    {"TARVONHBGEN3", TEXT(PARMTARVONHBGEN3)},
    {"TARVOHBWLINK1", TEXT(PARMTARVOHBWLINK1)},
    {"TARVOHBWLINK2", TEXT(PARMTARVOHBWLINK2)},
    {"TARVOHBWLINK3", TEXT(PARMTARVOHBWLINK3)},
    {"TARVOHBWLINK4", TEXT(PARMTARVOHBWLINK4)},
    {"TARVOHBOLINK1", TEXT(PARMTARVOHBOLINK1)},
    {"TARVOHBOLINK2", TEXT(PARMTARVOHBOLINK2)},
    {"TARVOHBOLINK3", TEXT(PARMTARVOHBOLINK3)},
    {"TARVOHBOLINK4", TEXT(PARMTARVOHBOLINK4)},
    {"TARVONHBLINK1", TEXT(PARMTARVONHBLINK1)},
    {"TARVONHBLINK2", TEXT(PARMTARVONHBLINK2)},
    {"TARVONHBLINK3", TEXT(PARMTARVONHBLINK3)},
    {"TARVONHBLINK4", TEXT(PARMTARVONHBLINK4)},
    {"TARVOOpMode", TEXT(PARMOPMODE)},
    {"ImportTripFilename", TEXT(PARMIMPORTTRIPFILENAME)},
    {"ProjectTripType", FLAG(PARMPROJECTTRIPTYPE)},
    {"251FGRule", FLAG(PARM251FGRULE)},
    {"251FGPathType", FLAG(PARM251FGPATHTYPE)},
    {"251StrictFreq", FLAG(PARM251STRICTFREQ)},
    {"251IGNORPCONSTANTSPNR", FLAG(PARM251IGNORPCONSTANTSPNR)},
    {"251AUTOTIMEPNRRULE", FLAG(PARM251AUTOTIMEPNRRULE)},
    {"251FUTUREAUTOPNRRULE", FLAG(PARM251FUTUREAUTOPNRRULE)},
    {"251SHORTPNRAUTORULE", FLAG(PARM251SHORTPNRAUTORULE)},
    {"251PNRDensity11", TEXT(PARM251PNRDENSITY[0][0])},
    {"251PNRDensity21", TEXT(PARM251PNRDENSITY[1][0])},
    {"251PNRDensity31", TEXT(PARM251PNRDENSITY[2][0])},
    {"251PNRDensity41", TEXT(PARM251PNRDENSITY[3][0])},
    {"251PNRDensity51", TEXT(PARM251PNRDENSITY[4][0])},
    {"251PNRDensity61", TEXT(PARM251PNRDENSITY[5][0])},
    {"251PNRDensity71", TEXT(PARM251PNRDENSITY[6][0])},
    {"251PNRDensity12", TEXT(PARM251PNRDENSITY[0][1])},
    {"251PNRDensity22", TEXT(PARM251PNRDENSITY[1][1])},
    {"251PNRDensity32", TEXT(PARM251PNRDENSITY[2][1])},
    {"251PNRDensity42", TEXT(PARM251PNRDENSITY[3][1])},
    {"251PNRDensity52", TEXT(PARM251PNRDENSITY[4][1])},
    {"251PNRDensity62", TEXT(PARM251PNRDENSITY[5][1])},
    {"251PNRDensity72", TEXT(PARM251PNRDENSITY[6][1])},
    {"251PNRMaxDen", TEXT(PARM251PNRMAXDEN)},
    {"251PNRMaxShr", TEXT(PARM251PNRMAXSHR)},
    {"251PNRCircMatters", TEXT(PARM251PNRCIRCMATTERS)},
    {"251PNRBackMatters", TEXT(PARM251PNRBACKMATTERS)},
    {"251CIRCUITYTHRESHOLD", TEXT(PARM251CIRCUITYTHRESHOLD)},
    {"251CIRCUITYMINIMUM", TEXT(PARM251CIRCUITYMINIMUM)},
    {"251CIRCUITYTTFACTOR", TEXT(PARM251CIRCUITYTTFACTOR)},
    {"251CAPSUMTRNCONST", TEXT(PARM251CAPSUMTRNCONST)},
    {"251PNRSHORTPEN11", TEXT(PARM251PNRSHORTIVTT[0][0])},
    {"251PNRSHORTPEN21", TEXT(PARM251PNRSHORTIVTT[1][0])},
    {"251PNRSHORTPEN31", TEXT(PARM251PNRSHORTIVTT[2][0])},
    {"251PNRSHORTPEN41", TEXT(PARM251PNRSHORTIVTT[3][0])},
    {"251PNRSHORTPEN12", TEXT(PARM251PNRSHORTIVTT[0][1])},
    {"251PNRSHORTPEN22", TEXT(PARM251PNRSHORTIVTT[1][1])},
    {"251PNRSHORTPEN32", TEXT(PARM251PNRSHORTIVTT[2][1])},
    {"251PNRSHORTPEN42", TEXT(PARM251PNRSHORTIVTT[3][1])},
    {"251HBW0CarMinConst", TEXT(PARM251HBW0CARMINCONST)},
    {"251HBW0carMaxConst", TEXT(PARM251HBW0CARMAXCONST)},
    {"251HBO0CarMinConst", TEXT(PARM251HBO0CARMINCONST)},
    {"251HBO0carMaxConst", TEXT(PARM251HBO0CARMAXCONST)},
    {"251NHB0CarMinConst", TEXT(PARM251NHB0CARMINCONST)},
    {"251NHB0carMaxConst", TEXT(PARM251NHB0CARMAXCONST)},
    {"251HBW1CarMinConst", TEXT(PARM251HBW1CARMINCONST)},
    {"251HBW1carMaxConst", TEXT(PARM251HBW1CARMAXCONST)},
    {"251HBO1CarMinConst", TEXT(PARM251HBO1CARMINCONST)},
    {"251HBO1carMaxConst", TEXT(PARM251HBO1CARMAXCONST)},
    {"251NHB1CarMinConst", TEXT(PARM251NHB1CARMINCONST)},
    {"251NHB1carMaxConst", TEXT(PARM251NHB1CARMAXCONST)},
    {"251HBW2CarMinConst", TEXT(PARM251HBW2CARMINCONST)},
    {"251HBW2carMaxConst", TEXT(PARM251HBW2CARMAXCONST)},
    {"251HBO2CarMinConst", TEXT(PARM251HBO2CARMINCONST)},
    {"251HBO2carMaxConst", TEXT(PARM251HBO2CARMAXCONST)},
    {"251NHB2CarMinConst", TEXT(PARM251NHB2CARMINCONST)},
    {"251NHB2carMaxConst", TEXT(PARM251NHB2CARMAXCONST)},
    {"2510CarLowShareP", TEXT(PARM2510CARLOWSHAREP)},
    {"2510CarLowShareA", TEXT(PARM2510CARLOWSHAREA)},
    {"2510CarLowShareMultP", TEXT(PARM2510CARLOWSHAREMULTP)},
    {"2510CarLowShareMultA", TEXT(PARM2510CARLOWSHAREMULTA)},
    {"2510CarLeastCalTrips", TEXT(PARM2510CARLEASTCALTRIPS)},
    {"2511CarLowShareP", TEXT(PARM2511CARLOWSHAREP)},
    {"2511CarLowShareA", TEXT(PARM2511CARLOWSHAREA)},
    {"2511CarLowShareMultP", TEXT(PARM2511CARLOWSHAREMULTP)},
    {"2511CarLowShareMultA", TEXT(PARM2511CARLOWSHAREMULTA)},
    {"2511CarLeastCalTrips", TEXT(PARM2511CARLEASTCALTRIPS)},
    {"2512CarLowShareP", TEXT(PARM2512CARLOWSHAREP)},
    {"2512CarLowShareA", TEXT(PARM2512CARLOWSHAREA)},
    {"2512CarLowShareMultP", TEXT(PARM2512CARLOWSHAREMULTP)},
    {"2512CarLowShareMultA", TEXT(PARM2512CARLOWSHAREMULTA)},
    {"2512CarLeastCalTrips", TEXT(PARM2512CARLEASTCALTRIPS)},
    {"2510BusBiasMinutes", TEXT(PARM2510BUSBIASMINUTES)},
    {"2510FGBBiasMinutes", TEXT(PARM2510FGBBIASMINUTES)},
    {"2511BusBiasMinutes", TEXT(PARM2511BUSBIASMINUTES)},
    {"2511FGBBiasMinutes", TEXT(PARM2511FGBBIASMINUTES)},
    {"2512BusBiasMinutes", TEXT(PARM2512BUSBIASMINUTES)},
    {"2512FGBBiasMinutes", TEXT(PARM2512FGBBIASMINUTES)},
    {"251G4GFactorLimitBound", TEXT(PARM251G4GFACTORLIMITBOUND)},
    {"251KNRConstMultFGO", TEXT(PARM251KNRCONSTMULTFGO)},
    {"251KNRConstMultFGB", TEXT(PARM251KNRCONSTMULTFGB)},
    {"251AutoTimeBeginAc", TEXT(PARM251AUTOTIMEBEGINAC)},
    {"251LongAutoTimeFac", TEXT(PARM251LONGAUTOTIMEFAC)},
};

#undef TEXT
#undef FLAG

// Stops the build when a row is added or lost by accident. The 679 lines of the file are 13
// general ones, 9 for each of 60 entries, which makes 540, and these 126; a deliberate change here
// changes that total too.
static_assert(std::size(kSettings) == 126);

// A part of a list entry that the parameter set holds whole.
std::string part(const std::string& entry, std::size_t from, std::size_t length) {
  // The test keeps substr from throwing when the entry is shorter than from; such an entry gives
  // an empty part. An entry that ends inside the part gives what there is of it.
  return from < entry.size() ? entry.substr(from, length) : std::string();
}

// An identifier position without leading blanks: the reader's default for a
// missing position is right-aligned ("  1") while the lists hold it
// left-aligned ("1  "); written alike, a saved file reads back to the form
// that saves it again unchanged.
std::string position(const std::string& text) {
  // Only leading blanks are dropped here; trailing ones go in WRITEPARM, so "  1" and "1  " both
  // end up as "1".
  const std::size_t first = text.find_first_not_of(' ');
  // An all-blank position gives an empty value, and its line is still written, ending at the
  // equals sign.
  return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace

std::string flag_text(int value) { return common::format_i(value, 1); }

// Builds one line without its line end. Leading blanks of the value are kept, and a blank value
// leaves just the key and the equals sign.
std::string WRITEPARM(std::string_view key, std::string_view value) {
  // Only blanks are trailing: a tab at the end of a value stays.
  return common::rtrim(key) + "=" + common::rtrim(value);
}

// Depends on nothing but p and leaves it unchanged, so the same set gives the same lines each
// time.
std::vector<std::string> parameter_file_lines(const PARAMETERSET& p) {
  std::vector<std::string> lines;
  // Only saves reallocation; it does not enforce the number of lines.
  lines.reserve(kParameterFileLines);
  // The views may point to temporaries such as the result of part(), which last until the call
  // ends. WRITEPARM returns a string of its own, so nothing in lines refers to them afterwards.
  auto put = [&](std::string_view key, std::string_view value) { lines.push_back(WRITEPARM(key, value)); };

  put("RunTitle", p.PARMRUNTITLE);
  // Just the two-character code is written, not the whole list entry.
  put("GeographyType", part(p.PARMGEOGRAPHYTYPE, 0, 2));
  put("SystemName", p.PARMSYSTEMNAME);
  put("DistrictName", p.PARMDISTRICTNAME);
  // The three codes come before the three numbers in the file, hence two loops over the same
  // entries. Subscripts in the keys start at 1.
  for (int k = 0; k < 3; ++k)
    put("StateCode(" + std::to_string(k + 1) + ")", part(p.PARMSTATECODE[static_cast<std::size_t>(k)], 0, 2));
  // The number sits at characters 4 and 5 of the state entry. The entry "    00", which a save
  // stores for an unmatched state, gives an empty StateCode and the StateNumber 00.
  for (int k = 0; k < 3; ++k)
    put("StateNumber(" + std::to_string(k + 1) + ")", part(p.PARMSTATECODE[static_cast<std::size_t>(k)], 4, 2));
  put("MPOCODE", part(p.PARMMPOCODE, 0, 4));
  // Both MPO lines come from one member: the first four characters are the code, and the name line
  // carries the whole entry, code included.
  put("MPONAME", p.PARMMPOCODE);
  // gather sets this flag to 0 before a save builds the lines.
  put("SuburbCBDFlag", common::format_i(p.PARMSUBURBCBDFLAG, 1));

  // Unused entries are written too, with whatever they hold, so the number of lines does not
  // depend on how many file sets are filled in.
  for (std::size_t n = 0; n < static_cast<std::size_t>(parmfile::kFeedEntries); ++n) {
    // The index in the key is one-based, so element 0 is written as (1), matching the entry
    // numbers of the dialog pages.
    const std::string index = "(" + std::to_string(n + 1) + ")";
    put("GTFFileDataPrefix" + index, p.PARMGTFFILEDATAPREFIX[n]);
    put("GTFFileDataSuffix" + index, p.PARMGTFFILEDATASUFFIX[n]);
    put("GTFCalendarDay" + index, p.PARMGTFCALENDARDAY[n]);
    // Positions pass through position() because entries that were never prepared can still be
    // right-aligned as read.
    put("RouteIDColumnsBeg" + index, position(p.PARMROUTEIDCOLUMNSBEG[n]));
    put("RouteIDColumnsEnd" + index, position(p.PARMROUTEIDCOLUMNSEND[n]));
    put("TripIDColumnsBeg" + index, position(p.PARMTRIPIDCOLUMNSBEG[n]));
    put("TripIDColumnsEnd" + index, position(p.PARMTRIPIDCOLUMNSEND[n]));
    put("StopIDColumnsBeg" + index, position(p.PARMSTOPIDCOLUMNSBEG[n]));
    put("StopIDColumnsEnd" + index, position(p.PARMSTOPIDCOLUMNSEND[n]));
  }

  for (const Key& k : kSettings) put(k.key, k.value(p));
  return lines;
}

}  // namespace parmpad
