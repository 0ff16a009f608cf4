// Stop and trip dictionaries, filled from the path builder's stop and trip
// listings of each native skim set, and the scenario's stop list and trip
// list that the model reads.
#pragma once

#include <string>
#include <string_view>

#include "skimmerge/run/losmerge_state.h"

namespace skimmerge {

// Reads SKIMstops.txt and SKIMtrips.txt of skim set s (0-based); a listing
// that cannot be opened or holds no lines is skipped, with a warning.
void read_listings(LOSMERGE& run, int s);
// How a listing was read: its lines after the header (-1: not opened), and
// the first damaged line's message ("" when none).
struct ListingRead {
  long lines = -1;
  std::string fault;
  common::listings::skim_counts::ListingCheck check;  // of every line read, the header too
};
ListingRead read_stop_listing(StopTripDictionaries& d, int s, const std::string& path);
ListingRead read_trip_listing(StopTripDictionaries& d, int s, const std::string& path);

// Route name from the short name, long name and description.
std::string compose_route_name(std::string a, std::string b, std::string c);

// Writes the stop list and the trip list beside the binary table.
void write_stop_and_trip_lists(LOSMERGE& run);
std::string stop_list_line(const StopTripDictionaries& d, int n);  // empty: no line
std::string trip_list_line(const StopTripDictionaries& d, int n);

}  // namespace skimmerge
