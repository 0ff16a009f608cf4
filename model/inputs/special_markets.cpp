/*
 * Reads the calibration-year and horizon-year special market files, sums their trips and prints a
 * summary for both years. While reading the calibration file it also stages three mode-share
 * files, one per purpose, with a zero-filled record for each zone pair, and writes a dictionary
 * for each. The loop over the years fills SpecialMarketInputs, which the report and the final
 * calibration check then use. Failures on the files throw InputError with ProgramEnd.
 */
#include "model/inputs/special_markets.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "common/binary_record.h"
#include "common/fields.h"
#include "common/fortran_format.h"
#include "common/table_dictionary.h"
#include "common/text.h"
#include "common/zonepair/special_market_record.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tarvo::model {

namespace {

// Indexed by purpose - 1, and in the same order as the purposes within the record's values and the
// report's columns.
constexpr std::string_view kPurposeCodes[] = {"HBW", "HBO", "NHB"};
constexpr std::string_view kOwnLabels[] = {"0 car HH   ", "1 car HH   ", "2+ car HH  "};
// Two keys of 12 bytes and six 4-byte reals: 24 + 24 = 48. The dictionary and the record written
// below must both add up to this.
constexpr std::size_t kModeShareRecordLength = 48;

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A zone is marked by '$' as the sixth character of its key.
bool marked(const std::array<char, 12>& key) { return key[5] == '$'; }

common::TableDictionary mode_share_dictionary(int p) {
  common::TableDictionary d;
  d.title = " ";
  d.record_length = static_cast<int>(kModeShareRecordLength);
  d.add("PZONE", 'C', 12, 12, 0);
  d.add("AZONE", 'C', 12, 12, 0);
  const std::string code(kPurposeCodes[static_cast<std::size_t>(p - 1)]);
  // The kind is the outer loop, so the fields run TrnHBW0 to TrnHBW2 and then TotHBW0 to TotHBW2.
  // The special market values instead pair transit and total for each ownership class.
  for (const char* kind : {"Trn", "Tot"})
    for (int o = 0; o < 3; ++o) d.add(kind + code + std::to_string(o), 'F', 4, 8, 5);
  return d;
}

}  // namespace

// Purpose must be 1 to 3, as it indexes the code table directly. Stem "run" and purpose 2 give
// "runMSHBO.bin".
std::string mode_share_name(const std::string& stem, int purpose) {
  return common::trim(stem) + "MS" + std::string(kPurposeCodes[static_cast<std::size_t>(purpose - 1)]) + ".bin";
}
std::string mode_share_dictionary_name(const std::string& stem, int purpose) {
  return common::trim(stem) + "MS" + std::string(kPurposeCodes[static_cast<std::size_t>(purpose - 1)]) + ".dcb";
}

void setup_special_markets(const SpecialMarketSettings& s, SpecialMarketInputs& out, int& NCALDISTCONST,
                           const InputSink& sink) {
  // Starts from empty results, so the sums and record counts of an earlier call cannot add to this
  // one.
  out = SpecialMarketInputs{};
  const std::string type = common::trim(common::UPPER(s.type));
  // The market needs both the option and a type other than NONE. When it is off, the function
  // returns early and leaves NCALDISTCONST untouched.
  out.on = s.option_on && type != "NONE";
  if (!out.on) {
    sink.line("");
    sink.line("Special Market File: NONE");
    sink.line(" ");
    return;
  }
  out.SPECIALMKTSFILENAME = s.file_names;
  out.stem = s.stem;
  // A blank second or third name falls back to the first file, so a single name serves for all. In
  // that case the same file is read twice below and both summaries show the same sums.
  if (common::trim(out.SPECIALMKTSFILENAME[1]).empty()) out.SPECIALMKTSFILENAME[1] = out.SPECIALMKTSFILENAME[0];
  if (common::trim(out.SPECIALMKTSFILENAME[2]).empty()) out.SPECIALMKTSFILENAME[2] = out.SPECIALMKTSFILENAME[0];
  sink.line("");
  sink.line("Special Market File--Calibration Year: " + out.SPECIALMKTSFILENAME[0]);
  sink.line("");
  sink.line("Special Market File--Horizon Year:     " + out.SPECIALMKTSFILENAME[1]);

  for (int k = 1; k <= 2; ++k) {
    const std::string& name = out.SPECIALMKTSFILENAME[static_cast<std::size_t>(k - 1)];
    const std::string path = platform::find_input(common::trim(name));
    File in(platform::file_exists(path) ? std::fopen(path.c_str(), "rb") : nullptr);
    if (!in) throw InputError(" input special market .bin file not found: " + name, InputEnd::ProgramEnd);
    // A file that ends inside a record was cut short: its last pair would be lost.
    if (platform::file_status(path).size % static_cast<std::int64_t>(common::zonepair::kSpecMktRecordLength) != 0)
      throw InputError(" input special market .bin file is cut short: " + common::trim(name), InputEnd::ProgramEnd);
    // The mode-share files are staged with the run's outputs; the passes
    // read them under their temporary names.
    std::array<platform::StagedFile*, 3> shares{};
    // Only the calibration pass creates the mode-share files; the horizon pass leaves shares null
    // and must not touch them.
    if (k == 1) {
      for (int p = 1; p <= 3; ++p) {
        const std::string dct = platform::native_path(mode_share_dictionary_name(out.stem, p));
        if (!platform::write_staged_text(*s.staging, dct, common::format_table_dictionary(mode_share_dictionary(p))))
          throw InputError(" special market MS .dcb file not created: " + mode_share_dictionary_name(out.stem, p),
                           InputEnd::ProgramEnd);
      }
      for (int p = 1; p <= 3; ++p) {
        const std::string bin = platform::native_path(mode_share_name(out.stem, p));
        shares[static_cast<std::size_t>(p - 1)] = s.staging->open(bin);
        if (!shares[static_cast<std::size_t>(p - 1)])
          throw InputError(" special market MS .bin file not found: " + mode_share_name(out.stem, p), InputEnd::ProgramEnd);
      }
    }
    // These references lead into out, so the sums and the count of this year build up there
    // directly.
    auto& sums = out.SPECIALMARKETSSUM[0][static_cast<std::size_t>(k - 1)];
    std::int64_t& count = out.NSPECRECORDS[static_cast<std::size_t>(k - 1)];
    common::zonepair::SPECMKTRECORD r;
    while (common::zonepair::read_record(in.get(), r)) {
      ++count;
      // SPECIAL accepts a pair with either zone marked, while TYPE2 SPEC and INCREMENTAL need
      // both. With P marked and A not, the pair counts for SPECIAL alone. Any other type counts no
      // pair.
      bool counts = false;
      if (type == "SPECIAL") counts = marked(r.P_ZONE) || marked(r.A_ZONE);
      else if (type == "TYPE2 SPEC" || type == "INCREMENTAL") counts = marked(r.P_ZONE) && marked(r.A_ZONE);
      // The values are zeroed instead of the record being skipped, so the pair still enters the
      // record count and still gets its mode-share records.
      if (!counts) r.VALUES.fill(0.0f);
      for (int i = 0; i < kSpecialMarketValues; ++i)
        sums[static_cast<std::size_t>(i)] =
            static_cast<float>(sums[static_cast<std::size_t>(i)] + r.VALUES[static_cast<std::size_t>(i)]);
      if (k == 1) {
        std::array<unsigned char, kModeShareRecordLength> rec{};
        common::put_text(rec, 0, 12, std::string_view(r.P_ZONE.data(), 12));
        common::put_text(rec, 12, 12, std::string_view(r.A_ZONE.data(), 12));
        // The six shares go to offsets 24, 28 and so on to 44, filling the record to 48 bytes.
        // They start as zeros.
        for (int v = 0; v < 6; ++v) common::put_f32(rec, 24 + 4 * static_cast<std::size_t>(v), 0.0f);
        // All three files receive the same record, so record n of each belongs to pair n of the
        // calibration file. Skipping a pair would shift those after it.
        for (platform::StagedFile* f : shares)
          if (std::fwrite(rec.data(), 1, rec.size(), f->get()) != rec.size())
            throw InputError(" special market MS .bin file not found: " + mode_share_name(out.stem, 1), InputEnd::ProgramEnd);
      }
    }
    if (k == 1) {
      for (int p = 1; p <= 3; ++p) {
        // Closing is checked as well, because buffered data may fail to reach the disk only at
        // this point.
        if (!shares[static_cast<std::size_t>(p - 1)]->close())
          throw InputError(" special market MS .bin file not found: " + mode_share_name(out.stem, p), InputEnd::ProgramEnd);
      }
    }
  }

  for (int j = 1; j <= 2; ++j) {
    sink.line(" ");
    if (j == 1) {
      sink.line("Summary of Special Market Trips for Calibration Year: " + common::format_a(s.calibration_year_name, 9));
    } else {
      sink.line("Summary of Special Market Trips for Application Year: " + common::format_a(s.application_year_name, 9) +
                " (Original input file--will be updated for Tables with Zero Total Trips " +
                common::format_a(s.application_year_name, 9));
    }
    sink.line("Records read:" + common::format_i(out.NSPECRECORDS[static_cast<std::size_t>(j - 1)], 8));
    sink.line("            --------HBW-------  --------HBO-------- --------NHB--------");
    sink.line("Autos Owned   Transit   Total    Transit    Total    Transit   Total");
    sink.line("=========== ========= ========= ========= ========= ========= =========");
    const auto& sums = out.SPECIALMARKETSSUM[0][static_cast<std::size_t>(j - 1)];
    for (int o = 1; o <= 3; ++o) {
      std::string line(kOwnLabels[static_cast<std::size_t>(o - 1)]);
      for (int p = 1; p <= 3; ++p) {
        // Values run by purpose, then ownership, then transit and total. HBO (p = 2) with 2+ cars
        // (o = 3) gives 6 + 4 = 10, so transit is at 10 and the total at 11.
        const std::size_t at = static_cast<std::size_t>(6 * (p - 1) + 2 * (o - 1));
        // Sums are truncated to whole trips, not rounded.
        line += common::format_i(static_cast<std::int64_t>(std::trunc(sums[at])), 10);
        line += common::format_i(static_cast<std::int64_t>(std::trunc(sums[at + 1])), 10);
      }
      sink.line(line);
    }
  }
  // Transit trips without totals need the two extra calibration steps.
  if (NCALDISTCONST == 9) {
    // The calibration year alone decides this; the horizon sums are not looked at.
    const auto& sums = out.SPECIALMARKETSSUM[0][0];
    // The nine cells are three purposes by three ownership classes, with transit at 2c and the
    // total at 2c + 1. One cell with transit above zero and a total of zero is enough to raise 9
    // to 11, so the search stops there.
    for (std::size_t c = 0; c < 9; ++c)
      if (sums[2 * c] > 0.0 && sums[2 * c + 1] == 0.0) {
        NCALDISTCONST = 11;
        break;
      }
  }
  sink.line(" ");
}

}  // namespace tarvo::model
