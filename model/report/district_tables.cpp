/*
 * Prints the district-to-district tables of the report. Each writer takes its destination,
 * numbering, names and printed ranges from one ReportContext, writes its heading lines, and hands
 * write_district_body four sources: cells, row totals, column totals and the corner. The sources
 * are mostly callbacks into the caller's stores that hold references to locals, so they must be
 * used up before the writer returns. The context's out pointer is dereferenced without a test and
 * must be set, as must head wherever a table number is drawn.
 */
#include "model/report/district_tables.h"

#include <array>
#include <cmath>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/pair/pair_market.h"

namespace tarvo::model::report {
namespace {

constexpr std::string_view kTypeName = "MODEL";  // TYPENAME, both entries

std::string path_own(Path h, Own o) { return trimmed(PATHNAME(h)) + "/" + trimmed(OWNNAME(o)); }

// The scenario number indexes CITYNAME at s - 1 with no range test, so it must lie in
// 1..kMaxScenarios.
std::string model_heading(int type, Scenario s, const ReportContext& rc) {
  (void)type;  // both table types are named "MODEL"
  return "District to District " + trimmed(kTypeName, true) + " Summary for Scenario" +
         scenario_tail(number(s), rc.city(number(s)));
}

// The label scenario chooses the class names alone; the figures come separately, so a table that
// mixes two scenarios still has to name one of them here.
DistrictTable layout(const ReportContext& rc, int label_scenario, Figures f = Figures::Integer) {
  return DistrictTable{rc.labels(label_scenario), rc.rows, rc.cols, f};
}

// Brings a store's element to double whatever type it is held in; the census code below narrows it
// to float before doing arithmetic.
template <class T, class... Ix>
double at(const T& table, Ix... ix) {
  return value_in(table, ix...);
}

// One row of a census summary: flows (or 1.5 times the flows) of the
// districts of a range and the total.
void census_row(TextFile& out, std::string_view label, ClassRange range, float factor,
                const std::function<float(int)>& value, float total) {
  std::string line = std::string(label) + " ";
  // The factor is applied before rounding: a flow of 3 with factor 1.5 reaches nint_field as 4.5.
  // The total is scaled and rounded on its own, so it need not equal the sum of the printed
  // figures.
  for (int c = range.first; c <= range.last; ++c) line += nint_field(factor * value(c), 9);
  line += nint_field(factor * total, 9);
  out.line(line);
}

// A share printed 8 wide plus its percent sign takes the same 9 columns as a figure of census_row.
// Shares come in as fractions: 0.25 is printed from 25.
void share_row(TextFile& out, ClassRange range, const std::function<float(int)>& share, float total) {
  std::string line = " %TRN";
  for (int c = range.first; c <= range.last; ++c) line += nint_field(100.0f * share(c), 8) + "%";
  line += nint_field(100.0f * total, 8) + "%";
  out.line(line);
}

// A class without trips gets a share of 0 instead of a division by zero; 30 transit trips out of
// 120 give 0.25.
float share_of(float transit, float all) { return all > 0.0f ? transit / all : 0.0f; }

// One end of the census comparison: measures (transit, all modes) of the
// classes of the range, their shares, in flows and in trips.
void census_summary(TextFile& out, const CensusSummaries& cs, Scenario s, Own o, ClassRange range, int transit,
                    int all, std::string_view flows_caption, std::string_view trips_caption) {
  // The measure m is copied into the inner lambda because it is a parameter of flow and ends when
  // flow returns; the other captures refer to this function's own parameters and may stay
  // references.
  const auto flow = [&](int m) { return [&, m](int c) { return static_cast<float>(at(cs.CTPPSUMMARY, s, o, c, m)); }; };
  // The totals are read from their own store, not added over the range, so they also cover
  // whatever that store counted outside the printed classes.
  const auto total = [&](int m) { return static_cast<float>(at(cs.CTPPSUMMARYTOTAL, s, o, m)); };
  const std::function<float(int)> trn = flow(transit), allm = flow(all);
  const std::function<float(int)> share = [&](int c) { return share_of(trn(c), allm(c)); };
  const float total_share = share_of(total(transit), total(all));
  out.line(flows_caption);
  census_row(out, " TRN ", range, 1.0f, trn, total(transit));
  census_row(out, " All ", range, 1.0f, allm, total(all));
  share_row(out, range, share, total_share);
  out.line(trips_caption);
  // The second pass scales the flows by 1.5 but reuses the same shares: the factor stands above
  // and below the division and cancels.
  census_row(out, " TRN ", range, 1.5f, trn, total(transit));
  census_row(out, " All ", range, 1.5f, allm, total(all));
  share_row(out, range, share, total_share);
}

// Attractions run over the column classes with measures 4 (transit) and 5 (all modes), productions
// over the row classes with measures 1 and 2. Swapping a range or a pair of measures would still
// print a plausible table, so keep them together. The district table that follows is transit
// alone, already multiplied by 1.5.
void census_block(const ReportContext& rc, int type, Scenario s, Purpose p, Path h, Access a, Own o,
                  const CensusSummaries& cs) {
  TextFile& out = *rc.out;
  out.line();
  out.line(" CTPP Trip Summary - ATTRACTIONS");
  census_summary(out, cs, s, o, rc.cols, 4, 5,
                 "JTW Flows............................................................................",
                 "JTW Trips (Flows x 1.5)..............................................................");
  out.line();
  out.line(" CTPP Trip Summary - PRODUCTIONS");
  census_summary(out, cs, s, o, rc.rows, 1, 2,
                 "JTW Flows.(PRODUCTIONS - COMPARE TO ROW TOTALS IN MODEL RESULT TABLE)................",
                 "JTW Trips (Flows x 1.5).(PRODUCTIONS - COMPARE TO ROW TOTALS IN MODEL RESULT TABLE)..");
  out.line();
  out.line(" CTPP TRANSIT TRIPS (CTPP * 1.5)");
  out.line(model_heading(type, s, rc));
  out.line(segment_line(p, h, a, o));
  DistrictFigures f;
  f.cell = [&](int r, int c) {
    return 1.5f * static_cast<float>(at(cs.CTPPDISTRICTPA, s, o, District(r), District(c), 1));
  };
  f.row_total = [&](int r) { return 1.5f * static_cast<float>(at(cs.CTPPDISTRICTP, s, o, District(r), 1)); };
  f.col_total = [&](int c) { return 1.5f * static_cast<float>(at(cs.CTPPDISTRICTA, s, o, District(c), 1)); };
  // This is the same stored total that ends the transit row of the productions summary, here
  // scaled by 1.5.
  f.corner = 1.5f * static_cast<float>(at(cs.CTPPSUMMARYTOTAL, s, o, 1));
  write_district_body(out, layout(rc, number(s)), f);
}

// Writes two numbered tables, build minus no-build and then build trips on the project. The caller
// must have checked that the project store is set, since calling an empty std::function throws.
void incremental_and_project(const ReportContext& rc, int type, Purpose p, Path h, Access a, Own o,
                             const LinkedTripStores& st) {
  TextFile& out = *rc.out;
  const Scenario build = Scenario::Build;
  // Differences are formed in single precision and only then rounded.
  const TripMatrix b = st.model(build, p, h, a, o), nb = st.model(Scenario::NoBuild, p, h, a, o);
  // Narrowing each side first can change the result: 16777217 becomes 16777216 as a float, so its
  // difference from 16777216 is 0, not 1.
  const auto diff = [](double x, double y) { return static_cast<double>(static_cast<float>(x) - static_cast<float>(y)); };
  rc.table_header();
  out.line("*** WEEKDAY INCREMENTAL LINKED TRANSIT TRIPS (" + path_own(h, o) + ") (VS. NO-BUILD) ***");
  out.line(model_heading(type, build, rc));
  out.line(segment_line(p, h, a, o));
  DistrictFigures inc;
  inc.cell = [&](int r, int c) { return diff(b.cell(r, c), nb.cell(r, c)); };
  // Totals are differences of the stored sums, not sums of the cell differences above.
  inc.row_total = [&](int r) { return diff(b.row(r), nb.row(r)); };
  inc.col_total = [&](int c) { return diff(b.col(c), nb.col(c)); };
  inc.corner = diff(b.total(), nb.total());
  write_district_body(out, layout(rc, number(build)), inc);

  const TripMatrix pr = st.project(build, p, h, a, o);
  rc.table_header();
  out.line("*** WEEKDAY LINKED TRANSIT TRIPS ON PROJECT (" + path_own(h, o) + ")***");
  out.line(model_heading(type, build, rc));
  out.line(segment_line(p, h, a, o));
  DistrictFigures pf;
  pf.cell = pr.cell;
  pf.row_total = pr.row;
  pf.col_total = pr.col;
  // The corner adds the printed columns' stored totals, carried in quadruple
  // precision and rounded back to double after each step.
  double T = 0.0;
  // The matrix's own total is not read, so columns outside the printed range stay out of the
  // corner. Each column total is narrowed to float before it is added; changing that or the order
  // of adding can change the last digits.
  for (int c = rc.cols.first; c <= rc.cols.last; ++c)
    T = static_cast<double>(static_cast<__float128>(T) + static_cast<__float128>(static_cast<float>(pr.col(c))));
  pf.corner = T;
  write_district_body(out, layout(rc, number(build)), pf);
}

// The position is the class number less one: classes 1 to 4 describe build trips, 5 to 8 no-build
// trips. The order must match the class index used by the delta store.
constexpr std::array<std::string_view, 8> kDiagTitles{
    "Build Linked Transit Trips on Interchanges with Significant Transit Gain (>5%) and Zero No-Build Trips",
    "Build Linked Transit Trips on Interchanges with Significant Transit Gain (>5%)and Non-Zero No-Build Trips",
    "Build Linked Transit Trips on Interchanges with Significant (>5%)Transit Loss",
    "Build Linked Transit Trips on Interchanges with No Significant (>5%) Change in Transit Trips",
    "No-Build Linked Transit Trips on Interchanges with Significant (>5%) Transit Loss and Zero Build Trips",
    "No-Build Linked Transit Trips on Interchanges with Significant (>5%) Transit Loss and Non-Zero Build Trips",
    "No-Build Linked Transit Trips on Interchanges with Significant (>5%) Transit Gain",
    "No-Build Linked Transit Trips on Interchanges with No Significant (>5%) Change in Transit Trips"};

constexpr std::array<std::string_view, 4> kFactType{
    "Transit trips", "Transit trips added by station factors",
    "Transit trips added by station factor increment over Existing scenario",
    "Transit trips added by station factor increment over No-Build scenario"};
constexpr std::array<std::string_view, 4> kFactTypeP{
    "Project trips", "Project trips added by station factors",
    "Project trips added by station factor increment over Existing scenario",
    "Project trips added by station factor increment over No-Build scenario"};

// Maps a 1-based number to its text: 1 gives the first entry, while 0 or N + 1 gives an empty
// view. The views point into constant arrays of static storage, so callers may keep them.
template <std::size_t N>
std::string_view pick(const std::array<std::string_view, N>& a, int k) {
  return k >= 1 && k <= static_cast<int>(N) ? a[static_cast<std::size_t>(k - 1)] : std::string_view();
}

}  // namespace

// Scenario 3 reads slot 2. Without a name table, or with a scenario beyond it, default labels are
// returned and the table can still be written. The labels are built from a pointer into
// SUMMARYNAME, which therefore has to outlive them.
ClassLabels ReportContext::labels(int s) const {
  if (!SUMMARYNAME || s < 1 || s > static_cast<int>(SUMMARYNAME->size())) return ClassLabels();
  return ClassLabels(&(*SUMMARYNAME)[static_cast<std::size_t>(s - 1)]);
}

std::string_view diag_class_title(int k) { return pick(kDiagTitles, k); }
std::string_view CFACTTYPE(int type) { return pick(kFactType, type); }
std::string_view CFACTTYPEP(int type) { return pick(kFactTypeP, type); }

// Unlike the other writers, this one has no stored totals and sums the cells itself, so person is
// called for the whole printed range before write_district_body sees it.
void PRINTPERSONSUMMARY(const ReportContext& rc, Scenario s, Purpose p, Own o,
                        const std::function<double(int r, int c)>& person) {
  TextFile& out = *rc.out;
  out.line(" ");
  rc.table_header();
  out.line("*** WEEKDAY PERSON TRIPS (Person Trip Input to Mode Choice *Before Regional or Group Transit "
           "Factoring*) ***");
  out.line("District to District Person Trip Summary for Scenario" + scenario_tail(number(s), rc.city(number(s))));
  out.line(trimmed(PURPNAME(p)) + " " + trimmed(OWNNAME(o)));
  // The totals are single-precision sums of the unrounded cells of the
  // printed ranges, complete before any figure is written.
  std::array<float, kDistrictOther + 2> ROWSUM{}, COLSUM{};
  float T = 0.0f;
  const auto in = [](int d) { return d >= 0 && d < kDistrictOther + 2; };
  for (int r = rc.rows.first; r <= rc.rows.last; ++r)
    for (int c = rc.cols.first; c <= rc.cols.last; ++c) {
      const float x = static_cast<float>(person(r, c));
      // A district outside the arrays is left out of the row or column sums but still counts in
      // the corner; its total is printed as 0. The bound also keeps the array access in range.
      if (in(r)) ROWSUM[static_cast<std::size_t>(r)] += x;
      if (in(c)) COLSUM[static_cast<std::size_t>(c)] += x;
      T += x;
    }
  DistrictFigures f;
  f.cell = person;
  f.row_total = [&](int r) { return in(r) ? ROWSUM[static_cast<std::size_t>(r)] : 0.0f; };
  f.col_total = [&](int c) { return in(c) ? COLSUM[static_cast<std::size_t>(c)] : 0.0f; };
  f.corner = T;
  write_district_body(out, layout(rc, number(s)), f);
}

// Type 2 is what brings out the extra blocks. The incremental and project tables also need the
// build scenario, application type 0 and a project store; the census comparison needs a census
// store and the one segment it is comparable with. Each block depends on its own test, so the
// census block can follow for any scenario.
void PRINTSUMMARYSUMMARY(const ReportContext& rc, int type, Scenario s, Purpose p, Path h, Access a, Own o,
                         const LinkedTripStores& stores) {
  TextFile& out = *rc.out;
  out.line(" ");
  rc.table_header();
  out.line("*** WEEKDAY LINKED TRANSIT TRIPS (" + path_own(h, o) + ") ***");
  out.line(model_heading(type, s, rc));
  out.line(segment_line(p, h, a, o));
  const TripMatrix m = stores.model(s, p, h, a, o);
  write_district_body(out, layout(rc, number(s)), DistrictFigures{m.cell, m.row, m.col, m.total()});
  if (rc.APPLICATIONTYPE == 0 && s == Scenario::Build && type == 2 && stores.project)
    incremental_and_project(rc, type, p, h, a, o, stores);
  if (type == 2 && p == Purpose::HBW && h == Path::AllTransit && a == Access::All && stores.census)
    census_block(rc, type, s, p, h, a, o, *stores.census);
}

// Draws no table number, as the page header is the caller's. A measure outside 1..6 loses its
// title line, but the body is still written from whatever hwy returns for it.
void HWYDATAPRINT(const ReportContext& rc, Scenario s, int measure, const HighwayLayout& lay,
                  const std::function<double(int m, Scenario s, int r, int c)>& hwy) {
  static constexpr std::array<std::string_view, 6> titles{
      "*** HIGHWAY DISTANCE (MILES) ***",
      "*** HIGHWAY TIME (MINUTES) ***",
      "*** NUMBER OF HIGHWAY RECORDS ***",
      "*** UNWEIGHTED AVERAGE HIGHWAY SPEED (MPH) FOR ZONE-TO-ZONE RECORDS WITH CTPP TRIPS ***",
      "*** UNWEIGHTED AVERAGE HIGHWAY DISTANCE (MILES) FOR ZONE-TO-ZONE RECORDS WITH CTPP TRIPS ***",
      "*** UNWEIGHTED AVERAGE HIGHWAY TIME (MINUTES) FOR ZONE-TO-ZONE RECORDS WITH CTPP TRIPS ***"};
  TextFile& out = *rc.out;
  if (measure >= 1 && measure <= 6) out.line(titles[static_cast<std::size_t>(measure - 1)]);
  out.line("District to District Highway Impedance Summary for Scenario" +
           scenario_tail(number(s), rc.city(number(s))));
  // Built by hand instead of through layout() because the rows come from the highway layout, not
  // from the context, and the figures are not integers.
  DistrictTable t{rc.labels(number(s)), lay.rows, rc.cols, Figures::Real1};
  DistrictFigures f;
  f.cell = [&](int r, int c) { return hwy(measure, s, r, c); };
  f.row_total = [&](int r) { return hwy(measure, s, r, lay.total_col); };
  f.col_total = [&](int c) { return hwy(measure, s, lay.total_row, c); };
  f.corner = hwy(measure, s, lay.total_row, lay.total_col);
  write_district_body(out, t, f);
}

void PRINTDIAGDELTA(const ReportContext& rc, int k, Purpose p, Path h, Access a, Own o,
                    const std::function<double(int k, Access a, int r, int c)>& delta) {
  // The test stands before table_header so that a refused segment uses up neither a table number
  // nor a page number.
  if (p != Purpose::All || h != Path::AllTransit || o != Own::All || number(a) < 1 || number(a) > 4) return;
  TextFile& out = *rc.out;
  rc.table_header();
  out.line("*** " + std::string(diag_class_title(k)) + " (" + path_own(h, o) + ") ***");
  out.line("District to District Summary ");
  out.line(segment_line(p, h, a, o));
  // The totals are read one past the last printed district on each side, so the delta store must
  // be laid out for these same ranges.
  const int tr = rc.rows.last + 1, tc = rc.cols.last + 1;
  // Double-precision class sums: v + 0.5 (v - 0.5 below 0), truncated.
  const auto half = [](double v) { return v >= 0.0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5); };
  DistrictFigures g;
  // Rounds halves away from zero: 2.5 becomes 3.0 and is cut to 3, -2.5 becomes -3. Cells and
  // totals are rounded separately and may not add up in print.
  g.cell = [&](int r, int c) { return half(delta(k, a, r, c)); };
  g.row_total = [&](int r) { return half(delta(k, a, r, tc)); };
  g.col_total = [&](int c) { return half(delta(k, a, tr, c)); };
  g.corner = half(delta(k, a, tr, tc));
  write_district_body(out, layout(rc, 1), g);
}

// Scenario b is the one named in the heading and the labels, for a difference too; scenario a is
// the side it is subtracted from.
void PRINTPMTSUMMARY(const ReportContext& rc, int type, Scenario a, Scenario b, Purpose p, Path h, Access ac, Own o,
                     const SegmentMatrix& pmt) {
  TextFile& out = *rc.out;
  out.line(" ");
  rc.table_header();
  out.line();
  const std::string word = type == 2 ? "Incremental" : "";
  out.line("District to District " + word + " WEEKDAY AUTOMOBILE PMT Summary for Scenario" +
           scenario_tail(number(b), rc.city(number(b))));
  out.line(segment_line(p, h, ac, o));
  const TripMatrix B = pmt(b, p, h, ac, o);
  // Type 1 prints scenario b; any other type a minus b, in 4-byte precision.
  const TripMatrix A = type == 1 ? TripMatrix{} : pmt(a, p, h, ac, o);
  // Takes its operands as functions so that with type 1 the first is never called. A is then an
  // empty TripMatrix, and calling one of its members would throw std::bad_function_call.
  const auto v = [type](const std::function<double()>& x, const std::function<double()>& y) {
    if (type == 1) return static_cast<double>(static_cast<float>(y()));
    return static_cast<double>(static_cast<float>(x()) - static_cast<float>(y()));
  };
  DistrictFigures f;
  f.cell = [&](int r, int c) { return v([&] { return A.cell(r, c); }, [&] { return B.cell(r, c); }); };
  f.row_total = [&](int r) { return v([&] { return A.row(r); }, [&] { return B.row(r); }); };
  f.col_total = [&](int c) { return v([&] { return A.col(c); }, [&] { return B.col(c); }); };
  f.corner = v([&] { return A.total(); }, [&] { return B.total(); });
  write_district_body(out, layout(rc, number(b)), f);
}

// Names and labels are fixed to scenario 3, the build scenario, so CITYNAME must have that slot
// filled. The total is fetched once while the figures are assembled; the cells and sums are passed
// on as callbacks without conversion.
void PRINTFACTORSUMMARYD2D(const ReportContext& rc, int type, const TripMatrix& project) {
  TextFile& out = *rc.out;
  out.line(" ");
  rc.table_header();
  out.line("*** WEEKDAY LINKED PROJECT TRIPS (" + common::trim(CFACTTYPE(type)) + ") ***");
  out.line("District to District " + std::string(kTypeName) + " Summary for Scenario" + scenario_tail(3, rc.city(3)));
  out.line(segment_line(Purpose::All, Path::AllTransit, Access::All, Own::All));
  write_district_body(out, layout(rc, 3), DistrictFigures{project.cell, project.row, project.col, project.total()});
}

}  // namespace tarvo::model::report
