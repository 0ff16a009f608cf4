// The route comparison of the report: route boardings by production-end
// access and by station group, peak and off-peak operating statistics from
// the trip lists, boardings by route-specific access with the project's, and
// route-to-route transfers, for the existing, no-build and build scenarios.
#pragma once

namespace tarvo::model {

struct MODELCOMMON;

// Section 10 (application type 0), its header included.
void write_route_section(MODELCOMMON& mc);

namespace report {
// Whether a trip of the given times counts in a period window: it ends in
// it, begins in it, or spans it (bounds included).
bool trip_in_window(double begin, double end, double window_begin, double window_end);
}  // namespace report

}  // namespace tarvo::model
