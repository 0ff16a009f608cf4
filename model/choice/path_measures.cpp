/*
 * Loads the skimmed times of a transit alternative from a zone-pair record and derives its access,
 * transfer and walk circuity measures. load_path_measures must run first and return true;
 * finish_path_measures then reads the walks and boardings it left in the SegmentChoice.
 * classify_path is independent of both and judges a path by the modes of its four legs.
 */
#include "model/choice/path_measures.h"

#include <algorithm>

namespace tarvo::model {

namespace zp = common::zonepair;

namespace {
// Mode 0 is no guideway leg but is tested separately as the other half of a mix; 3 and negative
// modes count for neither.
bool fg_leg(std::int8_t m) { return m >= 1 && m != 3; }
}  // namespace

PathClass classify_path(int rule, int path, const std::array<std::int8_t, 4>& modes) {
  PathClass c;
  // Here one guideway leg is enough to make the path direct, whatever the other legs are.
  if (rule == 0 || (rule == 2 && path == 2)) {
    for (std::int8_t m : modes)
      if (fg_leg(m)) {
        c.direct = 1;
        break;
      }
  } else {
    for (std::int8_t m : modes) {
      if (fg_leg(m)) c.mixed[0] = 1;
      if (m == 0) c.mixed[1] = 1;
    }
    // Here a single mode 0 leg rules out direct. Legs with modes 0 and 4 are therefore direct
    // under rule 0, but indirect with both mixed flags set under rule 1.
    if (rule == 1 || path == 1) c.direct = c.mixed[0] == 1 && c.mixed[1] == 0 ? 1 : 0;
  }
  c.indirect = static_cast<std::int8_t>(1 - c.direct);
  c.indirect_type = path == 3 ? 1 : 0;
  return c;
}

MeasureParams make_measure_params(const ControlSettings& c) {
  MeasureParams p;
  p.AUTOOVTTTIME = static_cast<float>(c.AUTOOVTTTIME);
  p.AUTOOVTTFACT = static_cast<float>(c.AUTOOVTTFACT);
  p.USEEXISTTIMEALWAYS = c.USEEXISTTIMEALWAYS;
  p.AUTOTIMEFACTOR = static_cast<float>(c.AUTOTIMEFACTOR);
  p.NOFULLFG_IF_RT0 = c.NOFULLFG_IF_RT0;
  return p;
}

bool load_path_measures(const MeasureParams& p, const zp::ZONE2ZONERECORD& r, const MeasureInput& in, int path,
                        int access, SegmentChoice& s) {
  const Path P{static_cast<std::int16_t>(path)};
  const Access A{static_cast<std::int16_t>(access)};
  // Path 1 reads the fixed-guideway set, 2 the all-transit set, 3 the bus set.
  const int set = path == 1 ? 1 : path == 2 ? 0 : 2;
  // The period and access are 1-based here and 0-based in the record, while measure k is passed on
  // as it is.
  const auto m = [&](int k) { return r.INFLOAT1[static_cast<std::size_t>(zp::fi::skim(set, in.period - 1, access - 1, k))]; };
  AltMeasures& a = s.ALT(P, A);
  a = AltMeasures{};
  a.walk = m(1);
  a.xfer_walk = m(2);
  a.egress_walk = m(3);
  a.init_wait = m(4);
  a.xfer_wait = m(5);
  a.fg_ivtt = m(6);
  a.bus_ivtt = m(7);
  s.RBOARDS(P, A) = m(8);
  a.fare = m(9);
  // Takes the change in auto time back out of the bus time, undoing the auto time factor: 30
  // minutes of bus, auto times of 25 against 20 and a factor of 1.25 leave 26. The floor stops a
  // large change from making the time negative.
  if (p.USEEXISTTIMEALWAYS == 1 && in.scenario >= 2 && path == 3 && a.bus_ivtt > 0.0f)
    a.bus_ivtt = std::max(0.0f, a.bus_ivtt - (in.AUTOTIME - in.AUTOTIMECURRENT) / p.AUTOTIMEFACTOR);
  const bool timed = a.walk > 0 || a.xfer_walk > 0 || a.egress_walk > 0 || a.init_wait > 0 || a.xfer_wait > 0 ||
                     a.fg_ivtt > 0 || a.bus_ivtt > 0;
  // Times without any boarding mean an inconsistent skim. On false the alternative is only partly
  // loaded; an alternative with no times at all passes as true.
  if (timed && s.RBOARDS(P, A) == 0.0f) return false;
  // Keeps the access time as skimmed, before the lines below move it to knr or pnr and stretch it.
  s.ORIGACC(P, A) = a.walk;
  if (access >= 2) {
    const float t = a.walk;
    a.walk = 0.0f;
    // Only the part above the threshold is stretched: with a threshold of 15 and a factor of 2, 20
    // minutes become 25.
    const float d = t > p.AUTOOVTTTIME ? p.AUTOOVTTTIME + (t - p.AUTOOVTTTIME) * p.AUTOOVTTFACT : t;
    (access == 2 ? a.knr : a.pnr) = d;
  }
  return true;
}

void finish_path_measures(const MeasureInput& in, int path, int access, float transfer_factor, SegmentChoice& s) {
  const Path P{static_cast<std::int16_t>(path)};
  const Access A{static_cast<std::int16_t>(access)};
  AltMeasures& a = s.ALT(P, A);
  const float boards = s.RBOARDS(P, A);
  // Boardings less one are the transfers, split into the first and the rest: 3 boardings give 1
  // and 1, while 1 boarding gives 0 and 0.
  a.first_xfer = boards >= 2.0f ? 1.0f : 0.0f;
  a.further_xfers = std::max(0.0f, boards - 2.0f);
  a.walk_circuity = a.capped_excess = a.excess_ratio = 0.0f;
  // Circuity is measured for walk access only; the other access modes keep the zeros set above.
  if (access != 1) return;
  // Half the minutes needed to cover the auto distance at a speed of 3. For a distance of 3 that
  // is 30, so walks totalling 45 exceed it by 15, a ratio of 0.5 and a circuity of 10.
  const float b = in.AUTODIST / 3.0f * 60.0f * 0.5f;
  const float d = a.walk + a.xfer_walk + a.egress_walk + 0.0f - b;
  a.capped_excess = std::min(1000.0f, std::max(0.0f, d * transfer_factor));
  // A pair without distance has no walk to compare with: no ratio.
  a.excess_ratio = b > 0.0f ? std::max(0.0f, d / b) : 0.0f;
  a.walk_circuity = 20.0f * a.excess_ratio + 0.0f * a.capped_excess;
}

// Joins city code and zone keys at their full field width, and cuts the whole message, prefix
// included, to 120 characters.
std::string missing_boardings_message(const zp::ZONE2ZONERECORD& r) {
  std::string line(r.CITY_CODE.data(), r.CITY_CODE.size());
  line.append(r.P_ZONE.data(), r.P_ZONE.size());
  line.append(4, ' ');
  line.append(r.A_ZONE.data(), r.A_ZONE.size());
  return ("Missing nboard: " + line).substr(0, 120);
}

}  // namespace tarvo::model
