// The field lists of both forms, generated from the groups in record order;
// each start is the sum of the widths before it plus one.
#include <string>

#include "common/zonepair/zone2zone_record.h"

namespace common::zonepair {
namespace {

// Order is fixed: entry i names INFLOAT1 value i, so A_EMP_SQ_MILE at position 10 and JTW_NM_0 at
// 16 must agree with the constants in namespace fi.
const char* const kZoneData[32] = {
    "P_ANY_STA_DIST", "P_PNR_STA_DIST", "A_ANY_STA_DIST", "A_PNR_STA_DIST", "P_ZONE_AREA",
    "A_ZONE_AREA", "P_ZONE_BLOCKS", "A_ZONE_BLOCKS", "P_ZONE_PEF", "A_ZONE_PEF",
    "A_EMP_SQ_MILE", "CTPP_RES_WRKRS_0", "CTPP_RES_WRKRS_1", "CTPP_RES_WRKRS_2",
    "CTPP_RES_WRKRS_All", "CTPP_EMPLOYMENT", "JTW_NM_0", "JTW_NM_1", "JTW_NM_2", "JTW_NM_ALL",
    "JTW_Auto_0", "JTW_Auto_1", "JTW_Auto_2", "JTW_Auto_ALL", "JTW_TRN_0", "JTW_TRN_1",
    "JTW_TRN_2", "JTW_TRN_ALL", "JTW_All_0", "JTW_All_1", "JTW_All_2", "JTW_All_ALL"};
const char* const kYears[8] = {"AutoDistCurrent", "AutoTimeCurrent", "AutoDistOpening",
                               "AutoTimeOpening", "AutoDist10yr",    "AutoTime10yr",
                               "AutoDist20yr",    "AutoTime20yr"};
// Indexed by measure number less one. Slot 0 is null because measure 1 takes its name from the
// access mode, and add_reals never reads that slot.
const char* const kMeasures[9] = {nullptr,       "Xfer_Time",     "Egrs_Time",
                                  "Wait1_Time",  "WaitX_Time",    "FG_IVTT_Time",
                                  "Bus_IVTT_Time", "Boardings",   "Fare"};
const char* const kPeriod[2] = {"Peak", "Off-Peak"};
const char* const kAccess[3] = {"Walk", "KNR", "PNR"};
const char* const kPath3[3] = {"TRN", "FG", "BS"};
const char* const kPath2[3] = {"TR", "FG", "BS"};

// Collects fields while keeping the start column of the following one. The five keys take 8 + 12 +
// 4 + 12 + 4 = 40 positions, so next is 41 when the first real is added, the same value
// byte_of_float(0) and text_column_of_float(0) give.
struct Builder {
  std::vector<DictionaryField> fields;
  int next = 1;
  void add(std::string name, char type, int width, int display, int decimals) {
    fields.push_back({std::move(name), type, next, width, display, decimals});
    next += width;
  }
};

void add_keys(Builder& b, int zone_display) {
  b.add("CITY_CODE", 'C', 8, 8, 0);
  b.add("P_ZONE", 'C', 12, zone_display, 0);
  b.add("P_DISTRICT", 'I', 4, 5, 0);
  b.add("A_ZONE", 'C', 12, zone_display, 0);
  b.add("A_DISTRICT", 'I', 4, 5, 0);
}

// Adds the 196 reals: 32 zone values, 2 auto skims and 3 * 2 * 3 * 9 = 162 transit skims. The loop
// nesting has to match fi::skim(). For p=1, s=0, a=2, m=7 that gives 34 + 54 + 18 + 6 = 112, named
// Bus_IVTT_Time_Peak_PNR-FG.
void add_reals(Builder& b, char type, int width) {
  for (const char* n : kZoneData) b.add(n, type, width, 8, 2);
  b.add("SKIM_AUTO_DIST", type, width, 8, 2);
  b.add("SKIM_AUTO_TIME", type, width, 8, 2);
  for (int p = 0; p < 3; ++p)
    for (int s = 0; s < 2; ++s)
      for (int a = 0; a < 3; ++a)
        for (int m = 1; m <= 9; ++m) {
          std::string word = m == 1 ? (a == 0 ? "Walk_Time" : "Drive_Time") : kMeasures[m - 1];
          b.add(word + "_" + kPeriod[s] + "_" + kAccess[a] + "-" + kPath3[p], type, width, 8, 2);
        }
}

// Follows the order in which pack_binary writes. Reals end at byte 824, stop numbers start at 825,
// trip numbers at 1401, years at 1689 and flags at 1721, ending at 1756. Reordering a group here
// without changing the packing would make the dictionary describe the wrong bytes.
std::vector<DictionaryField> build_binary() {
  Builder b;
  add_keys(b, 11);
  add_reals(b, 'F', 4);
  for (int p = 0; p < 3; ++p)
    for (int s = 0; s < 2; ++s)
      for (int a = 0; a < 3; ++a)
        for (int n = 1; n <= 4; ++n)
          for (int e = 0; e < 2; ++e) {
            // The spelling differs for the third path type, so a search for these names has to
            // respect case.
            std::string mid = p == 2 ? "_STOPNO_" : "_StopNO_";
            b.add(std::string(e == 0 ? "I" : "J") + mid + std::to_string(n) + "_" + kPeriod[s] + "_" +
                      kAccess[a] + "_" + kPath2[p],
                  'I', 4, 8, 0);
          }
  for (int p = 0; p < 3; ++p)
    for (int s = 0; s < 2; ++s)
      for (int a = 0; a < 3; ++a)
        for (int n = 1; n <= 4; ++n)
          b.add("TRIPNO_" + std::to_string(n) + "_" + kPeriod[s] + "_" + kAccess[a] + "-" + kPath3[p], 'I', 4,
                8, 0);
  for (const char* n : kYears) b.add(n, 'F', 4, 8, 2);
  const char* pk[2] = {"PK", "OP"};
  const char* acc[3] = {"WLK", "KNR", "PNR"};
  for (int p = 0; p < 3; ++p)
    for (int s = 0; s < 2; ++s)
      for (int a = 0; a < 3; ++a)
        b.add(std::string("ProjectFlg_") + pk[s] + "_" + acc[a] + "-" + kPath3[p], 'I', 2, 8, 2);
  return b.fields;
}

// Only the first two path types have stop ids here, 2 * 2 * 3 * 4 * 2 = 96 fields from column
// 1609. parse_text looks up a failing field's name by its index in this list, so its order must
// stay that of the text record.
std::vector<DictionaryField> build_text() {
  Builder b;
  add_keys(b, 12);
  add_reals(b, 'R', 8);
  for (int p = 0; p < 2; ++p)
    for (int s = 0; s < 2; ++s)
      for (int a = 0; a < 3; ++a)
        for (int n = 1; n <= 4; ++n)
          for (int e = 0; e < 2; ++e)
            b.add(std::string(e == 0 ? "I" : "J") + "_StopID_" + std::to_string(n) + "_" + kPeriod[s] + "_" +
                      kAccess[a] + "_" + kPath2[p],
                  'C', 10, 2, -1);
  for (const char* n : kYears) b.add(n, 'R', 8, 8, 2);
  return b.fields;
}

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference.
const std::vector<DictionaryField>& binary_fields() {
  static const std::vector<DictionaryField> f = build_binary();
  return f;
}

const std::vector<DictionaryField>& text_fields() {
  static const std::vector<DictionaryField> f = build_text();
  return f;
}

// The first field gives "CITY_CODE",C,1,8,0,8,0,,"","",,"Blank" and then the optional comma. With
// negative decimals the number and one comma are left out, so a stop-id line has one item fewer.
std::string dictionary_line(const DictionaryField& f, bool trailing_comma) {
  std::string s = "\"" + f.name + "\"," + f.type + "," + std::to_string(f.start) + "," +
                  std::to_string(f.width) + ",0," + std::to_string(f.display_width) + ",";
  if (f.decimals >= 0) s += std::to_string(f.decimals);
  s += f.decimals >= 0 ? ",,\"\",\"\",,\"Blank\"" : ",\"\",\"\",,\"Blank\"";
  if (trailing_comma) s += ",";
  return s;
}

std::vector<std::string> dictionary_lines(TableForm form) {
  const auto& fields = form == TableForm::Binary ? binary_fields() : text_fields();
  std::vector<std::string> lines;
  lines.reserve(fields.size() + 2);
  lines.emplace_back(" ");
  lines.push_back(form == TableForm::Binary ? std::to_string(kBinaryRecordLength)
                                            : std::to_string(kTextRecordLength));
  // Only the first 36 fields, the five keys and zone values 0 to 30, end in a comma; JTW_All_ALL
  // is the first without one.
  for (std::size_t i = 0; i < fields.size(); ++i) lines.push_back(dictionary_line(fields[i], i < 36));
  return lines;
}

}  // namespace common::zonepair
