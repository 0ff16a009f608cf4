/*
 * Turns the run settings into labelled text lines and sends them to the report, the path listing
 * or the message list. parameter_block does all the formatting and returns the lines in print
 * order; WRITEPARM decides where they go and how each one is padded, trimmed or cut. The settings
 * are only read, as they stand at the time of the call, so values derived from others have to be
 * set beforehand. Several lines appear only when the setting they describe is in use, so the
 * length of the block varies between runs.
 */
#include "pathbuilder/output/parameter_report.h"

#include "common/fortran_format.h"
#include "common/text.h"
#include "pathbuilder/gtfs/date_time.h"

namespace pathbuilder {

namespace {

// Record length of ordinary lines in the files, and the point where a line is cut for the message
// list.
constexpr std::size_t kLineWidth = 120;
// Upper limit for the nine-value lines, which do not fit in 120 characters.
constexpr std::size_t kWideWidth = 300;
const char* const kDashes = "----------------------------------------------------------";
// In the order of the weekday number, with 0 for Sunday.
const char* const kWeekday[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::string I(std::int64_t v, int w) { return common::format_i(v, w); }
// Passes the width as the minimum number of digits too, so minute 5 at width 2 comes out as 05, as
// times and dates need.
std::string Z(std::int64_t v, int w) { return common::format_i(v, w, w); }
std::string R(double v, int w, int d) { return common::format_f(v, w, d); }
std::string T(std::string_view text, int n) { return common::format_text(text, n); }

}  // namespace

std::vector<ParameterLine> parameter_block(const RUNSETTINGS& s) {
  std::vector<ParameterLine> out;
  // Adds an ordinary line; the nine-value lines are pushed separately because they carry the wide
  // mark.
  auto add = [&](std::string text) { out.push_back({std::move(text), false}); };

  add(kDashes);
  add("Skednet Parameters");
  bool any_day = false;
  for (int i = 0; i < s.NFEEDS; ++i) {
    const std::int64_t day = s.FEED[i].CALENDARDAY;
    // Zero means that this feed has no calendar day. It gets no line, but the others keep their
    // own numbers: if only the second feed has a day, the line says file 2.
    if (day == 0) continue;
    any_day = true;
    int y, m, d, hh, mm, ss;
    // The packed day is decoded twice: once for the year, month and day, once for the weekday,
    // which the first call does not return.
    gtfs::UNPACKTIMEQQ8(day, y, m, d, hh, mm, ss);
    gtfs::TIMERECORD rec;
    gtfs::GMTIME8(day, rec);
    // A weekday number outside 0 to 6 gives an empty name instead of a read past the table.
    const char* wd = rec.wday >= 0 && rec.wday < 7 ? kWeekday[rec.wday] : "";
    add("GTF Calendar Day for GTFFile " + I(i + 1, 2) + " (adds to user-coded day types): " + I(m, 2) + "/" +
        Z(d, 2) + "/" + Z(y, 4) + " - " + T(wd, 9));
  }
  if (!any_day) add("No GTF Calendar Day specified, run will use user-coded day types only");
  add("Range of AccessTypes to Process: " + I(s.ACCESSTYPELOW, 1) + " - " + I(s.ACCESSTYPEHIGH, 1));
  add("   where Accesstype 1=Walk, 2=KNR Access, 3=PNR Access, 4=KNR Egress, 5=PNR Egress");
  add("Route_types enabled for path:");
  // Only a flag of exactly 1 counts as enabled; any other value prints False.
  for (int j = 0; j <= 8; ++j)
    add("  Mode" + I(j, 2) + ":" + T(ROUTETYPENAME[j], 10) + " = " + (s.MODEUSEFLAG[j] == 1 ? "True " : "False"));
  add("Band Buffer Distance (0=do not check stop time location)= " + R(s.BANDBUFFERDISTANCE, 10, 3));
  add("User-Specified DayTypes ");
  if (s.DAYTYPE.empty()) add("   No User-Specified DayTypes  ");
  for (const auto& d : s.DAYTYPE) add("   DayType " + T(d, 100));
  add("Initial Trip Start Time (24 hour) " + I(s.STARTHR, 2) + ":" + Z(s.STARTMIN, 2));
  add("Begin time for Headway Estimate (24 hour) " + I(s.HWSTARTHR, 2) + ":" + Z(s.HWSTARTMIN, 2));
  add("Maximum Trip Time (minutes)" + I(s.MAXTRIPMIN, 4));
  // Minutes after midnight: a start at 7:30 with a maximum of 120 minutes gives 60 * 7 + 30 = 450
  // and the range 450 to 570.
  const int first = 60 * s.STARTHR + s.STARTMIN;
  add("Initial Range of trip times" + I(first, 4) + "-" + I(first + s.MAXTRIPMIN, 4));
  add("Start Time Margin (min. that trip can start earlier than coded)" + R(s.STARTTIMEMARGIN, 6, 2));
  add("Start Time Margin Cost (min. per min)" + R(s.STARTTIMEMARGINCOST, 6, 2));
  add("WalkSpeed (walking speed in mph) " + R(s.WALKSPEED, 7, 2));
  add("WalkConstant (minutes added to each walk link after applying speed to distance) " + R(s.WALKCONSTANT, 7, 2));
  add("WalkLimit (maximum miles to walk between origin/dest and transit) " + R(s.WALKLIMIT, 20, 2));
  add("XferLimit (maximum miles to walk between transit stops) " + R(s.XFERLIMIT, 20, 2));
  add("WalkCost (\"cost\" of a minute of walk) " + R(s.WALKCOST, 7, 2));
  add("Walk Tolerance:  (Extra Distance in miles (past shortest connector) to build Walk Access Links) " +
      R(s.WALKTOLERANCE, 7, 2));
  add("Xfer Tolerance:  (Extra Distance in miles (past shortest connector) to build Transfer Links) " +
      R(s.XFERTOLERANCE, 7, 2));
  add("KNR Speed: " + R(s.KNRSPEED, 7, 2));
  add("KNRConstant (minutes added to each KNR link after applying speed to distance) " + R(s.KNRCONSTANT, 7, 2));
  add("KNR Maximum Drive Distance: " + R(s.KNRLIMIT, 7, 2));
  add("KNR Drive Cost:  (\"cost\" of a minute of KNR Driving) " + R(s.KNRCOST, 7, 2));
  add("KNR Tolerance:  (Extra Distance in miles (past shortest connector) to build KNR Links) " +
      R(s.KNRTOLERANCE, 7, 2));
  add("PNR Speed: " + R(s.PNRSPEED, 7, 2));
  add("PNRConstant (minutes added to each PNR link after applying speed to distance) " + R(s.PNRCONSTANT, 7, 2));
  // The number in each label is one more than the PNRLIMIT index, so the order of the array must
  // match these four lot types.
  add(" 1. Formal End of Line PNR Maximum Drive Distance: " + R(s.PNRLIMIT[0], 7, 2));
  add(" 2. Formal Major PNR Maximum Drive Distance:       " + R(s.PNRLIMIT[1], 7, 2));
  add(" 3. Formal Minor PNR Maximum Drive Distance:       " + R(s.PNRLIMIT[2], 7, 2));
  add(" 4. Informal PNR Maximum Drive Distance:           " + R(s.PNRLIMIT[3], 7, 2));
  add("PNR Drive Cost:  (\"cost\" of a minute of PNR Driving) " + R(s.PNRCOST, 7, 2));
  add("PNR Tolerance:  (Extra Distance in miles (past shortest connector) to build PNR Links) " +
      R(s.PNRTOLERANCE, 7, 2));
  // Type 2 mixes the two methods and therefore prints two lines; a value other than 0, 1 or 2
  // prints none.
  switch (s.WAITCALCTYPE) {
    case 0: add("Wait based on Departure Time-Arrival Time (all waits)"); break;
    case 1: add("Wait Based on stop-stop frequency of service (all waits)"); break;
    case 2:
      add("Wait Based on stop-stop frequency of service (first waits)");
      add("Wait based on Departure Time-Arrival Time (transfer waits)");
      break;
    default: break;
  }
  add("WaitMinimum (minimum wait minutes)" + R(s.WAITMINIMUM, 7, 2));
  // In the three wait arrays index 0 belongs to the first wait and index 1 to transfer waits.
  add("WaitCost (\"cost\" of a minute of initial wait) " + R(s.WAITCOST[0], 7, 2));
  add("WaitCostExponent (Exponent in alternate initial wait cost) " + R(s.WAITCOSTEXPONENT[0], 7, 2));
  add("WaitCostExpFactor (Factor in alternate initial wait cost) " + R(s.WAITCOSTEXPFACTOR[0], 7, 2));
  add("Wait2Cost (\"cost\" of a minute of transfer wait) " + R(s.WAITCOST[1], 7, 2));
  add("Wait2CostExponent (Exponent in alternate transfer wait cost) " + R(s.WAITCOSTEXPONENT[1], 7, 2));
  add("Wait2CostExpFactor (Factor in alternate transfer wait cost) " + R(s.WAITCOSTEXPFACTOR[1], 7, 2));
  add("BoardCost (\"cost\" of a boarding) " + R(s.BOARDCOST, 7, 2));
  add("IVTTCost (\"cost\" of a minute of in-vehicle travel) " + R(s.IVTTCOST, 7, 2));
  // Each value takes 16 characters, so nine take 144 in addition to the label. The line is marked
  // wide to escape the 120-character record.
  auto nine = [&](const char* label, const std::array<float, 9>& v) {
    std::string t = label;
    for (float x : v) t += R(x, 16, 2);
    out.push_back({t.substr(0, kWideWidth), true});
  };
  nine("IVTTModeX (X=0-8) (weight on IVTTCost by mode)       ", s.IVTTMODE);
  nine("ConstModeX (X=0-8) (extra minutes of weight by mode) ", s.CONSTMODE);
  add("Stop cost tolerance for building links (min) " + R(s.STOP_TOLERANCE, 10, 2));
  add("Stop_tm cost tolerance for building links (min) " + R(s.STOPTM_TOLERANCE, 10, 2));
  add("Pathtype (1=besttime,2=best cost, 3=wghtd time & cost) " + I(s.PATHTYPE, 3));
  // The two factors and the fast path option are listed only for the weighted path type.
  if (s.PATHTYPE == 3) {
    add("Time factor for choice: " + R(s.CHOICETIMEFACTOR, 7, 3));
    add("Cost factor for choice: " + R(s.CHOICECOSTFACTOR, 7, 3));
    // The switch is printed through the decimal format, as 1.000 or 0.000.
    add("Fast Path Option (1=on, 0=off): " + R(s.FASTPATHS ? 1.0 : 0.0, 7, 3));
  }
  for (int i = 0; i < s.NFEEDS; ++i)
    add("GTF directory and root (suffix) " + common::rtrim(s.FEED[i].FEEDROOT) + " (" +
        std::string(1, s.FEED[i].GTFROOTSUFFIXOF) + ")");
  add("TAZ directory and root" + common::rtrim(s.TAZPREFIX));
  add("Output directory and root" + common::rtrim(s.OUTPUTPREFIX));
  // The root decides whether the line appears, but the prefix is what it shows; the export lines
  // below work the same way.
  if (!common::rtrim(s.IMPORTROOT).empty()) add("Import Non-Transit Link File" + common::rtrim(s.IMPORTPREFIX));
  if (!common::rtrim(s.EXPORTROOT).empty()) {
    add("Export Non-Transit Link File" + common::rtrim(s.EXPORTPREFIX));
    add("MaxExportRecords (maximum number of records for each export file) " + I(s.MAXEXPORTRECORDS, 10));
  }
  if (s.EXPORTONLY) add("Export Only--No Paths Built");
  add(s.EXPORTESTIMATEONLY ? "Exporting Non-Transit Links With Lat/Long Estimated Times Only"
                           : "Exporting All Non-Transit Links");
  add(kDashes);
  return out;
}

// Builds the block afresh on each call, so two calls can differ if the settings changed in
// between.
void WRITEPARM(gtfs::GtfsIo& io, const RUNSETTINGS& s, int unit) {
  for (const auto& l : parameter_block(s)) {
    if (unit == 6 || unit == 13) {
      // Ordinary lines are filled with blanks to a fixed record length, while wide ones are
      // written at their own length.
      const std::string rec = l.wide ? common::rtrim(l.text) : common::pad(l.text, kLineWidth);
      if (unit == 6) io.to_report(rec); else io.to_path(rec);
    } else {
      // The cut applies to wide lines too. Their labels have 53 characters, which leaves 67, so
      // the message list shows four of the nine values whole.
      io.message(common::rtrim(l.text.substr(0, std::min(l.text.size(), kLineWidth))));
    }
  }
}

}  // namespace pathbuilder
