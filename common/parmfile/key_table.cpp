/*
 * Maps the plain keys of a parameter line to the member they fill and the way to fill it.
 * build_key_table lists the entries through small helpers, key_table keeps that one list for the
 * whole run, and find_key looks entries up in a hash index made from their normalised spelling.
 * numeric_text goes on from an entry to the text inside a given parameter set, and falls back to
 * table_cell for the two indexed park-and-ride tables, which have no entries here. Entries hold
 * pointers to members, not to data, so the same list serves any PARAMETERSET.
 */
#include "common/parmfile/key_table.h"

#include <unordered_map>

#include "common/parmfile/text_fields.h"

namespace parmfile {

namespace {

using P = PARAMETERSET;

KeyEntry text(std::string_view key, std::string P::*member) {
  return {key, KeyAction::Text, member};
}
// Shares KeyAction::Text with text(), so the action alone cannot tell the two apart; the numeric
// mark is what lets numeric_text hand out the member. It is meant for members of type Number,
// which are 10 characters wide.
KeyEntry number(std::string_view key, std::string P::*member) {
  return {key, KeyAction::Text, member, nullptr, 0, true};
}
// These members are std::int8_t, so the pointer goes into its own slot and text stays null; code
// that follows text must look at the action or at numeric first.
KeyEntry flag(std::string_view key, std::int8_t P::*member) {
  return {key, KeyAction::Switch, nullptr, member};
}
// index is the element of PARMSTATECODE, one less than the number in the key: StateCode(1) gives
// 0. Both pointers stay null, as an array member fits neither type.
KeyEntry state(std::string_view key, int index) {
  return {key, KeyAction::StateList, nullptr, nullptr, index};
}

// Matching goes through normalise_key, so differences in case such as 251HBW0CarMinConst beside
// 251HBW0carMaxConst do not matter. The keys are views of string literals and so outlive the
// table. The state keys carry their parentheses as part of the name. FGFACTOR is written out in
// full because it is numeric yet has an action of its own, which number() could not give it.
std::vector<KeyEntry> build_key_table() {
  return {
      text("RunTitle", &P::PARMRUNTITLE),
      {"GeographyType", KeyAction::GeographyList, &P::PARMGEOGRAPHYTYPE},
      text("SystemName", &P::PARMSYSTEMNAME),
      text("DistrictName", &P::PARMDISTRICTNAME),
      text("GROUPCALIBTYPE", &P::PARMGROUPCALIBTYPE),
      state("StateCode(1)", 0),
      state("StateCode(2)", 1),
      state("StateCode(3)", 2),
      {"MPOCODE", KeyAction::MpoList, &P::PARMMPOCODE},
      {"SuburbCBDFlag", KeyAction::SuburbSwitch},
      text("TARVOOpMode", &P::PARMOPMODE),
      flag("ProjectTripType", &P::PARMPROJECTTRIPTYPE),
      text("ImportTripFilename", &P::PARMIMPORTTRIPFILENAME),
      // Written by no save, kept whole for the programs that read it.
      text("COMPARISONFILECONTROL", &P::PARMCOMPARISONFILECONTROL),
      number("TARVOHBWGEN1", &P::PARMTARVOHBWGEN1),
      number("TARVOHBWGEN2", &P::PARMTARVOHBWGEN2),
      number("TARVOHBWGEN3", &P::PARMTARVOHBWGEN3),
      number("TARVOHBWLINK1", &P::PARMTARVOHBWLINK1),
      number("TARVOHBWLINK2", &P::PARMTARVOHBWLINK2),
      number("TARVOHBWLINK3", &P::PARMTARVOHBWLINK3),
      number("TARVOHBWLINK4", &P::PARMTARVOHBWLINK4),
      number("TARVOHBOGEN1", &P::PARMTARVOHBOGEN1),
      number("TARVOHBOGEN2", &P::PARMTARVOHBOGEN2),
      number("TARVOHBOGEN3", &P::PARMTARVOHBOGEN3),
      number("TARVOHBOLINK1", &P::PARMTARVOHBOLINK1),
      number("TARVOHBOLINK2", &P::PARMTARVOHBOLINK2),
      number("TARVOHBOLINK3", &P::PARMTARVOHBOLINK3),
      number("TARVOHBOLINK4", &P::PARMTARVOHBOLINK4),
      number("TARVONHBGEN1", &P::PARMTARVONHBGEN1),
      number("TARVONHBGEN2", &P::PARMTARVONHBGEN2),
      number("TARVONHBGEN3", &P::PARMTARVONHBGEN3),
      number("TARVONHBLINK1", &P::PARMTARVONHBLINK1),
      number("TARVONHBLINK2", &P::PARMTARVONHBLINK2),
      number("TARVONHBLINK3", &P::PARMTARVONHBLINK3),
      number("TARVONHBLINK4", &P::PARMTARVONHBLINK4),
      number("TARVOHBOHBW1", &P::PARMTARVOHBOHBW1),
      number("TARVOHBOHBW2", &P::PARMTARVOHBOHBW2),
      number("TARVOHBOHBW3", &P::PARMTARVOHBOHBW3),
      number("TARVONHBHB1", &P::PARMTARVONHBHB1),
      number("TARVONHBHB2", &P::PARMTARVONHBHB2),
      number("TARVONHBHB3", &P::PARMTARVONHBHB3),
      number("FGTYPE0FACTOR", &P::PARMFGTYPE0FACTOR),
      number("FGOTHERFACTOR", &P::PARMFGOTHERFACTOR),
      {"FGFACTOR", KeyAction::FgFactor, &P::PARMFGFACTOR, nullptr, 0, true},
      number("HBWTOTRATIO", &P::PARMHBWTOTRATIO),
      number("UNLLNKRATIO", &P::PARMUNLLNKRATIO),
      number("XFRBALANCE", &P::PARMXFRBALANCE),
      number("PNRPENALTY", &P::PARMPNRPENALTY),
      number("AUTOTIMEFACTOR", &P::PARMAUTOTIMEFACTOR),
      number("AUTOTIMECONSTANT", &P::PARMAUTOTIMECONSTANT),
      number("PNRDENSITYFACTOR", &P::PARMPNRDENSITYFACTOR),
      number("PNRBUSPENFACTOR", &P::PARMPNRBUSPENFACTOR),
      number("WALKPENFACTOR", &P::PARMWALKPENFACTOR),
      number("KNRUSEFACTOR", &P::PARMKNRUSEFACTOR),
      text("CTPPCALIBTYPE", &P::PARMCTPPCALIBTYPE),
      text("WALKCONTYPE", &P::PARMWALKCONTYPE),
      flag("251FGRule", &P::PARM251FGRULE),
      flag("251FGPathType", &P::PARM251FGPATHTYPE),
      flag("251StrictFreq", &P::PARM251STRICTFREQ),
      flag("251AUTOTIMEPNRRULE", &P::PARM251AUTOTIMEPNRRULE),
      flag("251FUTUREAUTOPNRRULE", &P::PARM251FUTUREAUTOPNRRULE),
      flag("251SHORTPNRAUTORULE", &P::PARM251SHORTPNRAUTORULE),
      flag("251IGNORPCONSTANTSPNR", &P::PARM251IGNORPCONSTANTSPNR),
      number("251PNRMaxDen", &P::PARM251PNRMAXDEN),
      number("251PNRMaxShr", &P::PARM251PNRMAXSHR),
      number("251PNRCircMatters", &P::PARM251PNRCIRCMATTERS),
      number("251PNRBackMatters", &P::PARM251PNRBACKMATTERS),
      number("251CIRCUITYTHRESHOLD", &P::PARM251CIRCUITYTHRESHOLD),
      number("251CIRCUITYMINIMUM", &P::PARM251CIRCUITYMINIMUM),
      number("251CIRCUITYTTFACTOR", &P::PARM251CIRCUITYTTFACTOR),
      number("251CAPSUMTRNCONST", &P::PARM251CAPSUMTRNCONST),
      number("251HBW0CarMinConst", &P::PARM251HBW0CARMINCONST),
      number("251HBW0carMaxConst", &P::PARM251HBW0CARMAXCONST),
      number("251HBO0CarMinConst", &P::PARM251HBO0CARMINCONST),
      number("251HBO0carMaxConst", &P::PARM251HBO0CARMAXCONST),
      number("251NHB0CarMinConst", &P::PARM251NHB0CARMINCONST),
      number("251NHB0carMaxConst", &P::PARM251NHB0CARMAXCONST),
      number("251HBW1CarMinConst", &P::PARM251HBW1CARMINCONST),
      number("251HBW1carMaxConst", &P::PARM251HBW1CARMAXCONST),
      number("251HBO1CarMinConst", &P::PARM251HBO1CARMINCONST),
      number("251HBO1carMaxConst", &P::PARM251HBO1CARMAXCONST),
      number("251NHB1CarMinConst", &P::PARM251NHB1CARMINCONST),
      number("251NHB1carMaxConst", &P::PARM251NHB1CARMAXCONST),
      number("251HBW2CarMinConst", &P::PARM251HBW2CARMINCONST),
      number("251HBW2carMaxConst", &P::PARM251HBW2CARMAXCONST),
      number("251HBO2CarMinConst", &P::PARM251HBO2CARMINCONST),
      number("251HBO2carMaxConst", &P::PARM251HBO2CARMAXCONST),
      number("251NHB2CarMinConst", &P::PARM251NHB2CARMINCONST),
      number("251NHB2carMaxConst", &P::PARM251NHB2CARMAXCONST),
      number("2510CarLowShareP", &P::PARM2510CARLOWSHAREP),
      number("2510CarLowShareA", &P::PARM2510CARLOWSHAREA),
      number("2510CarLowShareMultP", &P::PARM2510CARLOWSHAREMULTP),
      number("2510CarLowShareMultA", &P::PARM2510CARLOWSHAREMULTA),
      number("2510CarLeastCalTrips", &P::PARM2510CARLEASTCALTRIPS),
      number("2511CarLowShareP", &P::PARM2511CARLOWSHAREP),
      number("2511CarLowShareA", &P::PARM2511CARLOWSHAREA),
      number("2511CarLowShareMultP", &P::PARM2511CARLOWSHAREMULTP),
      number("2511CarLowShareMultA", &P::PARM2511CARLOWSHAREMULTA),
      number("2511CarLeastCalTrips", &P::PARM2511CARLEASTCALTRIPS),
      number("2512CarLowShareP", &P::PARM2512CARLOWSHAREP),
      number("2512CarLowShareA", &P::PARM2512CARLOWSHAREA),
      number("2512CarLowShareMultP", &P::PARM2512CARLOWSHAREMULTP),
      number("2512CarLowShareMultA", &P::PARM2512CARLOWSHAREMULTA),
      number("2512CarLeastCalTrips", &P::PARM2512CARLEASTCALTRIPS),
      number("2510BusBiasMinutes", &P::PARM2510BUSBIASMINUTES),
      number("2510FGBBiasMinutes", &P::PARM2510FGBBIASMINUTES),
      number("2511BusBiasMinutes", &P::PARM2511BUSBIASMINUTES),
      number("2511FGBBiasMinutes", &P::PARM2511FGBBIASMINUTES),
      number("2512BusBiasMinutes", &P::PARM2512BUSBIASMINUTES),
      number("2512FGBBiasMinutes", &P::PARM2512FGBBIASMINUTES),
      number("251G4GFactorLimitBound", &P::PARM251G4GFACTORLIMITBOUND),
      number("251KNRConstMultFGO", &P::PARM251KNRCONSTMULTFGO),
      number("251KNRConstMultFGB", &P::PARM251KNRCONSTMULTFGB),
      number("251AutoTimeBeginAc", &P::PARM251AUTOTIMEBEGINAC),
      number("251LongAutoTimeFac", &P::PARM251LONGAUTOTIMEFAC),
  };
}

// A cell of one of the two indexed tables: the prefix, then exactly two digits.
std::string* table_cell(PARAMETERSET& p, std::string_view key) {
  // A generic lambda, since the two tables have 7 and 4 rows and therefore different types; the
  // row limit comes from table.size().
  auto cell = [&](std::string_view prefix, auto& table) -> std::string* {
    // The length must match exactly: 251PNRDENSITY711 is refused here, whereas apply_index_family
    // ignores what follows the two index characters.
    if (key.size() != prefix.size() + 2 || key.substr(0, prefix.size()) != prefix) return nullptr;
    // A character that is not a digit gives a value below 0 or above 9, so the range test refuses
    // it without a separate check. 251PNRDENSITY71 gives i = 7 and j = 1, hence cell [6][0].
    const int i = key[prefix.size()] - '0';
    const int j = key[prefix.size() + 1] - '0';
    if (i < 1 || i > static_cast<int>(table.size()) || j < 1 || j > 2) return nullptr;
    return &table[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
  };
  if (std::string* s = cell("251PNRDENSITY", p.PARM251PNRDENSITY)) return s;
  return cell("251PNRSHORTPEN", p.PARM251PNRSHORTIVTT);
}

}  // namespace

// Built on the first call and not changed afterwards, so the entry addresses that find_key keeps
// stay valid.
const std::vector<KeyEntry>& key_table() {
  static const std::vector<KeyEntry> table = build_key_table();
  return table;
}

const KeyEntry* find_key(std::string_view normalised_key) {
  // Holds addresses of entries in the static table, not copies. Should two keys normalise alike,
  // emplace keeps the one listed first.
  static const std::unordered_map<std::string, const KeyEntry*> index = [] {
    std::unordered_map<std::string, const KeyEntry*> m;
    for (const KeyEntry& e : key_table()) m.emplace(normalise_key(e.key), &e);
    return m;
  }();
  // The map has no transparent hash, so the lookup needs a std::string.
  const auto it = index.find(std::string(normalised_key));
  return it == index.end() ? nullptr : it->second;
}

std::string* numeric_text(PARAMETERSET& p, std::string_view key) {
  const std::string k = normalise_key(key);
  // A plain key that is known but not numeric, such as RunTitle, ends here with nullptr; only keys
  // without an entry go on to table_cell. The pointer leads into p, so it is valid no longer than
  // p is.
  if (const KeyEntry* e = find_key(k)) {
    return e->numeric ? &(p.*(e->text)) : nullptr;
  }
  return table_cell(p, k);
}

}  // namespace parmfile
