// The start-up input steps of a model run, in the order the run calls them.
// Each reads its inputs into mc.inputs (StartupInputs) and ends the run
// through the model's error convention when an input is missing or bad.
#pragma once

namespace tarvo::model {

struct MODELCOMMON;
struct PassOutputFiles;

// Trip groups, trip-group stops and GTFS stops of every scenario and period
// -> inputs.trip_groups.
void read_trip_group_inputs(MODELCOMMON& mc);

// Special-market set-up and its block of report section 1
// -> inputs.special_markets; may raise control.NCALDISTCONST from 9 to 11.
void setup_special_market_inputs(MODELCOMMON& mc);

// Form of each scenario's zone-to-zone table, its stop list and trip list
// and the route keys, the route counts in scenario 3; the names of binary
// tables become their ".bin" forms and OUTPUTCTPPG2GFILENAME is set
// -> inputs.lists, inputs.routes.
void read_zone_table_inputs(MODELCOMMON& mc);

// District, zone summary and population-employment inputs, then the summary
// classes -> inputs.zones, inputs.summary.
void read_zone_inputs(MODELCOMMON& mc);

// Station files and the station listing -> inputs.stations. Limits passed
// here end the run after the survey tables (read_survey_inputs).
void read_station_inputs(MODELCOMMON& mc);

// Survey trip tables -> inputs.survey; then, when a station file was not
// read without error, the run ends with "Errors reading station file ".
void read_survey_inputs(MODELCOMMON& mc);

// Station-to-station matrices and, for group calibration types 10-12, the
// G4G arrays -> inputs.work (the one-time head of the passes).
void allocate_work_arrays(MODELCOMMON& mc);

// The output data and factor files of scenario `scenario` and purpose
// `purpose` at the start of its read of the table, in the output pass of an
// ordinary application (application type 0 and LASTFLAG set).
void open_output_data_files(MODELCOMMON& mc, int scenario, int purpose, PassOutputFiles& files);

}  // namespace tarvo::model
