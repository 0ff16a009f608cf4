#include "common/parmfile/parameter_set.h"

#include "common/parmfile/code_tables.h"
#include "common/parmfile/feed_keys.h"
#include "common/parmfile/key_table.h"
#include "common/parmfile/text_fields.h"
#include "common/parmfile/validation.h"

namespace parmfile {

namespace {

void fill(FeedTexts& texts, std::string_view text, std::size_t width) {
  for (std::string& t : texts) t = fit(text, width);
}

template <std::size_t Rows>
void fill(std::array<std::array<Number, 2>, Rows>& table, std::string_view text) {
  for (auto& row : table)
    for (Number& cell : row) cell = fit(text, kNumberWidth);
}

}  // namespace

PARAMETERSET::PARAMETERSET() {
  fill(PARM251PNRDENSITY, "");
  fill(PARM251PNRSHORTIVTT, "");
  fill(PARMGTFFILEDATAPREFIX, "", kPrefixWidth);
  fill(PARMGTFFILEDATASUFFIX, "", kSuffixWidth);
  fill(PARMROUTEIDCOLUMNSBEG, "", kColumnWidth);
  fill(PARMROUTEIDCOLUMNSEND, "", kColumnWidth);
  fill(PARMTRIPIDCOLUMNSBEG, "", kColumnWidth);
  fill(PARMTRIPIDCOLUMNSEND, "", kColumnWidth);
  fill(PARMSTOPIDCOLUMNSBEG, "", kColumnWidth);
  fill(PARMSTOPIDCOLUMNSEND, "", kColumnWidth);
  fill(PARMGTFCALENDARDAY, "", kCalendarDayWidth);
}

void preset_parameter_set(PARAMETERSET& p, Positions positions) {
  // Start from the empty set, so a project never inherits another's values.
  p = PARAMETERSET();

  // A list key that the file lacks matches no entry, as an empty value does.
  p.PARMGEOGRAPHYTYPE = fit(kNotDefined, kGeographyWidth);
  for (std::string& s : p.PARMSTATECODE) s = fit(kNotDefined, kStateWidth);
  p.PARMMPOCODE = fit(kNotDefined, kMpoWidth);
  p.PARMOPMODE = OPTIONALOPMODES()[0];

  // Numbers: basic ones "-99." (below every minimum, so they end at their
  // default), the 251 series "-99.99"; the linked-trip goals stay blank.
  for (const ValidationRule& rule : validation_rules()) {
    std::string* text = numeric_text(p, rule.key);
    if (!text) continue;
    if (rule.applies == Applies::Always) *text = fit(kBasicPreset, kNumberWidth);
    if (rule.applies == Applies::UnlessSentinel) *text = fit(kSeries251Sentinel, kNumberWidth);
  }
  p.PARM251PNRDENSITY[6][0] = fit(kSeries251Sentinel, kNumberWidth);
  p.PARM251PNRSHORTIVTT[3][0] = fit(kSeries251Sentinel, kNumberWidth);

  // Identifier positions default to the whole identifier.
  if (positions == Positions::AsGiven) return;
  fill(p.PARMROUTEIDCOLUMNSBEG, kFirstPosition, kColumnWidth);
  fill(p.PARMTRIPIDCOLUMNSBEG, kFirstPosition, kColumnWidth);
  fill(p.PARMSTOPIDCOLUMNSBEG, kFirstPosition, kColumnWidth);
  fill(p.PARMROUTEIDCOLUMNSEND, kLastPosition, kColumnWidth);
  fill(p.PARMTRIPIDCOLUMNSEND, kLastPosition, kColumnWidth);
  fill(p.PARMSTOPIDCOLUMNSEND, kLastPosition, kColumnWidth);
}

}  // namespace parmfile
