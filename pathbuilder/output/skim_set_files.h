// The skim set files: skim.csv (CSV skims, or a pointer to the binary skims)
// and, for binary skims, one dictionary and one record file per access type.
#pragma once

#include "common/listings/skim_counts.h"
#include <array>
#include <cstdint>
#include <string>

#include "common/table_dictionary.h"
#include "pathbuilder/control/run_settings.h"
#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/output/output_units.h"

namespace pathbuilder {

// File name stems of the binary skims by access type 1..5.
inline constexpr std::array<const char*, 5> kSkimStem = {"WLK", "KNR", "PNR", "RNK", "RNP"};

inline constexpr int kSkimRecordLength = 116;
inline constexpr int kSkimRecordLengthWithFare = 120;

// The header line of a CSV skim file.
std::string skim_csv_header();

// The dictionary of the binary skim records.
common::TableDictionary skim_dictionary(bool with_fare);
// Its text: line 1 two blanks, line 2 the record length, then the fields.
std::string skim_dictionary_text(bool with_fare);

// Opens the skim set files for the settings; fails through io.
void open_skim_set_files(gtfs::GtfsIo& io, const RUNSETTINGS& s, OutputUnits& units);

// Writes (staged) the record counts of the skims just closed, which the
// skim merge checks the files against, and the line counts of the set's stop
// and trip listings (`listings`: none when the run wrote none); false when it
// cannot.
bool write_skim_counts(const RUNSETTINGS& s, OutputUnits& units,
                       const std::vector<common::listings::skim_counts::Entry>& listings = {});

// One binary skim record, packed little-endian field by field.
struct SKIMRECORD {
  std::int16_t MODE = 0;
  std::string ITAZ, JTAZ;
  float ACC_TIME = 0, XFW_TIME = 0, EGR_TIME = 0, WT1_TIME = 0, WTX_TIME = 0, FG__TIME = 0, BUS_TIME = 0,
        N__BOARD = 0;
  std::array<std::int32_t, 4> ISTOP_NO{}, JSTOP_NO{};
  std::array<std::int16_t, 4> LEGMODE{};
  std::array<std::int32_t, 4> TRIP_NO{};
  std::int16_t PROJECTFLG = 0;
  float FARE = 0;
};
using SkimBytes = std::array<std::uint8_t, kSkimRecordLengthWithFare>;
// Packs the record; the first 116 bytes, or 120 with the fare.
SkimBytes pack_skim_record(const SKIMRECORD& r);

}  // namespace pathbuilder
