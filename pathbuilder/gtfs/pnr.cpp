/*
 * Turns the rows of each feed's pnr.txt into stop records appended to the shared stop table. The
 * header row is matched to columns first; then each nonblank row takes the next table position,
 * which also forms its id. Stop numbers and the facility count run on from feed to feed. A feed
 * whose file does not open, or is empty, adds no stops.
 */
#include "pathbuilder/gtfs/pnr.h"

#include "pathbuilder/gtfs/feed_file.h"
#include "pathbuilder/gtfs/fixed_format.h"

namespace pathbuilder::gtfs {

void read_pnr_facilities(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t) {
  constexpr std::string_view kLabel = "PNR File";
  for (int k = 1; k <= feed_count(s); ++k) {
    const FeedSettings& fd = feed(s, k);
    std::string path = feed_file_path(fd, "pnr.txt");
    io.message("+Reading PNR File: " + path.substr(0, 70));
    auto file = open_text_file(io, path);
    if (file) {
      io.to_report("Processing PNR file: " + path);
    }
    if (file && file->line_count() > 0) {
      auto names = header_names(file->line(0), 10);
      int c_name = find_column_prefix_last(names, "PNRNAME");
      int c_lat = find_column_prefix_last(names, "LATITUDE");
      int c_lon = find_column_prefix_last(names, "LONGITUDE");
      int c_type = find_column_prefix_last(names, "PNRTYPE");
      int c_cost = find_column_prefix_last(names, "PNRCOST");
      require_columns(io, *file,
                      {{c_name, "***Error: No PNRName field in pnr file", false},
                       {c_lat, "***Error: No latitude field in pnr file"},
                       {c_lon, "***Error: No longitude field in pnr file"},
                       {c_type, "***Error: No PNRType field in pnr file"}});
      for (std::size_t li = 1; li < file->line_count(); ++li) {
        std::string_view line = file->line(li);
        if (is_blank(line)) continue;
        ++t.pnr_count;
        if (t.STOP.size() >= static_cast<std::size_t>(kMaxStops))
          fail(io, "***Error: Number of stops exceeds program dimensions" + fmt_i(kMaxStops, 5));
        StopRecord st;
        // Stop numbers count from 1, so the new number is the table size before the append plus
        // one: with 1200 stops present this row becomes stop 1201. The id is built from it, so two
        // facilities never share an id.
        const auto number = static_cast<std::int64_t>(t.STOP.size()) + 1;
        st.stop_id = "PNR" + fmt_i(number, 6) + "^";
        st.stop_name = name_field("PNR" + io.fieldc(line, c_name).str(), 40);
        st.stop_desc = st.stop_name;
        st.stop_lat = io.fieldr(line, c_lat, kLabel);
        st.stop_lon = io.fieldr(line, c_lon, kLabel);
        st.stop_pnrtype = io.fieldi(line, c_type, kLabel);
        // Column 0 means the header lacks the field; the cost then keeps the record's default.
        if (c_cost) st.stop_pnrcost = io.fieldr(line, c_cost, kLabel);
        st.gtfs_set = k;
        // A zero coordinate is only reported; the stop is still appended.
        if (st.stop_lat == 0.0f || st.stop_lon == 0.0f)
          io.to_report("***Unread lat or lon for stop (PNR) record " + fmt_i(number, 5) + "-(" +
                       std::string(trim(line)) + ")");
        t.STOP.push_back(std::move(st));
      }
    }
    io.to_report(" number of PNR links processed: " + fmt_i(t.pnr_count, 4));
  }
}

}  // namespace pathbuilder::gtfs
