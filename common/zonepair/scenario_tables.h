// The zone-to-zone tables of a project's scenarios hold the same zone pairs:
// the census extraction writes them together and the skim merge fills them in
// place. A table with fewer records than a sibling was cut short, even when
// the cut fell exactly at a record boundary.
#pragma once

#include <string>

namespace common::zonepair {

// "" when every other scenario table in the table's folder ("*_Zone2Zone"
// followed by a four-character scenario label, in the same form) has as many
// records as the table; otherwise a message naming both and their counts.
// path: a binary (.bin) or text (.asc) table.
std::string scenario_table_mismatch(const std::string& path);

}  // namespace common::zonepair
