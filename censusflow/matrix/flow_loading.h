// Loading the clipped Part 3 flows into the zone-pair matrix, with the zone
// flow fields, the summaries and the list of census zones that have no zone.
#pragma once

#include <array>
#include <string>
#include <unordered_set>

namespace censusflow {

struct CenflowRun;
struct SETUP;

// Missing census zones: each key held once, at most kMaxMissingZones (a new
// key past that replaces the last one).
struct MissingZones {
  void add(SETUP& s, const std::string& key14);
  std::unordered_set<std::string> seen;
};

// Loads one clipped Part 3 file (open on the input unit).
void GETCLIP(CenflowRun& run, MissingZones& missing);

// The loading phase: empties the matrix, loads every clipped Part 3 file.
void load_clipped_flows(CenflowRun& run);

// Ends the run when a zone with commuters is the home end of no Part 3 line.
void check_part3_homes(CenflowRun& run);

// Writes the sorted list of missing zones with their county names to the log.
void list_missing_zones(CenflowRun& run);

}  // namespace censusflow
