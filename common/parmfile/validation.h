// The validation pass over the numeric parameters, and the table of their
// defaults and ranges that the editor's save applies as well.
#pragma once

#include <string_view>
#include <vector>

#include "common/parmfile/parameter_set.h"

namespace parmfile {

enum class Applies {
  Always,
  UnlessSentinel,  // left alone while the text is "-99.99" (trailing blanks aside)
  UnlessBlank,     // left alone while the text is all blanks
};

struct ValidationRule {
  std::string_view key;  // as the editor writes it
  float default_value;
  float minimum;
  float maximum;
  Applies applies;
};

// Every numeric parameter but the two fixed breakpoints, in the order of the pass.
const std::vector<ValidationRule>& validation_rules();

// Whether the rule leaves this text as it is.
bool rule_skips(const ValidationRule& rule, std::string_view text);

// Normalises one text by its rule (nothing when the rule skips it).
void apply_rule(const ValidationRule& rule, std::string& text);

// The pass at the end of every read: every rule, the fixed "99.00"
// breakpoints (251PNRDensity71, 251PNRSHORTPEN41), and a project trip type
// other than 0 or 1 turned into 0.
void validate_parameter_set(PARAMETERSET& p);

}  // namespace parmfile
