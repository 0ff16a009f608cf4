#include "model/inputs/startup_steps.h"

#include <filesystem>
#include <set>

#include "common/shell.h"
#include "common/text.h"
#include "common/zonepair/zone2zone_record.h"
#include "model/inputs/input_lines.h"
#include "model/inputs/factor_files.h"
#include "model/inputs/route_counts.h"
#include "model/inputs/special_markets.h"
#include "model/inputs/station_file.h"
#include "model/inputs/survey_table.h"
#include "model/inputs/trip_groups.h"
#include "model/inputs/work_arrays.h"
#include "model/inputs/zone_inputs.h"
#include "model/inputs/zone_table_lists.h"
#include "model/model_common.h"
#include "model/model_error.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/ui.h"

namespace tarvo::model {

namespace {

constexpr Scenario sc(int k) { return static_cast<Scenario>(k); }

void error_box(MODELCOMMON& mc, const std::string& text) {
  if (mc.shell) {
    platform::ui::backend().message_box("Error", text, platform::ui::Icon::Error, platform::ui::Buttons::Ok);
  } else {
    mc.messages.push_back("Error box: " + text);
  }
}

InputSink sink_of(MODELCOMMON& mc) {
  InputSink s;
  s.message = [&mc](const std::string& t) { mc.message(t); };
  s.box = [&mc](const std::string& t) { error_box(mc, t); };
  s.report = [&mc](const std::string& t) { mc.files.RESULTSREPORT.line(t); };
  return s;
}

// An input error ends the run or the program as its reader says.
[[noreturn]] void end_with(MODELCOMMON& mc, const InputError& e) {
  const std::string text = e.what();
  switch (e.end) {
    case InputEnd::RunExit:
      model_error(mc, text);
    case InputEnd::RunExitNoBox:
      model_error_no_box(mc, text);
    case InputEnd::ProgramEnd:
    case InputEnd::ProgramEndNoBox:
      break;
  }
  // The program ends at once, after the message reached the list and the log.
  mc.message(text);
  if (e.end != InputEnd::ProgramEndNoBox) error_box(mc, text);
  if (mc.shell) {
    mc.shell->RUNSTATUS = 9;
    throw common::ProgramEnd{common::kExitFatal};
  }
  throw ModelRunEnded{common::rtrim(text), e.end != InputEnd::ProgramEndNoBox};
}

template <class F>
void guarded(MODELCOMMON& mc, F&& f) {
  try {
    f();
  } catch (const InputError& e) {
    end_with(mc, e);
  }
}

// The numeric field readers of the comma-separated inputs report to the
// message list, the log and the results report.
struct FieldReaders {
  common::SHELLGLOBALS local;
  csvfields::FieldSink sink;
  explicit FieldReaders(MODELCOMMON& mc)
      : sink{mc.shell ? *mc.shell : local, [&mc](std::string_view l) { mc.files.RESULTSREPORT.line(l); }} {
    local.settings.message_length = 120;
  }
};

// Stops served by fixed-guideway trips (any period) that no station of the
// scenario names, each counted once per scenario. The station file holds no
// count of its own: a file cut at a line end shows here, so each scenario's
// missing stops are named with its station file (the run goes on, as it does
// for every stop that matches no station).
void find_fg_stops_without_station(MODELCOMMON& mc) {
  // The log keeps a message's first 113 characters: the stops go on lines of
  // their own, the first of them named and the rest counted.
  constexpr std::size_t kWidth = 90, kLines = 4;
  RunDrops& d = mc.drops;
  d.fg_stops_without_station = 0;
  d.fg_stops_detail.clear();
  for (int k = 1; k <= mc.control.NCITY; ++k) {
    std::set<std::string> named, missing;
    for (const StationRecord& r : mc.inputs.stations.city[static_cast<std::size_t>(k - 1)].stations)
      for (const std::string& id : r.STATIONGTFSTOP)
        if (!common::trim(id).empty()) named.insert(common::trim(id));
    for (int p = 1; p <= kPeriods; ++p)
      for (const GtfsStop& st : mc.inputs.trip_groups.at(k, p).gtfs_stops)
        if (st.used_fg && !named.count(common::trim(st.GTFSSTOPID))) missing.insert(common::trim(st.GTFSSTOPID));
    if (missing.empty()) continue;
    d.fg_stops_without_station += static_cast<std::int64_t>(missing.size());
    const std::string file =
        std::filesystem::path(common::trim(mc.control.INPUTSTATIONFILENAME(sc(k)))).filename().string();
    d.fg_stops_detail.push_back("scenario " + std::to_string(k) + ": " + name_for_message(file, 40) +
                                " names no station for " + std::to_string(missing.size()) +
                                " stops that fixed-guideway trips serve:");
    std::string line = " ";
    std::size_t lines = 0, listed = 0;
    for (const std::string& id : missing) {
      if (line.size() + 1 + id.size() > kWidth) {
        d.fg_stops_detail.push_back(line);
        line = " ";
        if (++lines == kLines) break;
      }
      line += " " + id;
      ++listed;
    }
    if (lines < kLines) d.fg_stops_detail.push_back(line);
    else d.fg_stops_detail.back() += " and " + std::to_string(missing.size() - listed) + " more";
  }
}

// The scenarios' binary zone-to-zone tables are grown from one census table
// and hold the same zone pairs: a table with no pairs, or fewer pairs than
// another, lost records at a record boundary.
void check_binary_tables(MODELCOMMON& mc) {
  const ControlSettings& c = mc.control;
  std::int64_t first = -1;
  std::string first_name;
  for (int k = 1; k <= c.NCITY; ++k) {
    if (mc.inputs.list(k).Z2ZOLDORNEW != 2) continue;
    const std::string name = common::trim(c.INPUTCTPPSKIMFILENAME(sc(k)));
    const std::string path = platform::find_input(name);
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) throw InputError("Input CTPPSkim file not found: " + name_for_message(name, 80));
    if (size % common::zonepair::kBinaryRecordLength != 0)
      throw InputError("Input CTPPSkim file cut short: " + name_for_message(name, 80));
    const std::int64_t pairs = static_cast<std::int64_t>(size / common::zonepair::kBinaryRecordLength);
    if (pairs == 0) throw InputError("Input file has no records: " + name_for_message(name, 80));
    if (first < 0) {
      first = pairs;
      first_name = name;
    } else if (pairs != first) {
      throw InputError("Zone-to-zone tables differ: " + std::to_string(pairs) + " pairs in scenario " +
                       std::to_string(k) + ", " + std::to_string(first) + " in " +
                       name_for_message(platform::split_path(first_name).name, 40));
    }
  }
}

}  // namespace

void read_trip_group_inputs(MODELCOMMON& mc) {
  const ControlSettings& c = mc.control;
  ScheduleFileNames names;
  for (int k = 1; k <= c.NCITY; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    names.trip_groups[i] = {c.INPUTPKTRIPGROUPSFILENAME(sc(k)), c.INPUTOPTRIPGROUPSFILENAME(sc(k))};
    names.group_stops[i] = {c.INPUTPKTRIPGROUPSTOPSFILENAME(sc(k)), c.INPUTOPTRIPGROUPSTOPSFILENAME(sc(k))};
    names.gtfs_stops[i] = {c.INPUTPKGTFSSTOPSFILENAME(sc(k)), c.INPUTOPGTFSSTOPSFILENAME(sc(k))};
  }
  guarded(mc, [&] { read_trip_groups(names, c.NCITY, mc.inputs.trip_groups, sink_of(mc)); });
}

void setup_special_market_inputs(MODELCOMMON& mc) {
  ControlSettings& c = mc.control;
  SpecialMarketSettings s;
  s.option_on = c.DOSPECIALMKTS != 0;
  s.type = c.SPECIALMKTSTYPE;
  for (int k = 1; k <= kMaxScenarios; ++k) s.file_names[static_cast<std::size_t>(k - 1)] = c.SPECIALMKTSFILENAME(sc(k));
  s.stem = c.SPECIALMKTSSTEM;
  s.calibration_year_name = c.YEARNAME(1);
  s.application_year_name = c.YEARNAME(2);
  s.staging = &mc.files.staged;
  guarded(mc, [&] { setup_special_markets(s, mc.inputs.special_markets, c.NCALDISTCONST, sink_of(mc)); });
}

void read_zone_table_inputs(MODELCOMMON& mc) {
  ControlSettings& c = mc.control;
  const InputSink sink = sink_of(mc);
  FieldReaders fields(mc);
  guarded(mc, [&] {
    for (int k = 1; k <= c.NCITY; ++k) {
      ScenarioLists& lists = mc.inputs.list(k);
      std::string& table = c.INPUTCTPPSKIMFILENAME(sc(k));
      lists.Z2ZOLDORNEW = zone_table_form(table);
      if (lists.Z2ZOLDORNEW == 2) {
        read_stop_list(table, lists);
        const TripGroupInputs& g = mc.inputs.trip_groups;
        check_stop_list_network(lists, k, {&g.at(k, 1).gtfs_stops, &g.at(k, 2).gtfs_stops},
                                {c.INPUTPKGTFSSTOPSFILENAME(sc(k)), c.INPUTOPGTFSSTOPSFILENAME(sc(k))}, sink);
        read_trip_list(table, lists, mc.inputs.routes);
        warn_route_limit(mc.inputs.routes, sink);
      }
      if (k == 3 && c.ROUTECOUNTFLAG != 0)
        read_route_counts(c.ROUTECOUNTFILENAME, mc.inputs.routes, fields.sink, sink);
      c.OUTPUTCTPPG2GFILENAME(sc(k)) = g2g_output_name(table);
      // The placeholder of a binary table names its ".bin"; a text table is
      // read as named, whatever older ".bin" lies beside it.
      if (lists.Z2ZOLDORNEW == 2) table = binary_table_name(table);
      else check_text_table(table);
    }
    routes_from_counts(mc.inputs.routes);
    check_binary_tables(mc);
  });
}

void read_zone_inputs(MODELCOMMON& mc) {
  const ControlSettings& c = mc.control;
  const InputSink sink = sink_of(mc);
  std::array<std::string, kMaxScenarios> districts, zones;
  for (int k = 1; k <= c.NCITY; ++k) {
    districts[static_cast<std::size_t>(k - 1)] = c.INPUTDISTRICTFILENAME(sc(k));
    zones[static_cast<std::size_t>(k - 1)] = c.INPUTZONEFILENAME(sc(k));
  }
  std::array<int, kYears> option{};
  for (int y = 0; y < kYears; ++y) option[static_cast<std::size_t>(y)] = c.OPTIONYEAR(y);
  guarded(mc, [&] {
    read_district_files(districts, c.NCITY, c.APPLICATIONTYPE, mc.inputs.zones, sink);
    setup_summary_classes(c.SUMMARYTYPE, c.NCITY, c.APPLICATIONTYPE, mc.inputs.zones, mc.inputs.summary);
    read_zone_files(zones, c.NCITY, c.EXCLUDEZONE, mc.inputs.zones, sink);
    read_popemp(c.INPUTPOPEMP, option, mc.inputs.zones, sink);
    // The zone files hold no count of their own: one cut at a line end, or
    // another area's, shows as zones of the tables without their record.
    for (int k = 1; k <= c.NCITY; ++k)
      if (mc.inputs.list(k).Z2ZOLDORNEW == 2)
        check_table_zones(k, binary_table_zones(c.INPUTCTPPSKIMFILENAME(sc(k))), zones[static_cast<std::size_t>(k - 1)],
                          c.INPUTPOPEMP, mc.inputs.zones, sink);
  });
}

void read_station_inputs(MODELCOMMON& mc) {
  const ControlSettings& c = mc.control;
  FieldReaders fields(mc);
  StationFileSettings s;
  s.ncity = c.NCITY;
  s.application_type = c.APPLICATIONTYPE;
  std::array<std::string, kMaxScenarios> names;
  for (int k = 1; k <= c.NCITY; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    names[i] = c.INPUTSTATIONFILENAME(sc(k));
    s.scenario_names[i] = c.CITYNAME(sc(k));
    s.target_given[i] = c.TARGETRIDERSHIP(sc(k)) > 0;
  }
  s.run_title = c.RUNTITLE;
  s.system_name = c.SYSTEMNAME;
  s.table_header = [&mc] { TABLEHEADER(mc.files.RESULTSREPORT, mc.files.head, 1, 0, 1); };
  s.fields = &fields.sink;
  guarded(mc, [&] { read_station_files(names, s, mc.inputs.stations, sink_of(mc)); });
  find_fg_stops_without_station(mc);
}

void read_survey_inputs(MODELCOMMON& mc) {
  const ControlSettings& c = mc.control;
  SurveySettings s;
  s.ncity = c.NCITY;
  s.application_type = c.APPLICATIONTYPE;
  s.summary_type = c.SUMMARYTYPE;
  s.ALTKNRFLAG = c.ALTKNRFLAG;
  for (int k = 1; k <= c.NCITY; ++k) {
    s.names[static_cast<std::size_t>(k - 1)] = c.INPUTSURVEYFILENAME(sc(k));
    s.flags[static_cast<std::size_t>(k - 1)] = c.SURVEYFILEFLAG(sc(k));
    std::array<double, 3> targets{};
    for (int p = 1; p <= 3; ++p)
      targets[static_cast<std::size_t>(p - 1)] =
          c.TARGETLINKEDTRIPS.empty() ? 0.0 : c.TARGETLINKEDTRIPS(sc(k), static_cast<Purpose>(p), Own::All);
    s.expand_to[static_cast<std::size_t>(k - 1)] =
        survey_expansion_target(targets, static_cast<double>(c.TARGETRIDERSHIP(sc(k))), c.UNLTOLNKRATIO);
  }
  guarded(mc, [&] {
    read_survey_tables(s, mc.inputs.zones, mc.inputs.stations, mc.inputs.summary, mc.inputs.survey, sink_of(mc));
  });
  if (mc.inputs.stations.READOK != 1)
    model_error(mc, "Errors reading station file " + common::trim(mc.inputs.stations.failed_file));
}

void allocate_work_arrays(MODELCOMMON& mc) {
  guarded(mc, [&] {
    const InputSink sink = sink_of(mc);
    allocate_s2s_arrays(mc.inputs.work, mc.inputs.stations, mc.control.NCITY, sink);
    allocate_g4g_arrays(mc.inputs.work, mc.control.G4GTYPE, sink);
  });
}

void open_output_data_files(MODELCOMMON& mc, int scenario, int purpose, PassOutputFiles& files) {
  if (mc.control.APPLICATIONTYPE != 0 || mc.calib.LASTFLAG == 0) return;
  PassFileSettings s;
  s.OUTPUTDATA = mc.control.OUTPUTDATA;
  s.scenario = scenario;
  s.purpose_code = OUTPURPNAME(static_cast<Purpose>(purpose));
  // The table dictionaries come with the output records of the zone-pair pass.
  guarded(mc, [&] { open_pass_files(s, files); });
}

}  // namespace tarvo::model
