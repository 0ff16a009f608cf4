/*
 * Brings the numeric texts of a freshly read parameter set into range and into one spelling.
 * validate_parameter_set walks the rule table, finds the text behind each key through
 * numeric_text, and lets apply_rule either leave it alone or pass it to RVALIDATE, which rewrites
 * it in place. Two fixed breakpoints and the trip type are settled after the table. The reader
 * runs this on its own local set before moving it to the caller, so the caller receives values
 * that have already been through the pass.
 */
#include "common/parmfile/validation.h"

#include "common/parmfile/key_table.h"
#include "common/parmfile/rvalidate.h"
#include "common/parmfile/text_fields.h"

namespace parmfile {

namespace {

// A rules rewrite the text whatever it holds, blank included; S and B rules each respect one
// special text that would otherwise be read as a number and lost.
constexpr Applies A = Applies::Always;
constexpr Applies S = Applies::UnlessSentinel;
constexpr Applies B = Applies::UnlessBlank;

}  // namespace

// The table is built on the first call and shared by later ones, so the returned reference stays
// good. A blank text under an A rule counts as 0, and the minimum decides what becomes of it:
// TARVOHBWGEN1 starts at 0.0001, so a blank gives the default 1.6400, whereas KNRUSEFACTOR allows
// 0, so a blank gives 0.0000 and not its default of 1.
const std::vector<ValidationRule>& validation_rules() {
  // Columns are key, default, minimum, maximum and when the rule applies. Keep each default inside
  // its own range, since RVALIDATE does not check it. Bounds must also fit ten characters once
  // formatted: 50000000 comes out as 50000000.0, which just fits, but -10000 would need eleven and
  // turn into asterisks.
  static const std::vector<ValidationRule> rules{
      {"TARVOHBWGEN1", 1.64f, 0.0001f, 20.0f, A},
      {"TARVOHBWGEN2", 1.43f, 0.0001f, 20.0f, A},
      {"TARVOHBWGEN3", 1.54f, 0.0001f, 20.0f, A},
      {"TARVOHBOGEN1", 6.58f, 0.0001f, 20.0f, A},
      {"TARVOHBOGEN2", 5.65f, 0.0001f, 20.0f, A},
      {"TARVOHBOGEN3", 6.04f, 0.0001f, 20.0f, A},
      {"TARVONHBGEN1", 3.45f, 0.0001f, 20.0f, A},
      {"TARVONHBGEN2", 3.26f, 0.0001f, 20.0f, A},
      {"TARVONHBGEN3", 3.68f, 0.0001f, 20.0f, A},
      {"251PNRDensity11", 15.0f, 0.0f, 20.0f, S},
      {"251PNRDensity21", 25.0f, 20.0f, 50.0f, S},
      {"251PNRDensity31", 100.0f, 50.0f, 200.0f, S},
      {"251PNRDensity41", 400.0f, 200.0f, 500.0f, S},
      {"251PNRDensity51", 1000.0f, 500.0f, 2500.0f, S},
      {"251PNRDensity61", 5000.0f, 2500.0f, 10000.0f, S},
      {"251PNRDensity12", 0.5f, 0.0f, 2.0f, S},
      {"251PNRDensity22", 1.0f, 0.0f, 3.0f, S},
      {"251PNRDensity32", 2.0f, 0.0f, 4.0f, S},
      {"251PNRDensity42", 2.5f, 0.5f, 4.5f, S},
      {"251PNRDensity52", 3.0f, 1.0f, 5.0f, S},
      {"251PNRDensity62", 3.5f, 1.5f, 5.5f, S},
      {"251PNRDensity72", 3.5f, 1.5f, 5.5f, S},
      {"251PNRMaxDen", 20000.0f, 15000.0f, 30000.0f, S},
      {"251PNRMaxShr", 0.25f, 0.05f, 0.5f, S},
      {"251PNRCircMatters", 0.8f, 0.0f, 1.0f, S},
      {"251PNRBackMatters", 1.0f, 0.75f, 1.0f, S},
      {"251CIRCUITYTHRESHOLD", 0.0f, 0.0f, 0.25f, S},
      {"251CIRCUITYMINIMUM", 1.0f, 0.5f, 1.5f, S},
      {"251CIRCUITYTTFACTOR", 0.8f, 0.0f, 1.0f, S},
      {"251CAPSUMTRNCONST", 0.0f, -1.0f, 1.0f, S},
      {"251PNRSHORTPEN11", 5.0f, 0.0f, 10.0f, S},
      {"251PNRSHORTPEN21", 10.0f, 10.0f, 15.0f, S},
      {"251PNRSHORTPEN31", 15.0f, 15.0f, 30.0f, S},
      {"251PNRSHORTPEN12", -2.0f, -3.0f, -1.0f, S},
      {"251PNRSHORTPEN22", -2.0f, -2.5f, 0.0f, S},
      {"251PNRSHORTPEN32", 0.0f, -1.0f, 0.0f, S},
      {"251PNRSHORTPEN42", 0.0f, -1.0f, 0.0f, S},
      {"251HBW0CarMinConst", -2.4f, -3.0f, -2.0f, S},
      {"251HBW0carMaxConst", 4.5f, 4.0f, 5.0f, S},
      {"251HBO0CarMinConst", -2.4f, -3.0f, -2.0f, S},
      {"251HBO0carMaxConst", 4.5f, 4.0f, 5.0f, S},
      {"251NHB0CarMinConst", -2.4f, -3.0f, -2.0f, S},
      {"251NHB0carMaxConst", 4.5f, 4.0f, 5.0f, S},
      {"251HBW1CarMinConst", -3.0f, -4.0f, -2.0f, S},
      {"251HBW1carMaxConst", 3.5f, 3.0f, 4.0f, S},
      {"251HBO1CarMinConst", -3.0f, -4.0f, -2.0f, S},
      {"251HBO1carMaxConst", 3.5f, 3.0f, 4.0f, S},
      {"251NHB1CarMinConst", -3.0f, -4.0f, -2.0f, S},
      {"251NHB1carMaxConst", 3.5f, 3.0f, 4.0f, S},
      {"251HBW2CarMinConst", -7.8f, -9.0f, -5.0f, S},
      {"251HBW2carMaxConst", 2.5f, 2.0f, 3.0f, S},
      {"251HBO2CarMinConst", -7.8f, -9.0f, -5.0f, S},
      {"251HBO2carMaxConst", 2.5f, 2.0f, 3.0f, S},
      {"251NHB2CarMinConst", -7.8f, -9.0f, -5.0f, S},
      {"251NHB2carMaxConst", 2.5f, 2.0f, 3.0f, S},
      {"2510CarLowShareP", 0.07f, 0.01f, 0.1f, S},
      {"2510CarLowShareA", 0.05f, 0.01f, 0.1f, S},
      {"2510CarLowShareMultP", 1.0f, 0.1f, 1.5f, S},
      {"2510CarLowShareMultA", 1.0f, 0.1f, 1.5f, S},
      {"2510CarLeastCalTrips", 15.0f, 1.0f, 50.0f, S},
      {"2511CarLowShareP", 0.03f, 0.01f, 0.03f, S},
      {"2511CarLowShareA", 0.02f, 0.01f, 0.03f, S},
      {"2511CarLowShareMultP", 1.0f, 0.1f, 1.5f, S},
      {"2511CarLowShareMultA", 1.0f, 0.1f, 1.5f, S},
      {"2511CarLeastCalTrips", 15.0f, 1.0f, 50.0f, S},
      {"2512CarLowShareP", 0.02f, 0.01f, 0.03f, S},
      {"2512CarLowShareA", 0.01f, 0.01f, 0.03f, S},
      {"2512CarLowShareMultP", 1.0f, 0.1f, 1.5f, S},
      {"2512CarLowShareMultA", 1.0f, 0.1f, 1.5f, S},
      {"2512CarLeastCalTrips", 15.0f, 1.0f, 50.0f, S},
      {"2510BusBiasMinutes", 20.0f, 0.0f, 30.0f, S},
      {"2510FGBBiasMinutes", 15.0f, 0.0f, 30.0f, S},
      {"2511BusBiasMinutes", 20.0f, 0.0f, 30.0f, S},
      {"2511FGBBiasMinutes", 15.0f, 0.0f, 30.0f, S},
      {"2512BusBiasMinutes", 20.0f, 0.0f, 30.0f, S},
      {"2512FGBBiasMinutes", 15.0f, 0.0f, 30.0f, S},
      {"251G4GFactorLimitBound", 1.5f, 1.0f, 5.0f, S},
      {"251KNRConstMultFGO", 0.7f, 0.5f, 1.0f, S},
      {"251KNRConstMultFGB", 0.7f, 0.5f, 1.0f, S},
      {"251AutoTimeBeginAc", 20.0f, 15.0f, 90.0f, S},
      {"251LongAutoTimeFac", 1.25f, 1.0f, 2.5f, S},
      {"TARVOHBWLINK1", 0.0f, 0.0f, 50000000.0f, B},
      {"TARVOHBWLINK2", 0.0f, 0.0f, 50000000.0f, B},
      {"TARVOHBWLINK3", 0.0f, 0.0f, 50000000.0f, B},
      {"TARVOHBWLINK4", 0.0f, 0.0f, 50000000.0f, B},
      {"TARVOHBOLINK1", 0.0f, 0.0f, 50000000.0f, B},
      {"TARVOHBOLINK2", 0.0f, 0.0f, 50000000.0f, B},
      {"TARVOHBOLINK3", 0.0f, 0.0f, 50000000.0f, B},
      {"TARVOHBOLINK4", 0.0f, 0.0f, 50000000.0f, B},
      {"TARVONHBLINK1", 0.0f, 0.0f, 50000000.0f, B},
      {"TARVONHBLINK2", 0.0f, 0.0f, 50000000.0f, B},
      {"TARVONHBLINK3", 0.0f, 0.0f, 50000000.0f, B},
      {"TARVONHBLINK4", 0.0f, 0.0f, 50000000.0f, B},
      {"TARVOHBOHBW1", 1.098f, 0.0f, 5.0f, A},
      {"TARVOHBOHBW2", 0.535f, 0.0f, 5.0f, A},
      {"TARVOHBOHBW3", 0.503f, 0.0f, 5.0f, A},
      {"TARVONHBHB1", 0.199f, 0.0f, 5.0f, A},
      {"TARVONHBHB2", 0.193f, 0.0f, 5.0f, A},
      {"TARVONHBHB3", 0.234f, 0.0f, 5.0f, A},
      {"FGFACTOR", 0.0f, 0.0f, 5.0f, A},
      {"FGTYPE0FACTOR", 0.0f, 0.0f, 5.0f, A},
      {"FGOTHERFACTOR", 1.0f, 0.0f, 5.0f, A},
      {"HBWTOTRATIO", 0.4f, 0.0f, 1.0f, A},
      {"XFRBALANCE", 1.0f, 0.0f, 2.0f, A},
      {"PNRPENALTY", 0.0f, 0.0f, 20.0f, A},
      {"AUTOTIMEFACTOR", 1.0f, 0.5f, 2.0f, A},
      {"AUTOTIMECONSTANT", 0.0f, -10.0f, 10.0f, A},
      {"PNRDENSITYFACTOR", 1.0f, 0.25f, 4.0f, A},
      {"PNRBUSPENFACTOR", 1.0f, 0.0f, 2.0f, A},
      {"KNRUSEFACTOR", 1.0f, 0.0f, 2.0f, A},
      {"WALKPENFACTOR", 1.0f, 0.5f, 2.0f, A},
      {"UNLLNKRATIO", 1.4f, 1.0f, 2.0f, A},
  };
  return rules;
}

bool rule_skips(const ValidationRule& rule, std::string_view text) {
  switch (rule.applies) {
    case Applies::Always: return false;
    // The comparison is on the text, not the number: "-99.99" followed by blanks is kept, but
    // "-99.990" or a leading blank is not recognised. Such a text goes on to RVALIDATE, and as
    // -99.99 lies below the minimum of every S rule, it becomes the default.
    case Applies::UnlessSentinel: return trim_right(text) == kSeries251Sentinel;
    // Without this a blank link text would be read as 0, which its range allows, and come back as
    // 0.0000, so an unset link could no longer be told from a zero.
    case Applies::UnlessBlank: return trim_right(text).empty();
  }
  // Reached only if applies holds a value outside the enumeration; the rule is then applied.
  return false;
}

void apply_rule(const ValidationRule& rule, std::string& text) {
  if (!rule_skips(rule, text)) RVALIDATE(text, rule.default_value, rule.minimum, rule.maximum);
}

void validate_parameter_set(PARAMETERSET& p) {
  for (const ValidationRule& rule : validation_rules()) {
    // A key that numeric_text does not resolve gives null, and its rule is passed over without a
    // message.
    std::string* text = numeric_text(p, rule.key);
    if (text) apply_rule(rule, *text);
  }
  // Written after the rules and regardless of what the file gave. The indexes are one less than
  // the digits in the keys: 251PNRDensity71 is [6][0] and 251PNRSHORTPEN41 is [3][0]. The text is
  // stored as it stands, because RVALIDATE would respell 99.00 as 99.0000.
  p.PARM251PNRDENSITY[6][0] = fit(kFixedBreakpoint, kNumberWidth);
  p.PARM251PNRSHORTIVTT[3][0] = fit(kFixedBreakpoint, kNumberWidth);
  // The reader accepts any number that fits the switch, so a 2 or a -1 can get this far; both
  // become 0.
  if (p.PARMPROJECTTRIPTYPE != 0 && p.PARMPROJECTTRIPTYPE != 1) p.PARMPROJECTTRIPTYPE = 0;
}

}  // namespace parmfile
