// The dictionaries of the model's output data: the text-table dictionary of
// each zone-pair trip table (".dct" beside the ".asc" the run condenses) and
// the binary-table dictionary of each factors file ("factors.dcb" beside
// "factors.bin"), written on the suite's one dictionary writer.
#pragma once

#include <string>
#include <string_view>

#include "common/table_dictionary.h"
#include "model/run_messages.h"
#include "model/types.h"

namespace platform {
class StagingSet;
}

namespace tarvo::model {

// The trip table of a purpose: 7 key fields, 80 trip fields by ownership,
// path and access (access fastest), 4 person-trip fields; 882 characters.
common::TableDictionary data_out_dictionary(Purpose p);
// The factors record: 3 key fields, 108 factor fields and 108 flag fields; 567 bytes.
common::TableDictionary factor_out_dictionary();

// TRIM(OutputData) + purpose code + table code + ".dct" / + "factors.dcb".
std::string data_out_dictionary_name(const std::string& stem, Purpose p, std::string_view code);
std::string factor_out_dictionary_name(const std::string& stem, Purpose p, std::string_view suffix);

// Write the dictionaries under the run's output-data stem (OutputData),
// staged with the run's other outputs. A dictionary that cannot be written
// ends the run with "Unable to open output data dictionary file: " and its
// name: a table without its dictionary is not a complete output.
void MAKEDATAOUTDCT(platform::StagingSet& staged, const std::string& stem, const RunMessages& say, Purpose p,
                    std::string_view code);
void MAKEFACTOUTDCB(platform::StagingSet& staged, const std::string& stem, const RunMessages& say, Purpose p,
                    std::string_view suffix);

}  // namespace tarvo::model
