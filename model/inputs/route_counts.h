// The planner's route count file (observed ridership by route and route
// group), read in the build scenario and tied to the route key table.
#pragma once

#include <string>

#include "common/csv/read_field.h"
#include "model/inputs/input_error.h"
#include "model/inputs/startup_inputs.h"

namespace tarvo::model {

// Reads the counts and ties every route of the key table to its record.
// `fields` reports numeric field errors (list, log and report). Throws
// InputError; a header without the required columns is shown in a box and
// leaves the run without counts.
void read_route_counts(const std::string& name, RouteInputs& routes, csvfields::FieldSink& fields,
                       const InputSink& sink);

// Ties routes to count records (identifier first, then route name) and sums
// each route's counts.
void tie_routes_to_counts(RouteInputs& routes);

// Without a trip list (every table in text form) the route key table is
// empty and no count could be tied: the count file's own routes become the
// table, so the route report prints the counts the run read beside loads
// that a text table cannot give.
void routes_from_counts(RouteInputs& routes);

}  // namespace tarvo::model
