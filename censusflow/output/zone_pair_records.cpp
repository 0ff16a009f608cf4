/*
 * Decides which production-attraction pairs get a zone-to-zone record and fills that record.
 * zone_pair_loop visits the pairs, adjusts the flows where the matrix has a cell, and hands kept
 * pairs to build_zone_pair_record and then to the sinks. It reads each zone's HALFMILEEMPDEN, so
 * write_zone_summary must have run before.
 */
#include "censusflow/output/zone_pair_records.h"

#include "censusflow/output/ctpp_adjust.h"
#include "common/distance.h"
#include "common/fortran_format.h"

namespace censusflow {

namespace zp = common::zonepair;

// County 1001 with zone "$12" gives "01001$12    ": the zone part starts at index 5, where
// SpecialMarketOutput::append looks for the "$".
std::string zone_key_text(const ZONERECORD& z) {
  std::string key = common::format_i(z.COUNTYFIPS, 5, 5);
  std::string part = z.ZONEID;
  part.resize(7, ' ');
  return key + part;
}

void build_zone_pair_record(const ZONERECORD& p, const ZONERECORD& a, const float* flows,
                            zp::ZONE2ZONERECORD& r) {
  // The caller reuses one record for all pairs; without this reset a pair with null flows would
  // keep the flows of the pair before it.
  r = zp::ZONE2ZONERECORD();
  zp::set_text(r.CITY_CODE, "");
  zp::set_text(r.P_ZONE, zone_key_text(p));
  zp::set_text(r.A_ZONE, zone_key_text(a));
  r.P_DISTRICT = 0;
  r.A_DISTRICT = 0;
  auto& v = r.INFLOAT1;
  v[0] = p.NEARESTDISTANCE[0];
  v[1] = p.NEARESTDISTANCE[1];
  v[2] = a.NEARESTDISTANCE[0];
  v[3] = a.NEARESTDISTANCE[1];
  v[4] = p.LANDAREA;
  v[5] = a.LANDAREA;
  // blocks and pedestrian factors (6..9) are filled by later steps
  v[zp::fi::A_EMP_SQ_MILE] = a.HALFMILEEMPDEN;
  for (int i = 0; i < 4; ++i) v[11 + i] = static_cast<float>(p.WORKERS[i]);
  v[15] = static_cast<float>(a.EMPLOYEES);
  if (flows)
    for (int k = 0; k < 16; ++k) v[zp::fi::JTW_NM_0 + k] = flows[k];
}

long long zone_pair_loop(const SETUP& s, OutputState& st, const PairLoopSinks& out) {
  const int n = s.NZONE();
  const std::array<float, 3>& hbwgen = s.control.HBWGEN;
  PassState& pass = st.pass;
  zp::ZONE2ZONERECORD rec;
  std::array<float, 16> post{};
  long long written = 0;
  auto emit = [&](const ZONERECORD& p, const ZONERECORD& a, const float* flows) {
    build_zone_pair_record(p, a, flows, rec);
    if (!out.record(rec)) return false;
    ++written;
    if (out.special_pair)
      out.special_pair(std::string(rec.p_zone()), std::string(rec.a_zone()));
    return true;
  };
  for (int ia = 1; ia <= n; ++ia) {
    const ZONERECORD& a = s.ZONE[ia - 1];
    for (int ip = 1; ip <= n; ++ip) {
      const ZONERECORD& p = s.ZONE[ip - 1];
      if (p.ZONETYPE == "YY" && a.ZONETYPE == "YY") continue;
      const bool special = st.special_market(ip, ia, n);
      const std::int32_t cell = s.matrix.MATRIXLOC(ip, ia);
      if (cell > 0) {
        // Counted before the keep test, so the progress number includes pairs that get no record.
        ++pass.FLOWPAIRCOUNT;
        if (pass.FLOWPAIRCOUNT % 10000 == 0 && out.progress)
          out.progress("+writing line number " + common::format_i(pass.FLOWPAIRCOUNT, 8));
        const float* row = s.matrix.cell(cell);
        CTPPADJUSTPAIR(hbwgen, st.factors, row, pass.SMALLFLOWCARRY, post);
        const bool keep = post[15] > 0.1f || a.EMPLOYEES > 0 || p.CLONEFLAG || a.CLONEFLAG || special;
        if (!keep) continue;
        if (!emit(p, a, post.data())) return -1;
        // Adds the flow before adjustment, and only for written pairs, whereas the keep test looks
        // at the adjusted post[15].
        pass.CTPPFLOWTOTAL += static_cast<double>(row[15]);
      } else {
        // This cheap test comes first to spare the distance calculation for most pairs that cannot
        // qualify.
        if (!(a.EMPLOYEES > 0 || p.CLONEFLAG || a.CLONEFLAG || special)) continue;
        const float d = ip == ia ? 0.0f
                                 : static_cast<float>(common::LL2D(p.YCOORD, p.XCOORD, a.YCOORD, a.XCOORD));
        // Without flows, an ordinary pair is kept only at distance zero, as a zone paired with
        // itself, and with a positive density around it.
        if (!((d == 0.0f && a.HALFMILEEMPDEN > 0) || p.CLONEFLAG || a.CLONEFLAG || special)) continue;
        if (!emit(p, a, nullptr)) return -1;
      }
    }
  }
  return written;
}

}  // namespace censusflow
