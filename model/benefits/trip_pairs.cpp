/*
 * Reads user-benefit trip files back one record at a time and checks that two of them describe the
 * same market. BenefitTripFile hides the difference between text and binary: open reads the head
 * and settles the version, next decodes a record and passes it through as_benefit_record, and
 * close makes the object ready for another file. header_mismatch and pair_mismatch return the
 * first failed check as text, with an empty string meaning agreement. A caller should compare
 * headers once after opening and then each record pair before summing it.
 */
#include "model/benefits/trip_pairs.h"

#include "common/fortran_format.h"
#include "platform/files.h"

namespace tarvo::model::benefits {

using common::format_f;
using common::format_i;

BenefitRecord as_benefit_record(const UBRECORD& u, int version) {
  BenefitRecord r;
  r.PZONE = u.PZONE;
  r.AZONE = u.AZONE;
  r.SEGNO = u.SEGNO;
  const auto v = [&u](int i) { return u.VALUES[static_cast<std::size_t>(i)]; };
  r.PERTRIPS = v(uv::PersonTrips);
  r.MOTTRIPS = v(uv::MotorizedTrips);
  r.EUTILA = v(uv::AutoUtil);
  // Files that carry their own shares, the text form among them, stop here, and INTRANTRIPS keeps
  // its defaults.
  if (version != 2) {
    r.FRACCW = v(uv::PctCW);
    r.TRANSHRCW = v(uv::TrnShareCW);
    r.FRACMD = v(uv::PctMD);
    r.TRANSHRMD = v(uv::TrnShareMD);
    return r;  // no access trips
  }
  const int access[6] = {uv::WalkTransit, uv::KnrTransit, uv::PnrTransit,
                         uv::WalkProject, uv::KnrProject, uv::PnrProject};
  // The order is walk, KNR and PNR transit, then the same three for the project; the sum below
  // relies on transit being the first three.
  for (std::size_t i = 0; i < 6; ++i) r.INTRANTRIPS[i] = v(access[i]);
  const float transit = r.INTRANTRIPS[0] + r.INTRANTRIPS[1] + r.INTRANTRIPS[2];
  // Motorized trips of 50 with access trips of 4, 1 and 5 give 10 / 50 = 0.2. The test avoids a
  // division by zero and leaves a share of 0.
  const float share = r.MOTTRIPS > 0.0f ? transit / r.MOTTRIPS : 0.0f;
  // One walk-access trip is enough to place the record in the walk market with the whole transit
  // share, drive access included. A record without transit trips goes to the other market with a
  // share of 0.
  if (r.INTRANTRIPS[0] > 0.0f) {
    r.FRACCW = 1.0f;
    r.TRANSHRCW = share;
  } else {
    r.FRACMD = 1.0f;
    r.TRANSHRMD = share;
  }
  return r;
}

BenefitTripFile::Open BenefitTripFile::open(const std::string& name, UBForm form) {
  // Lets one object be reused for file after file; whatever was open is released first.
  close();
  name_ = name;
  form_ = form;
  version_ = 1;
  unsupported_tag_.clear();
  records_ = 0;
  if (form == UBForm::Text) {
    text_.open(name, std::ios::binary);
    if (!text_) return Open::Missing;
    std::string head, info, fields;
    // The three lines must be read in this order. The Info count is only checked for form, and a
    // count of 0 passes because the test is whether the optional holds a value.
    if (!platform::read_line(text_, head) || !platform::read_line(text_, info) ||
        !platform::read_line(text_, fields) || !parse_text_header_line(head, header_) ||
        !parse_text_info_line(info) || fields.rfind("Fields: ", 0) != 0)
      return Open::Unusable;
    return Open::Ok;
  }
  file_.reset(std::fopen(name.c_str(), "rb"));
  if (!file_) return Open::Missing;
  // An empty file gives End here and is therefore Unusable, not Missing.
  return read_binary_head(file_.get(), header_, version_, &unsupported_tag_) == ReadStatus::Ok ? Open::Ok
                                                                                                : Open::Unusable;
}

ReadStatus BenefitTripFile::next(BenefitRecord& r) {
  UBRECORD u;
  if (form_ == UBForm::Text) {
    std::string line;
    if (!platform::read_line(text_, line)) return ReadStatus::End;
    // A bad line leaves r untouched and is not counted, so records() + 1 is the number of the
    // failing record.
    if (!parse_text_record_line(line, u)) return ReadStatus::Short;
  } else {
    const ReadStatus s = read_binary_record(file_.get(), u);
    if (s != ReadStatus::Ok) return s;
  }
  ++records_;
  r = as_benefit_record(u, version_);
  return ReadStatus::Ok;
}

void BenefitTripFile::close() {
  file_.reset();
  if (text_.is_open()) text_.close();
  // Drops the end-of-file state that reading to the end leaves on the stream.
  text_.clear();
}

std::string header_mismatch(const UBHEADER& a, const UBHEADER& b) {
  const std::string stop = " in Quorix files.";
  // The checks run in a fixed order and stop at the first difference. Coefficients are compared
  // exactly, without a tolerance.
  if (a.NFILEZONE != b.NFILEZONE) return "USER BENEFIT ERROR--Mismatched number of zones" + stop;
  if (a.NFILESEG != b.NFILESEG) return "USER BENEFIT ERROR--Mismatched number of market segments" + stop;
  if (a.RFILECOEFT != b.RFILECOEFT) return "USER BENEFIT ERROR--Mismatched transit coefficients" + stop;
  if (a.RFILECOEFA != b.RFILECOEFA) return "USER BENEFIT ERROR--Mismatched auto coefficients" + stop;
  if (a.CFILEPURP != b.CFILEPURP) return "USER BENEFIT ERROR--Mismatched purpose names" + stop;
  if (a.CFILETOD != b.CFILETOD) return "USER BENEFIT ERROR--Mismatched TOD names" + stop;
  return "";
}

std::string pair_mismatch(const BenefitRecord& n, const BenefitRecord& b, int max_zone) {
  const auto ints = [](std::string text, std::int64_t x, std::int64_t y) {
    return " USER BENEFIT ERROR--" + text + format_i(x, 5) + format_i(y, 5);
  };
  const auto reals = [](std::string text, float x, float y) {
    return " USER BENEFIT ERROR--" + text + format_f(x, 10, 2) + format_f(y, 10, 2);
  };
  // Keys are compared before trips, so a missing or extra record shows up as a zone or segment
  // mismatch where the keys differ.
  if (n.PZONE != b.PZONE) return ints("Production zone mismatch.", n.PZONE, b.PZONE);
  if (n.AZONE != b.AZONE) return ints("Attraction zone mismatch.", n.AZONE, b.AZONE);
  if (n.SEGNO != b.SEGNO) return ints("Segment mismatch.", n.SEGNO, b.SEGNO);
  // The comparison is exact but the report has two decimals: 10.001 against 10.002 fails and
  // prints 10.00 twice.
  if (n.PERTRIPS != b.PERTRIPS) return reals("Person trip mismatch.", n.PERTRIPS, b.PERTRIPS);
  if (n.MOTTRIPS != b.MOTTRIPS) return reals("Motorized trip mismatch.", n.MOTTRIPS, b.MOTTRIPS);
  // The pair agrees; its own values must have a place in the sums.
  if (n.SEGNO < 1 || n.SEGNO > 3)
    return " USER BENEFIT ERROR--Segment out of range from 1 to 3." + format_i(n.SEGNO, 5);
  // Only n is tested against the limits, because the checks above have shown that b has the same
  // zones and segment.
  const std::string range = " out of range from 1 to " + format_i(max_zone, 5) +
                            " of the zone equivalence file.";
  if (n.PZONE < 1 || n.PZONE > max_zone)
    return " USER BENEFIT ERROR--Production zone" + range + format_i(n.PZONE, 5);
  if (n.AZONE < 1 || n.AZONE > max_zone)
    return " USER BENEFIT ERROR--Attraction zone" + range + format_i(n.AZONE, 5);
  return "";
}

}  // namespace tarvo::model::benefits
