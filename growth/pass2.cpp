#include "growth/pass2.h"

#include <cerrno>

#include <algorithm>
#include <cmath>

#include "common/zonepair/fixed_field.h"
#include "growth/table_files.h"
#include "growth/table_reader.h"
#include "growth/text_lines.h"
#include "platform/files.h"

namespace growth {
namespace zp = common::zonepair;
namespace fx = common::zonepair::fixed;

std::array<float, 16> factor_record(const std::array<float, 16>& x, float V, const std::array<float, 4>& I) {
  std::array<float, 16> out{};
  const float f = x[15];
  const float I4 = I[3];
  // The total still agrees with the pass-1 count, which had its fraction cut off, so the record's
  // own split is kept and scaled. With f = 10.5, I4 = 10 and V = 21, each value doubles. This must
  // precede the I4 test: a flow of 0.4 has I4 = 0 and would otherwise lose its split.
  if (f > 0 && std::fabs(f - I4) < 1.0f) {
    for (std::size_t k = 0; k < 16; ++k) out[k] = (x[k] * V) / f;
    return out;
  }
  // Without a car-group split to go by, only the overall total is filled and the other 15 values
  // stay zero.
  if (I4 <= 0) {
    out[15] = V;
    return out;
  }
  // Segments of car group c sit at c, 4 + c, 8 + c; the group's all-mode total at 12 + c.
  for (std::size_t c = 0; c < 3; ++c) {
    const float group_total = x[12 + c];
    for (std::size_t m = 0; m < 3; ++m) {
      std::size_t idx = 4 * m + c;
      out[idx] = group_total > 0 ? ((x[idx] / group_total) * I[c] / I4) * V : 0.0f;
    }
  }
  // Values 3, 7 and 11 scale by the record's own shares of its total, so they need not equal the
  // sum of the segments just written.
  for (std::size_t m = 0; m < 3; ++m) {
    std::size_t idx = 4 * m + 3;
    out[idx] = f > 0 ? (x[idx] / f) * V : 0.0f;
  }
  for (std::size_t c = 0; c < 3; ++c) out[12 + c] = (I[c] / I4) * V;
  out[15] = V;
  return out;
}

// With t = 20 and a fraction of 0.5, a delay of 10 gives 25, a delay of 100 is held at 60 and a
// delay of -20 at 16. A time of zero stays zero whatever the delay.
float adjust_bus_time(float t, float delay, float fraction) {
  float candidate = t > 0 ? t + delay * fraction : 0.0f;
  return std::min(3.0f * t, std::max(0.8f * t, candidate));
}

namespace {

// The six bus in-vehicle times: bus-only path type, both periods, three accesses.
constexpr std::array<int, 6> kBusTimes = {
    zp::fi::skim(2, 0, 0, zp::fi::kMeasureBusIvtt), zp::fi::skim(2, 0, 1, zp::fi::kMeasureBusIvtt),
    zp::fi::skim(2, 0, 2, zp::fi::kMeasureBusIvtt), zp::fi::skim(2, 1, 0, zp::fi::kMeasureBusIvtt),
    zp::fi::skim(2, 1, 1, zp::fi::kMeasureBusIvtt), zp::fi::skim(2, 1, 2, zp::fi::kMeasureBusIvtt)};

// Columns count from 1 and a value takes 8, so column 41 covers 41 to 48 and a shorter line is
// first padded with blanks. The formatted text must be 8 characters long, or the columns after it
// would shift.
void put_text(std::string& line, std::size_t col, float v) {
  if (line.size() < col + 7) line.resize(col + 7, ' ');
  line.replace(col - 1, 8, zp::format_text_value(v));
}

float text_value(GrowthRun& run, const std::string& line, std::size_t col, long long record_no) {
  auto v = fx::read_real(fx::columns(line, col, 8));
  if (!v) {
    throw Fatal{" error reading the value in columns " + std::to_string(col) + "-" + std::to_string(col + 7) +
                    " of record " + std::to_string(record_no) + " of " + rtrimmed(run.c.INPUTZONE2ZONEFILENAME),
                {}};
  }
  return static_cast<float>(*v);
}

// Year values come in pairs, distance then time, so option 3 reads entries 4 and 5. The delay is
// the run year's auto time less the current one. Call it once per record: the bus times are read
// from and written back to the same fields, so a second call would add the delay again.
void move_to_run_year(GrowthRun& run, InputRecord& r, long long record_no) {
  const int y = run.c.RUNYEAROPTION;
  const float frac = run.c.AUTODELAYBUSADJFRAC;
  if (run.t.form == zp::TableForm::Binary) {
    auto& raw = r.raw;
    float dist = zp::binary_year(raw, 2 * (y - 1));
    float time = zp::binary_year(raw, 2 * (y - 1) + 1);
    zp::set_binary_float(raw, zp::fi::SKIM_AUTO_DIST, dist);
    zp::set_binary_float(raw, zp::fi::SKIM_AUTO_TIME, time);
    float delay = time - zp::binary_year(raw, zp::yi::AutoTimeCurrent);
    for (int b : kBusTimes) zp::set_binary_float(raw, b, adjust_bus_time(zp::binary_float(raw, b), delay, frac));
    return;
  }
  std::string& line = r.line;
  float dist = text_value(run, line, zp::text_column_of_year(2 * (y - 1)), record_no);
  float time = text_value(run, line, zp::text_column_of_year(2 * (y - 1) + 1), record_no);
  float current = text_value(run, line, zp::text_column_of_year(zp::yi::AutoTimeCurrent), record_no);
  put_text(line, zp::text_column_of_float(zp::fi::SKIM_AUTO_DIST), dist);
  put_text(line, zp::text_column_of_float(zp::fi::SKIM_AUTO_TIME), time);
  float delay = time - current;
  for (int b : kBusTimes) {
    std::size_t col = zp::text_column_of_float(b);
    put_text(line, col, adjust_bus_time(text_value(run, line, col, record_no), delay, frac));
  }
}

}  // namespace

void run_pass2(GrowthRun& run) {
  TableFiles& t = run.t;
  // The first pass left the stream at its end; rewinding also clears the end-of-file and error
  // marks that are tested after the loop.
  std::rewind(t.input);
  run.message("Iteration 2 of 2");
  run.message("   Record:");
  const bool binary = t.form == zp::TableForm::Binary;
  std::FILE* out = t.output.get();
  InputRecord r;
  long long count = 0, negative = 0, over = 0;
  bool partial = false;
  run.unknown_keys_pass2 = 0;
  while (read_input_record(run, r, count + 1, 0, &partial)) {
    ++count;
    if (count % 1000 == 0) run.message("+   Record:" + fx::format_i(count, 10));
    int p = run.z.find(r.pkey), a = run.z.find(r.akey);
    // No test for foreign zones is needed here, as read_pass1 has already stopped the run on them.
    if (!p || !a) ++run.unknown_keys_pass2;
    if (!p) p = run.z.ZoneCount;
    if (!a) a = run.z.ZoneCount;
    const float V = run.pairs.F(p, a);
    std::array<float, 4> I;
    for (int k = 1; k <= 4; ++k) I[static_cast<std::size_t>(k - 1)] = static_cast<float>(run.pairs.I(k, p, a));
    std::array<float, 16> f = factor_record(r.jtw, V, I);
    bool neg = false, big = false;
    for (float v : f) {
      // Both marks are per record, so several bad values count once. A negative value is still
      // written.
      if (v < 0) neg = true;
      if (v > t.CellLimit) big = true;
    }
    if (neg) ++negative;
    // An over-limit record is logged and keeps its input journey-to-work values, since the
    // branches that store f are skipped. It is still moved to the run year and written, so the
    // output has as many records as the input.
    if (big) {
      ++over;
      std::string head = binary ? std::string(reinterpret_cast<const char*>(r.raw.data()), 8) + r.pkey + "    " + r.akey
                                : r.line;
      head.resize(296, ' ');
      if (run.hooks.log_line) {
        run.hooks.log_line("Factoring error for record: " + head);
        std::string values(20, ' ');
        for (float v : f) values += fx::format_f(v, 18, 2);
        run.hooks.log_line(values);
      }
    } else if (binary) {
      for (std::size_t k = 0; k < 16; ++k) zp::set_binary_float(r.raw, zp::fi::JTW_NM_0 + static_cast<int>(k), f[k]);
    } else {
      for (std::size_t k = 0; k < 16; ++k)
        put_text(r.line, zp::text_column_of_float(zp::fi::JTW_NM_0 + static_cast<int>(k)), f[k]);
    }
    if (run.c.RUNYEAROPTION > 1) move_to_run_year(run, r, count);
    bool ok;
    if (binary) {
      ok = std::fwrite(r.raw.data(), 1, r.raw.size(), out) == r.raw.size();
    } else {
      std::string line = r.line;
      // Cut or padded to the fixed length, so that text records stay equally long before the line
      // end.
      line.resize(zp::kTextRecordLength, ' ');
      ok = std::fwrite(line.data(), 1, line.size(), out) == line.size() && std::fputs("\r\n", out) >= 0;
    }
    if (!ok) {
      t.output.note_error(errno ? errno : EIO);
      throw Fatal{platform::with_cause((binary ? " output .bin file not valid :" : " output .asc file not valid :") +
                                           rtrimmed(run.c.OUTPUTZONE2ZONEFILENAME),
                                       t.output.error()),
                  {}};
    }
  }
  // A read error also ends the loop, so it is told apart here before the partial-record test.
  if (std::ferror(t.input)) throw Fatal{" error reading the input table :" + rtrimmed(run.c.INPUTZONE2ZONEFILENAME), {}};
  if (partial)
    throw Fatal{" input zone-to-zone table is not a whole number of " +
                    std::to_string(common::zonepair::kBinaryRecordLength) + "-byte records :" +
                    rtrimmed(run.c.INPUTZONE2ZONEFILENAME),
                {}};
  if (run.unknown_keys_pass2 > 0) {
    run.message(" " + std::to_string(run.unknown_keys_pass2) +
                " records with a zone key not in the zone table were grown as zone 999999999999");
  }
  if (negative > 0 && run.hooks.warning) {
    run.hooks.warning("*** WARNING " + fx::format_i(negative, 10) +
                      " records with negative trips, likely problem with CTPP or MPO forecasts--look at log file");
  }
  if (over > 0 && run.hooks.warning) {
    run.hooks.warning("*** WARNING " + fx::format_i(over, 10) +
                      " records with more than 99,999 on a single interchange, likely problem with CTPP or MPO "
                      "forecasts--look at log file");
  }
  std::fclose(t.input);
  t.input = nullptr;
  t.input_buffer.release();
  // Reached only when no write failed and the input ended cleanly; a Fatal thrown earlier leaves
  // the table uncommitted.
  commit_grown_table(run);
}

}  // namespace growth
