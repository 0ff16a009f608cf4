/*
 * Reads the zone keys from whichever buffer `form` selects and formats skim values. The key views
 * point into the record itself, so they must not outlive it or a reload.
 */
#include "skimmerge/table/record_image.h"

#include "common/zonepair/fixed_field.h"

namespace skimmerge {

std::string_view RecordImage::p_zone() const {
  if (form == TableForm::Text) return std::string_view(text).substr(8, 12);
  return std::string_view(reinterpret_cast<const char*>(bin.data()) + 8, 12);
}

std::string_view RecordImage::a_zone() const {
  if (form == TableForm::Text) return std::string_view(text).substr(24, 12);
  return std::string_view(reinterpret_cast<const char*>(bin.data()) + 24, 12);
}

std::string f8_2(double v) { return common::zonepair::fixed::format_f(v, 8, 2); }

}  // namespace skimmerge
