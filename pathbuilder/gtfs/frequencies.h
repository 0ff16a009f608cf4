// The trip index, frequencies.txt of every feed and the trips made from the
// frequency records.
#pragma once

#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_settings.h"
#include "pathbuilder/gtfs/gtfs_tables.h"

namespace pathbuilder::gtfs {

// TRIPKEY over the trips read (a duplicate code ends the run); sorts NOOPTRIP.
void build_trip_index(GtfsIo& io, GtfsTables& t);
// Reads the frequency records of every feed; marks each record whose end
// minute another record of the same trip starts at.
void read_frequencies(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t);
// One trip per departure start + k x headway (k = 0, 1, ...) up to the end
// minute, or before it when the end is shared; a headway of 0 or less makes
// no trips and is warned about. Rebuilds TRIPKEY.
void expand_frequency_trips(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t);

// A GTFS time text H:MM:SS (single-digit parts allowed) as minutes; false
// when it does not read.
bool parse_gtfs_time(std::string_view text, float& minutes);
// The time text after the "7:5:00" -> "07:05:00" edits, cut to 8 characters.
std::string normalize_time_text(std::string_view text);

}  // namespace pathbuilder::gtfs
