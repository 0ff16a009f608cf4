/*
 * Prints the run's settings into the results report as fixed-width text, and writes the head of
 * the utilities file, which shares a block of parameter lines with the report. The values come
 * from mc.control, with a few from the rest of mc, and the output goes to the text files in
 * mc.files. The trip rates are handled in two passes: the settings writer stores in RATESINFORCE
 * where each rate text begins, and report_rates_in_force later writes the final rates over it. The
 * settings writer therefore has to run first, on the same report. The calibration writer and the
 * utilities head do not use those positions.
 */
#include "model/report/section1.h"

#include <algorithm>
#include <array>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/choice/transit_params.h"
#include "model/control/control_file.h"
#include "model/model_common.h"
#include "model/report/headers.h"

namespace tarvo::model {
namespace {

using common::format_f;
using common::format_i;

// Width comes before decimals, as in Fortran's Fw.d: f(2.5, 10, 3) asks for ten columns with three
// decimals.
std::string f(double v, int w, int d) { return format_f(v, w, d); }
// Width 2 with at least two digits, as Fortran's I2.2, so 7 becomes 07. The minutes and seconds of
// the run time need the leading zero.
std::string two(int v) { return format_i(v, 2, 2); }

// Lines shared by section 1 and the utilities head: from "Bounds on NHB
// Decay:" to the adjusted access nest coefficients.
void parameter_lines(const ControlSettings& c, TextFile& out) {
  // These are the NHB entries of the two tables that write_section1_settings prints for all three
  // purposes further down, as PurposeRatioMin and PurposeRatioMax.
  out.line("Bounds on NHB Decay:       " + f(c.PURPOSERATIOMIN(Purpose::NHB), 10, 3) +
           f(c.PURPOSERATIOMAX(Purpose::NHB), 10, 3));
  out.line("Access Walk Weight         " + f(c.ACCESSWEIGHT, 10, 3));
  out.line("Egress Walk Weight         " + f(c.EGRESSWEIGHT, 10, 3));
  out.line(std::string("Auto Time Year             ") +
           (c.USEEXISTTIMEALWAYS ? "Use auto time for current year in all scenarios (option for testing and analysis)"
                                 : "Use auto time for year of scenario (default)"));
  out.line("Auto OVTT boundary&factor: " + f(c.AUTOOVTTTIME, 10, 3) + f(c.AUTOOVTTFACT, 10, 3));
  out.line("Cap on first and xfer wait:" + f(c.GTFWAITCOST, 10, 3) + f(c.GTFWAIT2COST, 10, 3));
  out.line("Min.on first and xfer wait:" + f(c.MINWAITCOST, 10, 3) + f(c.MINWAIT2COST, 10, 3));
  // Just the entries with second index 1 are shown, the first-index values 1 and 2 side by side.
  out.line("Boarding Penalty:          " + f(c.GTFBOARDCOST(1, 1), 10, 3) + f(c.GTFBOARDCOST(2, 1), 10, 3));
  out.line("IVTT Coefficient:          " + f(c.IVTTCOEFFICIENT, 10, 3));
  out.line("Nest Coeff. - Non-Transit: " + f(c.NESTCOEFFNONTRANSIT, 10, 3));
  out.line("Nest Coeff. - Transit:     " + f(c.NESTCOEFFTRANSIT, 10, 3));
  out.line("Access Nest Coefficients as coded");
  out.line("Nest Coeff. - Walk-Transit:" + f(c.NESTCOEFFWALKTRANSIT, 10, 3));
  out.line("Nest Coeff. - KNR-Transit: " + f(c.NESTCOEFFKNRTRANSIT, 10, 3));
  out.line("Nest Coeff. - PNR-Transit: " + f(c.NESTCOEFFPNRTRANSIT, 10, 3));
  // The mode choice applies no fixed-guideway discount to the nests yet.
  out.line("Access Nest Coefficients after Adjustment for FG Discount-Other");
  out.line("Nest Coeff. - Walk-Transit:" + f(c.NESTCOEFFWALKTRANSIT, 10, 3));
  out.line("Nest Coeff. - KNR-Transit: " + f(c.NESTCOEFFKNRTRANSIT, 10, 3));
  out.line("Nest Coeff. - PNR-Transit: " + f(c.NESTCOEFFPNRTRANSIT, 10, 3));
}

// Joins the rates of one purpose in the order zero, one, and two or more cars, ten columns each.
// It returns text without ending the line, because the caller goes on writing on the same line.
std::string by_cars(const ControlSettings& c, Purpose p) {
  std::string s;
  for (Own o : each(Own::Zero, Own::TwoPlus)) s += f(c.TRIPGENRATE(p, o), 10, 3);
  return s;
}

// The rates the run uses (0, 1, 2+ car HH), beside the rates as read: the
// linked-trip targets may change them after section 1 is written.
std::string rates_in_force(const std::array<float, 3>& r) {
  // The text has to come out equally long on both passes, since the second is written over the
  // first in place: a label of 26 characters and three ten-column fields, 56 in all. A change to
  // the label or widths here reaches both passes, so keep the text in this one function.
  return "   in force after targets:" + f(r[0], 10, 3) + f(r[1], 10, 3) + f(r[2], 10, 3);
}

// The order is HBW, HBO, NHB, which the labels of the purpose ratio lines rely on.
std::string three(const Fixed<double, Purpose, 1, 3>& t) {
  return f(t(Purpose::HBW), 10, 3) + f(t(Purpose::HBO), 10, 3) + f(t(Purpose::NHB), 10, 3);
}

// Prints the heading, one line for each district whose value differs from neutral, and the end
// line, so an all-neutral table still shows that it was looked at. The comparison is exact and
// made before rounding: with neutral 1, a factor of 1.001 is listed although it prints as 1.00.
void district_list(TextFile& out, std::string_view head, std::string_view label, std::string_view end,
                   const Fixed<double, District, 1, 99>& t, double neutral) {
  out.line(head);
  for (District d : each<District>(1, 99))
    if (t(d) != neutral) out.line("  District " + format_i(number(d), 2) + std::string(label) + f(t(d), 10, 2));
  out.line(end);
}

// Lists the nonzero entries of a district-by-district table, zero meaning no adjustment. An empty
// table has nothing to index, so the function returns right after the heading. Unlike
// district_list it writes no end line, and a heading with nothing below it means no adjustments.
void pair_list(TextFile& out, std::string_view head, std::string_view tail, const Table<double, District, District>& t) {
  out.line(head);
  if (t.empty()) return;
  for (District i : each<District>(1, 99))
    for (District j : each<District>(1, 99))
      if (t(i, j) != 0.0)
        out.line("idistrict=" + format_i(number(i), 3) + ", jdistrict=" + format_i(number(j), 3) + std::string(tail) +
                 f(t(i, j), 10, 3));
}

}  // namespace

// Changes nothing in mc outside its files member. The calls follow the printed layout, so moving
// one moves its lines in the report; the rate lines also depend on the order of the writes around
// them.
void write_section1_settings(MODELCOMMON& mc) {
  const ControlSettings& c = mc.control;
  TextFile& out = mc.files.RESULTSREPORT;
  SECTIONHEADER(out, mc.files.head, 1, "SUMMARY OF KEY INPUTS");
  // The run parameters are the section's first table, as the contents lists them.
  TABLEHEADER(out, mc.files.head, 1, 1, -1);

  out.line("Run Parameters");
  out.line("--------------");
  out.line("Base Year:                 " + format_i(c.OPTIONYEAR(1), 2) + " - " + c.YEARNAME(1));
  out.line("No-Build Year:             " + format_i(c.OPTIONYEAR(2), 2) + " - " + c.YEARNAME(2));
  out.line("Build Year:                " + format_i(c.OPTIONYEAR(3), 2) + " - " + c.YEARNAME(3));
  out.line("Control Filename:          " + mc.PARMFILENAME);
  out.line("Output Report Filename:    " + c.OUTPUTREPORT);
  out.line("Output Utility Filename:   " + c.OUTPUTUTILITIES);
  // The setting holds the name without its extension. It is trimmed first so that trailing blanks
  // cannot come between the name and ".asc".
  out.line("Output Data Filename:      " + common::trim(c.OUTPUTDATA) + ".asc");
  out.line("Input Pop & Emp Filename:  " + c.INPUTPOPEMP);
  out.line("Output Pop & Emp Filename: " + c.OUTPUTPOPEMP);
  parameter_lines(c, out);
  const std::pair<Purpose, std::string_view> rates[3] = {{Purpose::HBW, "HBW Trips/JTW flow (0,1,2+ Car HH):   "},
                                                         {Purpose::HBO, "HBO Trips/JTW flow (0,1,2+ Car HH):   "},
                                                         {Purpose::NHB, "NHB Trips/JTW attr (0,1,2+ Car HH):   "}};
  for (const auto& [p, label] : rates) {
    // Uses write, not line, to leave the line open: the position taken next must fall on this same
    // line, directly behind the rates as read.
    out.write(std::string(label) + by_cars(c, p));
    // Must stay between the write above and the line below. Any output added in between would
    // shift the text, and report_rates_in_force would then overwrite the wrong columns. Purposes
    // count from 1 and the slots from 0, so HBW uses slot 0 and NHB slot 2.
    mc.files.RATESINFORCE[static_cast<std::size_t>(number(p) - 1)] = out.position();
    // First pass: the rates as read stand in the place of the final ones, and remain there if the
    // second pass is not made. They go through float because the shared function takes floats, so
    // a rate that does not change prints the same both times.
    out.line(rates_in_force({static_cast<float>(c.TRIPGENRATE(p, Own::Zero)),
                             static_cast<float>(c.TRIPGENRATE(p, Own::One)),
                             static_cast<float>(c.TRIPGENRATE(p, Own::TwoPlus))}));
  }
  out.line("Coded Transit trip adjustment to CTPP to account for differences in transit usage for different purposes "
           "and autos owned");
  // No key sets these adjustments: every purpose and car class keeps 1.
  for (std::string_view p : {"HBW", "HBO", "NHB"})
    out.line(std::string(p) + " Transit Trip adjustment (0,1,2+ Car HH):   " + f(1.0, 10, 3) + f(1.0, 10, 3) +
             f(1.0, 10, 3));

  // The last argument is the value that means no effect: 1 for the factors, 0 for the added
  // constants further down. It has to agree with the "not equal to" wording of the heading, which
  // is plain text and does not follow it.
  district_list(out, "District Production Transit Trip Adjustments not equal to 1. ", ", Transit Production Factor=",
                "  -- end of Production Transit Trip District Adjustments", c.TRANSITTRIPFACTORPDIST, 1.0);
  district_list(out, "District Attraction Transit Trip Adjustments not equal to 1.", ", Transit Attraction Factor=",
                "  -- end of Attraction Transit Trip District Adjustments", c.TRANSITTRIPFACTORADIST, 1.0);
  district_list(out, "District Transit Share Factor for PNR Density Computation for Factors not equal to 1. ",
                ", Transit Share Factor (PNR Density)=   ", "  -- end of Attraction Transit PNR Added Constant",
                c.PNRDENSTRNSHAREFACTOR, 1.0);
  district_list(out, "District Production Transit PNR Added Constants not equal to 0. ",
                ", Production Transit PNR Added Constant=", "  -- end of Production Transit PNR Added Constant",
                c.TRANSITPNRADDCONSPDIST, 0.0);
  district_list(out, "District Attraction Transit PNR Added Constants not equal to 0. ",
                ", Attraction Transit PNR Added Constant=", "  -- end of Attraction Transit PNR Added Constant",
                c.TRANSITPNRADDCONSADIST, 0.0);
  out.line("District Production-Attraction Transit PNR Added Constants not equal to 0. ");
  // The table may be empty, and is then not indexed; the heading and the end line are printed all
  // the same. pair_list does not fit here, as these lines have other wording, two decimals and an
  // end line.
  if (!c.TRANSITPNRADDCONSPADIST.empty())
    for (District i : each<District>(1, 99))
      for (District j : each<District>(1, 99))
        if (c.TRANSITPNRADDCONSPADIST(i, j) != 0.0)
          out.line("  District " + format_i(number(i), 2) + " to " + format_i(number(j), 2) +
                   ", Attraction Transit PNR Added Constant=" + f(c.TRANSITPNRADDCONSPADIST(i, j), 10, 2));
  out.line("  -- end of Production-Attraction Transit PNR Added Constant");
  pair_list(out, "District-to-District PNR Constant Adjustments", ", Add-on to PNR constant", c.PNRKADJ);
  pair_list(out, "District-to-District ShortPNR IVTT Adjustments",
            ", Add-on to IVTT prior to determining short PNR ivtt", c.PNRSHORTIVTTADJ);

  out.line(" Defintion of Excessive PNR time compared to  fraction* (auto time-constant). Fraction & Constant=" +
           f(c.PNRCIRCPNRTIMEFACTOR, 10, 2) + f(c.PNRCIRCPNRTIMECONSTANT, 10, 2));
  out.line(" Threshold at which circuity fraction begins to erode effects of density (default 0.0)=            " +
           f(c.CIRCUITYTHRESHOLD, 10, 3));
  out.line(" Point (\"Minimum\") at which circuity fraction has to eroded all effects of density (default 0.1)=  " +
           f(c.CIRCUITYMINIMUM, 10, 3));
  out.line("Purpose-specific distance adjustments ");
  out.line("Applied as factor computed as PurposeRatioA*(dist^PurposeRatioB)+PurposeAddon subject to PurposeRatioMin "
           "and PurposeRatioMax");
  out.line("PurposeRatioA (HBW, HBO, NHB):        " + three(c.PURPOSERATIOA));
  out.line("PurposeRatioB (HBW, HBO, NHB):        " + three(c.PURPOSERATIOB));
  out.line("PurposeAddon (HBW, HBO, NHB):         " + three(c.PURPOSEADDON));
  out.line("PurposeRatioMin (HBW, HBO, NHB):      " + three(c.PURPOSERATIOMIN));
  out.line("PurposeRatioMax (HBW, HBO, NHB):      " + three(c.PURPOSERATIOMAX));
  out.line("Reduction in FG pref. per unit of transit share (by autos owned):                      " +
           three(c.TRNSHRFGBIASREDUCE));
  out.line("Minimum FG preference to apply for high transit share cases (by autos owned)           " +
           three(c.TRNSHRFGBIASKEEP));
  out.line("Bus and FG/Bus All-Mode penalty multiplier (adjusts following bias levels up or down): " +
           f(c.FGBIASMULTIPLIER, 10, 3));
  out.line("Bus and FG/Bus PNR penalty multiplier (adjusts following bias levels up or down):      " +
           f(c.PNRBUSPENFACTOR, 10, 3));
  out.line("PNR Density multiplier (scales the computed transit user density up or down):          " +
           f(c.PNRDENSITYFACTOR, 10, 3));
  out.line("PNR Density scale (adjusts the transit density breakpoints up or down):                " +
           f(c.PNRDENSITYSCALE, 10, 3));
  out.line("PNR Share scale (adjusts the transit share effects on PNR up or down):                 " +
           f(c.PNRSHARESCALE, 10, 3));
  out.line("PNR Acc time add (adjusts the transit access time before circuity computation):        " +
           f(c.PNRACCTIMEADD, 10, 3));
  out.line("PNR Auto Time Factor (adjusts the auto time as part of PNR circuity analysis):         " +
           f(c.PNRAUTOTIMEFACT, 10, 3));
  out.line("PNR Density Cap (limits the amount that employment density plays in PNR analysis):     " +
           f(c.PNRDENSITYCAP, 10, 3));
  out.line("PNR Transit Share Cap (limits the amount that transit share plays in PNR analysis):    " +
           f(c.PNRTRANSHRCAP, 10, 3));
  out.line("PNR Future Year Flag (1=adjust the pnr acc time by ratio of future:current auto time): " +
           format_i(c.PNRFUTUREYEARFLAG, 10));

  // Short-distance penalties.
  out.line("Short Distance Penalties (in Utiles) by Access Mode");
  out.line(c.USEAUTOTIMEFORSHORTIVTT ? "Auto time used for Basis of Computing Short IVTT"
                                     : "Transit IVTT time used for Basis of Computing Short IVTT");
  out.line("       ---Walk Access----  ----KNR Access----  ----PNR Access----");
  out.line("Range#   Time     Penalty    Time     Penalty    Time     Penalty");
  out.line("====== ======== ========== ======== ========== ======== ==========");
  // The points the utilities use: a point the control file did not give is
  // the built-in one.
  const CurvesInForce curves = curves_in_force(c);
  // The points are numbered 1, 2, 3 and then 99 for the last one, so a loop that simply counts up
  // would miss the final row. In each table, second index 1 is the time and 2 the penalty.
  for (int i : {1, 2, 3, 99}) {
    std::string line = format_i(i, 3) + "   ";
    // The tables are taken in their stored order, which has to be walk, KNR, PNR to match the
    // heading. Each adds 8 + 10 + 2 = 20 columns.
    for (const CurveTable& t : curves.short_ivtt) line += f(t(i, 1), 8, 2) + f(t(i, 2), 10, 2) + "  ";
    out.line(line);
  }
  out.line("PNR Density Adjustment (in Utiles)");
  out.line("Range#  Density  Adjustment");
  out.line("====== ========= ==========");
  // KNR access, the PNR table the utilities do not use (only the points the
  // control file gave), and PNR access.
  const auto given = [](double v, int w) {
    // A point that was not given holds the marker kNotGiven, which would otherwise be printed as
    // if it were a density. Blanks of the same width take its place, so the PNR access columns to
    // the right stay in line.
    return v == kNotGiven ? std::string(static_cast<std::size_t>(w), ' ') : f(v, w, 2);
  };
  // Six numbered points and the final one, 99. The outer column pairs come from the curves in
  // force and the middle pair straight from the control settings, so just the middle one can have
  // blanks.
  for (int i : {1, 2, 3, 4, 5, 6, 99})
    out.line(format_i(i, 3) + "   " + f(curves.knr_density(i, 1), 10, 2) + f(curves.knr_density(i, 2), 12, 2) +
             given(c.DENSITYCONSTANTPNRACC(i, 1), 10) + given(c.DENSITYCONSTANTPNRACC(i, 2), 12) +
             f(curves.pnr_density(i, 1), 10, 2) + f(curves.pnr_density(i, 2), 12, 2));

  // PNR constants by purpose and cars: the overrides added to the built-in
  // minimum, the resulting minimum, and the same in utility units.
  const char* rows[3] = {"Home-Work ", "Home-Othr ", "Non-Home  "};
  // Minutes by purpose, in the order of the row names. KPNRMIN already contains these amounts, so
  // they are used here to get the overrides back by subtraction. They must equal the minimum that
  // went into KPNRMIN, or the first table shows overrides that were not entered.
  const double builtin[3] = {100.0, 70.0, 70.0};
  // One loop prints three views of the same nine values, with table choosing the title and the
  // conversion: 0 the overrides alone, 1 the resulting minutes, 2 the utiles.
  for (int table = 0; table < 3; ++table) {
    out.line(table == 0   ? "PNR Constant Overrides by Purpose and Auto Ownership(minutes)"
             : table == 1 ? "PNR Constant Default+Overrides by Purpose and Auto Ownership(minutes)"
                          : "PNR Constant (utiles)");
    out.line("Purpose      0 car HH  1 car HH   2 car HH ");
    out.line("========== ========== ========== ==========");
    for (int i = 1; i <= 3; ++i) {
      // KPNRMIN counts from 1 in both indexes, while the row names and built-in minimums count
      // from 0, hence the i - 1.
      std::string line = rows[i - 1];
      for (int j = 1; j <= 3; ++j) {
        const double v = c.KPNRMIN(i, j);
        // Example for home-work trips with KPNRMIN 110 and an in-vehicle coefficient of -0.025:
        // the first table shows 110 - 100 = 10.000, the second 110.000 and the third 110 * 0.025 =
        // 2.750. The sign is turned so that a negative coefficient gives a positive penalty.
        line += f(table == 0 ? v - builtin[i - 1] : table == 1 ? v : v * -c.IVTTCOEFFICIENT, 10, 3);
      }
      out.line(line);
    }
  }

  out.line("PNR Circuity and Backtracking parameters");
  const std::pair<std::string_view, double> circ[] = {
      {"   Circuity threshold", c.CIRCUITYTHRESHOLD},         {"   Circuity minimum", c.CIRCUITYMINIMUM},
      {"   Circuity transit time factor", c.PNRCIRCTRANTIMEFACTOR},
      {"   Circuity auto time factor", c.CIRCUITYAUTOTIMEFACTOR}, {"   Circuity matters factor", c.CIRCUITYMATTERSFACTOR},
      {"   Backtracking allowance", c.BACKTRACKALLOWANCE},    {"   Backtracking shape", c.BACKTRACKSHAPE},
      {"   Backtracking side allowance", c.BACKTRACKSIDEALLOWANCE}, {"   Backtracking side shape", c.BACKTRACKSIDESHAPE},
      {"   Backtracking side exponent", c.BACKTRACKSIDEEXPONENT}, {"   Backtracking softness", c.BACKTRACKSOFTNESS},
      {"   Backtracking matters factor", c.BACKTRACKMATTERSFACTOR},
      {"Cap on Total Transit Constant+Density vs. auto", c.CAPSUMTRANSITCONSTANT}};
  // The labels are printed as they stand, without padding to a common width, so the values do not
  // line up in a column. A further parameter needs just another row in the list above.
  for (const auto& [label, v] : circ) out.line(std::string(label) + f(v, 10, 3));

  out.line("Walk Environment Parameters");
  // Second index 1 is the breakpoint and 2 the walk weight. Point 99 closes the table and is
  // printed after the loop because its label differs.
  for (int i : {1, 2, 3})
    out.line("   PEF breakpoint/walk weight " + std::to_string(i) + f(c.WALKPEFPERCEIVEDFACTOR(i, 1), 10, 3) +
             f(c.WALKPEFPERCEIVEDFACTOR(i, 2), 10, 3));
  out.line("   PEF breakpoint/walk weight 99 (final)" + f(c.WALKPEFPERCEIVEDFACTOR(99, 1), 10, 3) +
           f(c.WALKPEFPERCEIVEDFACTOR(99, 2), 10, 3));
  // This is the same entry that scales the KNR rows of the access penalties table below.
  out.line("KNR usage adjustment (scales the KNR constants so that >1 increases KNR usage):           " +
           f(c.KNRUSAGEADJ(1), 10, 3));
  out.line("Auto Time Factor & Constant (scales input MPO skim times to match independent estimates): " +
           f(c.AUTOTIMEFACTOR, 10, 3) + f(c.AUTOTIMECONSTANT, 10, 3));
  out.line("Value of Time (if negative, fares not considered, if 0, use default of $12/Hour):         " +
           f(c.VOT, 10, 3));

  out.line(c.TARVOPROJECTNOTHRU
               ? "Project Trips Defined as Trips that Board or Alight at a New Station (Thru Trips Do Not Count)"
               : "Project Trips Defined as Trips that Board, Alight, or Travel Through a New Station");
  static constexpr std::string_view fg_rule[3] = {
      "Full FG must have RT=1,2,4,5,6,7 on path RT=0,3 can be on path (original definition)",
      "Full FG must have RT=1,2,4,5,6,7 on path RT=3 can be on path but not 0 for FG only/FG bus (revised definition)",
      "Full FG must have RT=1,2,4,5,6,7 on path RT=3 can be on path but not 0 for FG only (revised definition-2)"};
  // The clamp keeps the index inside the three texts: -1 picks the first and 5 the third. It
  // affects the printed line alone; the setting keeps its value.
  out.line(fg_rule[std::clamp(c.NOFULLFG_IF_RT0, 0, 2)]);

  out.line("Access Penalties including effect of general KNR multiplier and AccessPathMultiplier ");
  out.line("                       -----Constant Values by Path Type----- ");
  out.line("Purpose HHAutos Access FG Only(FGO) FG+Bus (FGB)   Bus Only  ");
  out.line("======= ======= ====== ============ ============ ============");
  // This gives 3 x 3 x 3 = 27 rows, but the values depend on access and path alone. Purpose and
  // car ownership change just the row labels, so the same three lines of numbers repeat for each
  // of the nine combinations.
  for (Purpose p : each(Purpose::HBW, Purpose::NHB))
    for (Own o : each(Own::Zero, Own::TwoPlus))
      for (Access a : each(Access::Walk, Access::PNR)) {
        std::string line = "  " + common::format_a(OUTPURPNAME(p), 3) + "      " + common::format_a(OUTOWNNAME(o), 1) +
                           "     " + common::format_a(OUTACCNAME(a), 3) + "  ";
        for (Path k : each(Path::FGO, Path::BUS)) {
          // The general KNR multiplier applies to KNR rows and the others keep factor 1. With a
          // path multiplier of 1.5 and a KNR adjustment of 2, the KNR row shows 3.000000, while a
          // walk row with the same path multiplier shows 1.500000.
          const double knr = a == Access::KNR ? c.KNRUSAGEADJ(1) : 1.0;
          line += f(c.ACCPATHCONSTMULTIPLIER(a, k) * knr, 13, 6);
        }
        out.line(line);
      }

  std::string pairs;
  // Sixty-six pairs of dash and blank make a rule 132 columns wide.
  for (int i = 0; i < 66; ++i) pairs += "- ";
  out.line(pairs);
  for (int which = 0; which < 2; ++which) {
    out.line(which == 0 ? "Bus Penalties (in minutes, after application of multiplier)"
                        : "FG+Bus Penalties (in minutes, after application of multiplier)");
    // Both tables hold the penalties before any multiplier; the multipliers are applied below, at
    // printing, and the stored tables are left as they are.
    const Bias3& b = which == 0 ? c.RAWBUSBIAS : c.RAWFGBBIAS;
    for (Purpose p : each(Purpose::HBW, Purpose::NHB)) {
      out.line(std::string(OUTPURPNAME(p)) + " Trips");
      out.line("         ----- HH auto ownership -----");
      out.line("Access       0car     1 car     2+car");
      out.line("======== ========= ========= =========");
      // Each name fills eight characters to match the first column of the heading, and the order
      // has to follow the numbering of Access, which starts at 1 for walk.
      const char* acc[3] = {"Walk Acc", "KNR Acc ", "PNR Acc "};
      for (Access a : each(Access::Walk, Access::PNR)) {
        std::string line = acc[number(a) - 1];
        // The general multiplier applies to each access mode and the PNR one comes on top for PNR.
        // A raw penalty of 10 with multipliers 1.5 and 2 prints as 15.00 for walk and KNR and as
        // 30.00 for PNR.
        const double mult = c.FGBIASMULTIPLIER * (a == Access::PNR ? c.PNRBUSPENFACTOR : 1.0);
        for (Own o : each(Own::Zero, Own::TwoPlus)) line += f(b(p, o, a) * mult, 10, 2);
        out.line(line);
      }
    }
  }

  // The comparisons below are exact, in upper case and with the blanks trimmed off. Any other
  // text, a blank setting included, ends in the TBD line.
  const std::string mode = common::trim(c.SPECIALMKTSTYPE);
  if (mode == "NONE") {
    out.line("TARVO Mode: ***SYNTHETIC***");
  } else if (mode == "TYPE2 SPEC") {
    out.line("TARVO Mode: ***Type 2 SYNTHETIC with Special Markets***");
  } else if (mode == "SPECIAL") {
    out.line("TARVO Mode: ***SYNTHETIC with Special Markets***");
  } else if (mode == "INCREMENTAL") {
    out.line("TARVO Mode: ***INCREMENTAL***");
    out.line("Maximum incremental growth " + f(c.MAXINCRGROWTH, 10, 2));
    out.line("    Note: limits ratios of no-build:existing and build:existing transit shares to this growth factor. ");
    out.line("    If zero, transit shares are not limited");
  } else {
    out.line("TARVO Mode: TBD");
  }
}

// Second pass over the rate lines: replaces the text behind each stored position with the factors
// now in mc.totals. Call it after write_section1_settings has stored the positions and after the
// factors have reached their final values. The rates as read, left of each position, stay
// untouched, so a reader can compare the two.
void report_rates_in_force(MODELCOMMON& mc) {
  const MarketTotals& t = mc.totals;
  for (Purpose p : each(Purpose::HBW, Purpose::NHB))
    mc.files.RESULTSREPORT.overwrite(
        mc.files.RATESINFORCE[static_cast<std::size_t>(number(p) - 1)],
        rates_in_force({t.PERSONTRIPFACTOR(p, Own::Zero), t.PERSONTRIPFACTOR(p, Own::One),
                        t.PERSONTRIPFACTOR(p, Own::TwoPlus)}));
}

// Writes to the utilities file and needs no earlier call to the section 1 writers. The parameter
// block comes from the function that section 1 also uses, so a line added there appears in both
// files.
void write_utilities_head(MODELCOMMON& mc) {
  const ControlSettings& c = mc.control;
  const ReportHead& h = mc.files.head;
  TextFile& out = mc.files.UTILITIES;
  out.line("Program TARVO - KVO Corvane Software");
  out.line("Supplemental Report - Utilities and Computed Trips for Selected Districts");
  out.line();
  out.line("Version: " + mc.PROGRAMTITLE);
  out.line();
  // Date and time come from the report head, not from the clock, so the moment of this call does
  // not matter. The first field is padded with a blank and the later clock fields with zeros: 9,
  // 5, 7 prints as " 9:05:07".
  out.line("Program run on " + format_i(h.STARTDATE[0], 2) + "/" + two(h.STARTDATE[1]) + "/" +
           format_i(h.STARTDATE[2], 4) + "  at " + format_i(h.STARTCLOCK[0], 2) + ":" + two(h.STARTCLOCK[1]) + ":" +
           two(h.STARTCLOCK[2]));
  out.line();
  out.line("Run:    " + c.RUNTITLE);
  out.line("System: " + c.SYSTEMNAME);
  out.line("Control Filename:          " + mc.PARMFILENAME);
  out.line("Output Report Filename:    " + c.OUTPUTREPORT);
  out.line("Output Utility Filename:    " + c.OUTPUTUTILITIES);
  out.line("Output Data Filename:      " + common::trim(c.OUTPUTDATA) + ".asc");
  parameter_lines(c, out);
  // No key sets the ratio of home-based work to all trips; it stays 1.
  out.line("HBW/Total Trip Ratio for CTPP Calibration:       " + f(1.0, 10, 3));
  out.line("Unlinked/Linked Trip Ratio for CTPP Calibration: " + f(c.UNLTOLNKRATIO, 10, 3));
}

// Writes no section or table header of its own, so its lines fall under whatever heading was
// written last to the report. It reads the control settings and does not change them.
void write_section1_calibration(MODELCOMMON& mc) {
  const ControlSettings& c = mc.control;
  TextFile& out = mc.files.RESULTSREPORT;
  out.line(c.STATIONCALIBRATION ? "Regional calibration to transit boardings ON"
                                : "Regional calibration to transit boardings OFF");
  // Just the types 6 to 12 have a text of their own. Any other number is reported as option 1, so
  // a setting of 5 gives the same line as 1. A new type needs its own case here or the report will
  // say that calibration is off.
  switch (c.G4GTYPE) {
    case 12:
      out.line("OD matrix adjustment based on station/stop and route group calibration (option 12)");
      out.line("Route Count Filename: " + c.ROUTECOUNTFILENAME);
      break;
    case 11:
      out.line("OD matrix adjustment based on route group calibration (option 11)");
      out.line("Route Count Filename: " + c.ROUTECOUNTFILENAME);
      break;
    case 10: out.line("OD matrix adjustment based on station/station group calibration (option 10)"); break;
    case 9: out.line("Full station group calibration (option 9)"); break;
    case 8: out.line("District-based station group calibration -- mode choice constants and factors (option 8)"); break;
    case 7: out.line("District-based station group calibration -- mode choice constants only (option 7)"); break;
    case 6: out.line("Static station group calibration -- same for each scenario (option 6)"); break;
    default: out.line("Station group calibration OFF (option 1)"); break;
  }
  out.line("Number of count iterations" + format_i(c.NG4GITER, 5));
  out.line("Maximum amount (factor) that target can differ from uncalibrated result (G4Gfactorlimit):" +
           f(c.G4GFACTORLIMIT, 10, 2));
  out.line("Maximum individual adjustment factor (G4Gbound, negative means no adjustment):           " +
           f(c.G4GBOUND, 10, 2));

  // Census calibration at both ends, at the attraction end, or none when
  // linked-trip targets are given.
  bool targets = false;
  // One positive entry is enough, in any scenario, purpose or car class, and a target given just
  // for the All class counts too. The lower limit of 1 makes scenario 1 count even when NCITY is
  // 0. The test for an empty table comes before the indexing, which needs a filled one.
  for (int s = 1; s <= std::max(1, c.NCITY); ++s)
    for (Purpose p : each(Purpose::HBW, Purpose::NHB))
      for (Own o : each(Own::Zero, Own::All))
        if (!c.TARGETLINKEDTRIPS.empty() && c.TARGETLINKEDTRIPS(Scenario{static_cast<std::int16_t>(s)}, p, o) > 0)
          targets = true;
  // Targets are tested first, so once one is given the census calibration flag has no influence on
  // the line printed.
  if (targets)
    out.line("District-level calibration to normalized CTPP shares OFF (when HBW linked trips entered)");
  else if (c.CTPPCALIBFLAG)
    out.line("District-level calibration to normalized CTPP shares at Production and Attraction levels of aggregation "
             "(separately)");
  else
    out.line("District-level calibration to normalized CTPP shares at Attraction level of aggregation");
  out.line("Number of iterations for estimating district constants:   " + format_i(c.NCALDISTCONST, 5));
  out.line("Maximum transit share allowed during district calibration:" + f(c.TRNSHRTARGETMAX, 6, 2));
  out.line(" Minimum and Maximum District Constants");
  out.line("             ---All Access-----  --PNR Productions-- --PNR Attractions--");
  out.line("  Purp Autos  Minimum   Maximum   Minimum   Maximum   Minimum   Maximum ");
  out.line(" ===== ===== ========= ========= ========= ========= ========= =========");
  for (Purpose p : each(Purpose::HBW, Purpose::NHB))
    for (Own o : each(Own::Zero, Own::TwoPlus))
      out.line(format_i(number(p), 6) + format_i(number(o), 6) + f(c.MINCONST(p, o), 10, 4) +
               f(c.MAXCONST(p, o), 10, 4) + f(c.MINCONSTPNRPROD(p, o), 10, 4) + f(c.MAXCONSTPNRPROD(p, o), 10, 4) +
               f(c.MINCONSTPNRATTR(p, o), 10, 4) + f(c.MAXCONSTPNRATTR(p, o), 10, 4));
  out.line("Definition of *Low Share* for creating constants where little data exists");
  // Six columns and two decimals per car class, in the order 0, 1, 2+ that the labels name.
  auto low = [&](const Fixed<double, Own, 1, 3>& t) {
    return f(t(Own::Zero), 6, 2) + f(t(Own::One), 6, 2) + f(t(Own::TwoPlus), 6, 2);
  };
  out.line("  Production End for 0, 1, and 2+ Car Households:" + low(c.DISTRICTCONSTLOWSHAREP));
  out.line("  Attraction End for 0, 1, and 2+ Car Households:" + low(c.DISTRICTCONSTLOWSHAREA));
  out.line("  General, if set to zero above:                 " + f(c.DISTRICTCONSTLOWSHARE, 6, 2));
  out.line("Definition of a low number of trips (i.e., little data) for determining when to replace district "
           "constants: " +
           f(c.DISTRICTCONSTLOWTRIP, 6, 2));
  out.line("Definition of the minumum number of trips for computing the general low share constants:                "
           "    " +
           f(c.DISTRICTCONSTMINTRIP, 6, 2));
  out.line("Factor to adjust low share constants before application to districts with little data (production and "
           "attractions): " +
           f(c.DISTRICTCONSTLOWSHFACP, 6, 2) + f(c.DISTRICTCONSTLOWSHFACA, 6, 2));
  out.line("Districts to Aggregate  (districts aggregated to self not shown)");
  out.line("               For Purposes of     For Purposes of    ");
  out.line("            Computing Constants  Assigning Constants  ");
  out.line("           ===================== =====================");
  out.line(" District  Production Attraction Production Attraction");
  out.line("========== ========== ========== ========== ==========");
  bool any = false;
  for (District d : each<District>(1, 99)) {
    const int n = number(d);
    bool self = true;
    // The four sides follow the heading: production and attraction for computing constants, then
    // production and attraction for assigning them. A district is skipped when all four equal its
    // own number. District 12 with 12, 12, 7, 12 is therefore listed, with all four values; an
    // entry of 0 also differs and gets the district listed.
    for (int side = 1; side <= 4; ++side) self = self && c.AGGREGATECALDIST(side, d) == n;
    if (self) continue;
    any = true;
    std::string line = format_i(n, 6);
    for (int side = 1; side <= 4; ++side) line += format_i(c.AGGREGATECALDIST(side, d), 11);
    out.line(line);
  }
  if (!any) out.line(" No districts aggregated outside of self");

  out.line(c.QUORIXFORM != 0 ? "Quorix output file set to ON" : "Quorix output file set to OFF");
  // The marks around the padded names make blanks visible, so an empty zone name can be told from
  // a missing line.
  out.line("Debug zones specified as >" + common::pad(c.DEBUGTAZI, 12) + "< to >" + common::pad(c.DEBUGTAZJ, 12) + "<");

  // Built-in values this system chose for settings no key set.
  out.line();
  out.line("Built-in values of settings the control file did not give (neutral values):");
  // Shows just the presets the control file left open, each with the value in force and the reason
  // stored with it. The table drives the list, so a preset added to open_presets appears here
  // without a change to this function.
  for (const OpenPreset& p : open_presets())
    if (!p.given(c)) out.line("  " + common::pad(p.key, 36) + f(p.in_force(c), 12, 4) + "  " + std::string(p.reason));
  if (!c.unknown_keys.empty()) {
    out.line("Control file keys not recognised (skipped):");
    for (const std::string& k : c.unknown_keys) out.line("  " + k);
  }
  if (!c.unused_settings.empty()) {
    out.line("Settings the menu writes that this model does not use (changing them changes no result):");
    // One setting can have several entries, one per scenario. The names are collected once each,
    // in order of first appearance, so that every setting gets a single line.
    std::vector<std::string> names;
    for (const auto& u : c.unused_settings)
      if (std::find(names.begin(), names.end(), u.name) == names.end()) names.push_back(u.name);
    for (const std::string& name : names) {
      std::string line = "  " + common::pad(name, 18);
      // Gathers the entries of this name in stored order. Values 5 and 8 for scenarios 1 and 2
      // give "scenario 1: 5  scenario 2: 8" on one line. A scenario number of 0 or less marks a
      // value without a scenario, printed with no label.
      for (const auto& u : c.unused_settings)
        if (u.name == name)
          line += u.scenario > 0 ? "  scenario " + std::to_string(u.scenario) + ": " + u.value : "  " + u.value;
      out.line(line);
    }
  }

  out.line();
  out.line("Scenario-Specific Codes and Filenames");
  // Runs over the scenarios in use, so with NCITY at 0 just the heading above is printed.
  for (int s = 1; s <= c.NCITY; ++s) {
    const Scenario k{static_cast<std::int16_t>(s)};
    out.line("Scenario " + format_i(s, 3) + " Name: " + c.CITYNAME(k));
    out.line("  Input CTPP&Skim Filename:  " + c.INPUTCTPPSKIMFILENAME(k));
    out.line("  Input District Filename:   " + c.INPUTDISTRICTFILENAME(k));
    out.line("  Input Zone Filename:       " + c.INPUTZONEFILENAME(k));
    out.line("  Input Station Filename:    " + c.INPUTSTATIONFILENAME(k));
    out.line("  Input Survey Filename:     " + c.INPUTSURVEYFILENAME(k));
    // OUTPUTDATA is one setting for the whole run, so this line is the same under each scenario.
    out.line("  Output data file:" + common::trim(c.OUTPUTDATA) + ".asc");
    out.line("Scenario-Specific Model Parameters");
    out.line("  Transit boarding target=       " + format_i(c.TARGETRIDERSHIP(k), 10));
    out.line("  Linked transit trip targets (0, 1, 2+ car HH, all):");
    for (Purpose p : each(Purpose::HBW, Purpose::NHB)) {
      std::string line = "    " + std::string(OUTPURPNAME(p));
      for (Own o : each(Own::Zero, Own::All))
        line += f(c.TARGETLINKEDTRIPS.empty() ? 0.0 : c.TARGETLINKEDTRIPS(k, p, o), 12, 2);
      out.line(line);
    }
    out.line("  FG Constant Discount (type=0)= " + f(c.KFGDISCOUNTTYPE0(k), 10, 4));
    out.line("  FG Constant Discount (other)=  " + f(c.KFGDISCOUNTOTHER(k), 10, 4));
    out.line("  Range of FG IVTT defining the shortest time where any constant benefit is received to the time where "
             "the full benefit is received");
    out.line("     (0 means that the full FG benefit is always received)");
    // These two limits carry no scenario index, so each scenario block shows the same range.
    // Limits of 2 and 10 print as "2.0 to  10.0" after the leading blanks.
    out.line("     " + f(c.MINFGIVTTFGSETTING1, 5, 1) + " to " + f(c.MINFGIVTTFGSETTING2, 5, 1));
  }
}

}  // namespace tarvo::model
