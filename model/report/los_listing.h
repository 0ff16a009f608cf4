// The district level-of-service listing of the utilities file: for every
// district pair with project trips, the census flows, the key zones' transit
// service leg by leg with its impedances and utilities, and the trips by path
// and by mode of the key-zone pair and of the whole district pair.
#pragma once

namespace tarvo::model {

struct MODELCOMMON;

// Written after the route comparison (application type 0); returns the
// number of district pairs listed.
int write_los_listing(MODELCOMMON& mc);

}  // namespace tarvo::model
