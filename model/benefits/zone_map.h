// The benefit-class zone map: the no-build district-zone shapes with a new
// dBASE table of one record per zone (transit trip ends of both
// alternatives, their change, the user benefit in person-minutes and a
// benefit class -3..3 at each trip end), and its description and class
// table in the results report.
#pragma once

#include "platform/staged_file.h"

#include <array>
#include <string>
#include <vector>

#include "model/benefits/benefit_sums.h"
#include "model/inputs/startup_inputs.h"
#include "model/report/headers.h"
#include "model/report/text_file.h"

namespace tarvo::model::benefits {

// The class breakpoints of one trip end from the change in person-minutes
// x(k) of its zones (the benefit is -x): breakpoint 3 bounds the largest
// benefits that make up the first 40 % of all positive benefit, 2 the next
// 30 % and 1 the next 20 %, each a whole percentage of the largest benefit.
struct BenefitClasses {
  double UBMAXBEN = 0.0;  // largest benefit, 0 when none is positive
  double UBPOSBEN = 0.0;  // sum of the positive benefits
  std::array<double, 3> UBBREAK{};
  // The class of a zone whose change in person-minutes is x: by the
  // benefit's magnitude, negative for a loss.
  int class_of(double x) const;
  // UBCLASSDEF(class): the 40-character definition text of class -3..3.
  std::string definition(int cls) const;
};
BenefitClasses benefit_classes(const std::vector<double>& change);

// The class table of the results report: the definitions of both ends.
void write_class_table(TextFile& out, const BenefitClasses& prod, const BenefitClasses& attr);

struct ZoneMapInputs {
  std::string prefix;  // the output-data stem, trailing blanks removed
  std::string shapes;  // the no-build district-zone shapefile without extension
  const ScenarioZones* zones = nullptr;  // the no-build zones, in zone input order
  int STARTDATE[3] = {1, 1, 2000};       // month, day, year
  // The run's staged outputs, which the map files join.
  platform::StagingSet* staging = nullptr;
};

// The dBASE table of the map: a 513-byte header of 15 fields and one
// 187-byte record per zone, without an end-of-file byte.
std::string zone_map_dbf(const ZoneMapInputs& in, const BenefitSums& sums, const BenefitClasses& prod,
                         const BenefitClasses& attr);

// Writes the description block, the map files and the class table. The
// .shp, .shx and .dbf (with the .prj when the shapes have one) replace an
// earlier map together or not at all. Returns "" when the map was written
// or the no-build scenario names no district-zone shapefile, else what
// failed (no class table then).
std::string write_zone_map(TextFile& out, ReportHead& head, const ZoneMapInputs& in, const BenefitSums& sums);

}  // namespace tarvo::model::benefits
