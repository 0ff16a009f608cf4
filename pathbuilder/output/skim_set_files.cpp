/*
 * Prepares the skim output of a run: it opens the files, describes their columns, packs single
 * records and writes the record counts. SKIMFORMAT 1 puts all skims into skim.csv; otherwise
 * skim.csv is only an index of one binary file per access type, each with a dictionary. The files
 * opened here stay under temporary names until OutputUnits::commit_skims puts them in place.
 * skim_dictionary and pack_skim_record describe the same layout in two places and must change
 * together.
 */
#include "pathbuilder/output/skim_set_files.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/binary_record.h"
#include "common/fortran_format.h"
#include "common/listings/skim_counts.h"
#include "common/text.h"
#include "platform/staged_file.h"

namespace pathbuilder {

namespace {

// The message goes to the report before the report is closed, and fail is then told not to use it.
[[noreturn]] void skim_open_failed(gtfs::GtfsIo& io, OutputUnits& units, const std::string& name) {
  const std::string msg = "Unable to open skim file:" + name;
  io.to_report(msg);
  units.report.close();
  gtfs::fail(io, msg, {.report = false});
}

}  // namespace

// Gives 83 columns: 21 fixed ones, five legs of 7, 4 for stations and origin, eight stops of 2,
// and 7 at the end. Code that writes rows has to keep this order.
std::string skim_csv_header() {
  std::string h =
      "AccessType,TAZ_i,TAZ_j,access_time,xfer_walk,egress_walk,wait_1,wait_xfer,ivtt,ivttTRAM,ivttMETRO,"
      "ivttRAIL,ivttBUS,ivttFERRY,ivttCABLECAR,ivttGONDOLA,ivttFUNICULAR,ivttOTHER,n_board,early_time,modes";
  for (int k = 1; k <= 5; ++k) {
    const std::string d = std::to_string(k);
    h += ",RouteType" + d + ",RouteID" + d + ",TripID" + d + ",IStopID" + d + ",JStopID" + d + ",PeriodTrips" + d +
         ",DailyTrips" + d;
  }
  h += ",FirstStation,LastStation,OrgLat,OrgLon";
  for (int k = 1; k <= 8; ++k) h += ",Stop" + std::to_string(k) + "Lat,Stop" + std::to_string(k) + "Lon";
  h += ",DestLat,DestLon,ODDist,PathDist,CircFactor,DollarSign,Fare";
  return h;
}

// The order of the add calls is the order of the fields in the record. Stop numbers alternate
// between ISTOP and JSTOP for each leg, whereas modes and trips come as blocks of four.
common::TableDictionary skim_dictionary(bool with_fare) {
  common::TableDictionary d;
  d.title = "  ";
  d.add("MODE", 'I', 2, 10);
  d.add("ITAZ", 'C', 12, 10);
  d.add("JTAZ", 'C', 12, 10);
  for (const char* n : {"ACC_TIME", "XFW_TIME", "EGR_TIME", "WT1_TIME", "WTX_TIME", "FG__TIME", "BUS_TIME",
                        "N__BOARD"})
    d.add(n, 'F', 4, 8, 2);
  for (int k = 1; k <= 4; ++k) {
    char n[16];
    std::snprintf(n, sizeof n, "ISTOP_NO-%02d", k);
    d.add(n, 'I', 4, 10);
    std::snprintf(n, sizeof n, "JSTOP_NO-%02d", k);
    d.add(n, 'I', 4, 10);
  }
  for (int k = 1; k <= 4; ++k) d.add("MODE-0" + std::to_string(k), 'I', 2, 2);
  for (int k = 1; k <= 4; ++k) d.add("TRIP_NO-0" + std::to_string(k), 'I', 4, 10);
  d.add("PROJECTFLG", 'I', 2, 10);
  if (with_fare) d.add("FARE", 'F', 4, 8, 2);
  // Taken from the end of the last field, so the optional fare is included when present.
  d.record_length = d.end();
  return d;
}

std::string skim_dictionary_text(bool with_fare) { return common::format_table_dictionary(skim_dictionary(with_fare)); }

void open_skim_set_files(gtfs::GtfsIo& io, const RUNSETTINGS& s, OutputUnits& units) {
  const std::string prefix = common::rtrim(s.OUTPUTPREFIX);
  const std::string csv = prefix + "skim.csv";
  // A run killed earlier left its skims under temporary names.
  platform::remove_staged_leftovers(csv);
  // Goes through every stem, not just the access types of this run, so leftovers of an earlier run
  // with a wider range go too.
  for (const char* stem : kSkimStem)
    for (const char* end : {"skim.dcb", "skim.bin"}) platform::remove_staged_leftovers(prefix + stem + end);
  platform::remove_staged_leftovers(prefix + std::string(common::listings::skim_counts::kSuffix));
  // Every skim file is written under a temporary name and put in place at
  // the end of a complete run: a failed run leaves the previous skims.
  if (!units.skimcsv.open_staged(csv)) skim_open_failed(io, units, csv);
  // The file stays open here, as the skim rows are still to follow the header.
  if (s.SKIMFORMAT == 1) {
    units.skimcsv.line(skim_csv_header());
    return;
  }
  units.skimcsv.line(" Skims contained in binary files organized by access mode");
  // Both limits must lie within 1 to 5, since a - 1 indexes the arrays of five units.
  for (int a = s.ACCESSTYPELOW; a <= s.ACCESSTYPEHIGH; ++a) {
    const std::string stem = prefix + kSkimStem[a - 1] + "skim";
    const std::string dcb = stem + ".dcb", bin = stem + ".bin";
    platform::StagedFile& d = units.skimdcb[static_cast<std::size_t>(a - 1)];
    const std::string text = skim_dictionary_text(s.FAREGIVEN);
    // A short write or a failed close counts as a failure to open, so an incomplete dictionary
    // ends the run.
    if (!d.open(dcb) || std::fwrite(text.data(), 1, text.size(), d.get()) != text.size() || !d.close())
      skim_open_failed(io, units, dcb);
    units.skimcsv.line(common::format_i(a, 5) + ": " + bin);
    if (!units.skimbin[a - 1].open_staged(bin)) skim_open_failed(io, units, bin);
  }
  // The index is complete at this point, though still under its temporary name.
  units.skimcsv.close();
}

bool write_skim_counts(const RUNSETTINGS& s, OutputUnits& units,
                       const std::vector<common::listings::skim_counts::Entry>& listings) {
  namespace counts = common::listings::skim_counts;
  std::vector<counts::Entry> entries;
  if (s.SKIMFORMAT == 1) {
    // The header line is no skim record.
    entries.push_back({"skim.csv", std::max<std::int64_t>(0, units.skimcsv.lines() - 1)});
  } else {
    // The binary files have no header, so bytes divided by record length is the count: 1200 bytes
    // are 10 records of 120 with fare.
    const std::uint64_t length = s.FAREGIVEN ? kSkimRecordLengthWithFare : kSkimRecordLength;
    for (int a = std::max(1, s.ACCESSTYPELOW); a <= std::min(5, s.ACCESSTYPEHIGH); ++a)
      entries.push_back({std::string(kSkimStem[static_cast<std::size_t>(a - 1)]) + "skim.bin",
                         static_cast<std::int64_t>(units.skimbin[static_cast<std::size_t>(a - 1)].written() / length)});
  }
  entries.insert(entries.end(), listings.begin(), listings.end());
  const std::string text = counts::format(entries);
  platform::StagedFile& f = units.skimcount;
  // Leaves the file closed but not yet in place; false means that it could not be opened, written
  // in full or closed.
  return f.open(common::rtrim(s.OUTPUTPREFIX) + std::string(counts::kSuffix)) &&
         std::fwrite(text.data(), 1, text.size(), f.get()) == text.size() && f.close();
}

SkimBytes pack_skim_record(const SKIMRECORD& r) {
  SkimBytes b{};
  common::Bytes out(b);
  common::put_i16(out, 0, r.MODE);
  common::put_text(out, 2, 12, r.ITAZ);
  common::put_text(out, 14, 12, r.JTAZ);
  // Mode (2 bytes) and two zone names (12 each) end at 26. The eight floats then run to 58, the
  // stop pairs to 90, the leg modes to 98, the trips to 114 and the project flag to 116.
  std::size_t at = 26;
  for (float v : {r.ACC_TIME, r.XFW_TIME, r.EGR_TIME, r.WT1_TIME, r.WTX_TIME, r.FG__TIME, r.BUS_TIME, r.N__BOARD}) {
    common::put_f32(out, at, v);
    at += 4;
  }
  for (int k = 0; k < 4; ++k) {
    common::put_i32(out, at, r.ISTOP_NO[k]);
    common::put_i32(out, at + 4, r.JSTOP_NO[k]);
    at += 8;
  }
  for (int k = 0; k < 4; ++k, at += 2) common::put_i16(out, at, r.LEGMODE[k]);
  for (int k = 0; k < 4; ++k, at += 4) common::put_i32(out, at, r.TRIP_NO[k]);
  common::put_i16(out, at, r.PROJECTFLG);
  at += 2;
  // Always packed, and last, so the first 116 bytes are the same whether or not the run has fares.
  common::put_f32(out, at, r.FARE);
  return b;
}

// Stops the build if the length constants no longer match the offsets used in pack_skim_record.
static_assert(kSkimRecordLength == 116 && kSkimRecordLengthWithFare == kSkimRecordLength + 4);

}  // namespace pathbuilder
