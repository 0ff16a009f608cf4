/*
 * Describes and formats the District table. The dictionary and the record function must list the
 * same fields in the same order and widths, because a reader finds each value by its columns
 * alone.
 */
#include "zonetools/areatab/district_table.h"

#include "common/fortran_format.h"
#include "common/table_dictionary.h"
#include "common/text.h"

namespace zonetools::areatab {

std::string district_dictionary_text() {
  common::TableDictionary d;
  d.record_length = kDistrictRecordLength;
  // The widths add up to the record length: 18 + 12 + 3 + 20 + 20 + 10 + 12 = 95. The key thus
  // starts at column 19 and the district number at column 31.
  d.add("Description", 'C', 18, 18);
  d.add("ST-CO-TAZ", 'C', 12, 12);
  d.add("District", 'I', 3, 3);
  d.add("YCOORD2", 'R', 20, 20, 6);
  d.add("XCOORD2", 'R', 20, 20, 6);
  d.add("TAZMoParkCost", 'R', 10, 10, 2);
  d.add("CloneTAZ", 'C', 12, 12);
  return common::format_table_dictionary(d);
}

std::string district_record(const DISTRICTRECORD& r) {
  std::string s;
  s.reserve(kDistrictRecordLength);
  s += common::pad_utf8(r.Description, 18);
  s += common::pad_utf8(r.key, 12);
  s += common::format_i(r.District, 3);
  s += common::format_f(r.YCOORD2, 20, 6);
  s += common::format_f(r.XCOORD2, 20, 6);
  s += common::format_f(r.TAZMoParkCost, 10, 2);
  s += common::pad_utf8(r.CloneTAZ, 12);
  return s;
}

}  // namespace zonetools::areatab
