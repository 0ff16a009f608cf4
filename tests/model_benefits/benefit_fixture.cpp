/*
 * Builds what the user-benefit tests run on: a shapefile set of n unit squares, and a small
 * three-scenario model whose trip files come from the model's own writer. The shapefile parts are
 * assembled as strings at fixed byte offsets, so the lengths, offsets and record counts in them
 * must agree. A run is constructed first, then given its trip passes, and asked for its report
 * last, because that closes the report.
 */
#include "tests/model_benefits/benefit_fixture.h"

#include <cstring>

#include "common/fortran_format.h"
#include "model/inputs/startup_inputs.h"

namespace benefit_test {
namespace {

// The unsigned copy keeps the shifts well defined for negative values. The high byte goes first,
// so 9994 becomes 00 00 27 0A.
void put_be(std::string& s, std::size_t at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>((u >> (24 - 8 * i)) & 0xFF);
}
template <class T>
void put_le(std::string& s, std::size_t at, T v) {
  // Copies the host's own byte order, so the output is little-endian only on a little-endian
  // machine. The string must already reach at + sizeof v.
  std::memcpy(&s[at], &v, sizeof v);
}

// The length covers the whole file, header included, in 16-bit words; the 100 header bytes count
// as 50.
std::string shape_header(std::int32_t length_words, int n) {
  std::string h(100, '\0');
  put_be(h, 0, 9994);
  put_be(h, 24, length_words);
  put_le<std::int32_t>(h, 28, 1000);
  put_le<std::int32_t>(h, 32, 5);
  const double box[4] = {0.0, 0.0, static_cast<double>(n), 1.0};
  for (int i = 0; i < 4; ++i) put_le<double>(h, 36 + 8 * static_cast<std::size_t>(i), box[i]);
  return h;
}

}  // namespace

void write_squares(const std::string& stem, int n) {
  constexpr int kContent = 4 + 32 + 4 + 4 + 4 + 5 * 16;  // one ring of five points
  // kContent is 128 bytes, or 64 words, so two squares give 50 + 2 * (4 + 64) = 186 words: the
  // header and two 136-byte records.
  std::string shp = shape_header(50 + n * (4 + kContent / 2), n);
  std::string shx = shape_header(50 + n * 4, n);
  for (int k = 0; k < n; ++k) {
    std::string rec(8 + kContent, '\0');
    put_be(rec, 0, k + 1);
    put_be(rec, 4, kContent / 2);
    put_le<std::int32_t>(rec, 8, 5);
    const double x0 = k, x1 = k + 1;
    const double box[4] = {x0, 0.0, x1, 1.0};
    for (int i = 0; i < 4; ++i) put_le<double>(rec, 12 + 8 * static_cast<std::size_t>(i), box[i]);
    put_le<std::int32_t>(rec, 44, 1);
    put_le<std::int32_t>(rec, 48, 5);
    put_le<std::int32_t>(rec, 52, 0);
    // Clockwise, as the format wants an outer ring, and closed by repeating the first point.
    const double ring[5][2] = {{x0, 0}, {x0, 1}, {x1, 1}, {x1, 0}, {x0, 0}};
    for (int i = 0; i < 5; ++i) {
      put_le<double>(rec, 56 + 16 * static_cast<std::size_t>(i), ring[i][0]);
      put_le<double>(rec, 64 + 16 * static_cast<std::size_t>(i), ring[i][1]);
    }
    std::string entry(8, '\0');
    // Must be taken before the record is appended: the offset is where the record starts, in
    // words, so 50 for the first and 118 for the second.
    put_be(entry, 0, static_cast<std::int32_t>(shp.size() / 2));
    put_be(entry, 4, kContent / 2);
    shp += rec;
    shx += entry;
  }
  // The source set's own table: one field, the zone's number.
  std::string dbf(65, '\0');
  dbf[0] = 3;
  put_le<std::int32_t>(dbf, 4, n);
  // 65 bytes are the 32-byte header, one 32-byte field descriptor and the terminator; a record's 6
  // are the deletion flag and five digits.
  put_le<std::uint16_t>(dbf, 8, 65);
  put_le<std::uint16_t>(dbf, 10, 6);
  std::memcpy(&dbf[32], "ZONE", 4);
  dbf[43] = 'N';
  dbf[48] = 5;
  dbf[64] = 13;
  for (int k = 0; k < n; ++k) dbf += " " + common::format_i(k + 1, 5);
  tarvo_test::write_file(stem + ".shp", shp);
  tarvo_test::write_file(stem + ".shx", shx);
  tarvo_test::write_file(stem + ".dbf", dbf);
}

BenefitRun::BenefitRun(const std::vector<int>& districts) {
  mc.control.QUORIXFORM = 1;
  mc.control.OUTPUTDATA = stem();
  mc.control.IVTTCOEFFICIENT = -0.025;
  mc.control.NCITY = 3;
  mc.calib.NITER = 1;
  mc.calib.ITER = 2;
  mc.files.head.STARTDATE[0] = 12;
  mc.files.head.STARTDATE[1] = 17;
  mc.files.head.STARTDATE[2] = 2026;
  for (int s = 1; s <= 3; ++s) {
    ScenarioZones& z = mc.inputs.zones.city[static_cast<std::size_t>(s - 1)];
    for (std::size_t k = 0; k < districts.size(); ++k) {
      ZoneRecord r;
      r.key = "06001" + common::format_i(static_cast<std::int64_t>(k + 1), 6, 6);
      r.TAZDISTRICT = static_cast<std::int16_t>(districts[k]);
      z.zones.push_back(r);
      z.TAZNAME.push_back(zone_search_key(s, r.key));
      // Zone numbers start at 1 while the vectors start at 0.
      z.TAZINDEX.push_back(static_cast<std::int32_t>(k + 1));
    }
    for (int d = 1; d <= 9; ++d) z.DISTRICTNAME[0][static_cast<std::size_t>(d)] = "Dst" + std::to_string(d) + " ";
  }
  // A constructor cannot use the ASSERT macros, which return, so a failed open is recorded and the
  // test goes on.
  EXPECT_TRUE(mc.files.RESULTSREPORT.open(report_path()));
}

void BenefitRun::write_trips(int scenario, int purpose, const std::vector<Rec>& recs) {
  benefits::begin_user_benefit_pass(mc, scenario, purpose);
  for (const Rec& r : recs) mc.benefits.add(r.p, r.a, r.s, r.v);
  benefits::end_user_benefit_pass(mc, scenario);
}

void BenefitRun::write_pair(int purpose, const std::vector<Rec>& nob, const std::vector<Rec>& bld) {
  // Scenario 1, purpose 1 writes the zone equivalence file.
  if (purpose == 1) write_trips(1, 1, {});
  write_trips(2, purpose, nob);
  write_trips(3, purpose, bld);
}

std::string BenefitRun::report() {
  // Closing flushes the buffered text, without which the read could miss the end.
  mc.files.RESULTSREPORT.close();
  return slurp(report_path());
}

}  // namespace benefit_test
