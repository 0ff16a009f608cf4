/*
 * Builds the field lists of the trip table and the factors record and stages them as dictionary
 * files. Each MAKE function pairs a name with a layout and hands both to write_dictionary. Fields
 * are added without offsets, so their order and widths have to agree with the records they
 * describe.
 */
#include "model/output/dictionaries.h"

#include "common/text.h"
#include "model/output/trip_records.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/staged_file.h"

namespace tarvo::model {

common::TableDictionary data_out_dictionary(Purpose p) {
  common::TableDictionary d;
  // 10 characters for each of 80 trip and 4 person-trip fields, plus 42 for the key fields, give
  // 882.
  d.record_length = 10 * (kOutOwn * kOutPath * kOutAcc + kOutOwn) + static_cast<int>(kTripHeadLength);
  d.add("CITYCODE", 'C', 3, 12);
  d.add("Blank1", 'C', 1, 12);
  d.add("PZONE", 'C', 12, 12);
  d.add("AZONE", 'C', 12, 12);
  d.add("PDIST", 'I', 3, 3);
  d.add("ADIST", 'I', 3, 3);
  d.add("AutoDist", 'R', 8, 8, 2);
  const std::string purp(OUTPURPNAME(p));
  // Access varies fastest, then path, then ownership, although the name is put together as
  // purpose, access, ownership, path.
  for (Own o : each(Own::Zero, Own::All))
    for (Path h : each(Path::FGO, Path::AllFG))
      for (Access a : each(Access::Walk, Access::All))
        d.add(purp + std::string(OUTACCNAME(a)) + std::string(OUTOWNNAME(o)) + std::string(OUTPATHNAME(h)), 'R', 10,
              10, 2);
  for (Own o : each(Own::Zero, Own::All)) d.add(purp + std::string(OUTOWNNAME(o)) + "ToTrp", 'R', 10, 10, 2);
  return d;
}

common::TableDictionary factor_out_dictionary() {
  common::TableDictionary d;
  // 27 key bytes, 108 factors of 4 bytes and 108 flags of 1 byte: 27 + 432 + 108 = 567. Being a
  // literal, it must be changed by hand along with the fields.
  d.record_length = 567;
  d.add("CITYCODE", 'C', 3, 12);
  d.add("PZONE", 'C', 12, 12);
  d.add("AZONE", 'C', 12, 12);
  const auto stem = [](Path h, Access a, Own o) {
    return std::string(OUTPATHNAME(h)) + std::string(OUTACCNAME(a)) + std::string(OUTOWNNAME(o));
  };
  for (Path h : each(Path::FGO, Path::BUS))
    for (Access a : each(Access::Walk, Access::PNR))
      for (Own o : each(Own::Zero, Own::TwoPlus))
        for (const char* end : {"P1", "P2", "O1", "O2"}) {
          // The digit of the ending picks the format: P1 and O1 get 8 and 2, P2 and O2 get 10 and
          // 4.
          const bool first = end[1] == '1';
          d.add(stem(h, a, o) + end, 'F', 4, first ? 8 : 10, first ? 2 : 4);
        }
  // The same nesting as for the factors, so the nth flag belongs to the nth factor and carries its
  // name behind FLG.
  for (Path h : each(Path::FGO, Path::BUS))
    for (Access a : each(Access::Walk, Access::PNR))
      for (Own o : each(Own::Zero, Own::TwoPlus))
        for (const char* end : {"P1", "P2", "O1", "O2"}) d.add("FLG" + stem(h, a, o) + end, 'I', 1, 2, 0);
  return d;
}

std::string data_out_dictionary_name(const std::string& stem, Purpose p, std::string_view code) {
  return common::trim(stem) + std::string(OUTPURPNAME(p)) + std::string(code) + ".dct";
}

std::string factor_out_dictionary_name(const std::string& stem, Purpose p, std::string_view suffix) {
  return common::trim(stem) + std::string(OUTPURPNAME(p)) + std::string(suffix) + "factors.dcb";
}

namespace {

void write_dictionary(platform::StagingSet& staged, const RunMessages& say, const std::string& name,
                      const common::TableDictionary& d) {
  // The cause is looked up under the same native path the text was staged with, while the message
  // shows the name as built.
  if (!write_staged_text(staged, platform::native_path(name), common::format_table_dictionary(d)))
    say.error(platform::with_cause("Unable to open output data dictionary file: " + name,
                                   staged.error_of(platform::native_path(name))));
}

}  // namespace

void MAKEDATAOUTDCT(platform::StagingSet& staged, const std::string& stem, const RunMessages& say, Purpose p,
                    std::string_view code) {
  write_dictionary(staged, say, data_out_dictionary_name(stem, p, code), data_out_dictionary(p));
}

void MAKEFACTOUTDCB(platform::StagingSet& staged, const std::string& stem, const RunMessages& say, Purpose p,
                    std::string_view suffix) {
  write_dictionary(staged, say, factor_out_dictionary_name(stem, p, suffix), factor_out_dictionary());
}

}  // namespace tarvo::model
