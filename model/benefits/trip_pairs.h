// The no-build and build user-benefit trip files as the analysis reads them
// back: through the shared codec, in the layout their writer produced, one
// record of each file per step; and the checks that a record pair and the
// two headers must pass.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "model/benefits/benefit_sums.h"
#include "model/benefits/ub_trip_file.h"

namespace tarvo::model::benefits {

// A record as the sums take it. Version 2 derives its shares from the
// access trips: the record belongs wholly to the walk-access market when it
// has walk-access transit trips, else wholly to the drive-access market,
// with the transit share of its motorized trips. Other versions carry their
// shares and count no access trips.
BenefitRecord as_benefit_record(const UBRECORD& r, int version);

class BenefitTripFile {
 public:
  enum class Open { Ok, Missing, Unusable };
  // Opens the file and reads its head: the tag (binary forms) and the
  // header, or the three head lines (text form). Unusable when the file
  // ends inside its head or the head cannot be read.
  Open open(const std::string& name, UBForm form);
  const std::string& name() const { return name_; }
  const UBHEADER& header() const { return header_; }
  // 2 for a file tagged "v002", otherwise 1.
  int version() const { return version_; }
  // The four bytes of a "v00" tag other than "v002"; empty otherwise.
  const std::string& unsupported_tag() const { return unsupported_tag_; }
  // The next record: End at the end of the file; Short for a record cut
  // short by the end of the file or a text line that is not a record.
  ReadStatus next(BenefitRecord& r);
  // Records read so far.
  std::int64_t records() const { return records_; }
  void close();

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::string name_;
  UBForm form_ = UBForm::Binary;
  std::unique_ptr<std::FILE, Closer> file_;
  std::ifstream text_;
  UBHEADER header_;
  int version_ = 1;
  std::string unsupported_tag_;
  std::int64_t records_ = 0;
};

// The first header check that fails, as its report line; "" when the two
// headers agree (the alternative names are never compared).
std::string header_mismatch(const UBHEADER& nob, const UBHEADER& bld);

// The first check of a record pair that fails, as its report line with the
// no-build and the build value; then the record's own limits: a segment in
// 1..3 and zones in 1..max_zone, the extent of the zone arrays. "" when the
// pair can be summed.
std::string pair_mismatch(const BenefitRecord& nob, const BenefitRecord& bld, int max_zone);

}  // namespace tarvo::model::benefits
