// The station table and each zone's nearest stations.
#pragma once

namespace censusflow {

struct CenflowRun;
struct SETUP;

// Reads StationData.asc into STATION, lists it in the log and finds every
// zone's nearest stations.
void read_stations_and_nearest(CenflowRun& run);

// Fills NEARSTATION and NEARESTDISTANCE of every zone: slot 1 any station in
// use, slot 2 park-and-ride stations, slots 3 and 4 the same without new
// stations. Stations without a location (common::has_location) are skipped.
void STATIONZONE(SETUP& s);

}  // namespace censusflow
