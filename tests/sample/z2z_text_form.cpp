// A binary zone-to-zone table as it would be had it reached the project in
// text form, written through the suite's record codec:
//
//   z2z_text_form text TABLE.asc...    the placeholder TABLE.asc becomes the
//       text table and TABLE.dct its dictionary; TABLE.bin, TABLE.dcb and
//       the lists are left where they are;
//   z2z_text_form binary TABLE.asc...  TABLE.bin keeps only what the text
//       form holds, in the binary layout: the same table in either form.
//
// The text form holds the stops of the all-transit and fixed-guideway paths
// by their identifiers in the stop list (ten characters), no bus-only stops,
// trip numbers or project flags, and every value in eight columns with two
// decimals.
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "common/listings/listing_layouts.h"
#include "common/text.h"
#include "common/zonepair/zone2zone_record.h"

namespace {

namespace zp = common::zonepair;
namespace sl = common::listings::stop_list;

using StopIds = std::map<long, std::vector<std::string>>;  // stop number -> identifier of each list field

std::string columns(const std::string& line, common::listings::Column c) {
  return c.first > line.size() ? std::string() : line.substr(c.first - 1, c.width);
}

bool read_stop_list(const std::string& name, StopIds& ids) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string n = common::trim(columns(line, sl::kStopNo));
    if (n.empty()) continue;
    auto& v = ids[std::stol(n)];
    for (std::size_t f = 0; f < common::listings::kListSets; ++f)
      v.push_back(common::trim(columns(line, common::listings::repeated(sl::kStopId, f))));
  }
  return true;
}

// Record r reduced to what its text line holds; the line in *text. An error
// message, or "".
std::string reduce(zp::ZONE2ZONERECORD& r, const StopIds& ids, std::string& text) {
  // ININTEGER1 and the stop-id fields share their order: path type (TRN,
  // FG), period, access, leg, end.
  for (auto& id : r.STOPID) id.fill(' ');
  for (int i = 0; i < zp::kStopIdCount; ++i) {
    const std::int32_t n = r.ININTEGER1[static_cast<std::size_t>(i)];
    if (n < 1) continue;
    const auto at = ids.find(n);
    if (at == ids.end()) return "stop " + std::to_string(n) + " is not in the stop list";
    const int set = i / 48 + 1, period = i / 24 % 2 + 1;
    const std::string& id = at->second[common::listings::list_field(set, period)];
    if (id.size() > static_cast<std::size_t>(zp::kStopIdWidth))
      return "stop identifier " + id + " is longer than the text form's " + std::to_string(zp::kStopIdWidth);
    zp::set_text(r.STOPID[static_cast<std::size_t>(i)], id);
  }
  // The census extraction's "no station" distance of a million miles is
  // past what eight columns with two decimals hold: the text form carries
  // the largest value they do.
  for (float& v : r.INFLOAT1) v = std::clamp(v, -9999.99f, 99999.99f);
  for (float& v : r.YEAR) v = std::clamp(v, -9999.99f, 99999.99f);
  text = zp::format_text(r);
  const std::array<std::int32_t, zp::kIntCount> numbers = r.ININTEGER1;
  std::string bad;
  if (!zp::parse_text(text, r, &bad)) return "field " + bad + " cannot be read back";
  // The binary form names the same stops by their numbers.
  std::copy_n(numbers.begin(), zp::kStopIdCount, r.ININTEGER1.begin());
  return "";
}

std::string convert(const std::string& asc, bool text_form) {
  if (asc.size() < 4 || asc.substr(asc.size() - 4) != ".asc") return asc + ": not a .asc name";
  const std::string base = asc.substr(0, asc.size() - 4);
  {
    std::ifstream in(asc, std::ios::binary);
    std::string first;
    if (!in || !std::getline(in, first) || !zp::is_placeholder_prefix(first))
      return asc + ": not the placeholder of a binary table";
  }
  StopIds ids;
  if (!read_stop_list(base + "STOPList.txt", ids)) return base + "STOPList.txt: cannot be read";
  std::FILE* bin = std::fopen((base + ".bin").c_str(), "rb");
  if (!bin) return base + ".bin: cannot be read";
  const std::string target = text_form ? asc : base + ".bin";
  const std::string temp = target + ".new";
  std::FILE* out = std::fopen(temp.c_str(), "wb");
  if (!out) {
    std::fclose(bin);
    return temp + ": cannot be written";
  }
  zp::ZONE2ZONERECORD r;
  bool partial = false, written = true;
  long records = 0;
  std::string error, line;
  while (error.empty() && written && zp::read_binary(bin, r, &partial)) {
    ++records;
    error = reduce(r, ids, line);
    if (!error.empty()) error = base + ".bin record " + std::to_string(records) + ": " + error;
    else if (text_form) written = std::fputs((line + "\r\n").c_str(), out) >= 0;
    else written = zp::write_binary(out, r);
  }
  std::fclose(bin);
  if (error.empty() && partial) error = base + ".bin: a record cut short";
  if (error.empty() && records == 0) error = base + ".bin: no records";
  if (std::fclose(out) != 0 || !written) error = temp + ": cannot be written";
  if (!error.empty()) {
    std::remove(temp.c_str());
    return error;
  }
  if (text_form) {
    std::ofstream dct(base + ".dct", std::ios::binary);
    for (const std::string& l : zp::dictionary_lines(zp::TableForm::Text)) dct << l << "\r\n";
    dct.close();
    if (!dct) return base + ".dct: cannot be written";
  }
  if (std::rename(temp.c_str(), target.c_str()) != 0) return target + ": cannot be replaced";
  std::cout << target << ": " << records << " records\n";
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string form = argc > 1 ? argv[1] : "";
  if (argc < 3 || (form != "text" && form != "binary")) {
    std::cerr << "usage: z2z_text_form text|binary TABLE.asc...\n";
    return 2;
  }
  for (int i = 2; i < argc; ++i)
    if (const std::string e = convert(argv[i], form == "text"); !e.empty()) {
      std::cerr << "z2z_text_form: " << e << "\n";
      return 1;
    }
  return 0;
}
