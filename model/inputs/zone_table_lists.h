// The form of each scenario's zone-to-zone table and, for a binary table,
// the stop list and trip list the skim merge writes beside it; the trip
// list's routes go into the route key table.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/inputs/input_error.h"
#include "model/inputs/startup_inputs.h"

namespace tarvo::model {

// 1 text table, 2 binary table (the first 20 characters name the binary
// file). InputError "Input CTPPSkim file not found: " when it cannot be read.
std::int16_t zone_table_form(const std::string& table_name);

// A text table must hold a record: an empty one would model no pair at all.
// InputError "Input file has no records: " otherwise.
void check_text_table(const std::string& table_name);

// The lists beside a table: its path without the extension + the suffix.
std::string stop_list_name(const std::string& table_name);
std::string trip_list_name(const std::string& table_name);

// Reads the stop list into lists.STOP_ID (InputError without a box when it
// cannot be opened).
void read_stop_list(const std::string& table_name, ScenarioLists& lists);
// Reads the trip list into lists.trips and enters its routes into the key
// table. InputError "Input trip id list file not found: " when missing.
void read_trip_list(const std::string& table_name, ScenarioLists& lists, RouteInputs& routes);

// The stop list's first two fields number the stops as the all-transit skim
// sets of the peak and the off-peak did, and the GTFS stops listings the
// control file names for the scenario are those sets' own: a table built on
// another scenario's network (another year, another project) numbers its
// stops otherwise. stops[0], stops[1]: the peak and off-peak GTFS stops
// (a listing without stops is not compared); files: their names. InputError
// naming the stop list, the first stop that differs and how many do.
void check_stop_list_network(const ScenarioLists& lists, int scenario,
                             const std::array<const std::vector<GtfsStop>*, 2>& stops,
                             const std::array<std::string, 2>& files, const InputSink& sink);

// Adds a route to the key table (kept in order of identifier and name); a
// blank identifier, a known one, or one past the table's limit adds nothing.
void enter_route(RouteInputs& routes, std::string_view route_id, std::string_view route_name);
// Once per run, when routes beyond the table's limit were refused: a message
// naming the limit (their loads are not reported by route).
void warn_route_limit(RouteInputs& routes, const InputSink& sink);

// The zone keys (12 characters) a binary zone-to-zone table names at either
// end of its pairs, each once, sorted. InputError when it cannot be read.
std::vector<std::string> binary_table_zones(const std::string& path);

// The table name after the lists: extension ".bin"; and the station-group
// output name beside it (path without extension + "g2g.bin").
std::string binary_table_name(const std::string& table_name);
std::string g2g_output_name(const std::string& table_name);

}  // namespace tarvo::model
