/*
 * Prints the report's sections in a fixed order, from the tables in MODELCOMMON to one results
 * report. write_report_sections builds a ReportContext once and hands it to the section functions,
 * which give the print routines small reader functions instead of copies of the tables. Those
 * readers hold references into MODELCOMMON, so it must outlive them. The numbering in
 * mc.files.head is shared, so adding, dropping or moving a section can change the numbers after
 * it. The application type decides which sections appear.
 */
#include "model/report/report_sections.h"

#include <algorithm>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/model_common.h"
#include "model/report/link_loads.h"
#include "model/report/los_listing.h"
#include "model/report/pnr_circuity.h"
#include "model/report/popemp_output.h"
#include "model/report/route_report.h"

namespace tarvo::model {
namespace report {
namespace {

using common::format_a;

// Seventy-five pairs make a line of 150 characters, printed ahead of each sub-mode table.
std::string dotted_line() {
  std::string s;
  for (int i = 0; i < 75; ++i) s += ". ";
  return s;
}

// A new table number whose tables count their sub-tables from 1.
void next_table(ReportHead& h) {
  h.TABLENUMBER = static_cast<std::int16_t>(h.TABLENUMBER + 1);
  h.SUBTABLENUMBER = 0;
}

// Opens a section and then moves to a new table number. The order matters: the header is printed
// with the numbering the previous section left, and the tables that follow use the new number.
void section(MODELCOMMON& mc, std::string_view title) {
  SECTIONHEADER(mc.files.RESULTSREPORT, mc.files.head, 1, title);
  next_table(mc.files.head);
}

// A segment's district table, row and column sums and total from one family
// of tables indexed (scenario, purpose, path, access, ownership, ...).
template <class Data, class Rows, class Cols, class Total>
SegmentMatrix family_matrix(const Data& data, const Rows& rows, const Cols& cols, const Total& total) {
  // The tables are captured by reference, so they must live as long as the returned function. The
  // segment (s to o) is captured by value in the inner functions, because they are called after
  // the outer call has returned.
  return [&data, &rows, &cols, &total](Scenario s, Purpose p, Path h, Access a, Own o) {
    // The four readers give a cell, a row sum, a column sum and the total. The sums come from
    // tables of their own and are not added up here, so they must be filled before printing.
    return TripMatrix{[&data, s, p, h, a, o](int r, int c) {
                        return value_in(data, s, p, h, a, o, District(r), District(c));
                      },
                      [&rows, s, p, h, a, o](int r) { return value_in(rows, s, p, h, a, o, District(r)); },
                      [&cols, s, p, h, a, o](int c) { return value_in(cols, s, p, h, a, o, District(c)); },
                      [&total, s, p, h, a, o] { return value_in(total, s, p, h, a, o); }};
  };
}

SegmentMatrix model_trips(const LoadTables& t) {
  return family_matrix(t.MODELTRIPDATA, t.MODELROWSUM, t.MODELCOLSUM, t.MODELTOTSUM);
}

SegmentMatrix person_miles(const LoadTables& t) {
  return family_matrix(t.PMTTRIPDATA, t.PMTROWSUM, t.PMTCOLSUM, t.PMTTOTSUM);
}

// The build scenario's trips on the project by district pair.
SegmentMatrix project_trips(const OutputTables& t) {
  // The project tables have no scenario index, so the scenario argument is ignored and any
  // scenario gives the same figures.
  return [&t](Scenario, Purpose p, Path h, Access a, Own o) {
    return TripMatrix{[&t, p, h, a, o](int r, int c) {
                        return value_in(t.MODELTRIPDATAP, p, h, a, o, District(r), District(c));
                      },
                      [&t, p, h, a, o](int r) { return value_in(t.MODELROWSUMP, p, h, a, o, District(r)); },
                      [&t, p, h, a, o](int c) { return value_in(t.MODELCOLSUMP, p, h, a, o, District(c)); },
                      [&t, p, h, a, o] { return value_in(t.MODELTOTSUMP, p, h, a, o); }};
  };
}

// The result is a set of views into mc, cheap to build for each section; the census is passed by
// address.
LinkedTripStores linked_stores(const MODELCOMMON& mc) {
  LinkedTripStores st;
  st.model = model_trips(mc.loads);
  st.project = project_trips(mc.outputs);
  st.census = &mc.market.census;
  return st;
}

StationStores station_stores(const MODELCOMMON& mc) {
  const WorkArrays& w = mc.inputs.work;
  StationStores st;
  // An empty station-to-station table means that the flows were not allocated, and this flag tells
  // the station printer so.
  st.S2SALLOCATED = !w.MODELS2SPA.empty();
  for (int s = 1; s <= kMaxScenarios; ++s) {
    const ScenarioStations& city = mc.inputs.stations.city[static_cast<std::size_t>(s - 1)];
    // Scenarios count from 1 and the arrays from 0; each entry points at its own scenario's
    // station codes.
    st.sequences[static_cast<std::size_t>(s - 1)] = SequenceLabels{city.NSEQN, &city.STATIONSEQCODE};
  }
  st.all = [&w](Scenario s, Purpose p, Path h, Access a, Own o, int i, int j) {
    return value_in(w.MODELS2SPA, s, p, h, a, o, StationSeq(i), StationSeq(j));
  };
  st.project = [&w](Purpose p, Path h, Access a, Own o, int i, int j) {
    return value_in(w.MODELS2SPPA, p, h, a, o, StationSeq(i), StationSeq(j));
  };
  return st;
}

// Sections 4 to 7: the project summaries of the last scenario (application
// type 0) or of every scenario.
void project_sections(MODELCOMMON& mc, const ReportContext& rc) {
  // Two path classes by two ownership classes. Each title sits beside the path and ownership it
  // describes, so the two must be edited together.
  static constexpr struct {
    std::string_view title;
    Path h;
    Own o;
  } kSections[] = {
      {"SUMMARY OF PROJECT RESULTS FOR ALL TRIPS AND ALL HOUSEHOLDS", Path::AllTransit, Own::All},
      {"SUMMARY OF PROJECT RESULTS FOR TRIPS ON FIXED GUIDEWAY (FG) MODES FOR ALL HOUSEHOLDS", Path::AllFG, Own::All},
      {"SUMMARY OF PROJECT RESULTS FOR TRIPS MADE ON ALL MODES BY 0-CAR HOUSEHOLDS", Path::AllTransit, Own::Zero},
      {"SUMMARY OF PROJECT RESULTS FOR TRIPS ON FIXED GUIDEWAY (FG) MODES BY 0-CAR HH", Path::AllFG, Own::Zero}};
  const LinkedTripStores linked = linked_stores(mc);
  const StationStores stations = station_stores(mc);
  const int ncity = mc.control.NCITY;
  // With NCITY 3, application type 0 starts at k = 3 and prints four sections; other types start
  // at 1 and print 3 x 4 = 12.
  for (int k = mc.control.APPLICATIONTYPE == 0 ? ncity : 1; k <= ncity; ++k) {
    const Scenario s{static_cast<std::int16_t>(k)};
    for (const auto& sec : kSections) {
      section(mc, sec.title);
      PRINTSUMMARYSUMMARY(rc, 2, s, Purpose::All, sec.h, Access::All, sec.o, linked);
      PRINTSTATIONSUMMARY(rc, 2, s, Purpose::All, sec.h, Access::All, sec.o, 1, stations);
    }
  }
}

void boardings_section(MODELCOMMON& mc, const ReportContext& rc) {
  section(mc, "COMPARISON OF EXISTING, NO-BUILD AND BUILD STATION BOARDINGS BY STATION MODE OF ACCESS");
  BoardingStations st;
  for (int s = 1; s <= kMaxScenarios; ++s)
    st.NSTATION[static_cast<std::size_t>(s - 1)] = mc.inputs.stations.city[static_cast<std::size_t>(s - 1)].NSTATION();
  // Index 2 is the third scenario, the build one.
  st.build = &mc.inputs.stations.city[2].stations;
  const auto& moa = mc.loads.MODELMOA;
  // The printer passes plain integers, which are turned into typed indexes here; the scenario
  // comes first, then access, then station.
  PRINTSTATIONSUMMARY2(rc, Purpose::All, Path::AllTransit, Own::All, st, [&moa](int s, int a, int i) {
    return value_in(moa, 2, Scenario{static_cast<std::int16_t>(s)}, Purpose::All, Path::AllTransit,
                    Access{static_cast<std::int16_t>(a)}, Own::All, Station{i});
  });
}

// Section 13: the averages of the highway data, then average time, distance
// and speed for each scenario. The pass keeps the highway totals in the
// position of the "Other" district, after the highest district.
void highway_section(MODELCOMMON& mc, const ReportContext& rc) {
  section(mc, "SUMMARY OF HIGHWAY TIME, DISTANCE AND SPEED");
  // A non-const reference: the averages below are stored in the census data itself, in slots 4 to
  // 6. They are computed from slots 1 to 3, which stay unchanged, so running the pass again gives
  // the same result.
  auto& h = mc.market.census.HWYDATA;
  // The section header is already out, so the section keeps its place in the numbering for every
  // summary type. The return comes before the averages, which are then not computed.
  if (mc.control.SUMMARYTYPE != 1) {
    mc.files.RESULTSREPORT.line("District-to-district highway tables are printed for summary type 1 (districts) only.");
    return;
  }
  // The bounds are read from the table only when it holds data; this one test covers the whole
  // triple loop.
  if (!h.empty())
    for (int s = h.lo(1); s <= h.hi(1); ++s)
      for (int i = h.lo(2); i <= h.hi(2); ++i)
        for (int j = h.lo(3); j <= h.hi(3); ++j) {
          const Scenario S{static_cast<std::int16_t>(s)};
          const District I{static_cast<std::int16_t>(i)}, J{static_cast<std::int16_t>(j)};
          // Slot 1 over slot 2 times 60 turns a rate per minute into one per hour: 300 over 600
          // gives 30. A cell with a zero divisor is skipped and keeps what it held.
          if (h(2, S, I, J) > 0.0f) h(4, S, I, J) = h(1, S, I, J) / h(2, S, I, J) * 60.0f;
          // Slot 3 is the weight of both averages: with 300, 600 and 20 in slots 1 to 3, slot 5
          // becomes 15 and slot 6 becomes 30.
          if (h(3, S, I, J) > 0.0f) {
            h(5, S, I, J) = h(1, S, I, J) / h(3, S, I, J);
            h(6, S, I, J) = h(2, S, I, J) / h(3, S, I, J);
          }
        }
  const int totals = mc.inputs.zones.DISTRICTMAX;
  // A copy, so that the shorter column range does not reach the sections printed later. Its head
  // pointer is still the shared one, so table numbers run on.
  ReportContext hrc = rc;
  hrc.cols.last = std::min(rc.cols.last, totals - 1);
  // Ordinary districts run to totals - 1, and the row and column totals are both read at position
  // totals. Printing that position as a district as well would show the totals twice.
  const HighwayLayout lay{{1, totals - 1}, totals, totals};
  const auto read = [&h](int m, Scenario s, int r, int c) {
    return value_in(h, m, s, District(r), District(c));
  };
  // Time (6), distance (5) and speed (4), in the order of the section title, each for all
  // scenarios before the next measure starts.
  for (int m : {6, 5, 4})
    for (int s = 1; s <= kMaxScenarios; ++s) {
      hrc.table_header();
      HWYDATAPRINT(hrc, Scenario{static_cast<std::int16_t>(s)}, m, lay, read);
    }
}

void gains_and_losses_section(MODELCOMMON& mc, const ReportContext& rc) {
  section(mc, "DISTRICT TO DISTRICT ANALYSIS OF GAINS AND LOSSES BETWEEN NO-BUILD AND BUILD");
  if (mc.control.SUMMARYTYPE != 1) {
    mc.files.RESULTSREPORT.line("Gain and loss tables are printed for summary type 1 (districts) only.");
    return;
  }
  const auto& d = mc.outputs.MODELDIAGDELTA;
  // This table is indexed with ownership before access, the reverse of the trip tables; the
  // arguments must keep that order.
  const auto delta = [&d](int k, Access a, int r, int c) {
    return value_in(d, k, Purpose::All, Path::AllTransit, Own::All, a, District(r), District(c));
  };
  // Four access classes by eight measures make 32 tables, with the measures of one access class
  // kept together.
  for (int a = 1; a <= 4; ++a)
    for (int k = 1; k <= 8; ++k)
      PRINTDIAGDELTA(rc, k, Purpose::All, Path::AllTransit, Access{static_cast<std::int16_t>(a)}, Own::All, delta);
}

void detailed_section(MODELCOMMON& mc, const ReportContext& rc) {
  // Every table of the section takes its own number (below), so the section
  // line takes none: the first district table is numbered as the section.
  SECTIONHEADER(mc.files.RESULTSREPORT, mc.files.head, 1,
                "DETAILED DISTRICT-TO-DISTRICT LINKED TRIPS AND SELECTED STATION-STATION FLOWS");
  const LinkedTripStores linked = linked_stores(mc);
  const StationStores stations = station_stores(mc);
  const int app = mc.control.APPLICATIONTYPE;
  // Application types 1 and 3 print the first purpose alone; the others go through all purpose
  // slots.
  const int last_purpose = app == 1 || app == 3 ? 1 : kPurposeSlots;
  const auto& total = mc.loads.MODELTOTAL;
  for (int k = 1; k <= mc.control.NCITY; ++k) {
    const Scenario s{static_cast<std::int16_t>(k)};
    for (Purpose p : each<Purpose>(1, last_purpose))
      for (Own o : each<Own>(1, kOwnSlots)) {
        for (Path h : each<Path>(1, kPathSlots))
          for (Access a : each<Access>(1, kAccessSlots)) {
            // The number moves on before printing, so that the trip table and the station tables
            // of one segment share it.
            next_table(mc.files.head);
            PRINTSUMMARYSUMMARY(rc, 2, s, p, h, a, o, linked);
            PRINTSTATIONSUMMARY(rc, 1, s, p, h, a, o, 2, stations);
            // The build scenario gets a second station table for each segment, under the same
            // table number.
            if (s == Scenario::Build) PRINTSTATIONSUMMARY(rc, 2, s, p, h, a, o, 2, stations);
          }
        // The person table covers a purpose and ownership over all paths and access modes, so it
        // is printed once after those loops, under its own number.
        next_table(mc.files.head);
        PRINTPERSONSUMMARY(rc, s, p, o, [&total, s, p, o](int r, int c) {
          return value_in(total, s, p, o, District(r), District(c));
        });
      }
  }
}

}  // namespace

// The context holds pointers into mc rather than copies of the report and its numbering, so it
// must not outlive mc, and its copies all advance the same counters.
ReportContext report_context(MODELCOMMON& mc) {
  ReportContext rc;
  rc.out = &mc.files.RESULTSREPORT;
  rc.head = &mc.files.head;
  rc.APPLICATIONTYPE = mc.control.APPLICATIONTYPE;
  for (int s = 1; s <= kMaxScenarios; ++s)
    rc.CITYNAME[static_cast<std::size_t>(s - 1)] = mc.control.CITYNAME(Scenario{static_cast<std::int16_t>(s)});
  const SummaryClasses& sc = mc.inputs.summary;
  rc.SUMMARYNAME = &sc.SUMMARYNAME;
  rc.rows = {sc.prod_first, sc.prod_last};
  rc.cols = {sc.attr_first, sc.attr_last};
  return rc;
}

void write_submode_table(const ReportContext& rc, Purpose p, const SubmodeTotals& t) {
  TextFile& out = *rc.out;
  const bool sums = rc.APPLICATIONTYPE != 0;
  out.line("SUMMARY OF TRIPS BY SUBMODE, ACCESS MODE, AUTO OWNERSHIP, AND SCENARIO");
  out.line("Purpose " + common::pad(PURPNAME(p), 20));
  out.line(" " + common::trim(t.APPLICATIONNAME) + " " + t.run_label);
  // 41 columns for the row label, then a bar. Each column after it is 17 wide: a blank, 15
  // characters and a bar here, two 8-column figures and a bar in the rows.
  std::string line = std::string(41, ' ') + "|";
  for (int s = 1; s <= t.NCITY; ++s) line += " " + format_a(common::pad(rc.city(s), 40), 15) + "|";
  if (sums)
    for (std::string_view x : {"  SURVEY CITIES ", "   ALL CITIES   "}) line += " " + format_a(x, 15) + "|";
  else if (t.NCITY >= 1)
    line += " " + format_a(common::pad(rc.city(t.NCITY), 40), 15) + "|";
  out.line(line);
  // Counts the model and survey pairs without the project pair: NCITY 3 with sums gives 5. The
  // rule below loops to k <= columns to draw the sixth, for the project.
  const int columns = t.NCITY + (sums ? 2 : 0);
  const auto rule = [&](std::string_view lead, std::string_view cell) {
    std::string l = format_a(lead, 41) + "|";
    for (int k = 0; k <= columns; ++k) l += std::string(cell) + "|";
    return l;
  };
  {
    std::string head = format_a("HH Cars Sub-mode            Access mode ", 41) + "|";
    for (int k = 0; k < columns; ++k) head += "  Model  Survey |";
    out.line(head + " Project Survey |");
  }
  const std::string equals = rule("======= =================== =============", " ======= =======");
  out.line(equals);
  const auto pair = [](double m, double s) { return nint_field(m, 8) + nint_field(s, 8) + "|"; };
  for (Own o : each<Own>(1, kOwnSlots)) {
    for (Path h : each<Path>(1, kPathSlots)) {
      for (Access a : each<Access>(1, kAccessSlots)) {
        line = format_a(common::pad(OWNNAME(o), 7) + " " + common::pad(PATHNAME(h), 19) + " " +
                            common::pad(ACCNAME(a), 11) + " ",
                        41) +
               "|";
        // sm and ss add up the scenarios whose survey flag is 1, am and as every scenario. With
        // flags 1, 0, 1 and model trips 10, 20, 30, sm is 40 and am is 60.
        double sm = 0, ss = 0, am = 0, as = 0;
        for (int k = 1; k <= t.NCITY; ++k) {
          const Scenario s{static_cast<std::int16_t>(k)};
          const double m = t.model(s, p, h, a, o), v = t.survey(s, p, h, a, o);
          line += pair(m, v);
          if (t.SURVEYFILEFLAG[static_cast<std::size_t>(k - 1)] == 1) sm += m, ss += v;
          am += m, as += v;
        }
        if (sums) line += pair(sm, ss) + pair(am, as);
        // There is no survey of project trips, so the second figure of the pair is a fixed zero
        // that keeps the column filled.
        line += pair(t.project(p, h, a, o), 0.0);
        out.line(line);
      }
      if (h != Path::AllFG) out.line();
    }
    // A light rule separates the ownership groups; after the last group the double rule closes the
    // table instead.
    if (o != Own::All) out.line(rule("------- ------------------- -------------", " ------- -------"));
  }
  out.line(equals);
}

}  // namespace report

void write_report_sections(MODELCOMMON& mc) {
  using namespace report;
  const ReportContext rc = report_context(mc);
  const int app = mc.control.APPLICATIONTYPE;
  project_sections(mc, rc);
  if (app == 0) {
    section(mc, "SUMMARY OF IMPACTS ON AUTOMOBILE PERSON MILES OF TRIPS");
    PRINTPMTSUMMARY(rc, 2, Scenario::NoBuild, Scenario::Build, Purpose::All, Path::AllTransit, Access::All, Own::All,
                    person_miles(mc.loads));
    boardings_section(mc, rc);
    write_route_section(mc);
    write_los_listing(mc);
  }
  // Section 11: trips by sub-mode, one table per purpose.
  SubmodeTotals t;
  t.NCITY = mc.control.NCITY;
  const LoadTables& L = mc.loads;
  const SurveyInputs& sv = mc.inputs.survey;
  // The readers capture references to tables in mc, and t is used only within this function, so
  // they stay valid.
  t.model = [&L](Scenario s, Purpose p, Path h, Access a, Own o) { return value_in(L.MODELTOTSUM, s, p, h, a, o); };
  t.survey = [&sv](Scenario s, Purpose p, Path h, Access a, Own o) {
    return value_in(sv.SURVEYTOTSUM, s, p, h, a, o);
  };
  const OutputTables& O = mc.outputs;
  t.project = [&O](Purpose p, Path h, Access a, Own o) { return value_in(O.MODELTOTSUMP, p, h, a, o); };
  for (int s = 1; s <= kMaxScenarios; ++s)
    t.SURVEYFILEFLAG[static_cast<std::size_t>(s - 1)] = mc.control.SURVEYFILEFLAG(Scenario{static_cast<std::int16_t>(s)});
  t.APPLICATIONNAME = mc.files.LABEL;
  t.run_label = mc.calib.ITERLABEL;
  for (Purpose p : each<Purpose>(1, kPurposeSlots)) {
    mc.files.RESULTSREPORT.line(dotted_line());
    // The first purpose opens the section and its first table; later purposes continue it. This
    // relies on HBW coming first in the loop, since otherwise tables would be printed before their
    // section header.
    if (p == Purpose::HBW) {
      SECTIONHEADER(mc.files.RESULTSREPORT, mc.files.head, 1,
                    "SUMMARY OF TRIPS BY SUBMODE, ACCESS MODE, AUTO OWNERSHIP, AND SCENARIO");
      TABLEHEADER(mc.files.RESULTSREPORT, mc.files.head, 1, 1, -1);
    } else {
      TABLEHEADER(mc.files.RESULTSREPORT, mc.files.head, 1, 0, 1);
    }
    write_submode_table(rc, p, t);
  }
  // Besides printing section 12, this closes the utilities file if it is open, so whatever writes
  // to that file has to come earlier.
  write_popemp_output(mc);
  highway_section(mc, rc);
  if (app == 0) gains_and_losses_section(mc, rc);
  detailed_section(mc, rc);
  write_link_loads_section(mc);
  write_pnr_circuity_section(mc);
}

}  // namespace tarvo::model
