/*
 * Turns the next input record into two zone keys and up to sixteen flows. The table form picks one
 * of two paths: packed records are decoded by position, while text lines come through read_line
 * and are checked for length before their columns are read. Either path returns false at the
 * table's end.
 */
#include "growth/table_reader.h"

#include "common/line_check.h"
#include "common/zonepair/fixed_field.h"
#include "growth/text_lines.h"

namespace growth {
namespace zp = common::zonepair;
namespace fx = common::zonepair::fixed;

bool read_input_record(GrowthRun& run, InputRecord& r, long long record_no, int first_flow, bool* partial) {
  std::FILE* f = run.t.input;
  if (run.t.form == zp::TableForm::Binary) {
    if (!zp::read_binary_bytes(f, r.raw, partial)) return false;
    r.pkey.assign(reinterpret_cast<const char*>(r.raw.data()) + 8, 12);
    r.akey.assign(reinterpret_cast<const char*>(r.raw.data()) + 24, 12);
    // Flows below first_flow are not touched, so a reused record still holds their earlier values.
    for (int k = first_flow; k < 16; ++k) r.jtw[static_cast<std::size_t>(k)] = zp::binary_float(r.raw, zp::fi::JTW_NM_0 + k);
    return true;
  }
  long line_no = static_cast<long>(record_no) - 1;
  if (!read_line(f, r.line, run.c.INPUTZONE2ZONEFILENAME, line_no)) return false;
  if (r.line.size() > 5000) r.line.resize(5000);
  // A line cut short would read its missing flows as blanks, that is 0.
  const std::size_t needed = zp::text_column_of_float(zp::fi::JTW_NM_0 + 15) + 7;
  if (const std::string fault = common::short_line_fault(r.line, needed); !fault.empty())
    throw Fatal{" " + common::line_message(rtrimmed(run.c.INPUTZONE2ZONEFILENAME), line_no, fault), {}};
  r.pkey = cols(r.line, 9, 12);
  r.akey = cols(r.line, 25, 12);
  for (int k = first_flow; k < 16; ++k) {
    std::size_t col = zp::text_column_of_float(zp::fi::JTW_NM_0 + k);
    auto v = fx::read_real(fx::columns(r.line, col, 8));
    if (!v) {
      throw Fatal{" error reading the flow in columns " + std::to_string(col) + "-" + std::to_string(col + 7) +
                      " of record " + std::to_string(record_no) + " of " + rtrimmed(run.c.INPUTZONE2ZONEFILENAME),
                  {}};
    }
    r.jtw[static_cast<std::size_t>(k)] = static_cast<float>(*v);
  }
  return true;
}

}  // namespace growth
