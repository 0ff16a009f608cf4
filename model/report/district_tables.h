// The district-to-district tables of the results report: person trips,
// linked transit trips with their incremental, project and census blocks,
// highway impedances, gain and loss classes, automobile person-miles and the
// project trips of the station factors. Each writer prints from the stores it
// is handed, forms no sums but those its table states, and numbers its tables
// through TABLEHEADER.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "model/report/headers.h"
#include "model/report/table_layout.h"
#include "model/report/text_file.h"
#include "model/types.h"

namespace tarvo::model {
struct CensusSummaries;
}

namespace tarvo::model::report {

// What every district table of a run shares: the report, its numbering,
// the scenario names, the summary classes and the application type.
struct ReportContext {
  TextFile* out = nullptr;
  ReportHead* head = nullptr;
  int APPLICATIONTYPE = 0;
  std::array<std::string, kMaxScenarios> CITYNAME;
  // SUMMARYNAME by scenario slot (slot s at s - 1).
  const std::vector<std::array<std::string, kDistrictOther + 2>>* SUMMARYNAME = nullptr;
  ClassRange rows, cols;  // SUMMARYFIRST..SUMMARYLAST of rows and columns

  const std::string& city(int s) const { return CITYNAME[static_cast<std::size_t>(s - 1)]; }
  ClassLabels labels(int s) const;
  void table_header() const { TABLEHEADER(*out, *head, 1, 0, 1); }
};

// One segment of a district store with the sums stored beside it.
struct TripMatrix {
  std::function<double(int r, int c)> cell;
  std::function<double(int r)> row;
  std::function<double(int c)> col;
  std::function<double()> total;
};
// A store of district trips by scenario and segment (MODELTRIPDATA with
// MODELROWSUM, MODELCOLSUM, MODELTOTSUM; the project store ignores the
// scenario).
using SegmentMatrix = std::function<TripMatrix(Scenario, Purpose, Path, Access, Own)>;

// Weekday person trips entering mode choice; row and column totals and the
// corner are summed here over the printed ranges. `person` gives MODELTOTAL
// of the scenario, purpose and class.
void PRINTPERSONSUMMARY(const ReportContext& rc, Scenario s, Purpose p, Own o,
                        const std::function<double(int r, int c)>& person);

// The stores PRINTSUMMARYSUMMARY reads.
struct LinkedTripStores {
  SegmentMatrix model;    // MODELTRIPDATA and its sums
  SegmentMatrix project;  // MODELTRIPDATAP and its sums (build trips on the project)
  const CensusSummaries* census = nullptr;  // census flows (CTPPSUMMARY, CTPPDISTRICTPA, ...)
};
// The linked-trip table of a segment, then for the build scenario (with
// application type 0) its incremental and project tables, then for
// home-based work, all transit, all access its census flow comparison.
void PRINTSUMMARYSUMMARY(const ReportContext& rc, int type, Scenario s, Purpose p, Path h, Access a, Own o,
                         const LinkedTripStores& stores);

// One highway measure (1..6) of one scenario; the caller writes the page
// header. Rows run over `rows` and then the total row `total_row`; columns
// over the summary column range and then the total column `total_col`.
// `hwy(m, s, r, c)` reads HWYDATA.
struct HighwayLayout {
  ClassRange rows;
  int total_row = 0;
  int total_col = 0;
};
void HWYDATAPRINT(const ReportContext& rc, Scenario s, int measure, const HighwayLayout& layout,
                  const std::function<double(int m, Scenario s, int r, int c)>& hwy);

// One gain-and-loss class (1..8) of one access mode; purpose, path and class
// must be 4 and access 1..4, or nothing is printed. `delta(k, a, r, c)` reads
// MODELDIAGDELTA, whose totals sit at SUMMARYLAST + 1.
void PRINTDIAGDELTA(const ReportContext& rc, int k, Purpose p, Path h, Access a, Own o,
                    const std::function<double(int k, Access a, int r, int c)>& delta);
// The title of a gain-and-loss class.
std::string_view diag_class_title(int k);

// Automobile person-miles of scenario b (type 1) or scenario a minus b.
void PRINTPMTSUMMARY(const ReportContext& rc, int type, Scenario a, Scenario b, Purpose p, Path h, Access ac, Own o,
                     const SegmentMatrix& pmt);

// Linked project trips of one station-factor type by district pair, from the
// double-precision stores (cells, row sums, column sums and the type total).
void PRINTFACTORSUMMARYD2D(const ReportContext& rc, int type, const TripMatrix& project);

// The trip-type labels of the station-factor tables.
std::string_view CFACTTYPE(int type);
std::string_view CFACTTYPEP(int type);

}  // namespace tarvo::model::report
