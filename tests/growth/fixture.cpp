/*
 * Builds the input files of a small growth run in a temporary folder and reads back the tables and
 * reports the run leaves there. Flows made by pair() go into pair rows, and the binary and text
 * table writers both turn those rows into records through make_record, so either form holds the
 * same values. The control file points at factors.asc and districts.asc, so these must exist under
 * those default names by the time a run starts. Deleting the Project deletes the folder, so
 * results have to be read before it goes out of scope.
 */
#include "fixture.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "common/zonepair/fixed_field.h"

namespace growth_test {
namespace zp = common::zonepair;
namespace fx = common::zonepair::fixed;

PairRow pair(const std::string& p, const std::string& a, float c0, float c1, float c2) {
  PairRow r;
  r.p = p;
  r.a = a;
  const float g[3] = {c0, c1, c2};
  // NM, Auto, TRN shares of 10 %, 70 %, 20 % in every car group.
  const float share[3] = {0.1f, 0.7f, 0.2f};
  // Each mode takes four slots: three car groups, then their sum. With groups 10, 20, 30, mode 0
  // gets 1, 2, 3 and total 6. Slots 12 to 15 repeat this for all modes: 10, 20, 30, 60.
  for (int m = 0; m < 3; ++m) {
    float all = 0;
    for (int c = 0; c < 3; ++c) {
      r.jtw[static_cast<std::size_t>(4 * m + c)] = g[c] * share[m];
      all += g[c] * share[m];
    }
    r.jtw[static_cast<std::size_t>(4 * m + 3)] = all;
  }
  for (int c = 0; c < 3; ++c) r.jtw[static_cast<std::size_t>(12 + c)] = g[c];
  r.jtw[15] = c0 + c1 + c2;
  return r;
}

Project::Project() {
  // mkdtemp overwrites the X's in place, so the template must be a writable array; the unique name
  // keeps concurrent tests apart.
  char tmpl[] = "/tmp/growth_test_XXXXXX";
  dir = ::mkdtemp(tmpl);
}

Project::~Project() {
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

namespace {
void write_text(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}
}  // namespace

void Project::write_factors(const std::vector<ZoneRow>& zones, const std::string& name) {
  std::string s;
  for (const ZoneRow& z : zones) {
    s += fx::format_a(z.key, 12);
    s += fx::format_f(z.pop_base, 14, 5) + fx::format_f(z.pop_curr, 14, 5);
    // One run value fills all three forecast columns, so the goals are the same for run year
    // options 2, 3 and 4.
    for (int k = 2; k <= 4; ++k) s += fx::format_f(z.pop_run, 14, 5);
    s += fx::format_f(z.emp_base, 14, 5) + fx::format_f(z.emp_curr, 14, 5);
    for (int k = 2; k <= 4; ++k) s += fx::format_f(z.emp_run, 14, 5);
    s += "\r\n";
  }
  write_text(path(name), s);
}

void Project::write_districts(const std::vector<ZoneRow>& zones, const std::string& name) {
  std::string s;
  for (const ZoneRow& z : zones) {
    // The widths add up to 95 columns with the clone text last, so cutting a few bytes off the
    // file damages only the final clone field.
    s += fx::format_a("DESCRIPTION", 18) + fx::format_a(z.key, 12) + fx::format_i(z.district, 3) +
         fx::format_f(z.lat, 20, 6) + fx::format_f(z.lon, 20, 6) + fx::format_f(1.5, 10, 2) +
         fx::format_a(z.clone, 12) + "\r\n";
  }
  write_text(path(name), s);
}

namespace {
zp::ZONE2ZONERECORD make_record(const PairRow& r) {
  zp::ZONE2ZONERECORD rec;
  zp::set_text(rec.CITY_CODE, "EXST");
  zp::set_text(rec.P_ZONE, r.p);
  zp::set_text(rec.A_ZONE, r.a);
  for (int k = 0; k < 16; ++k) rec.INFLOAT1[static_cast<std::size_t>(zp::fi::JTW_NM_0 + k)] = r.jtw[static_cast<std::size_t>(k)];
  // The years array holds distance and time in turn, current year first. With the defaults, auto
  // time goes from 10 to 16 by the last pair, the delay of 6 that lengthens a bus time of 10 to
  // 16.
  rec.INFLOAT1[zp::fi::SKIM_AUTO_DIST] = r.years[0];
  rec.INFLOAT1[zp::fi::SKIM_AUTO_TIME] = r.years[1];
  for (int s = 0; s < 2; ++s)
    for (int a = 0; a < 3; ++a) rec.INFLOAT1[static_cast<std::size_t>(zp::fi::skim(2, s, a, 7))] = r.bus_time;
  rec.INFLOAT1[static_cast<std::size_t>(zp::fi::skim(0, 0, 0, 9))] = 2.25f;  // a fare, carried unchanged
  for (int i = 0; i < 8; ++i) rec.YEAR[static_cast<std::size_t>(i)] = r.years[static_cast<std::size_t>(i)];
  // Nonzero markers, so that a run which dropped or reset the integer fields would show.
  rec.ININTEGER1[3] = 77;
  rec.ININTEGER2[5] = 1;
  return rec;
}
}  // namespace

void Project::write_binary_table(const std::vector<PairRow>& pairs, const std::string& stem) {
  write_text(path(stem + ".asc"), "See binary zone2zone file\r\n" + path(stem + ".bin") + "\r\n");
  std::FILE* f = std::fopen(path(stem + ".bin").c_str(), "wb");
  for (const PairRow& r : pairs) zp::write_binary(f, make_record(r));
  std::fclose(f);
  std::string d;
  for (const std::string& l : zp::dictionary_lines(zp::TableForm::Binary)) d += l + "\r\n";
  write_text(path(stem + ".dcb"), d);
  // The trailing blanks and the empty middle line are deliberate: the copy is expected to lose the
  // blanks but keep the empty line.
  write_text(path(stem + "STOPList.txt"), "1,STOP A   \r\n\r\n2,STOP B\r\n");
  write_text(path(stem + "TRIPList.txt"), "1,TRIP 1\r\n");
}

void Project::write_text_table(const std::vector<PairRow>& pairs, const std::string& stem) {
  std::string s;
  for (const PairRow& r : pairs) s += zp::format_text(make_record(r)) + "\r\n";
  write_text(path(stem + ".asc"), s);
  std::string d;
  for (const std::string& l : zp::dictionary_lines(zp::TableForm::Text)) d += l + "\r\n";
  write_text(path(stem + ".dct"), d);
}

void Project::write_special(const std::vector<zp::SPECMKT4YRECORD>& recs, const std::array<int, 72>& status,
                            const std::string& stem) {
  std::FILE* f = std::fopen(path(stem + ".bin").c_str(), "wb");
  for (const auto& r : recs) zp::write_record(f, r);
  std::fclose(f);
  std::string s;
  // Field numbers start at 1, so status[71] is written as field 72.
  for (int n = 0; n < 72; ++n) s += fx::format_i(n + 1, 2) + fx::format_i(status[static_cast<std::size_t>(n)], 3) + "\r\n";
  write_text(path(stem + "fieldstatus.txt"), s);
}

std::string Project::write_control(const std::string& input, const std::string& output,
                                   const std::vector<std::string>& extra, const std::string& name) {
  std::string s = "GeographyType=TZ\r\nFactorFilename=" + path("factors.asc") + "\r\nInputZone2ZoneFilename=" + path(input) +
                  "\r\nOutputZone2ZoneFilename=" + path(output) + "\r\nHomeDistrictFilename=" + path("districts.asc") +
                  "\r\nWorkDistrictFilename=" + path("districts.asc") + "\r\nBalance=Attractions\r\nPrintfile=" +
                  path("grow.prn") + "\r\nRunYearOption= 4\r\n";
  // Extra lines come last, so a key repeated here follows its usual entry, which is how a test
  // blanks the output name. File names in them are written as given, without the folder added.
  for (const std::string& l : extra) s += l + "\r\n";
  write_text(path(name), s);
  return path(name);
}

std::string read_file(const std::string& path) {
  // A file that cannot be opened also gives an empty string, so existence needs its own check.
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream f(path, std::ios::binary);
  std::string line;
  while (std::getline(f, line)) {
    // Only the carriage return is dropped; trailing blanks and empty lines stay visible to
    // comparisons.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

std::vector<zp::ZONE2ZONERECORD> read_binary_table(const std::string& path) {
  std::vector<zp::ZONE2ZONERECORD> out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  // A missing table gives an empty vector, so check the size before indexing.
  if (!f) return out;
  zp::ZONE2ZONERECORD r;
  while (zp::read_binary(f, r)) out.push_back(r);
  std::fclose(f);
  return out;
}

std::vector<zp::SPECMKTRECORD> read_special_table(const std::string& path) {
  std::vector<zp::SPECMKTRECORD> out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  zp::SPECMKTRECORD r;
  while (zp::read_record(f, r)) out.push_back(r);
  std::fclose(f);
  return out;
}

}  // namespace growth_test
