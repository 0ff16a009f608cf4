// calendar.txt and calendar_dates.txt: which service ids run on each feed's
// service day, and the period window of the trips kept.
#pragma once

#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_settings.h"
#include "pathbuilder/gtfs/gtfs_tables.h"

namespace pathbuilder::gtfs {

// Starts DAYTYPE from the control file's DayType lines, then reads the
// calendar files of every feed with a service day; writes the day-type
// listing to the report (and the path listing when it is open).
void read_service_days(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t);

// The sorted not-operated list with its report listing (after the routes).
void sort_not_operated(GtfsIo& io, GtfsTables& t);

// Person-trip times of the run (earliest and latest), used only in person-trip mode.
struct PersonTripTimes {
  float first = 0.0f, last = 0.0f;
};

// Sets t.period_first / t.period_last and writes " Final Range of trip times".
void compute_period_window(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t,
                           PersonTripTimes person = {});

}  // namespace pathbuilder::gtfs
