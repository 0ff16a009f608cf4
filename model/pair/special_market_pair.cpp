/*
 * Folds special-market trips into zone-pair records, one pair at a time. Once
 * open_special_market_files has opened the two binary files of a scenario and purpose, each
 * merge_special_market call takes the next special-market record and, in later passes, the next
 * mode-share record. Keys that differ from the pair's end the program, so calls must follow the
 * order of the files. Default transit shares, from the mode shares or the census flows, then turn
 * transit trips into totals where no total is taken from the file. The results overwrite trip
 * positions in INFLOAT1, which the caller's record carries onward.
 */
#include "model/pair/special_market_pair.h"

#include <algorithm>
#include <cctype>

#include "common/binary_record.h"
#include "common/fields.h"
#include "common/fortran_format.h"
#include "common/text.h"
#include "model/inputs/input_lines.h"
#include "model/inputs/special_markets.h"
#include "model/market/census_flows.h"
#include "model/market/program_end.h"
#include "model/market/special_market_check.h"
#include "model/model_common.h"
#include "model/pair/pair_steps.h"
#include "model/model_error.h"

namespace tarvo::model {

namespace zp = common::zonepair;

namespace {

// The census-based share is used as a divisor, so this floor caps a total at 100 times its transit
// trips.
constexpr float kShareFloor = 0.01f;
// Applies to the single district pair only, and strictly: a flow of exactly 100 falls through to
// the attraction district, where anything above zero will do.
constexpr float kPairTransitMinimum = 100.0f;

// The mark is the sixth character of the zone key, so it takes part in every full-key comparison
// below.
bool marked(const std::array<char, 12>& key) { return key[5] == '$'; }
std::string key_text(const std::array<char, 12>& k) { return std::string(k.data(), k.size()); }

// Sequential fixed-length read: a short last record is reported, not dropped.
template <std::size_t N>
bool read_bytes(std::FILE* f, std::array<unsigned char, N>& buf, bool* partial) {
  // With 48-byte records, 30 leftover bytes return false with *partial set, while a clean end
  // reads 0 bytes and returns false with it clear. Callers need the difference to choose their
  // message.
  const std::size_t n = std::fread(buf.data(), 1, N, f);
  *partial = n != 0 && n != N;
  return n == N;
}

// The clone key of a zone: the first comma field of its clone entry, 12 characters.
std::string clone_key(const ZoneRecord* z) {
  // Blanks trim to empty in merge_special_market, so an unlisted zone never makes a pair count as
  // cloned.
  if (!z) return std::string(12, ' ');
  return common::pad(common::READFIELDC(1, z->TAZCLONE), 12).substr(0, 12);
}

// The special-market files' errors end the program, not only the run.
[[noreturn]] void fatal(const RunMessages& say, const std::string& text) { say.end_with_boxes({text}, true); }

}  // namespace

// Bytes 0 to 11 and 12 to 23 hold the keys, and the six floats start at 24, the last at 44, which
// fills the 48 bytes exactly. Any change here must be mirrored in unpack, and files already
// written would no longer match.
void pack(const MODESHARERECORD& r, std::span<unsigned char, kModeShareRecordLength> out) {
  common::Bytes b(out.data(), out.size());
  common::put_text(b, 0, 12, std::string_view(r.P_ZONE.data(), 12));
  common::put_text(b, 12, 12, std::string_view(r.A_ZONE.data(), 12));
  for (std::size_t i = 0; i < 6; ++i) common::put_f32(b, 24 + 4 * i, r.SPECIALMARKETSZONEMS[i]);
}

void unpack(std::span<const unsigned char, kModeShareRecordLength> in, MODESHARERECORD& r) {
  common::ConstBytes b(in.data(), in.size());
  std::copy_n(in.begin(), 12, r.P_ZONE.begin());
  std::copy_n(in.begin() + 12, 12, r.A_ZONE.begin());
  for (std::size_t i = 0; i < 6; ++i) r.SPECIALMARKETSZONEMS[i] = common::get_f32(b, 24 + 4 * i);
}

// The record is decoded only after a full read, so r keeps its old contents when this returns
// false.
bool read_record(std::FILE* f, MODESHARERECORD& r, bool* partial) {
  std::array<unsigned char, kModeShareRecordLength> buf;
  if (!read_bytes(f, buf, partial)) return false;
  unpack(buf, r);
  return true;
}

// True means the stream accepted all the bytes. Buffered output can still fail later, when it is
// flushed or closed.
bool write_record(std::FILE* f, const MODESHARERECORD& r) {
  std::array<unsigned char, kModeShareRecordLength> buf;
  pack(r, buf);
  return std::fwrite(buf.data(), 1, buf.size(), f) == buf.size();
}

bool read_record(std::FILE* f, zp::SPECMKTRECORD& r, bool* partial) {
  std::array<unsigned char, zp::kSpecMktRecordLength> buf;
  if (!read_bytes(f, buf, partial)) return false;
  zp::unpack(buf, r);
  return true;
}

std::string special_market_type(const ControlSettings& c) {
  std::string t = common::trim(c.SPECIALMKTSTYPE);
  // The cast to unsigned char matters: toupper is undefined for negative values, which a plain
  // char above 127 can be.
  for (char& ch : t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return t;
}

const std::string& PairMarket::special_type(const std::string& setting) {
  // The upper-cased text is kept and rebuilt only when the setting changes. The ready flag forces
  // the first build even if the setting equals the stored one. The returned reference is to the
  // member, so a later call with another setting changes what it shows.
  if (!special_type_ready || setting != special_type_setting) {
    special_type_setting = setting;
    special_type_value = common::trim(setting);
    for (char& ch : special_type_value) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    special_type_ready = true;
  }
  return special_type_value;
}

void SpecialMarketFiles::close() {
  if (spec) std::fclose(spec);
  if (ms) std::fclose(ms);
  // Clearing both pointers lets close run again, on reopening or from the destructor, without
  // closing a stream twice.
  spec = ms = nullptr;
}

void open_special_market_files(const SpecialMarketInputs& s, const platform::StagingSet& staged,
                               const RunMessages& say, int k, int PURP, SpecialMarketFiles& f) {
  // The same object can be reused for the next purpose: old streams are closed and both counts
  // restart, since they number records within the open files.
  f.close();
  f.spec_records = f.ms_records = 0;
  f.spec_name = s.SPECIALMKTSFILENAME[static_cast<std::size_t>(k - 1)];
  f.spec = std::fopen(f.spec_name.c_str(), "rb");
  if (!f.spec) fatal(say, " input special market .bin file not found: " + f.spec_name);
  f.ms_name = mode_share_name(s.stem, PURP);
  // This run's mode shares, still staged.
  f.ms = std::fopen(staged_or_input(staged, f.ms_name).c_str(), "rb");
  if (!f.ms) fatal(say, " special market MS .bin file not found: " + f.ms_name);
}

float default_share(const MarketTotals& t, int o, int PDIST, int ADIST, float ms_transit, float ms_total,
                    double MINSPECSHARE) {
  float share = 0.0f;
  if (ms_transit > 0.0f && ms_total > 0.0f) share = ms_transit / ms_total;
  // A modelled share that reaches the minimum is returned as it is, without the census lookup or
  // the floor.
  if (share >= static_cast<float>(MINSPECSHARE)) return share;
  const Own O{static_cast<std::int16_t>(o)};
  const District P{static_cast<std::int16_t>(PDIST)}, A{static_cast<std::int16_t>(ADIST)};
  // Districts are checked before they index the census tables. One outside 1 to kDistrictOther
  // skips the levels that need it, down to the regional share if both fail.
  const bool p_ok = PDIST >= 1 && PDIST <= kDistrictOther, a_ok = ADIST >= 1 && ADIST <= kDistrictOther;
  if (p_ok && a_ok && t.JTWFORSPECTRN(O, P, A) > kPairTransitMinimum && t.JTWFORSPECTOT(O, P, A) > 0.0f)
    share = t.JTWFORSPECTRN(O, P, A) / t.JTWFORSPECTOT(O, P, A);
  else if (a_ok && t.JTWCOLSPECTRN(O, A) > 0.0f && t.JTWCOLSPECTOT(O, A) > 0.0f)
    share = t.JTWCOLSPECTRN(O, A) / t.JTWCOLSPECTOT(O, A);
  else if (p_ok && t.JTWROWSPECTRN(O, P) > 0.0f && t.JTWROWSPECTOT(O, P) > 0.0f)
    share = t.JTWROWSPECTRN(O, P) / t.JTWROWSPECTOT(O, P);
  else
    // A class with no census flows in the region gets the floor, not 0/0.
    share = t.JTWTOTSPECTOT(O) > 0.0f ? t.JTWTOTSPECTRN(O) / t.JTWTOTSPECTOT(O) : 0.0f;
  // For example, a census share of 0.004 becomes 0.01, so 5 transit trips would give 500 total
  // trips instead of 1250.
  if (kShareFloor >= share) share = kShareFloor;
  return share;
}

void merge_special_market(const SpecialMarketMerge& in, PairMarket& m, int k, int PURP, SpecialMarketFiles& f) {
  zp::ZONE2ZONERECORD& r = m.record;
  const ControlSettings& c = in.control;
  const RunMessages& say = in.say;
  const std::string T = special_market_type(c);
  const int ITER = in.calib.ITER, STEP = in.calib.STEP;
  const auto trace_line = [&in](const std::string& line) { model::trace_line(in.report, in.trace, line); };
  const std::string pk = key_text(r.P_ZONE), ak = key_text(r.A_ZONE);

  // 1. Mode shares of the previous pass.
  std::array<float, 6> ms{};
  // In iteration 1 before step 6 the file is not read and the shares stay zero, which makes
  // default_share see no modelled share.
  if (ITER >= 2 || STEP >= 6) {
    MODESHARERECORD rec;
    bool partial = false;
    if (!read_record(f.ms, rec, &partial)) {
      if (partial)
        fatal(say, " special market ms .bin file cut short: " + f.ms_name + " record " +
                      common::trim(common::format_i(f.ms_records + 1, 12)));
      fatal(say, " premature end of special market  ms .bin file: " + f.ms_name);
    }
    // Counted only after a full read, which is why the cut-short message adds 1 to name the
    // failing record.
    ++f.ms_records;
    if (key_text(rec.P_ZONE) != pk || key_text(rec.A_ZONE) != ak) {
      say.end_with_boxes({" sort order error in special market ms .bin file: " + f.ms_name,
                          " expected p and a zones: " + pk + "-" + ak,
                          " read p and a zones: " + key_text(rec.P_ZONE) + "-" + key_text(rec.A_ZONE)},
                         true);
    }
    ms = rec.SPECIALMARKETSZONEMS;
  }

  // 2, 3. Zones, districts and clone keys; a zone missing from the zone list
  // takes the "Other" district and no clone.
  const std::optional<std::int32_t> pr = in.zones.find_zone(k, pk);
  const std::optional<std::int32_t> ar = in.zones.find_zone(k, ak);
  const ScenarioZones& zones = in.zones.city[static_cast<std::size_t>(k - 1)];
  const ZoneRecord* pz = pr ? &zones.record(*pr) : nullptr;
  const ZoneRecord* az = ar ? &zones.record(*ar) : nullptr;
  const int other = in.zones.DISTRICTMAX;
  // Both the missing-zone district and the listed ones go through the range check in default_share
  // before use.
  const int PDIST = pz ? pz->TAZDISTRICT : other, ADIST = az ? az->TAZDISTRICT : other;
  const std::string pclone = clone_key(pz), aclone = clone_key(az);

  // 4, 5. Default shares and the clone marker.
  const bool cloned = k >= 2 && c.OPTIONYEAR(k) != 1 &&
                      (!common::trim(pclone).empty() || !common::trim(aclone).empty());
  for (int o = 1; o <= 3; ++o) {
    const std::size_t i = static_cast<std::size_t>(o - 1);
    // Transit trips sit in the first three slots and totals in the next three: class 2 uses ms[1]
    // and ms[4].
    m.DEFAULTSHARE[i] = default_share(in.totals, o, PDIST, ADIST, ms[i], ms[i + 3], c.MINSPECSHARE);
    // The -1 is read back below, where it lets a cloned pair use a positive total from the file.
    m.DEFAULTSHARETYPE[i] = cloned ? -1 : 0;
  }

  // 6. The special-market record of the pair.
  zp::SPECMKTRECORD sm;
  bool partial = false;
  if (!read_record(f.spec, sm, &partial)) {
    if (partial)
      fatal(say, " special market .bin file cut short: " + f.spec_name + " record " +
                          common::trim(common::format_i(f.spec_records + 1, 12)));
    fatal(say, " premature end of special market .bin file: " + f.spec_name);
  }
  ++f.spec_records;
  const bool sp = marked(sm.P_ZONE), sa = marked(sm.A_ZONE);
  bool keep = false;
  // One marked end is enough for SPECIAL, while INCREMENTAL and TYPE2 SPEC need both. Any other
  // type keeps nothing.
  if (T == "SPECIAL") keep = sp || sa;
  else if (T == "INCREMENTAL" || T == "TYPE2 SPEC") keep = sp && sa;
  // Clearing comes before the running sums are updated, so trips that are not kept are not counted
  // in them.
  if (!keep) sm.VALUES.fill(0.0f);
  add_special_market_trips(in.special, k, sm.VALUES);
  if (key_text(sm.P_ZONE) != pk || key_text(sm.A_ZONE) != ak) {
    say.end_with_boxes({" sort order error in special market .bin file: " + f.spec_name,
                        " expected p and a zones: " + pk + "-" + ak,
                        " read p and a zones: " + key_text(sm.P_ZONE) + "-" + key_text(sm.A_ZONE)},
                       true);
  }

  // 7. Merge into the record.
  auto F = [&](int pos1) -> float& { return r.INFLOAT1[static_cast<std::size_t>(pos1 - 1)]; };
  auto special = [&](int o, int kind) {  // kind 0 transit, 1 total
    // Six values per purpose, in transit and total pairs by class: purpose 2, class 3, total is 6
    // + 4 + 1 = index 11.
    return sm.VALUES[static_cast<std::size_t>(6 * (PURP - 1) + 2 * (o - 1) + kind)];
  };
  // Such a pair keeps the values already in positions 17 to 32, whatever its SPECIALFLAG.
  const bool type2_unmarked = T == "TYPE2 SPEC" && !(marked(r.P_ZONE) && marked(r.A_ZONE));
  const bool debug = PURP == 1 && common::rtrim(pk) == common::rtrim(c.DEBUGTAZI) &&
                     common::rtrim(ak) == common::rtrim(c.DEBUGTAZJ) && !common::trim(c.DEBUGTAZI).empty();
  if (debug) {
    std::string head = "Debug: Computation of Special Market Trips for " + pk + " " + ak + " iteration" +
                       common::format_i(ITER, 3);
    if (ITER == 1)
      head += " District Constant Calibration Count (ncaldistconst): " + common::format_i(STEP, 3) + " out of " +
              common::format_i(c.NCALDISTCONST, 3) + " total calibration steps";
    for (const std::string& l :
         {head, std::string("              Input      Input               Imputed"),
          std::string("             All-Mode   Transit    Transit%  All-Mode"),
          std::string(" Autosowned Spec Trips Spec Trips   Share    Spec Trips"),
          std::string(" ========== ========== ========== ========== ==========")})
      trace_line(l);
  }
  if (sm.SPECIALFLAG != 1) {
    if (!type2_unmarked)
      for (int pos = 17; pos <= 32; ++pos) F(pos) = 0.0f;
  } else if (!type2_unmarked) {
    for (int pos = 17; pos <= 20; ++pos) F(pos) = 0.0f;
    // Position 28 is built up by addition in the loop, so the census value must be cleared first.
    F(28) = 0.0f;
    for (int o = 1; o <= 3; ++o) {
      F(24 + o) = special(o, 0);
      F(28) += F(24 + o);
    }
    const auto& startup = in.special.SPECIALMARKETSSUM[0][k == 1 ? 0 : 1];
    for (int o = 1; o <= 3; ++o) {
      const std::size_t i = static_cast<std::size_t>(o - 1);
      const double startup_total = startup[static_cast<std::size_t>(6 * (PURP - 1) + 2 * (o - 1) + 1)];
      // Totals are taken from the file unless the type is INCREMENTAL, or it is SPECIAL or TYPE2
      // SPEC and the stored sum of totals for this purpose and class is exactly zero. That sum
      // covers more than this pair, so a zero total here alone does not trigger the default share.
      const bool totals_given = T != "INCREMENTAL" && !((T == "SPECIAL" || T == "TYPE2 SPEC") && startup_total == 0.0);
      float total;
      if (totals_given) total = special(o, 1);
      else if (m.DEFAULTSHARETYPE[i] == -1 && special(o, 1) > 0.0f) total = special(o, 1);
      else total = special(o, 0) / m.DEFAULTSHARE[i];
      // With 12 transit trips and a default share of 0.25, the total is 12 / 0.25 = 48, and
      // position 21 for class 1 later becomes 48 - 12 = 36.
      F(28 + o) = total;
      if (debug)
        trace_line(common::format_i(o, 8) + "   " + common::format_f(special(o, 1), 11, 5) +
                          common::format_f(special(o, 0), 11, 5) + common::format_f(m.DEFAULTSHARE[i], 11, 5) +
                          common::format_f(total, 11, 5));
    }
    F(32) = F(29) + F(30) + F(31);
    // Each position is total less transit, such as 29 less 25 for position 21. A given total of 10
    // against 12 transit trips yields 0, not -2. Position 24 comes from the two sums, so it can
    // differ from 21 to 23 added up when a class was held at 0.
    for (int pos = 21; pos <= 24; ++pos) F(pos) = std::max(0.0f, F(pos + 8) - F(pos + 4));
  }
  if (debug) {
    auto four = [&](int from, int n) {
      std::string s;
      for (int i = 0; i < n; ++i) s += common::format_f(F(from + i), 10, 4);
      return s;
    };
    std::string tr = "    special transit trips ", to = "    special total trips   ";
    // These are the values after the keep rule, so a pair whose trips were dropped shows zeros
    // here.
    for (int o = 1; o <= 3; ++o) {
      tr += common::format_f(special(o, 0), 10, 4);
      to += common::format_f(special(o, 1), 10, 4);
    }
    trace_line(" adding special markets " + pk + "-" + ak);
    trace_line("city/iterations,purp,own,period: " + common::format_i(k, 3) + common::format_i(ITER, 3) +
                      common::format_i(PURP, 3) + common::format_i(3, 3) + common::format_i(1, 3));
    trace_line(tr);
    trace_line(to);
    trace_line("    infloat1 25-28        " + four(25, 4));
    trace_line("    infloat1 29-32        " + four(29, 4));
  }
}

}  // namespace tarvo::model
