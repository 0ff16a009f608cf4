/*
 * Turns the KEY=VALUE lines of the control file into the run's settings in mc.control. Each
 * setting is described by a rule holding a key name and a handler, and run_pass gives a line to
 * the first rule whose name fits. read_control_file drives the whole path: presets, a first pass
 * over the lines, derived defaults, a second pass over the same lines with other rules, then
 * clamping, year names, the list of unknown keys and the checks. The order matters, because the
 * derived defaults depend on first-pass values and overwrite settings that the second pass may
 * then set again. Values that are readable but not used as given leave a note, while unreadable or
 * impossible ones end the run.
 */
#include "model/control/control_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>

#include "common/control_line.h"
#include "common/fields.h"
#include "common/fortran_format.h"
#include "common/text.h"
#include "model/inputs/input_lines.h"
#include "model/model_common.h"
#include "model/model_error.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tarvo::model {
namespace {

// Longest line the model takes from its control file.
constexpr std::size_t kLineLength = 5000;

std::string shown(double v) { return common::trim(common::format_f(v, 0, 4)); }

struct Line {
  std::string KEY;    // upper-cased, blanks removed
  std::string VALUE;  // after the first '=', up to its last non-blank
};

// Cuts the line to kLineLength before parsing, so text beyond that is lost without a note. A line
// the parser does not take as a control line gives nullopt, and both run_pass and
// unknown_control_keys then pass over it.
std::optional<Line> split(const std::string& text) {
  auto c = common::parse_control_line(std::string_view(text).substr(0, kLineLength));
  if (!c) return std::nullopt;
  return Line{c->key, common::rtrim(c->value)};
}

// The note of a value not used as given, under its key; an empty note takes
// the key's earlier note back (a later line of the key wins).
void note_keyed(std::vector<ControlSettings::Replaced>& notes, std::string_view key, std::string note) {
  // Searching by key first keeps at most one note per key. With PNRFACT=5 followed by PNRFACT=2,
  // the first line leaves a note and the second calls with an empty one, which erases it, so the
  // report tells only of values still in force.
  auto it = std::find_if(notes.begin(), notes.end(), [&](const auto& r) { return r.key == key; });
  if (note.empty()) {
    if (it != notes.end()) notes.erase(it);
  } else if (it != notes.end()) {
    it->note = std::move(note);
  } else {
    notes.push_back({std::string(key), std::move(note)});
  }
}
// Files the note in c.replaced, which validate_control later copies to the run's list of replaced
// values. Notes on large mode constants go to c.far_constants through note_keyed instead and so
// stay a separate list.
void note_replaced(ControlSettings& c, std::string_view key, std::string note) {
  note_keyed(c.replaced, key, std::move(note));
}

// One line being handled, with the scenario block it falls in.
struct Ctx {
  MODELCOMMON& mc;
  // The same object as mc.control, held apart only to keep the handlers short.
  ControlSettings& c;
  const Line& line;
  // A reference to the counter in run_pass, not a copy: the CITY rule writes the new scenario
  // number through it, and that is how the lines after it know their block.
  int& k;  // current scenario (0 before the first CITY line)
  // A run setting has been read since the last CITY line: the scenario
  // blocks are over (the menu's tail, or the planner's appended lines).
  bool after_blocks = false;
  // Counted from 1, for messages that point the planner to the line.
  int number = 0;  // the line's number in the file

  // Declared noreturn so that the readers below can dereference their optional straight after the
  // check. It relies on model_error not coming back.
  [[noreturn]] void bad_value() const {
    model_error(mc, "Error reading control file record " + common::trim(line.KEY) + "=" + common::trim(line.VALUE));
  }
  // Reads only the first `width` characters, as a fixed-width field would. With the default of 10,
  // "-0.0251234567" is read as -0.0251234 and the rest is ignored. Settings that need longer
  // numbers pass a larger width, as the trip targets do with 20. Text that does not read as a
  // number ends the run.
  double real(std::size_t width = 10) const {
    auto v = common::read_f(std::string_view(line.VALUE).substr(0, std::min(width, line.VALUE.size())));
    if (!v) bad_value();
    return *v;
  }
  // Follows the same width rule as real(). The result is 64-bit because ridership targets are read
  // with it at width 20; int_rule narrows it to int.
  std::int64_t integer(std::size_t width = 10) const {
    auto v = common::read_i(std::string_view(line.VALUE).substr(0, std::min(width, line.VALUE.size())));
    if (!v) bad_value();
    return *v;
  }
  // A text that is too long is shortened, not refused, and no note tells of it. The width each
  // rule passes is therefore the longest name or title that survives whole.
  std::string text(std::size_t width) const { return line.VALUE.substr(0, std::min(width, line.VALUE.size())); }
  std::string upper_value() const { return common::trim(common::UPPER(line.VALUE)); }
  bool is_true() const { return upper_value() == "TRUE"; }
  // A switch read as "TRUE" or not: any other value than TRUE or FALSE
  // leaves the setting as it was, which the run then tells.
  bool lenient_switch(std::string_view key) const {
    const std::string v = upper_value();
    // Called for good values as well: the empty note they pass takes back a complaint left by an
    // earlier line of this key. An empty value counts as good here and gets no note.
    note_replaced(c, key,
                  v.empty() || v == "TRUE" || v == "FALSE"
                      ? std::string()
                      : std::string(key) + "=" + common::trim(line.VALUE) +
                            " is neither TRUE nor FALSE: the setting is left as it was");
    // FALSE, an empty value and an unrecognised one all return false. The rules that use this
    // switch act on true only, so none of those three changes a setting.
    return v == "TRUE";
  }
  // A switch that must be TRUE or FALSE; anything else ends the run without a box.
  bool strict_switch(std::string_view control_name) const {
    // Case and surrounding blanks are gone by now, so " true" passes. Unlike the lenient form, an
    // empty value is an error here.
    const std::string v = upper_value();
    if (v == "TRUE") return true;
    if (v == "FALSE") return false;
    // There is no return after this call, so it must not come back. At most 20 characters of the
    // value are quoted, to keep the message short.
    model_error_no_box(mc, "***Error: " + std::string(control_name) + " control must equal true or false instead of " +
                               line.VALUE.substr(0, std::min<std::size_t>(20, line.VALUE.size())));
  }
  // The scenario a scenario-block key stores into.
  Scenario scenario() const {
    // k is 0 until the first CITY line, so a block key placed above every CITY line stops the run
    // here instead of being stored under some scenario.
    if (k < 1 || k > kMaxScenarios) model_error(mc, "Out-of-range city code on input control record");
    return Scenario{static_cast<std::int16_t>(k)};
  }
  // The scenario a target key stores into. Inside a block, the block's. After
  // the blocks, the existing scenario's: the menu writes targets in that
  // block only, and the person-trip factor adjustment and the district
  // calibration read the existing scenario's, so an appended target must
  // reach it rather than the last block's.
  Scenario target_scenario() const {
    // Within block 3 this gives 3; once a run setting has followed the blocks it gives 1. Before
    // the first CITY line k is 0 and max lifts it to 1, so a target there is stored, where
    // scenario() would end the run.
    return Scenario{static_cast<std::int16_t>(after_blocks ? 1 : std::max(k, 1))};
  }
  // Field n of a comma-separated value.
  double field_real(int n) const {
    std::int16_t ok = 1;
    // With a shell present the field is read by the shell's reader, which is also given the
    // control file's name. Without one the plain reader is used, and a field it cannot read ends
    // the run through bad_value.
    if (mc.shell) return common::READFIELDR(*mc.shell, n, line.VALUE, common::pad_at_least(mc.PARMFILENAME, 20), ok);
    auto v = common::field_real(n, line.VALUE);
    if (!v) bad_value();
    return *v;
  }
  int field_int(int n) const {
    std::int16_t ok = 1;
    if (mc.shell) return common::READFIELDI(*mc.shell, n, line.VALUE, common::pad_at_least(mc.PARMFILENAME, 20), ok);
    auto v = common::field_integer(n, line.VALUE);
    if (!v) bad_value();
    return *v;
  }
};

// How a handler treats a line it was offered: Taken, or Skipped (the key
// looked like this setting but its index was unusable; the line is dropped
// as the reading rules say, and reported as unknown).
enum class Took { Taken, Skipped };
using Handler = std::function<Took(Ctx&)>;

// Where the menu writes a key: in a scenario block (the block keys, and the
// targets and generation rates the blocks carry) or among the run settings.
enum class Place { Run, Block };

// One setting's key and what to do with it. The name must be written the way keys arrive, in upper
// case and without blanks, or it never matches. With exact false the name is only a beginning, so
// that indices may follow it. The place tells run_pass whether a taken line belongs to a scenario
// block or ends the blocks.
struct Rule {
  Rule(std::string_view n, bool e, Handler h, Place p = Place::Run)
      : name(n), exact(e), place(p), handle(std::move(h)) {}
  // Owns its text, because many names are put together in loops from temporaries that are gone
  // once the rule has been added.
  std::string name;
  bool exact;
  Place place;
  Handler handle;
};

// A key shorter than the name never matches a prefix rule. Because the first match wins, a prefix
// rule must stand after any rule whose name extends its own, or it would swallow that rule's
// lines.
bool matches(const Rule& r, const std::string& KEY) {
  return r.exact ? KEY == r.name : KEY.compare(0, r.name.size(), r.name) == 0;
}

// Whole number from text; nullopt when not all digits (sign allowed).
std::optional<int> small_int(std::string_view s) {
  // Blanks are dropped everywhere, inside the text too, so "1 2" reads as 12. Text that is empty
  // or all blank ends as nullopt and not as 0.
  s = common::trim(s) == "" ? std::string_view{} : s;
  std::string t = common::NOBLANK(s);
  if (t.empty()) return std::nullopt;
  int v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // Both tests are needed: the first refuses text without leading digits and numbers too large for
  // int, the second refuses trailing characters such as the A in "12A". from_chars accepts a
  // leading minus but no plus.
  if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return v;
}

// The numbers between '(' and ')' after the name, separated by commas:
// "NAME(3,1)" -> {3, 1}. nullopt when the form does not fit.
std::optional<std::vector<int>> paren_indices(const std::string& KEY, std::size_t name_length, std::size_t count) {
  // The parenthesis must follow the name directly. This is what keeps a prefix rule from accepting
  // a longer key: for a name NAME, the key "NAMEX(1)" has an X where '(' is expected and gives
  // nullopt.
  if (KEY.size() <= name_length || KEY[name_length] != '(') return std::nullopt;
  const std::size_t close = KEY.find(')', name_length);
  if (close == std::string::npos) return std::nullopt;
  std::string_view inside(KEY.data() + name_length + 1, close - name_length - 1);
  std::vector<int> out;
  while (true) {
    // Without a further comma `comma` is npos, and substr then takes all that is left, so the last
    // number goes through the same code as the others. An empty piece, as in "(3,)", fails in
    // small_int and refuses the whole key.
    const std::size_t comma = inside.find(',');
    auto v = small_int(inside.substr(0, comma));
    if (!v) return std::nullopt;
    out.push_back(*v);
    if (comma == std::string_view::npos) break;
    inside.remove_prefix(comma + 1);
  }
  // Too few or too many numbers refuse the key, so callers can index the result up to count - 1
  // without checking. Text after the closing parenthesis is not looked at here.
  if (out.size() != count) return std::nullopt;
  return out;
}

// Indices of a bias key: "RAWBUSBIAS123" or "RAWBUSBIAS(1,2,3)".
std::optional<std::vector<int>> bias_indices(const std::string& KEY, std::size_t name_length) {
  // The parenthesised form is tried first. If it does not fit, its '(' also fails the digit test
  // below, so a malformed "(1,2)" cannot be taken for the plain form. The plain form reads exactly
  // three single digits and ignores what follows them.
  if (auto p = paren_indices(KEY, name_length, 3)) return p;
  if (KEY.size() < name_length + 3) return std::nullopt;
  std::vector<int> out;
  for (std::size_t i = 0; i < 3; ++i) {
    const char ch = KEY[name_length + i];
    if (ch < '0' || ch > '9') return std::nullopt;
    out.push_back(ch - '0');
  }
  return out;
}

// Density tables have rows 1 to 6 and the other curves rows 1 to 3, each with a closing row 99.
// The tables are declared for rows 1 to 99, so an index in between would find a cell; it is this
// test that refuses it.
bool curve_row(int i, bool density) { return (i >= 1 && i <= (density ? 6 : 3)) || i == 99; }

// ---- Rule helpers ------------------------------------------------------------

Rule real_rule(std::string_view name, double ControlSettings::*member, bool exact = false) {
  // The member pointer lets one handler serve every real setting. By default the match is by
  // prefix, so a new setting whose name extends an existing one must be added before it or be
  // marked exact.
  return {name, exact, [member](Ctx& x) { x.c.*member = x.real(); return Took::Taken; }};
}
Rule int_rule(std::string_view name, int ControlSettings::*member, bool exact = false) {
  return {name, exact, [member](Ctx& x) { x.c.*member = static_cast<int>(x.integer()); return Took::Taken; }};
}
// Exact by default, unlike the number rules above. The width is the longest text kept.
Rule text_rule(std::string_view name, std::string ControlSettings::*member, std::size_t width, bool exact = true) {
  return {name, exact, [member, width](Ctx& x) { x.c.*member = x.text(width); return Took::Taken; }};
}
// Exact on purpose: INPUTPKTRIPGROUPS is also the beginning of INPUTPKTRIPGROUPSTOPS, and a prefix
// match would store the stops file name as the trip groups file.
Rule scenario_text(std::string_view name, PerScenario<std::string> ControlSettings::*member,
                   PerScenario<int> ControlSettings::*flag = nullptr) {
  return {name, true, [member, flag](Ctx& x) {
            // Asked for before anything is stored, so a line outside the scenario blocks ends the
            // run without touching a setting.
            const Scenario s = x.scenario();
            (x.c.*member)(s) = x.text(250);
            // Set for a blank name too: the flag records that the line was there.
            if (flag) (x.c.*flag)(s) = 1;
            return Took::Taken;
          },
          Place::Block};
}
Rule scenario_real(std::string_view name, PerScenario<double> ControlSettings::*member) {
  return {name, false, [member](Ctx& x) {
            (x.c.*member)(x.scenario()) = x.real();
            return Took::Taken;
          },
          Place::Block};
}
// Three values: comma-separated, or one value for all three.
Rule triple_rule(std::string_view name, Fixed<double, Purpose, 1, 3> ControlSettings::*member, bool exact) {
  return {name, exact, [member](Ctx& x) {
            auto& t = x.c.*member;
            // The comma alone decides the form. "0.5" sets all three purposes to 0.5, while
            // "0.5,0.6,0.7" sets purposes 1, 2 and 3 in that order.
            if (x.line.VALUE.find(',') == std::string::npos) {
              t.fill(x.real());
            } else {
              for (int i = 1; i <= 3; ++i) t(Purpose{static_cast<std::int16_t>(i)}) = x.field_real(i);
            }
            return Took::Taken;
          }};
}
// "NAME(i,j)" into a curve table (rows 1..6 or 1..3, and 99; j = 1, 2).
Rule curve_rule(std::string_view name, Fixed2<double, CurveRow, 1, 99, int, 1, 2> ControlSettings::*member,
                bool density, bool exact_form) {
  // The handler keeps `name` as a view, and the rule tables live until the program ends. The name
  // passed must therefore be a literal, not a string built on the spot. The same holds for the
  // other helpers below whose handlers capture `name`.
  return {name, false, [name, member, density, exact_form](Ctx& x) {
            auto ix = paren_indices(x.line.KEY, name.size(), 2);
            if (!ix) return Took::Skipped;
            // With exact_form the first ')' must be the last character of the key, so
            // "DENSITYCONSTANTKNRACC(2,1)X" is dropped; without it the trailing text is ignored.
            if (exact_form && x.line.KEY.find(')') + 1 != x.line.KEY.size()) return Took::Skipped;
            const int i = (*ix)[0], j = (*ix)[1];
            // Column 1 holds the points of the curve and column 2 the values at them, which is how
            // derive_defaults fills these tables.
            if (!curve_row(i, density) || j < 1 || j > 2) return Took::Skipped;
            (x.c.*member)(i, j) = x.real();
            return Took::Taken;
          }};
}
// "NAME(d)" into a district list, only when the key is long enough to hold
// a district number.
Rule district_rule(std::string_view name, Fixed<double, District, 1, 99> ControlSettings::*member,
                   std::size_t min_length) {
  return {name, false, [name, member, min_length](Ctx& x) {
            // The limit counts the whole key. TRANSITTRIPFACTORPDIST has 22 characters, so 25 is
            // the name plus "(1)", the shortest key that can name a district.
            if (x.line.KEY.size() < min_length) return Took::Skipped;
            auto ix = paren_indices(x.line.KEY, name.size(), 1);
            if (!ix || (*ix)[0] < 1 || (*ix)[0] > 99) return Took::Skipped;
            (x.c.*member)(District{static_cast<std::int16_t>((*ix)[0])}) = x.real();
            return Took::Taken;
          }};
}
// A triple "i,j,x" into a district-pair table.
Rule pair_triple_rule(std::string_view name, Table<double, District, District> ControlSettings::*member) {
  return {name, false, [member](Ctx& x) {
            // The districts stand in the value, not in the key: "PNRKADJ=3,7,-0.5" sets the pair
            // (3,7). All three fields are read before the range test, so a field that cannot be
            // read ends the run through bad_value before the pair is judged, while a readable pair
            // outside 1 to 99 only drops the line.
            const int i = x.field_int(1), j = x.field_int(2);
            const double v = x.field_real(3);
            if (i < 1 || i > 99 || j < 1 || j > 99) return Took::Skipped;
            (x.c.*member)(District{static_cast<std::int16_t>(i)}, District{static_cast<std::int16_t>(j)}) = v;
            return Took::Taken;
          }};
}
// "NAME(p)" into a purpose list.
Rule purpose_rule(std::string_view name, Fixed<double, Purpose, 1, 3> ControlSettings::*member) {
  return {name, false, [name, member](Ctx& x) {
            // Purposes 1 to 3 only; anything else drops the line and lists its key as unknown.
            auto ix = paren_indices(x.line.KEY, name.size(), 1);
            if (!ix || (*ix)[0] < 1 || (*ix)[0] > 3) return Took::Skipped;
            (x.c.*member)(Purpose{static_cast<std::int16_t>((*ix)[0])}) = x.real();
            return Took::Taken;
          }};
}
// "NAME(p,o)" into a mode-constant table, purpose and ownership 1..3.
// A logit constant of 10 is odds of 22,000 to 1: no survey resolves a share
// that small, so a calibration never gives one (the sample's stay within 4).
constexpr double kModeConstantBound = 10.0;

Rule mode_constant_rule(std::string_view name, Fixed2<double, Purpose, 1, 4, Own, 1, 4> ControlSettings::*member) {
  return {name, false, [name, member](Ctx& x) {
            auto ix = paren_indices(x.line.KEY, name.size(), 2);
            // A key of the wrong form is merely dropped, while a well-formed key with an index out
            // of range ends the run below. The table itself has a fourth row and column, so
            // without that check an index of 4 would be stored without complaint.
            if (!ix) return Took::Skipped;
            const int p = (*ix)[0], o = (*ix)[1];
            // The planner's override file writes these by hand: a constant
            // of a purpose or car class the model lacks would set nothing.
            if (p < 1 || p > 3 || o < 1 || o > 3)
              model_error(x.mc, "Control file line " + std::to_string(x.number) + ": " + x.line.KEY +
                                    " has an index outside 1 to 3 (purpose, car class)");
            const double v = x.real();
            (x.c.*member)(Purpose{static_cast<std::int16_t>(p)}, Own{static_cast<std::int16_t>(o)}) = v;
            // The note is kept under the full key, indices included, so each cell has its own.
            // KKNR(1,2)=12 leaves a note and a later KKNR(1,2)=-0.35 removes it, while a note on
            // KKNR(1,3) stays. A value of exactly 10 is not noted.
            note_keyed(x.c.far_constants, x.line.KEY,
                       std::abs(v) > kModeConstantBound
                           ? x.line.KEY + "=" + shown(v) + " (line " + std::to_string(x.number) +
                                 "): beyond 10 in size, more than a calibration gives; taken as given"
                           : std::string());
            return Took::Taken;
          }};
}
Rule bias_rule(std::string_view name, Bias3 ControlSettings::*member) {
  return {name, false, [name, member](Ctx& x) {
            auto ix = bias_indices(x.line.KEY, name.size());
            if (!ix) return Took::Skipped;
            // In the order purpose, car class, access, so RAWBUSBIAS123 is purpose 1, class 2,
            // access 3.
            const int i = (*ix)[0], j = (*ix)[1], a = (*ix)[2];
            if (i < 1 || i > 3 || j < 1 || j > 3 || a < 1 || a > 3) return Took::Skipped;
            (x.c.*member)(Purpose{static_cast<std::int16_t>(i)}, Own{static_cast<std::int16_t>(j)},
                          Access{static_cast<std::int16_t>(a)}) = x.real();
            return Took::Taken;
          }};
}
Rule access_path_multiplier(std::string_view name, Access a, Path p) {
  return {name, false, [a, p](Ctx& x) {
            // Replaces the 1.0 that preset_control put into every cell; combinations without a key
            // of their own, such as those of walk access, keep it.
            x.c.ACCPATHCONSTMULTIPLIER(a, p) = x.real();
            return Took::Taken;
          }};
}

constexpr Purpose kPurposes[3] = {Purpose::HBW, Purpose::HBO, Purpose::NHB};
// Position in this list is the car count in the key names: "0CAR" goes with the first entry and
// "2CAR" with the last. kPurposes and kPurposeTags are paired by position in the same way, so an
// entry moved in one must be moved in the other.
constexpr Own kOwns[3] = {Own::Zero, Own::One, Own::TwoPlus};
const char* const kPurposeTags[3] = {"HBW", "HBO", "NHB"};

// ---- Pass 1 ------------------------------------------------------------------

const std::vector<Rule>& pass1_rules() {
  // Settings read before derive_defaults runs, either because it tests or uses them or because it
  // leaves them alone. A setting that derive_defaults assigns outright must not be read only here,
  // as its value would be lost. The table is built once, on first use.
  static const std::vector<Rule> rules = [] {
    std::vector<Rule> r;
    r.push_back(real_rule("IVTTCOEFFICIENT", &ControlSettings::IVTTCOEFFICIENT));
    r.push_back({"KNRUSAGEADJ", false, [](Ctx& x) {
                   const double v = x.real();
                   x.c.KNRUSAGEADJ(1) = v;
                   // The third factor moves against the first, at three quarters of the pace. An
                   // adjustment of 1.0 gives 0.25 + 1.0 x 0.75 = 1.0, 1.2 gives 0.85 and 2.0 gives
                   // 0.25.
                   x.c.KNRUSAGEADJ(3) = 0.25 + (2.0 - v) * 0.75;
                   return Took::Taken;
                 }});
    r.push_back(access_path_multiplier("KNRCONSTMULTFGO", Access::KNR, Path::FGO));
    r.push_back(access_path_multiplier("KNRCONSTMULTFGB", Access::KNR, Path::FGB));
    r.push_back(access_path_multiplier("KNRCONSTMULTBUS", Access::KNR, Path::BUS));
    r.push_back(access_path_multiplier("PNRCONSTMULTFGO", Access::PNR, Path::FGO));
    r.push_back(access_path_multiplier("PNRCONSTMULTFGB", Access::PNR, Path::FGB));
    r.push_back(access_path_multiplier("PNRCONSTMULTBUS", Access::PNR, Path::BUS));
    r.push_back(real_rule("PNRBUSPENFACTOR", &ControlSettings::PNRBUSPENFACTOR));
    r.push_back(real_rule("PNRDENSITYFACTOR", &ControlSettings::PNRDENSITYFACTOR));
    r.push_back(real_rule("PNRDENSITYSCALE", &ControlSettings::PNRDENSITYSCALE));
    r.push_back(real_rule("PNRAUTOTIMEFACT", &ControlSettings::PNRAUTOTIMEFACT));
    r.push_back(real_rule("PNRSHARESCALE", &ControlSettings::PNRSHARESCALE));
    r.push_back(real_rule("PNRACCTIMEADD", &ControlSettings::PNRACCTIMEADD));
    r.push_back(int_rule("PNRFUTUREYEARFLAG", &ControlSettings::PNRFUTUREYEARFLAG));
    r.push_back(int_rule("USEEXISTTIMEALWAYS", &ControlSettings::USEEXISTTIMEALWAYS));
    r.push_back(real_rule("AUTOTIMEFACTOR", &ControlSettings::AUTOTIMEFACTOR));
    r.push_back(real_rule("AUTOTIMECONSTANT", &ControlSettings::AUTOTIMECONSTANT));
    r.push_back(real_rule("FGBIASMULTIPLIER", &ControlSettings::FGBIASMULTIPLIER));
    r.push_back(triple_rule("TRNSHRFGBIASREDUCE", &ControlSettings::TRNSHRFGBIASREDUCE, false));
    r.push_back(triple_rule("TRNSHRFGBIASKEEP", &ControlSettings::TRNSHRFGBIASKEEP, true));
    r.push_back(bias_rule("RAWBUSBIAS", &ControlSettings::RAWBUSBIAS));
    r.push_back(bias_rule("RAWFGBBIAS", &ControlSettings::RAWFGBBIAS));
    r.push_back({"KPNRADDMINADJ", false, [](Ctx& x) {
                   const std::string& K = x.line.KEY;
                   constexpr std::size_t n = std::string_view("KPNRADDMINADJ").size();
                   // Two characters must follow the name, as in KPNRADDMINADJ12 for cell (1,2).
                   // There is no parenthesised form of this key.
                   if (K.size() < n + 2) return Took::Skipped;
                   const int i = K[n] - '0', j = K[n + 1] - '0';
                   // Subtracting '0' from a character that is no digit gives a number outside 1 to
                   // 3, so this one test also catches letters and signs.
                   if (i < 1 || i > 3 || j < 1 || j > 3) return Took::Skipped;
                   // Adds to the preset instead of replacing it: KPNRADDMINADJ12=5 turns the
                   // preset 100 of cell (1,2) into 105.
                   x.c.KPNRMIN(i, j) += x.real();  // a repeated line adds again
                   return Took::Taken;
                 }});
    r.push_back(real_rule("PNRCIRCTRANTIMEFACTOR", &ControlSettings::PNRCIRCTRANTIMEFACTOR));
    r.push_back(real_rule("PNRCIRCPNRTIMEFACTOR", &ControlSettings::PNRCIRCPNRTIMEFACTOR));
    r.push_back(real_rule("PNRCIRCPNRTIMECONSTANT", &ControlSettings::PNRCIRCPNRTIMECONSTANT));
    r.push_back(real_rule("CIRCUITYMATTERSFACTOR", &ControlSettings::CIRCUITYMATTERSFACTOR));
    r.push_back(real_rule("CIRCUITYMINIMUM", &ControlSettings::CIRCUITYMINIMUM));
    r.push_back(real_rule("CIRCUITYTHRESHOLD", &ControlSettings::CIRCUITYTHRESHOLD));
    r.push_back(real_rule("CIRCUITYAUTOTIMEFACTOR", &ControlSettings::CIRCUITYAUTOTIMEFACTOR));
    r.push_back(real_rule("CAPSUMTRANSITCONSTANT", &ControlSettings::CAPSUMTRANSITCONSTANT));
    r.push_back(real_rule("BACKTRACKMATTERSFACTOR", &ControlSettings::BACKTRACKMATTERSFACTOR));
    r.push_back(real_rule("BACKTRACKALLOWANCE", &ControlSettings::BACKTRACKALLOWANCE));
    r.push_back(real_rule("BACKTRACKSHAPE", &ControlSettings::BACKTRACKSHAPE));
    r.push_back(real_rule("BACKTRACKSIDEALLOWANCE", &ControlSettings::BACKTRACKSIDEALLOWANCE));
    r.push_back(real_rule("BACKTRACKSIDESHAPE", &ControlSettings::BACKTRACKSIDESHAPE));
    r.push_back(real_rule("BACKTRACKSIDEEXPONENT", &ControlSettings::BACKTRACKSIDEEXPONENT));
    r.push_back(real_rule("BACKTRACKSOFTNESS", &ControlSettings::BACKTRACKSOFTNESS));
    r.push_back({"WALKPEFPERCEIVEDFACTOR", false, [](Ctx& x) {
                   auto ix = paren_indices(x.line.KEY, std::string_view("WALKPEFPERCEIVEDFACTOR").size(), 2);
                   if (!ix) return Took::Skipped;
                   const int i = (*ix)[0], j = (*ix)[1];
                   // This curve has the short row set, 1 to 3 and 99. A line replaces one cell and
                   // leaves the others at their presets, so a planner who moves one point still
                   // has a whole curve.
                   if (!curve_row(i, false) || j < 1 || j > 2) return Took::Skipped;
                   x.c.WALKPEFPERCEIVEDFACTOR(i, j) = x.real();
                   return Took::Taken;
                 }});
    // The factor first: its name begins with the boundary's.
    r.push_back(real_rule("AUTOTOOVTTTIMEFACT", &ControlSettings::AUTOOVTTFACT));
    r.push_back(real_rule("AUTOTOOVTTTIME", &ControlSettings::AUTOOVTTTIME));
    r.push_back(real_rule("MAXINCRGROWTH", &ControlSettings::MAXINCRGROWTH));
    r.push_back(real_rule("MINSPECSHARE", &ControlSettings::MINSPECSHARE));
    // The three QUORIX switches write one form number. If several are TRUE, the one read last
    // decides; FALSE leaves the number as it is.
    r.push_back({"QUORIX_OUTPUT", false, [](Ctx& x) {
                   if (x.lenient_switch("QUORIX_OUTPUT")) x.c.QUORIXFORM = 1;
                   return Took::Taken;
                 }});
    r.push_back({"QUORIX_V2OUTPUT", false, [](Ctx& x) {
                   if (x.lenient_switch("QUORIX_V2OUTPUT")) x.c.QUORIXFORM = 2;
                   return Took::Taken;
                 }});
    r.push_back({"QUORIX_ASCII", true, [](Ctx& x) {
                   if (x.lenient_switch("QUORIX_ASCII")) x.c.QUORIXFORM = 3;
                   return Took::Taken;
                 }});
    r.push_back(text_rule("DEBUGTAZI", &ControlSettings::DEBUGTAZI, 12, false));
    r.push_back(text_rule("DEBUGTAZJ", &ControlSettings::DEBUGTAZJ, 12, false));
    // The stored mode constants of a calibration run, "KKNR(1,2)=-0.35";
    // after KPNRADDMINADJ, which begins like KPNR.
    r.push_back(mode_constant_rule("KWLK", &ControlSettings::KWLK));
    r.push_back(mode_constant_rule("KKNR", &ControlSettings::KKNR));
    r.push_back(mode_constant_rule("KPNR", &ControlSettings::KPNR));
    r.push_back(mode_constant_rule("KAUTO", &ControlSettings::KAUTO));
    // For all five names the purpose comes first and the car class second, and the stored value is
    // used as read, however large.
    r.push_back(mode_constant_rule("KWALKMODE", &ControlSettings::KWALKMODE));
    return r;
  }();
  return rules;
}

// ---- Pass 2 ------------------------------------------------------------------

// "SPECIALMKTSFILENAMEn": left-adjusted, trimmed, ".bin" added when not blank.
std::string special_file(const std::string& value) {
  // The name is cut to 600 characters before it is trimmed. A blank name stays blank, so that it
  // is not turned into a file called ".bin".
  const std::string t = common::trim(value.substr(0, std::min<std::size_t>(600, value.size())));
  return t.empty() ? t : t + ".bin";
}

void group_calibration(ControlSettings& c, const std::string& v10) {
  // The menu writes the two-character code as held (" 7", "07" or "7 ");
  // blanks around it do not change the type.
  const std::string v = common::trim(v10);
  // Also the answer for a code that is not in the list. validate_control reads the stored text
  // again and tells when type 1 was taken for that reason, so the codes here and its list must be
  // kept in step.
  int type = 1;
  if (v == "12") type = 12;
  else if (v == "11") type = 11;
  else if (v == "10") type = 10;
  else if (v == "06" || v == "6") type = 6;
  else if (v == "07" || v == "7") type = 7;
  else if (v == "08" || v == "8") type = 8;
  else if (v == "09" || v == "9") type = 9;
  c.G4GTYPE = type;
  // Types 7, 8, 9 and 1 leave the flag as it was.
  if (type == 12 || type == 11 || type == 10 || type == 6) c.G4GFLAG = 1;
  // Only types 7 and 8 bring their own parameters; the other types keep the values the structure
  // starts with.
  if (type == 7) c.G4GPARAM.v = {1.4, 0.6, 2.0, 0.5, 0.75, 1.25};
  if (type == 8) c.G4GPARAM.v = {2.0, 0.2, 5.0, 0.2, 0.5, 1.5};
  // Types 6 and 9 are left out and keep the factors from preset_control, which are also 1.0
  // through the last entry of open_presets.
  if (type == 12 || type == 11 || type == 10 || type == 7 || type == 8 || type == 1) c.G4GFACTOR.fill(1.0);
}

const std::vector<Rule>& pass2_rules() {
  // Settings read after derive_defaults, so a line here wins over a default assigned there. For
  // the same reason a setting moved from this table to the first one may stop having an effect.
  static const std::vector<Rule> rules = [] {
    std::vector<Rule> r;
    // Run settings (exact).
    r.push_back({"CTPPCALIBRATIONTYPE", true, [](Ctx& x) {
                   x.c.CTPPCALIBRATIONTYPE = x.text(10);
                   const std::string v = common::trim(x.c.CTPPCALIBRATIONTYPE);
                   // The flag goes up for type 02 only. The text is kept as read, so that
                   // validate_control can name a code it does not know.
                   if (v == "02" || v == "2") x.c.CTPPCALIBFLAG = 1;
                   return Took::Taken;
                 }});
    r.push_back(real_rule("UNL-TO-LNKRATIO", &ControlSettings::UNLTOLNKRATIO));
    r.push_back({"TARVOGEOGRAPHYTYPE", true, [](Ctx& x) {
                   x.c.TARVOGEOGRAPHYTYPE = x.line.VALUE;
                   // Compared as written, without changing the case. AC selects 2008 and A2
                   // selects 2015; any other value is stored but leaves the year and the flag
                   // alone. derive_years copies the year afterwards, so it has to be settled in
                   // this pass.
                   const std::string v = common::trim(x.line.VALUE);
                   if (v == "AC") x.c.GEOGRAPHYYEAR = "2008", x.c.GEOGRAPHYFLAG = 'Y';
                   if (v == "A2") x.c.GEOGRAPHYYEAR = "2015", x.c.GEOGRAPHYFLAG = 'Y';
                   return Took::Taken;
                 }});
    r.push_back({"TARVOPROJECTNOTHRU", true, [](Ctx& x) {
                   if (x.lenient_switch("TARVOPROJECTNOTHRU")) x.c.TARVOPROJECTNOTHRU = true;
                   return Took::Taken;
                 }});
    r.push_back({"ROUTECOUNTFILENAME", true, [](Ctx& x) {
                   x.c.ROUTECOUNTFILENAME = x.text(250);
                   x.c.ROUTECOUNTFLAG = 1;
                   return Took::Taken;
                 }});
    r.push_back({"SPECIALMKTSTYPE", true, [](Ctx& x) {
                   // Upper-cased because validate_control compares it with upper-case names.
                   // Eleven characters are just enough for the longest of them, INCREMENTAL.
                   x.c.SPECIALMKTSTYPE = common::UPPER(x.text(11));
                   return Took::Taken;
                 }});
    r.push_back({"SPECIALMKTSFILENAME1", true, [](Ctx& x) {
                   const std::string t = common::trim(x.text(600));
                   // A name here is what switches special markets on, and a blank one changes
                   // nothing. The stem is kept without the ending, next to the full name of the
                   // existing scenario's file.
                   if (!t.empty()) {
                     x.c.DOSPECIALMKTS = 1;
                     x.c.SPECIALMKTSSTEM = t;
                     x.c.SPECIALMKTSFILENAME(Scenario::Existing) = t + ".bin";
                   }
                   return Took::Taken;
                 }});
    r.push_back({"SPECIALMKTSFILENAME2", true, [](Ctx& x) {
                   // One name serves both no-build and build. Unlike the first file name, a blank
                   // value here clears both, and the line does not switch special markets on.
                   const std::string f = special_file(x.line.VALUE);
                   x.c.SPECIALMKTSFILENAME(Scenario::NoBuild) = f;
                   x.c.SPECIALMKTSFILENAME(Scenario::Build) = f;
                   return Took::Taken;
                 }});
    r.push_back(text_rule("GROWCTLFILENAME", &ControlSettings::GROWCTLFILENAME, 200));
    r.push_back(text_rule("GROWEXEFILENAME", &ControlSettings::GROWEXEFILENAME, 200));
    r.push_back(text_rule("SPECIALMKTSBASEFILE1", &ControlSettings::SPECIALMKTSBASEFILE1, 200));
    r.push_back(text_rule("SPECIALMKTSBASEFILE2", &ControlSettings::SPECIALMKTSBASEFILE2, 200));
    r.push_back({"GROUPCALIBRATIONTYPE", true, [](Ctx& x) {
                   x.c.GROUPCALIBRATIONTYPE = x.text(10);
                   group_calibration(x.c, x.c.GROUPCALIBRATIONTYPE);
                   return Took::Taken;
                 }});
    // The exact numeric settings in this group would be reset by derive_defaults if they were read
    // earlier: it assigns NG4GITER, G4GBOUND and G4GFACTORLIMIT.
    r.push_back(int_rule("NCALDISTCONST", &ControlSettings::NCALDISTCONST, true));
    r.push_back(real_rule("TRNSHRTARGETMAX", &ControlSettings::TRNSHRTARGETMAX, true));
    r.push_back(int_rule("NG4GITER", &ControlSettings::NG4GITER, true));
    r.push_back(real_rule("G4GBOUND", &ControlSettings::G4GBOUND, true));
    r.push_back(real_rule("G4GFACTORLIMIT", &ControlSettings::G4GFACTORLIMIT, true));
    r.push_back(text_rule("RUNTITLE", &ControlSettings::RUNTITLE, 150));
    r.push_back(text_rule("SYSTEMNAME", &ControlSettings::SYSTEMNAME, 150));
    r.push_back(text_rule("CALIBRATIONNOTE", &ControlSettings::CALIBRATIONNOTE, 250));
    // Scenario blocks (exact).
    r.push_back({"CITY", false, [](Ctx& x) {
                   // CITY followed by the scenario number; CALIBRATIONCITY and
                   // the like never reach here (they begin otherwise).
                   const std::string digits = x.line.KEY.substr(4);
                   // CITY2 leaves "2", while CITY alone leaves nothing and stops the run as
                   // non-numeric. As the rule matches by prefix, every key that begins with CITY
                   // ends up here and must carry a number.
                   auto n = small_int(digits);
                   if (!n) model_error(x.mc, "Non-numeric city code on input control record (beginning in column 5)");
                   if (*n < 1 || *n > kMaxScenarios) model_error(x.mc, "Out-of-range city code on input control record");
                   // From here on block keys store into this scenario, until the next CITY line.
                   x.k = *n;
                   // The highest number seen, not a count of the lines. CITY1 and CITY3 give 3,
                   // and check_scenario_inputs_named then stops on the empty scenario 2.
                   x.c.NCITY = std::max(x.c.NCITY, *n);
                   x.c.CITYNAME(Scenario{static_cast<std::int16_t>(*n)}) = x.line.VALUE;
                   return Took::Taken;
                 },
                 Place::Block});
    r.push_back(scenario_text("INPUTCTPP&SKIMFILE", &ControlSettings::INPUTCTPPSKIMFILENAME));
    r.push_back(scenario_text("INPUTPKTRIPGROUPS", &ControlSettings::INPUTPKTRIPGROUPSFILENAME));
    r.push_back(scenario_text("INPUTOPTRIPGROUPS", &ControlSettings::INPUTOPTRIPGROUPSFILENAME));
    r.push_back(scenario_text("INPUTPKSTOPS", &ControlSettings::INPUTPKGTFSSTOPSFILENAME));
    r.push_back(scenario_text("INPUTOPSTOPS", &ControlSettings::INPUTOPGTFSSTOPSFILENAME));
    r.push_back(scenario_text("INPUTPKTRIPGROUPSTOPS", &ControlSettings::INPUTPKTRIPGROUPSTOPSFILENAME));
    r.push_back(scenario_text("INPUTOPTRIPGROUPSTOPS", &ControlSettings::INPUTOPTRIPGROUPSTOPSFILENAME));
    r.push_back(scenario_text("INPUTDISTRICTFILE", &ControlSettings::INPUTDISTRICTFILENAME));
    r.push_back(scenario_text("INPUTDISTRICTSHAPEFILE", &ControlSettings::INPUTDISTRICTSHAPEFILENAME));
    r.push_back(scenario_text("INPUTZONEFILE", &ControlSettings::INPUTZONEFILENAME));
    r.push_back(scenario_text("INPUTSURVEYFILE", &ControlSettings::INPUTSURVEYFILENAME, &ControlSettings::SURVEYFILEFLAG));
    r.push_back(
        scenario_text("INPUTSTATIONFILE", &ControlSettings::INPUTSTATIONFILENAME, &ControlSettings::STATIONFILEFLAG));
    // The three scenario reals start at 0.0 for every scenario, through open_presets, so a block
    // that leaves the line out adds no discount or penalty of its own.
    r.push_back(scenario_real("FGTYPE0DISCOUNT", &ControlSettings::KFGDISCOUNTTYPE0));
    r.push_back(scenario_real("FGOTHERDISCOUNT", &ControlSettings::KFGDISCOUNTOTHER));
    r.push_back(scenario_real("PNRADDEDPENALTY", &ControlSettings::KPNRADDPEN));
    r.push_back({"CALIBRATIONCITY", false, [](Ctx& x) {
                   const Scenario s = x.scenario();
                   // A strict switch: FALSE clears the flag explicitly, so the last line of a
                   // block decides.
                   x.c.CALIBRATIONCITYFLAG(s) = x.strict_switch("CalibrationCity") ? 1 : 0;
                   return Took::Taken;
                 },
                 Place::Block});
    // Run files and zone lists (exact).
    r.push_back(text_rule("OUTPUTREPORT", &ControlSettings::OUTPUTREPORT, 250));
    r.push_back(text_rule("OUTPUTUTILITIES", &ControlSettings::OUTPUTUTILITIES, 250));
    r.push_back(text_rule("INPUTPOPEMP", &ControlSettings::INPUTPOPEMP, 250));
    r.push_back(text_rule("OUTPUTPOPEMP", &ControlSettings::OUTPUTPOPEMP, 250));
    r.push_back(text_rule("OUTPUTDATA", &ControlSettings::OUTPUTDATA, 250));
    r.push_back(text_rule("BASEYEARNAME", &ControlSettings::BASEYEARNAME, 20));
    r.push_back(text_rule("RUNYEARNAME", &ControlSettings::RUNYEARNAME, 20));
    r.push_back(int_rule("RUNYEAROPTION", &ControlSettings::RUNYEAROPTION, true));
    r.push_back(text_rule("MPOEQUIV", &ControlSettings::MPOEQUIV, 250));
    // Side 1 holds the production districts and side 2 the attraction districts. The same table
    // keeps, two sides further on, the district whose constant is taken.
    for (int side = 1; side <= 2; ++side) {
      const std::string_view name =
          side == 1 ? "AGGREGATEPRODCALIBRATIONDISTRICT" : "AGGREGATEATTRCALIBRATIONDISTRICT";
      // "district, calibration district[, district whose constant it takes]"
      r.push_back({name, true, [side](Ctx& x) {
                     const int d = x.field_int(1), into = x.field_int(2), takes = x.field_int(3);
                     if (d < 1 || d > 99 || into < 1 || into > 99) return Took::Skipped;
                     const District dd{static_cast<std::int16_t>(d)};
                     x.c.AGGREGATECALDIST(side, dd) = into;
                     // A third number outside 1 to 99 means the calibration district's own
                     // constant. "5,12,9" stores 12 and 9 for district 5, and "5,12,0" stores 12
                     // twice.
                     x.c.AGGREGATECALDIST(side + 2, dd) = takes >= 1 && takes <= 99 ? takes : into;
                     return Took::Taken;
                   }});
    }
    r.push_back({"EXCLUDE", true, [](Ctx& x) {
                   // Tested before adding, so the list can reach kMaxExcludedZones entries but not
                   // pass it. One line more ends the run, as dropping it would leave in a zone the
                   // planner wanted out.
                   if (static_cast<int>(x.c.EXCLUDEZONE.size()) >= kMaxExcludedZones)
                     model_error(x.mc, "Too many TAZ exclusion records in control file");
                   x.c.EXCLUDEZONE.push_back(x.text(11));
                   return Took::Taken;
                 }});
    // Application, targets and switches (prefix unless marked).
    r.push_back(int_rule("SUMMARYTYPE", &ControlSettings::SUMMARYTYPE));
    r.push_back(int_rule("APPLICATIONTYPE", &ControlSettings::APPLICATIONTYPE));
    r.push_back({"TARGETRIDERSHIP", false, [](Ctx& x) {
                   // Read 20 characters wide, where the ordinary integers take 10. The scenario
                   // comes from target_scenario, so a target appended after the blocks goes to the
                   // existing scenario.
                   x.c.TARGETRIDERSHIP(x.target_scenario()) = x.integer(20);
                   return Took::Taken;
                 },
                 Place::Block});
    for (int p = 0; p < 3; ++p) {
      // Runs one step past the car classes: 0 to 2 give keys such as TARGETHBW0LINKEDTRIPS, and 3
      // gives TARGETHBWLINKEDTRIPS without a digit, stored in the fourth ownership slot.
      for (int o = 0; o <= 3; ++o) {
        std::string name = std::string("TARGET") + kPurposeTags[p] + (o < 3 ? std::to_string(o) : "") + "LINKEDTRIPS";
        const Purpose pp = kPurposes[p];
        // Ownership counts from 1, so the 0 in the key becomes slot 1 and the key without a digit
        // slot 4.
        const Own oo = Own{static_cast<std::int16_t>(o + 1)};
        r.push_back({name, false, [pp, oo](Ctx& x) {
                       x.c.TARGETLINKEDTRIPS(x.target_scenario(), pp, oo) = x.real(20);
                       return Took::Taken;
                     },
                     Place::Block});
      }
    }
    for (int p = 0; p < 3; ++p) {
      for (int o = 0; o < 3; ++o) {
        std::string name = std::string(kPurposeTags[p]) + "GEN-" + std::to_string(o) + "CAR";
        const Purpose pp = kPurposes[p];
        const Own oo = kOwns[o];
        r.push_back({name, true, [pp, oo](Ctx& x) {
                       // The rate has no scenario index although the menu writes it in the blocks.
                       // When several blocks carry it, the last line read holds for all scenarios.
                       x.c.TRIPGENRATE(pp, oo) = x.real(20);
                       return Took::Taken;
                     },
                     Place::Block});
      }
    }
    r.push_back({"STATIONCALIBRATION", false, [](Ctx& x) {
                   x.c.STATIONCALIBRATION = x.strict_switch("StationCalibration");
                   return Took::Taken;
                 }});
    r.push_back({"NOFULLFG_IF_RT0", false, [](Ctx& x) {
                   // A three-way switch: FALSE, TRUE and FGO_ONLY store 0, 1 and 2. The value has
                   // been upper-cased, so the menu's spelling FGO_Only matches. Any other text
                   // ends the run, as with the strict switches.
                   const std::string v = x.upper_value();
                   if (v == "TRUE") x.c.NOFULLFG_IF_RT0 = 1;
                   else if (v == "FGO_ONLY") x.c.NOFULLFG_IF_RT0 = 2;
                   else if (v == "FALSE") x.c.NOFULLFG_IF_RT0 = 0;
                   else
                     model_error_no_box(x.mc, "***Error: NOFULLFG_IF_RT0 control must equal true, FGO_Only or false instead of " +
                                                  x.line.VALUE.substr(0, std::min<std::size_t>(20, x.line.VALUE.size())));
                   return Took::Taken;
                 }});
    r.push_back({"NONHBADJUST", true, [](Ctx& x) {
                   // TRUE sets the flag and also brings both adjustment factors to 1.0. FALSE
                   // leaves all three as they are.
                   if (x.strict_switch("NoNHBAdjust")) {
                     x.c.NONHBADJUST = 1;
                     x.c.NONHBADJ1 = 1.0;
                     x.c.NONHBADJ2 = 1.0;
                   }
                   return Took::Taken;
                 }});
    r.push_back({"NODISTADJUST", true, [](Ctx& x) {
                   if (x.strict_switch("NoDISTAdjust")) {
                     x.c.NODISTADJUST = true;
                     // TRUE also resets the out-of-vehicle time factor. Lines are handled in file
                     // order, so an AUTOOVTTFACT line further down still overrides this 1.0, while
                     // one further up is overwritten by it.
                     x.c.AUTOOVTTFACT = 1.0;
                   }
                   return Took::Taken;
                 }});
    r.push_back(curve_rule("DENSITYCONSTANTKNRACC", &ControlSettings::DENSITYCONSTANTKNRACC, true, true));
    r.push_back(curve_rule("DENSITYCONSTANTPNRACC", &ControlSettings::DENSITYCONSTANTPNRACC, true, false));
    r.push_back(curve_rule("PCTDENSITYCONSTANTPNRACC", &ControlSettings::PCTDENSITYCONSTANTPNRACC, true, false));
    r.push_back(curve_rule("WLKTRANSITSHORTIVTT", &ControlSettings::WLKTRANSITSHORTIVTT, false, false));
    r.push_back(curve_rule("KNRTRANSITSHORTIVTT", &ControlSettings::KNRTRANSITSHORTIVTT, false, false));
    r.push_back(curve_rule("PNRTRANSITSHORTIVTT", &ControlSettings::PNRTRANSITSHORTIVTT, false, false));
    r.push_back({"USEAUTOTIMEFORSHORTIVTT", false, [](Ctx& x) {
                   if (x.lenient_switch("USEAUTOTIMEFORSHORTIVTT")) x.c.USEAUTOTIMEFORSHORTIVTT = true;
                   return Took::Taken;
                 }});
    r.push_back(int_rule("RDENSITY2SAVETYPE", &ControlSettings::RDENSITY2SAVETYPE));
    r.push_back(real_rule("PNRTRANSHRCAP", &ControlSettings::PNRTRANSHRCAP));
    r.push_back(real_rule("PNRDENSITYCAP", &ControlSettings::PNRDENSITYCAP));
    // The index is part of the name here, so each of the two cells has its own rule and no index
    // needs to be parsed.
    r.push_back({"PNRXSAUTO(1)", false, [](Ctx& x) { x.c.PNRXSAUTO(1) = x.real(); return Took::Taken; }});
    r.push_back({"PNRXSAUTO(2)", false, [](Ctx& x) { x.c.PNRXSAUTO(2) = x.real(); return Took::Taken; }});
    r.push_back(district_rule("TRANSITTRIPFACTORPDIST", &ControlSettings::TRANSITTRIPFACTORPDIST, 25));
    r.push_back(district_rule("TRANSITTRIPFACTORADIST", &ControlSettings::TRANSITTRIPFACTORADIST, 25));
    r.push_back(district_rule("PNRDENSTRNSHAREFACTOR", &ControlSettings::PNRDENSTRNSHAREFACTOR, 24));
    // The pair form first: the single forms' names begin it.
    r.push_back({"TRANSITPNRADDCONSPADIST", false, [](Ctx& x) {
                   if (x.line.KEY.size() < 29) return Took::Skipped;
                   auto ix = paren_indices(x.line.KEY, std::string_view("TRANSITPNRADDCONSPADIST").size(), 2);
                   if (!ix) return Took::Skipped;
                   const int i = (*ix)[0], j = (*ix)[1];
                   if (i < 1 || i > 99 || j < 1 || j > 99) return Took::Skipped;
                   x.c.TRANSITPNRADDCONSPADIST(District{static_cast<std::int16_t>(i)},
                                               District{static_cast<std::int16_t>(j)}) = x.real();
                   return Took::Taken;
                 }});
    r.push_back(district_rule("TRANSITPNRADDCONSPDIST", &ControlSettings::TRANSITPNRADDCONSPDIST, 25));
    r.push_back(district_rule("TRANSITPNRADDCONSADIST", &ControlSettings::TRANSITPNRADDCONSADIST, 25));
    r.push_back(pair_triple_rule("PNRKADJ", &ControlSettings::PNRKADJ));
    r.push_back(pair_triple_rule("PNRSHORTIVTTADJ", &ControlSettings::PNRSHORTIVTTADJ));
    r.push_back(purpose_rule("PURPOSERATIOA", &ControlSettings::PURPOSERATIOA));
    r.push_back(purpose_rule("PURPOSERATIOB", &ControlSettings::PURPOSERATIOB));
    r.push_back(purpose_rule("PURPOSERATIOMAX", &ControlSettings::PURPOSERATIOMAX));
    r.push_back(purpose_rule("PURPOSERATIOMIN", &ControlSettings::PURPOSERATIOMIN));
    r.push_back(purpose_rule("PURPOSEADDON", &ControlSettings::PURPOSEADDON));
    r.push_back(real_rule("MINFGIVTTFGSETTING1", &ControlSettings::MINFGIVTTFGSETTING1));
    r.push_back(real_rule("MINFGIVTTFGSETTING2", &ControlSettings::MINFGIVTTFGSETTING2));
    r.push_back(real_rule("DISTRICTCONSTLOWSHARE", &ControlSettings::DISTRICTCONSTLOWSHARE));
    for (int o = 0; o < 3; ++o) {
      for (const char end : {'P', 'A'}) {
        // Gives keys such as DISTRICTCONST0CARLOWSHAREP. The last letter chooses the table,
        // production or attraction, and the digit the car class within it.
        std::string name = "DISTRICTCONST" + std::to_string(o) + "CARLOWSHARE" + end;
        const Own oo = kOwns[o];
        r.push_back({name, false, [oo, end](Ctx& x) {
                       (end == 'P' ? x.c.DISTRICTCONSTLOWSHAREP : x.c.DISTRICTCONSTLOWSHAREA)(oo) = x.real();
                       return Took::Taken;
                     }});
      }
    }
    r.push_back(real_rule("DISTRICTCONSTLOWTRIP", &ControlSettings::DISTRICTCONSTLOWTRIP));
    r.push_back(real_rule("DISTRICTCONSTMINTRIP", &ControlSettings::DISTRICTCONSTMINTRIP));
    r.push_back(real_rule("DISTRICTCONSTLOWSHFACP", &ControlSettings::DISTRICTCONSTLOWSHFACP));
    r.push_back(real_rule("DISTRICTCONSTLOWSHFACA", &ControlSettings::DISTRICTCONSTLOWSHFACA));
    for (const char* bound : {"MAXCONST", "MINCONST"}) {
      for (int p = 0; p < 3; ++p) {
        for (int o = 0; o < 3; ++o) {
          std::string name = std::string(bound) + kPurposeTags[p] + std::to_string(o) + "CAR";
          // The second letter tells MAXCONST from MINCONST. It is worked out here because the
          // handler runs long after the loop has ended and keeps only the answer.
          const bool max = bound[1] == 'A';
          const Purpose pp = kPurposes[p];
          const Own oo = kOwns[o];
          r.push_back({name, false, [max, pp, oo](Ctx& x) {
                         (max ? x.c.MAXCONST : x.c.MINCONST)(pp, oo) = x.real();
                         return Took::Taken;
                       }});
        }
      }
    }
    using PO = Fixed2<double, Purpose, 1, 4, Own, 1, 4>;
    const std::pair<std::string_view, PO ControlSettings::*> pnr_bounds[] = {
        {"MINCONSTPNRPROD", &ControlSettings::MINCONSTPNRPROD},
        {"MAXCONSTPNRPROD", &ControlSettings::MAXCONSTPNRPROD},
        {"MINCONSTPNRATTR", &ControlSettings::MINCONSTPNRATTR},
        {"MAXCONSTPNRATTR", &ControlSettings::MAXCONSTPNRATTR}};
    for (const auto& [name, member] : pnr_bounds) {
      // One value fills the whole table, all purposes and car classes alike; there is no key for a
      // single cell.
      r.push_back({name, false, [member](Ctx& x) {
                     (x.c.*member).fill(x.real());
                     return Took::Taken;
                   }});
    }
    r.push_back(real_rule("GTFWAITCOST", &ControlSettings::GTFWAITCOST));
    r.push_back(real_rule("GTFWAIT2COST", &ControlSettings::GTFWAIT2COST));
    r.push_back(real_rule("MINWAITCOST", &ControlSettings::MINWAITCOST));
    r.push_back(real_rule("MINWAIT2COST", &ControlSettings::MINWAIT2COST));
    r.push_back({"GTFBOARDCOST", false, [](Ctx& x) {
                   // One penalty for every cell of the table, which is why open_presets can show
                   // it by reading cell (1,1) alone.
                   x.c.GTFBOARDCOST.fill(x.real());
                   return Took::Taken;
                 }});
    r.push_back(real_rule("NESTCOEFFICIENT-NONTRANSIT", &ControlSettings::NESTCOEFFNONTRANSIT));
    r.push_back(real_rule("NESTCOEFFICIENT-TRANSIT", &ControlSettings::NESTCOEFFTRANSIT));
    r.push_back(real_rule("NESTCOEFFICIENT-WALK-TRANSIT", &ControlSettings::NESTCOEFFWALKTRANSIT));
    r.push_back(real_rule("NESTCOEFFICIENT-KNR-TRANSIT", &ControlSettings::NESTCOEFFKNRTRANSIT));
    r.push_back(real_rule("NESTCOEFFICIENT-PNR-TRANSIT", &ControlSettings::NESTCOEFFPNRTRANSIT));
    r.push_back(real_rule("AUTOOVTTTIME", &ControlSettings::AUTOOVTTTIME));
    r.push_back(real_rule("AUTOOVTTFACT", &ControlSettings::AUTOOVTTFACT));
    // The pass-1 names of the same two settings, read again here so that the
    // line read last wins over the menu's AutoOVTTTime and AutoOVTTFact
    // (the factor first: its name begins with the boundary's).
    r.push_back(real_rule("AUTOTOOVTTTIMEFACT", &ControlSettings::AUTOOVTTFACT));
    r.push_back(real_rule("AUTOTOOVTTTIME", &ControlSettings::AUTOOVTTTIME));
    r.push_back(real_rule("ACCESSWEIGHT", &ControlSettings::ACCESSWEIGHT));
    r.push_back(real_rule("EGRESSWEIGHT", &ControlSettings::EGRESSWEIGHT));
    r.push_back({"VOT", false, [](Ctx& x) {
                   // A value of time of 15 gives a cost factor of 60 / 15 = 4. A negative one is
                   // stored as given, so that validate_control can report it, and sets the factor
                   // to 0. Zero matches neither branch: it would divide by zero, so the earlier
                   // value of time and its factor stay.
                   const double v = x.real();
                   if (v > 0) {
                     x.c.VOT = v;
                     x.c.COSTFACTOR = 60.0 / v;
                   } else if (v < 0) {
                     x.c.VOT = v;
                     x.c.COSTFACTOR = 0.0;
                   }
                   return Took::Taken;
                 }});
    r.push_back({"PNRFACT", false, [](Ctx& x) {
                   const double v = x.real();
                   // A value of 4 becomes 3.0 and 0.2 becomes 0.5, each with a note. A value
                   // already in range compares equal after the clamp and passes an empty note,
                   // which clears one left by an earlier line.
                   x.c.PNRFACT = std::clamp(v, 0.5, 3.0);
                   note_replaced(x.c, "PNRFACT",
                                 x.c.PNRFACT == v ? std::string()
                                                  : "PNRFACT=" + common::trim(common::format_f(v, 0, 4)) +
                                                        " is outside 0.5 to 3.0: " +
                                                        common::trim(common::format_f(x.c.PNRFACT, 0, 4)) + " is used");
                   return Took::Taken;
                 }});
    // Settings the menu offers and writes that this model never reads: kept
    // with their values so the report can say they have no effect.
    for (const auto& [name, place] : std::initializer_list<std::pair<std::string_view, Place>>{
             {"HBO:HBW-0Car", Place::Block}, {"HBO:HBW-1Car", Place::Block}, {"HBO:HBW-2Car", Place::Block},
             {"NHB:HB -0Car", Place::Block}, {"NHB:HB -1Car", Place::Block}, {"NHB:HB -2Car", Place::Block},
             {"HBW-to-TOTRatio", Place::Run}, {"G4GFACTORBOUND", Place::Run}, {"AltKNRFGbusweight", Place::Run}}) {
      // The names are listed as the menu writes them, for the report, and turned into key form
      // here: "NHB:HB -0Car" is matched as "NHB:HB-0CAR".
      r.push_back({common::UPPER(common::NOBLANK(name)), true,
                   [name = std::string(name), place](Ctx& x) {
                     // Block settings are kept once per scenario, with 0 standing for a line above
                     // the first CITY line; run settings always use 0. The search below looks for
                     // name and scenario together, so a repeated line replaces the value instead
                     // of adding an entry.
                     const int s = place == Place::Block ? std::max(x.k, 0) : 0;
                     auto& list = x.c.unused_settings;
                     const std::string value = common::trim(x.line.VALUE);
                     auto it = std::find_if(list.begin(), list.end(),
                                            [&](const auto& u) { return u.name == name && u.scenario == s; });
                     if (it == list.end()) list.push_back({name, s, value});
                     else it->value = value;
                     return Took::Taken;
                   },
                   place});
    }
    // Must stay before ALTKNRFLAG, which is the beginning of this name and matches by prefix. The
    // other way round, a line for the second flag would set the first.
    r.push_back(int_rule("ALTKNRFLAG2", &ControlSettings::ALTKNRFLAG2));
    r.push_back(int_rule("ALTKNRFLAG", &ControlSettings::ALTKNRFLAG));
    r.push_back(real_rule("ALTKNRFGFULLWEIGHT", &ControlSettings::ALTKNRFGFULLWEIGHT));
    r.push_back(real_rule("ALTKNRFGPARTWEIGHT", &ControlSettings::ALTKNRFGPARTWEIGHT));
    return r;
  }();
  return rules;
}

// Keys the menu writes that no setting of the model takes: skipped quietly.
bool menu_extra(const std::string& KEY) {
  // Such a key is still not taken by any rule; this list only keeps it out of the report of
  // unknown keys.
  static constexpr std::string_view prefixes[] = {"APPLICATIONMODE"};
  for (std::string_view p : prefixes)
    if (KEY.compare(0, p.size(), p) == 0) return true;
  return false;
}

// Runs one pass over the lines: the first rule whose name matches handles the line.
// Returns, per line, whether a rule of this pass took it.
std::vector<bool> run_pass(MODELCOMMON* mc, const std::vector<std::string>& lines, const std::vector<Rule>& rules,
                           bool pass2, bool dry) {
  // The pointer mc may be null only in a dry run, which leaves the rule loop before mc is used. A
  // dry run marks a line as known once a rule's name fits, even if the handler would have dropped
  // it for a bad index.
  std::vector<bool> taken(lines.size(), false);
  // Starts again with each pass. Only the second pass has a CITY rule, so k stays 0 throughout the
  // first and no rule there may ask for the scenario.
  int k = 0;
  bool after_blocks = false;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    auto line = split(lines[n]);
    if (!line) continue;
    if (pass2 && !line->KEY.empty() && line->KEY[0] == '!') continue;
    for (const Rule& r : rules) {
      if (!matches(r, line->KEY)) continue;
      if (dry) {
        // Naming only: a line whose key names a setting is known.
        taken[n] = true;
        break;
      }
      // Filled by position, so the values must keep the order of the members of Ctx. A new one is
      // made for each line, and its after_blocks is a copy, so only this function can change that
      // state.
      Ctx x{*mc, mc->control, *line, k, after_blocks, static_cast<int>(n + 1)};
      taken[n] = r.handle(x) == Took::Taken;
      // These keys are what OpenPreset::given searches to tell whether the file gave a setting.
      // Dropped lines are left out, so a key with a bad index does not count as given.
      if (taken[n]) mc->control.given_keys.push_back(line->KEY);
      // A key of a setting whose index the setting lacks is dropped, and
      // listed with the keys not recognised.
      auto& skipped = mc->control.skipped_keys;
      if (!taken[n] && std::find(skipped.begin(), skipped.end(), line->KEY) == skipped.end())
        skipped.push_back(line->KEY);
      // Updated after the handler, so a line sees the state left by the lines before it. A taken
      // run setting turns it on once a scenario has been named; block keys leave it as it is, and
      // CITY turns it off. With CITY1, SUMMARYTYPE, TARGETRIDERSHIP the target finds it on and
      // goes to scenario 1.
      if (taken[n] && pass2) after_blocks = r.place == Place::Run ? k >= 1 : after_blocks && r.name != "CITY";
      // Reached for a dropped line too: later rules are not tried once a name has matched.
      break;
    }
  }
  return taken;
}

}  // namespace

// ---- Presets -------------------------------------------------------------------

namespace {
double first_cell(const Table<double, District, District>& t) {
  // The pair tables have no cells until they are sized, so an unsized one shows as 0.0 instead of
  // being indexed.
  return t.empty() ? 0.0 : t(District{1}, District{1});
}
}  // namespace

// Each entry sets its settings to the value given; the keys that give them
// are named by their beginnings, separated by '|'.
const std::vector<OpenPreset>& open_presets() {
  using C = ControlSettings&;
  using K = const ControlSettings&;
  // Each entry carries its label, value, reason, the function that sets it, the key beginnings
  // that give it and a function that reads it back. Where a whole table is set, the reader looks
  // at one cell only, which stands for the rest just as long as no line has changed a single cell.
  static const std::vector<OpenPreset> table = {
      {"NESTCOEFFICIENT-WALK-TRANSIT", 1.0, "nest coefficient: 1.0 leaves the walk-access nest unscaled",
       [](C c, double v) { c.NESTCOEFFWALKTRANSIT = v; }, "NESTCOEFFICIENT-WALK-TRANSIT",
       [](K c) { return c.NESTCOEFFWALKTRANSIT; }},
      {"NESTCOEFFICIENT-KNR-TRANSIT", 1.0, "nest coefficient: 1.0 leaves the KNR-access nest unscaled",
       [](C c, double v) { c.NESTCOEFFKNRTRANSIT = v; }, "NESTCOEFFICIENT-KNR-TRANSIT",
       [](K c) { return c.NESTCOEFFKNRTRANSIT; }},
      {"NESTCOEFFICIENT-PNR-TRANSIT", 1.0, "nest coefficient: 1.0 leaves the PNR-access nest unscaled",
       [](C c, double v) { c.NESTCOEFFPNRTRANSIT = v; }, "NESTCOEFFICIENT-PNR-TRANSIT",
       [](K c) { return c.NESTCOEFFPNRTRANSIT; }},
      {"PURPOSERATIOA(3)", 1.0, "as for home-based work; 0 would give non-home-based segments no trips",
       [](C c, double v) { c.PURPOSERATIOA(Purpose::NHB) = v; }, "PURPOSERATIOA(3",
       [](K c) { return c.PURPOSERATIOA(Purpose::NHB); }},
      {"PURPOSERATIOMAX(3)", 1.0, "as for home-based work; 0 would cap non-home-based segments at no trips",
       [](C c, double v) { c.PURPOSERATIOMAX(Purpose::NHB) = v; }, "PURPOSERATIOMAX(3",
       [](K c) { return c.PURPOSERATIOMAX(Purpose::NHB); }},
      {"TRANSITTRIPFACTORPDIST(d)", 1.0, "factor: 1.0 leaves production transit trips as modelled",
       [](C c, double v) { c.TRANSITTRIPFACTORPDIST.fill(v); }, "TRANSITTRIPFACTORPDIST(",
       [](K c) { return c.TRANSITTRIPFACTORPDIST(District{1}); }},
      {"TRANSITTRIPFACTORADIST(d)", 1.0, "factor: 1.0 leaves attraction transit trips as modelled",
       [](C c, double v) { c.TRANSITTRIPFACTORADIST.fill(v); }, "TRANSITTRIPFACTORADIST(",
       [](K c) { return c.TRANSITTRIPFACTORADIST(District{1}); }},
      {"PNRDENSTRNSHAREFACTOR(d)", 1.0, "factor: 1.0 leaves the PNR density share as computed",
       [](C c, double v) { c.PNRDENSTRNSHAREFACTOR.fill(v); }, "PNRDENSTRNSHAREFACTOR(",
       [](K c) { return c.PNRDENSTRNSHAREFACTOR(District{1}); }},
      {"TRANSITPNRADDCONSPDIST(d)", 0.0, "added constant: 0 adds nothing",
       [](C c, double v) { c.TRANSITPNRADDCONSPDIST.fill(v); }, "TRANSITPNRADDCONSPDIST(",
       [](K c) { return c.TRANSITPNRADDCONSPDIST(District{1}); }},
      {"TRANSITPNRADDCONSADIST(d)", 0.0, "added constant: 0 adds nothing",
       [](C c, double v) { c.TRANSITPNRADDCONSADIST.fill(v); }, "TRANSITPNRADDCONSADIST(",
       [](K c) { return c.TRANSITPNRADDCONSADIST(District{1}); }},
      {"TRANSITPNRADDCONSPADIST(i,j)", 0.0, "added constant: 0 adds nothing",
       [](C c, double v) {
         // Sizing comes before filling, and it is this step that gives the rules for single pairs
         // a 99 by 99 table to write into. The same is done for the two other pair tables below.
         c.TRANSITPNRADDCONSPADIST.resize(axis<District>(99), axis<District>(99));
         std::fill(c.TRANSITPNRADDCONSPADIST.data(), c.TRANSITPNRADDCONSPADIST.data() + c.TRANSITPNRADDCONSPADIST.size(), v);
       },
       "TRANSITPNRADDCONSPADIST(", [](K c) { return first_cell(c.TRANSITPNRADDCONSPADIST); }},
      {"PNRKADJ(i,j)", 0.0, "adjustment: 0 leaves the PNR constant",
       [](C c, double v) {
         c.PNRKADJ.resize(axis<District>(99), axis<District>(99));
         std::fill(c.PNRKADJ.data(), c.PNRKADJ.data() + c.PNRKADJ.size(), v);
       },
       "PNRKADJ", [](K c) { return first_cell(c.PNRKADJ); }},
      {"PNRSHORTIVTTADJ(i,j)", 0.0, "adjustment: 0 leaves the short PNR time",
       [](C c, double v) {
         c.PNRSHORTIVTTADJ.resize(axis<District>(99), axis<District>(99));
         std::fill(c.PNRSHORTIVTTADJ.data(), c.PNRSHORTIVTTADJ.data() + c.PNRSHORTIVTTADJ.size(), v);
       },
       "PNRSHORTIVTTADJ", [](K c) { return first_cell(c.PNRSHORTIVTTADJ); }},
      {"GTFBOARDCOST", 0.0, "penalty: 0 adds no boarding penalty", [](C c, double v) { c.GTFBOARDCOST.fill(v); },
       "GTFBOARDCOST", [](K c) { return c.GTFBOARDCOST(1, 1); }},
      {"FGTYPE0DISCOUNT", 0.0, "constant discount: 0 discounts nothing",
       [](C c, double v) { c.KFGDISCOUNTTYPE0.fill(v); }, "FGTYPE0DISCOUNT",
       [](K c) { return c.KFGDISCOUNTTYPE0(Scenario{1}); }},
      {"FGOTHERDISCOUNT", 0.0, "constant discount: 0 discounts nothing",
       [](C c, double v) { c.KFGDISCOUNTOTHER.fill(v); }, "FGOTHERDISCOUNT",
       [](K c) { return c.KFGDISCOUNTOTHER(Scenario{1}); }},
      {"PNRADDEDPENALTY", 0.0, "penalty: 0 adds nothing", [](C c, double v) { c.KPNRADDPEN.fill(v); },
       "PNRADDEDPENALTY", [](K c) { return c.KPNRADDPEN(Scenario{1}); }},
      {"HBWGEN-0CAR .. NHBGEN-2CAR", 1.0, "rate multiplier: 1.0 keeps the input trips",
       [](C c, double v) { c.TRIPGENRATE.fill(v); }, "HBWGEN-|HBOGEN-|NHBGEN-",
       [](K c) { return c.TRIPGENRATE(Purpose::HBW, Own::Zero); }},
      {"WALKPEFPERCEIVEDFACTOR(2,1)", 120.0, "between the given 100 and 160; every factor is 1.0, so the curve is flat",
       [](C c, double v) { c.WALKPEFPERCEIVEDFACTOR(2, 1) = v; }, "WALKPEFPERCEIVEDFACTOR(2,1)",
       [](K c) { return c.WALKPEFPERCEIVEDFACTOR(2, 1); }},
      {"WALKPEFPERCEIVEDFACTOR(3,1)", 140.0, "between the given 100 and 160; every factor is 1.0, so the curve is flat",
       [](C c, double v) { c.WALKPEFPERCEIVEDFACTOR(3, 1) = v; }, "WALKPEFPERCEIVEDFACTOR(3,1)",
       [](K c) { return c.WALKPEFPERCEIVEDFACTOR(3, 1); }},
      // No key sets these factors.
      {"G4GFACTOR (group types 6, 9)", 1.0, "factor: 1.0 leaves group trips unadjusted",
       [](C c, double v) { c.G4GFACTOR.fill(v); }, "", [](K c) { return c.G4GFACTOR.v[0]; }},
  };
  return table;
}

// True when a key taken from the file begins with one of the '|'-separated beginnings. For the
// generation rates one HBOGEN- line is enough to count the whole entry as given. An empty given_by
// skips the loop, so a setting without a key is never reported as given.
bool OpenPreset::given(const ControlSettings& c) const {
  for (std::string_view rest = given_by; !rest.empty();) {
    const std::size_t bar = rest.find('|');
    const std::string_view prefix = rest.substr(0, bar);
    for (const std::string& KEY : c.given_keys)
      if (KEY.compare(0, prefix.size(), prefix) == 0) return true;
    // At the last beginning there is no bar left, and the empty view ends the loop.
    rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
  }
  return false;
}

void preset_control(ControlSettings& c) {
  // Starts from a fresh structure, which also clears the given keys, the dropped keys and the
  // notes. It therefore has to run before the first pass, never between the passes.
  c = ControlSettings{};
  c.ACCPATHCONSTMULTIPLIER.fill(1.0);
  for (Purpose p : kPurposes)
    for (Own o : kOwns)
      for (Access a : {Access::Walk, Access::KNR, Access::PNR}) {
        // Set for every purpose, car class and access. A RAWBUSBIAS line in the first pass
        // replaces one cell and leaves the rest at 20.
        c.RAWBUSBIAS(p, o, a) = 20.0;
        // 0 for (i,1,1); 7.5 for (i,2,1) and (i,3,1); 15.0 for every k = 2, 3.
        c.RAWFGBBIAS(p, o, a) = a != Access::Walk ? 15.0 : (o == Own::Zero ? 0.0 : 7.5);
      }
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) c.KPNRMIN(i, j) = i == 1 ? 100.0 : 70.0;
  // Clearing the table comes first, as the cells set next and the two that open_presets adds (120
  // and 140 in rows 2 and 3) would be wiped otherwise. Together they make a curve with points at
  // 100, 120, 140 and 160.
  c.WALKPEFPERCEIVEDFACTOR.fill(0.0);
  c.WALKPEFPERCEIVEDFACTOR(1, 1) = 100.0;
  c.WALKPEFPERCEIVEDFACTOR(99, 1) = 160.0;
  for (int i : {1, 2, 3, 99}) c.WALKPEFPERCEIVEDFACTOR(i, 2) = 1.0;
  // Curve tables start "not given"; the derived defaults fill their usual points.
  for (auto* t : {&c.DENSITYCONSTANTKNRACC, &c.DENSITYCONSTANTPNRACC, &c.PCTDENSITYCONSTANTPNRACC,
                  &c.WLKTRANSITSHORTIVTT, &c.KNRTRANSITSHORTIVTT, &c.PNRTRANSITSHORTIVTT})
    t->fill(kNotGiven);
  // Takes the values from the same table that describes the presets, so what is told about a
  // preset and what the run starts with cannot drift apart.
  for (const OpenPreset& p : open_presets()) p.apply(c, p.value);
  c.MAXCONST.fill(99.0);
  c.MINCONST.fill(-99.99);
  c.MINCONSTPNRPROD.fill(-99.99);
  c.MINCONSTPNRATTR.fill(-99.99);
  c.MAXCONSTPNRPROD.fill(99.99);
  c.MAXCONSTPNRATTR.fill(99.99);
  // Every district is its own calibration district until the file says otherwise.
  for (int side = 1; side <= 4; ++side)
    for (int d = 1; d <= 99; ++d) c.AGGREGATECALDIST(side, District{static_cast<std::int16_t>(d)}) = d;
  // Sized before the second pass, whose target rules write straight into its cells.
  c.TARGETLINKEDTRIPS.resize(axis<Scenario>(kMaxScenarios + 1), axis<Purpose>(kRunPurposes), axis<Own>(kOwnSlots));
  c.TARGETRIDERSHIP.fill(0);
}

// Does two things between the passes. The first six statements repair first-pass values that are
// out of range; the rest assigns starting values, without looking at what was there, for settings
// the second pass may give. Run after the second pass, it would wipe out the planner's values.
void derive_defaults(ControlSettings& c) {
  // Only a positive value is replaced. Zero passes here and is stopped by validate_control, which
  // demands a negative coefficient.
  if (c.IVTTCOEFFICIENT > 0) c.IVTTCOEFFICIENT = -0.025;
  if (c.PNRCIRCPNRTIMEFACTOR < 0) c.PNRCIRCPNRTIMEFACTOR = 1.0;
  // Negative constants down to -10 are legitimate and stay; only values below that are replaced.
  if (c.PNRCIRCPNRTIMECONSTANT < -10) c.PNRCIRCPNRTIMECONSTANT = 0.0;
  if (c.PNRCIRCTRANTIMEFACTOR < 0) c.PNRCIRCTRANTIMEFACTOR = 0.9;
  c.CIRCUITYTHRESHOLD = std::max(0.0, c.CIRCUITYTHRESHOLD);
  // A minimum replaced by 0.1 can still lie at or under a given threshold: with a threshold of 0.2
  // validate_control ends the run.
  if (c.CIRCUITYMINIMUM <= 0) c.CIRCUITYMINIMUM = 0.1;
  c.VOT = 12.0;
  // 60 / 12 = 5, by the same formula as the VOT rule, so leaving the line out and writing VOT=12
  // come to the same.
  c.COSTFACTOR = 60.0 / c.VOT;
  c.NESTCOEFFNONTRANSIT = 0.5;
  c.NESTCOEFFTRANSIT = 0.7;
  c.GTFWAITCOST = 99.99;
  c.GTFWAIT2COST = 99.99;
  c.MINWAITCOST = 0.0;
  c.MINWAIT2COST = 0.0;
  c.ACCESSWEIGHT = 1.5;
  c.EGRESSWEIGHT = 1.5;
  // Density constant thresholds of KNR access; row 3 keeps its preset.
  const std::pair<int, double> knr[] = {{1, 20000}, {2, 40000}, {4, 75000}, {5, 150000}, {6, 250000}, {99, 250000}};
  for (auto [i, v] : knr) {
    c.DENSITYCONSTANTKNRACC(i, 1) = v;
    c.DENSITYCONSTANTKNRACC(i, 2) = 0.0;
  }
  // The four rows and the three time lists below go together by position: rows[3] is 99 and takes
  // the fourth entry of each. Row 99 repeats the time of row 3.
  const int rows[] = {1, 2, 3, 99};
  const double walk[] = {5, 15, 30, 30}, knrt[] = {5, 15, 30, 30}, pnrt[] = {5, 10, 30, 30};
  for (int n = 0; n < 4; ++n) {
    c.WLKTRANSITSHORTIVTT(rows[n], 1) = walk[n];
    c.KNRTRANSITSHORTIVTT(rows[n], 1) = knrt[n];
    c.PNRTRANSITSHORTIVTT(rows[n], 1) = pnrt[n];
    // All costs start at 0; only row 1 of the two drive accesses gets one afterwards.
    c.WLKTRANSITSHORTIVTT(rows[n], 2) = c.KNRTRANSITSHORTIVTT(rows[n], 2) = c.PNRTRANSITSHORTIVTT(rows[n], 2) = 0.0;
  }
  // The short-time costs of drive access, in utility units.
  c.KNRTRANSITSHORTIVTT(1, 2) = 60.0 * c.IVTTCOEFFICIENT;
  // With a coefficient of -0.025 the KNR cost set above is -1.5 and this one -0.5. Both need the
  // coefficient after its repair at the top of this function, or a positive value would turn the
  // cost into a gain.
  c.PNRTRANSITSHORTIVTT(1, 2) = 20.0 * c.IVTTCOEFFICIENT;
  // Non-home-based ratios keep their built-in values (open_presets).
  c.PURPOSERATIOA(Purpose::HBW) = 1.0;
  c.PURPOSERATIOMAX(Purpose::HBW) = 1.0;
  c.PURPOSERATIOA(Purpose::HBO) = 12.0;
  c.PURPOSERATIOMAX(Purpose::HBO) = 2.5;
  c.PNRXSAUTO.v = {0.7, 0.0};
  c.ALTKNRFLAG = 1;
  c.ALTKNRFLAG2 = 0;
  c.ALTKNRFGFULLWEIGHT = c.ALTKNRFGPARTWEIGHT = 0.0;
  c.NG4GITER = 7;
  c.G4GBOUND = c.G4GFACTORLIMIT = 5.0;
  // This and the application type are starting values that pass validate_control, so a file
  // without these two lines runs as an ordinary run.
  c.SUMMARYTYPE = 1;
  c.APPLICATIONTYPE = 0;
}

namespace {

// Pass-1 values the derived defaults replaced: a value the file gave (not
// the preset that marks a value not given) which the run does not use.
void note_derived_replacements(const ControlSettings& given, ControlSettings& c) {
  // A freshly built structure serves as the preset, because preset_control does not change any of
  // the six settings listed here. If it ever does, this comparison must use its result instead.
  const ControlSettings preset{};
  const std::pair<std::string_view, double ControlSettings::*> values[] = {
      {"IVTTCOEFFICIENT", &ControlSettings::IVTTCOEFFICIENT},
      {"PNRCIRCTRANTIMEFACTOR", &ControlSettings::PNRCIRCTRANTIMEFACTOR},
      {"PNRCIRCPNRTIMEFACTOR", &ControlSettings::PNRCIRCPNRTIMEFACTOR},
      {"PNRCIRCPNRTIMECONSTANT", &ControlSettings::PNRCIRCPNRTIMECONSTANT},
      {"CIRCUITYTHRESHOLD", &ControlSettings::CIRCUITYTHRESHOLD},
      {"CIRCUITYMINIMUM", &ControlSettings::CIRCUITYMINIMUM}};
  // Both conditions are needed: the first leaves out settings the file did not give, the second
  // those that were kept. IVTTCOEFFICIENT=0.03 differs from the preset and has become -0.025, so
  // it is noted. Comparing doubles exactly is right here, as a kept value is an untouched copy.
  for (const auto& [key, m] : values)
    if (given.*m != preset.*m && c.*m != given.*m)
      note_replaced(c, key, std::string(key) + "=" + shown(given.*m) + " is out of its range: " + shown(c.*m) +
                                " is used");
}

// The run year selects one of the growth factors' year options, 0 (base)
// to 4: another value is taken as the nearest of them (above 4, the 20-year
// option, as the growth program that grew the run's tables takes it).
void limit_run_year(ControlSettings& c) {
  // An option of 7 becomes 4 and -1 becomes 0, each with a note. This has to come before
  // derive_years, which copies the option into the year tables.
  const int asked = c.RUNYEAROPTION;
  c.RUNYEAROPTION = std::clamp(asked, 0, 4);
  if (asked != c.RUNYEAROPTION)
    note_replaced(c, "RUNYEAROPTION",
                  "RUNYEAROPTION=" + std::to_string(asked) + " is outside 0 to 4: year option " +
                      std::to_string(c.RUNYEAROPTION) + " is used");
}

}  // namespace

void derive_years(ControlSettings& c) {
  // Population-employment years: 0 the census base, 1 the existing
  // scenario's (current) year, 2 and 3 the run year of no-build and build.
  c.YEARNAME(0) = c.GEOGRAPHYYEAR;
  c.YEARNAME(1) = c.BASEYEARNAME;
  c.YEARNAME(2) = c.RUNYEARNAME;
  c.YEARNAME(3) = c.RUNYEARNAME;
  c.OPTIONYEAR(0) = 0;
  c.OPTIONYEAR(1) = 1;
  c.OPTIONYEAR(2) = c.RUNYEAROPTION;
  c.OPTIONYEAR(3) = c.RUNYEAROPTION;
}

void control_pass1(MODELCOMMON& mc, const std::vector<std::string>& lines) {
  // The per-line result is not used, since a line untaken here may belong to the second pass.
  // unknown_control_keys settles that question with both tables.
  run_pass(&mc, lines, pass1_rules(), false, false);
}

void control_pass2(MODELCOMMON& mc, const std::vector<std::string>& lines) {
  ControlSettings& c = mc.control;
  // Set just before the lines are read, so a title line in the file replaces it.
  c.RUNTITLE = "Not specified";
  c.SYSTEMNAME = "Not specified";
  run_pass(&mc, lines, pass2_rules(), true, false);
}

std::vector<std::string> unknown_control_keys(const std::vector<std::string>& lines) {
  // Dry runs, hence the null pointer. A line is unknown only if neither table names it, because
  // each pass leaves the other's keys untaken. Keys dropped for a bad index count as known here,
  // and read_control_file adds them afterwards.
  const std::vector<bool> p1 = run_pass(nullptr, lines, pass1_rules(), false, true);
  const std::vector<bool> p2 = run_pass(nullptr, lines, pass2_rules(), true, true);
  std::vector<std::string> out;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    if (p1[n] || p2[n]) continue;
    auto line = split(lines[n]);
    // Lines beginning with '!' and the menu's extra keys are left out. The test below lists a
    // repeated key once, in the order of first appearance.
    if (!line || line->KEY.empty() || line->KEY[0] == '!' || menu_extra(line->KEY)) continue;
    if (std::find(out.begin(), out.end(), line->KEY) == out.end()) out.push_back(line->KEY);
  }
  return out;
}

void validate_control(MODELCOMMON& mc) {
  const ControlSettings& c = mc.control;
  // Written as "not below zero" so that a value that is not a number fails as well; the nest,
  // circuity and ratio checks below are turned the same way.
  if (!(c.IVTTCOEFFICIENT < 0))
    model_error(mc, "Control file key IVTTCOEFFICIENT must be negative, not " + common::format_f(c.IVTTCOEFFICIENT, 0, 4));
  const std::pair<std::string_view, double> nests[] = {
      {"NESTCOEFFICIENT-NONTRANSIT", c.NESTCOEFFNONTRANSIT},
      {"NESTCOEFFICIENT-TRANSIT", c.NESTCOEFFTRANSIT},
      {"NESTCOEFFICIENT-WALK-TRANSIT", c.NESTCOEFFWALKTRANSIT},
      {"NESTCOEFFICIENT-KNR-TRANSIT", c.NESTCOEFFKNRTRANSIT},
      {"NESTCOEFFICIENT-PNR-TRANSIT", c.NESTCOEFFPNRTRANSIT}};
  // A coefficient of exactly 1.0 is allowed, and is the preset of the three access nests. Zero is
  // not.
  for (const auto& [key, v] : nests)
    if (!(v > 0.0 && v <= 1.0))
      model_error(mc, "Control file key " + std::string(key) + " must be above 0 and at most 1, not " +
                          common::format_f(v, 0, 4));
  // The PNR circuity adjustment divides by the gap between the two.
  if (!(c.CIRCUITYMINIMUM > c.CIRCUITYTHRESHOLD))
    model_error(mc, "Control file key CIRCUITYMINIMUM (" + common::format_f(c.CIRCUITYMINIMUM, 0, 4) +
                        ") must be above CIRCUITYTHRESHOLD (" + common::format_f(c.CIRCUITYTHRESHOLD, 0, 4) + ")");
  if (c.SUMMARYTYPE < 1 || c.SUMMARYTYPE > 5)
    model_error(mc, "Control file key SUMMARYTYPE must be 1 to 5, not " + std::to_string(c.SUMMARYTYPE));
  // The ordinary run (0) and the four calibration set-ups: any other type
  // would run the set-ups' steps on an ordinary run's scenarios.
  if (c.APPLICATIONTYPE < 0 || c.APPLICATIONTYPE > 4)
    model_error(mc, "Control file key APPLICATIONTYPE must be 0 to 4, not " + std::to_string(c.APPLICATIONTYPE));
  // Counts and ratios that cannot be 0 or less: no calibration step would
  // run, or the boarding targets would be infinite or negative.
  if (c.NCALDISTCONST < 1)
    model_error(mc, "Control file key NCALDISTCONST must be 1 or more, not " + std::to_string(c.NCALDISTCONST));
  if (!(c.UNLTOLNKRATIO > 0))
    model_error(mc, "Control file key UNL-TO-LNKRATIO must be above 0, not " + shown(c.UNLTOLNKRATIO));
  // Values the run replaces by its own rule go on, but never without a word.
  auto& out = mc.drops.control_replaced;
  // Copied from here on, after the checks above have passed: a run that one of them ends leaves
  // these lists unfilled. The settings are const in this function, so it reports and stops but
  // changes nothing.
  for (const ControlSettings::Replaced& r : c.replaced) out.push_back(r.note);
  for (const ControlSettings::Replaced& r : c.far_constants) mc.drops.far_constants.push_back(r.note);
  const std::string group = common::trim(c.GROUPCALIBRATIONTYPE);
  static constexpr std::string_view kGroupTypes[] = {"12", "11", "10", "06", "6", "07", "7", "08", "8", "09", "9",
                                                     "01", "1"};
  // Codes 01 and 1 are in the list although group_calibration has no branch for them: they ask for
  // type 1, so taking it needs no note.
  if (!group.empty() && std::find(std::begin(kGroupTypes), std::end(kGroupTypes), group) == std::end(kGroupTypes))
    out.push_back("GroupCalibrationType=" + group + " is no calibration type: type 1 is used");
  // The parameter file offers 00 (none), 01 (attraction districts) and 02
  // (production and attraction districts); anything but 02 calibrates the
  // attraction districts only.
  const std::string ctpp = common::trim(c.CTPPCALIBRATIONTYPE);
  static constexpr std::string_view kCtppTypes[] = {"00", "0", "01", "1", "02", "2"};
  if (!ctpp.empty() && std::find(std::begin(kCtppTypes), std::end(kCtppTypes), ctpp) == std::end(kCtppTypes))
    out.push_back("CTPPCalibrationType=" + ctpp +
                  " is no census calibration type: attraction districts only are calibrated (01)");
  if (c.VOT < 0)
    out.push_back("VOT=" + common::format_f(c.VOT, 0, 2) +
                  ": a negative value of time; the cost factor is 0 (costs do not count)");
  // Switches the run tests for 1: any other value is taken as 0 (off).
  const std::pair<std::string_view, int> flags[] = {{"ALTKNRFLAG", c.ALTKNRFLAG},
                                                     {"ALTKNRFLAG2", c.ALTKNRFLAG2},
                                                     {"PNRFUTUREYEARFLAG", c.PNRFUTUREYEARFLAG},
                                                     {"USEEXISTTIMEALWAYS", c.USEEXISTTIMEALWAYS}};
  // The flag itself keeps its odd value; only the note is written here. The run's own tests for 1
  // are what make a 2 count as off.
  for (const auto& [key, v] : flags)
    if (v != 0 && v != 1) out.push_back(std::string(key) + "=" + std::to_string(v) + " is neither 0 nor 1: 0 (off) is used");
  // With special markets on, a type the run does not know makes no pair a
  // special market: the special-market file's trips are not used.
  const std::string special = common::trim(c.SPECIALMKTSTYPE);
  static constexpr std::string_view kSpecialTypes[] = {"NONE", "SPECIAL", "TYPE2 SPEC", "TYPE2 INCR", "INCREMENTAL"};
  // Checked only when a first special-market file was named, as the type has no effect otherwise.
  // The rule has already put the text in upper case.
  if (c.DOSPECIALMKTS != 0 &&
      std::find(std::begin(kSpecialTypes), std::end(kSpecialTypes), special) == std::end(kSpecialTypes))
    out.push_back("SpecialMktsType=" + special + " is no special-market type: no pair is taken as a special market");
  // A file without any CITY line leaves NCITY at its start value, and there would be no scenario
  // to run.
  if (c.NCITY < 1) model_error(mc, "The control file names no scenario (no CITY1 line)");
  if (c.APPLICATIONTYPE >= 1 && c.APPLICATIONTYPE <= 4 && c.NCITY > 2)
    model_error(mc, "A calibration set-up (ApplicationType 1 to 4) takes at most two scenarios; the control file has " +
                        std::to_string(c.NCITY));
}

void check_scenario_inputs_named(MODELCOMMON& mc) {
  const ControlSettings& c = mc.control;
  // Every scenario block names its inputs: a block without them is a control
  // file cut short (or a scenario number skipped).
  for (int k = 1; k <= c.NCITY; ++k) {
    const auto s = static_cast<Scenario>(k);
    // Holds the addresses of the names in the settings, not copies, in the order in which they are
    // checked. The first blank one ends the run, so the message names one line at a time. The
    // district shape and survey files are not in the list and may be left out.
    const std::pair<std::string_view, const std::string*> files[] = {
        {"InputCTPP&SkimFile", &c.INPUTCTPPSKIMFILENAME(s)},
        {"InputPKTripGroups", &c.INPUTPKTRIPGROUPSFILENAME(s)},
        {"InputOPTripGroups", &c.INPUTOPTRIPGROUPSFILENAME(s)},
        {"InputPKTripGroupStops", &c.INPUTPKTRIPGROUPSTOPSFILENAME(s)},
        {"InputOPTripGroupStops", &c.INPUTOPTRIPGROUPSTOPSFILENAME(s)},
        {"InputPKStops", &c.INPUTPKGTFSSTOPSFILENAME(s)},
        {"InputOPStops", &c.INPUTOPGTFSSTOPSFILENAME(s)},
        {"InputDistrictFile", &c.INPUTDISTRICTFILENAME(s)},
        {"InputZoneFile", &c.INPUTZONEFILENAME(s)},
        {"InputStationFile", &c.INPUTSTATIONFILENAME(s)}};
    for (const auto& [key, value] : files)
      if (common::trim(*value).empty())
        model_error(mc, "Control file: scenario " + std::to_string(k) + " has no " + std::string(key) + " line");
  }
}

void read_control_file(MODELCOMMON& mc) {
  const std::string path = platform::find_input(common::rtrim(mc.PARMFILENAME));
  std::vector<std::string> lines;
  {
    // The menu writes every line of the file, the planner's overrides too,
    // with its line end: a last line without one was cut short.
    InputLinesRule rule;
    // Empty when the file could not be opened, which is a different case from InputError: that one
    // means the file was opened but its lines broke the reading rule.
    std::optional<std::vector<InputLine>> in;
    try {
      in = read_input_lines(path, rule);
    } catch (const InputError& e) {
      model_error(mc, std::string("Control file: ") + e.what());
    }
    if (!in) {
      // Set before the error call, which does not come back.
      if (mc.shell) mc.shell->show_usage = true;
      model_error(mc, "Error Opening Control File: " + common::rtrim(mc.PARMFILENAME));
    }
    // The texts are kept because the same lines are gone through four times: once by each pass and
    // once more by each table to find the unknown keys.
    for (InputLine& l : *in) lines.push_back(std::move(l.text));
  }
  preset_control(mc.control);
  control_pass1(mc, lines);
  // A full copy taken between the first pass and the derived defaults. It is the only record of
  // what the file gave for a value that derive_defaults replaces.
  const ControlSettings given = mc.control;
  derive_defaults(mc.control);
  note_derived_replacements(given, mc.control);
  control_pass2(mc, lines);
  limit_run_year(mc.control);
  derive_years(mc.control);
  mc.control.unknown_keys = unknown_control_keys(lines);
  // Keys whose name was known but whose index could not be used are listed with the unknown ones,
  // since their lines had no effect either.
  for (const std::string& k : mc.control.skipped_keys)
    if (std::find(mc.control.unknown_keys.begin(), mc.control.unknown_keys.end(), k) == mc.control.unknown_keys.end())
      mc.control.unknown_keys.push_back(k);
  // Comes last so that it judges the final settings and so that all notes have been collected.
  validate_control(mc);
}

}  // namespace tarvo::model
