/*
 * Collects the transfer records of the feeds into one list and later gives them stop numbers.
 * Reading stores just the coded stop ids, so it doesn't need the stop table; the second step looks
 * those codes up in STOPKEY and must wait until that index is built. Both steps work on t.XFER,
 * whose order is the order of reading.
 */
#include "pathbuilder/gtfs/transfers.h"

#include "pathbuilder/gtfs/feed_file.h"
#include "pathbuilder/gtfs/fixed_format.h"

namespace pathbuilder::gtfs {

void read_transfers(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t) {
  constexpr std::string_view kLabel = "Transfer File";
  for (int k = 1; k <= feed_count(s); ++k) {
    const FeedSettings& fd = feed(s, k);
    std::string path = feed_file_path(fd, "transfers.txt");
    io.message("+Reading Transfers File: " + path.substr(0, 70));
    auto file = open_text_file(io, path);
    // The file is optional: a feed without it, or with an empty one, adds no records and the next
    // feed is read.
    if (!file) continue;
    io.to_report("Processing optional transfers file: " + path);
    if (file->line_count() == 0) continue;
    auto names = header_names(file->line(0), 10);
    int c_from = find_column_prefix_last(names, "FROM_STOP_ID");
    int c_to = find_column_prefix_last(names, "TO_STOP_ID");
    int c_type = find_column_prefix_last(names, "TRANSFER_TYPE");
    int c_min = find_column_prefix_last(names, "MIN_TRANSFER_TIME");
    // An empty transfer_type is the recommended transfer point (0).
    require_columns(io, *file,
                    {{c_from, "***Error: No from_stop_id field in transfers file"},
                     {c_to, "***Error: No to_stop_id field in transfers file"},
                     {c_type, "***Error: No transfer_type field in transfers file", false}});
    // Uses the same column cut and suffix as the reading of stops.txt. If the two differed, the
    // codes would not match the stop index.
    auto code = [&](std::string_view id) {
      IdCode c = code_id(t.longnames, kept_id(id, fd.STOPIDBEGCOL, fd.STOPIDENDCOL), fd.GTFROOTSUFFIXOF);
      if (c.empty()) fail(io, too_many_long_names_message());
      return c;
    };
    for (std::size_t li = 1; li < file->line_count(); ++li) {
      std::string_view line = file->line(li);
      if (is_blank(line)) continue;
      // Checked before the record is built, so the list can reach kMaxTransfers and the next
      // non-blank line ends the load.
      if (t.XFER.size() >= static_cast<std::size_t>(kMaxTransfers))
        fail(io, "***Error: Number of transfer records exceeds program dimensions" +
                     fmt_i(kMaxTransfers, 5));
      TransferRecord x;
      x.from_code = code(io.fieldc(line, c_from).view());
      x.to_code = code(io.fieldc(line, c_to).view());
      x.transfer_type = io.fieldi(line, c_type, kLabel);
      // Without this column the record keeps the default time it was created with.
      if (c_min) x.min_time = io.fieldr(line, c_min, kLabel);
      t.XFER.push_back(std::move(x));
    }
  }
}

// Fills the numbers for the whole list first, then prints it, so the report shows code and number
// side by side. An empty list leaves no heading in the report.
void resolve_transfer_stops(GtfsIo& io, GtfsTables& t) {
  for (TransferRecord& x : t.XFER) {
    x.from_stop = t.STOPKEY.find(x.from_code);
    x.to_stop = t.STOPKEY.find(x.to_code);
  }
  if (t.XFER.empty()) return;
  io.to_report(" Coded Transfer Records");
  io.to_report(" Trnsf FromStopID/number      ToStopID/number      Type Time(Sec)");
  io.to_report(" ===== ===================== ===================== ==== ========");
  for (std::size_t r = 0; r < t.XFER.size(); ++r) {
    const TransferRecord& x = t.XFER[r];
    io.to_report(fmt_i(static_cast<std::int64_t>(r) + 1, 6) + " " + x.from_code + "/" +
                 fmt_i(x.from_stop, 10) + " " + x.to_code + "/" + fmt_i(x.to_stop, 10) +
                 fmt_i(x.transfer_type, 3) + "  " + fmt_f(x.min_time, 8, 2));
  }
}

}  // namespace pathbuilder::gtfs
