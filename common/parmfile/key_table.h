// The plain keys of the parameter file (those without an index), with what a
// line carrying each key does to the parameter set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/parmfile/parameter_set.h"

namespace parmfile {

enum class KeyAction {
  Text,           // the value, cut to the member's width or blank-padded
  GeographyList,  // entry of OPTIONALGEOGRAPHYTYPES whose code is the value
  StateList,      // entry of OPTIONALSTATECODES, into PARMSTATECODE[index]
  MpoList,        // entry of OPTIONALMPOCODES
  Switch,         // whole number in a 1-byte flag, 0 when unreadable
  SuburbSwitch,   // whole number in the 4-byte PARMSUBURBCBDFLAG
  FgFactor,       // older single fixed-guideway factor: sets three members
};

struct KeyEntry {
  std::string_view key;  // as the editor writes it
  KeyAction action;
  std::string PARAMETERSET::*text = nullptr;  // Text, GeographyList, MpoList, FgFactor
  std::int8_t PARAMETERSET::*flag = nullptr;  // Switch
  int index = 0;                               // StateList: 0 to 2
  bool numeric = false;                        // a 10-character number text
};

// Every plain key the reader knows, in its order of comparison.
const std::vector<KeyEntry>& key_table();

// The entry whose key equals `normalised_key` (upper-case, without blanks).
const KeyEntry* find_key(std::string_view normalised_key);

// The 10-character text of a numeric parameter named by its key in any case
// and spacing, including the cells "251PNRDensity<i><j>" and
// "251PNRSHORTPEN<i><j>"; nullptr for any other key.
std::string* numeric_text(PARAMETERSET& p, std::string_view key);

}  // namespace parmfile
