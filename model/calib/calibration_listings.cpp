/*
 * Prints the input side of the district calibration to the results report and sets up its starting
 * state. The route listing also fills the route group names kept in the calibration state, so it
 * does more than print. The density detail goes to a separate CSV file staged with the run's
 * outputs, and a flag in the same state keeps it to one writing. The set-up derives the
 * calibration weight from the linked-trip targets, and that weight later decides whether any
 * district constant is updated.
 */
#include "model/calib/calibration_listings.h"

#include <cstdio>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/calib/district_calibration.h"
#include "model/model_common.h"
#include "model/model_error.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tarvo::model {
namespace {

using common::format_a;
using common::format_f;
using common::format_i;
using common::format_text;

const char* kRule1 = "------------------------- ---------------------------------------- ----- ------------";

}  // namespace

// Without route counts the function leaves at once, and the group names stay as they were.
void write_route_count_listings(MODELCOMMON& mc) {
  RouteInputs& R = mc.inputs.routes;
  if (R.counts.empty()) return;
  TextFile& out = mc.files.RESULTSREPORT;
  ReportHead& head = mc.files.head;
  auto& names = mc.calib.district.ROUTE_GROUP_NAME;

  TABLEHEADER(out, head, 1, 0, 1);
  out.line();
  out.line("Input Route Count and Group Information");
  out.line("RouteID                                  Route Name                Group  Rider Count");
  out.line("========================= ======================================== ===== ============");
  double total = 0.0;
  for (const RouteCountRecord& r : R.counts) {
    out.line(format_text(r.RCROUTEID, 25) + " " + format_text(r.RCROUTENAME, 40) + format_i(r.RCROUTEGROUP, 6) +
             format_f(r.RCCOUNT, 13, 2));
    total += r.RCCOUNT;
  }
  out.line(kRule1);
  // Groups with no positive count are left out of the sums. The grand total below comes from the
  // records themselves, so it also holds counts whose group is outside 1..kMaxRouteGroups.
  for (int g = 1; g <= kMaxRouteGroups; ++g)
    if (R.RCGRPCOUNT[static_cast<std::size_t>(g)] > 0.0f)
      out.line("Group Sum               " + std::string(2, ' ') +
               format_a(R.RCGRPNAME[static_cast<std::size_t>(g)], 10) + std::string(30, ' ') + format_i(g, 6) +
               format_f(R.RCGRPCOUNT[static_cast<std::size_t>(g)], 13, 2));
  out.line(kRule1);
  out.line("Grand total               " + std::string(40, ' ') + format_i(R.NROUTECOUNT(), 6) +
           format_f(total, 13, 2));
  out.line(kRule1);
  out.line();

  TABLEHEADER(out, head, 1, 0, 1);
  out.line("Assignment of GTFS Route_IDs to Route Groups");
  out.line();
  out.line("                          Routes from Trip File in GTFS                                                 Routes from Count File");
  out.line("      ================================================================================= ========================================================");
  out.line("  #           Route_id                  Route_long_name                  Group  Count    RouteID                           Route_name           ");
  out.line("===== ========================= ======================================== ===== ======== ========================= ==============================");
  double counted = 0.0;
  int b = 0;
  for (const RouteKey& r : R.routes) {
    ++b;
    out.line(format_i(b, 5) + " " + format_text(r.ROUTE_KEY, 25) + " " + format_text(r.ROUTE_NAME, 40) +
             format_i(r.ROUTE_GROUP, 6) + format_f(r.ROUTE_COUNT, 9, 0) + " " + format_text(r.ROUTE_IDRC, 25) +
             " " + format_text(r.ROUTE_NAMERC, 40));
    counted += r.ROUTE_COUNT;
    const int g = r.ROUTE_GROUP;
    // A route outside the valid groups is still listed and counted, but it cannot name a group;
    // the check also keeps the index inside the names table.
    if (g < 1 || g > kMaxRouteGroups) continue;
    std::string& name = names[static_cast<std::size_t>(g)];
    // Each source is tried only while the name is still blank, so the first route of a group that
    // offers a name settles it and later routes leave it alone. A name from the count groups is
    // cut to 10 characters.
    if (common::trim(name).empty() && R.NRCGROUP > 0)
      name = format_text(R.RCGRPNAME[static_cast<std::size_t>(g)], 20).substr(0, 10);
    if (common::trim(name).empty()) name = r.ROUTE_NAMERC;
    if (common::trim(name).empty()) name = r.ROUTE_NAME;
    // Names are kept at a fixed 20 characters, blank padded, which is why the tests above trim
    // before they look for an empty one.
    name = format_text(name, 20);
  }
  out.line("----- ------------------------- ---------------------------------------- ----- -------- ---------- ------------------------------");
  out.line("         Total                                                                " + format_f(counted, 9, 0));
  out.line("----- ------------------------- ---------------------------------------- ----- -------- ---------- ------------------------------");
  out.line();
}

void write_density_detail(MODELCOMMON& mc) {
  DistrictCalibrationState& st = mc.calib.district;
  // The flag is set before the work starts, so a second call neither repeats the section nor opens
  // the file again.
  if (st.density_written) return;
  st.density_written = true;
  TextFile& out = mc.files.RESULTSREPORT;
  const TransitTables& t = mc.choice.transit;
  SECTIONHEADER(out, mc.files.head, 1, "SUMMARY OF EXISTING SCENARIO RESULTS BEFORE STATION GROUP CALIBRATION");
  TABLEHEADER(out, mc.files.head, 1, 1, -1);
  out.line(" Maximum zonal density in database: " + format_f(t.max_density, 15, 2));
  out.line(" Maximum work transit share used for PNR computations" + format_f(t.max_share, 6, 3));

  const std::string name = platform::native_path(common::trim(mc.control.OUTPUTDATA) + "DensityDetail.csv");
  // Staged with the run's other outputs: written under its temporary name.
  TextFile csv;
  const std::string temp = mc.files.staged.open_path(name);
  // Either step can fail, and each keeps its own cause: an empty temporary name is explained by
  // the staging set, a failed open by the file itself.
  if (temp.empty() || !csv.open(temp))
    model_error(mc, platform::with_cause("Unable to open density detail output file: " + name,
                                         temp.empty() ? mc.files.staged.error_of(name) : csv.error()));
  csv.line("Sequence,Zone,TrnTrips,TotTrips,TrnShare,AttrRDensity,Area,CTPPempl,CTPPEmpDen,MPOemployCTPPyr,MPOemployCurYr");
  // With no zones loaded, the file holds its heading line only.
  if (!mc.inputs.zones.city.empty()) {
    const ScenarioZones& z = mc.inputs.zones.city[0];
    const auto n = static_cast<int>(z.TAZNAME.size());
    for (int i = 1; i <= n; ++i) {
      std::string line = format_i(i, 4) + "," + format_text(z.TAZNAME[static_cast<std::size_t>(i - 1)], 20);
      for (int v = 1; v <= 9; ++v) {
        // Zones past the end of the statistics, or all of them when the table was not filled, are
        // written as 0, so each row keeps its eleven columns.
        const bool held = !t.RDENSITYSTATS.empty() && i <= t.RDENSITYSTATS.hi(0);
        line += "," + format_f(held ? t.RDENSITYSTATS(i, v) : 0.0f, 15, 4);
      }
      csv.line(line);
    }
  }
  // The close comes first so that an error while the last data are flushed is caught as well.
  if (!csv.close() || csv.failed())
    model_error(mc, platform::with_cause("Unable to write density detail output file: " + name, csv.error()));
}

void begin_district_calibration(MODELCOMMON& mc) {
  DistrictCalibrationState& st = mc.calib.district;
  const ControlSettings& c = mc.control;
  st.weight = 0.0f;
  if (!c.TARGETLINKEDTRIPS.empty()) {
    const double* v = c.TARGETLINKEDTRIPS.data();
    // One positive target in any cell, whatever its scenario, purpose or ownership, turns the
    // calibration on. With none the weight stays 0, and district_calibration_runs then refuses
    // every update.
    for (std::size_t i = 0; i < c.TARGETLINKEDTRIPS.size(); ++i)
      if (v[i] > 0.0) st.weight = 1.0f;
  }
  // The table is sized only when empty, so constants already present are kept as the starting
  // point.
  if (mc.choice.DISTRICTCONST.empty())
    mc.choice.DISTRICTCONST.resize(axis<int>(2), axis<Purpose>(kPurposeSlots), axis<Own>(kOwnSlots),
                                   axis<District>(kCalDistricts), axis<District>(kCalDistricts));
  copy_special_market_base_files(mc);
}

}  // namespace tarvo::model
