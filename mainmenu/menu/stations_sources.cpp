// Step 6, "Specify Station Locations": where the station list comes from
// (the planner's station inputs, the existing shapefile with the stops of the
// GTFS tests it lacks, the GTFS tests alone, or the nation-wide template),
// the planner's confirmations, and the hand-over to the writer and the GIS.
#include <algorithm>
#include <fstream>

#include "common/text.h"
#include "mainmenu/menu/stations.h"
#include "platform/byte_order.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tarvomenu {

namespace ui = platform::ui;

namespace stations {

namespace {

// Begins with a blank because it is joined straight onto the end of a question.
constexpr const char* kGtfsNote =
    " Note: This requires that GTFS has previously been checked in Step 5a. If you need to run GTFS checks, click "
    "cancel and come back later.";

// Gives back all three answers, since callers treat them differently: in the offers to create a
// file from the station inputs or from GTFS, No moves on to the next source while Cancel ends the
// step. The text is cut to the box's length first.
ui::Answer ask_yes_no_cancel(const std::string& text) {
  return ui::backend().message_box("Question", cut(text, kBoxTextLength), ui::Icon::Question,
                                   ui::Buttons::YesNoCancel);
}

// Cuts a fixed field out of a listing line. first counts from 1, as in a column ruler, and the
// result is padded to width, so fields can be joined into a record with fixed offsets. The size
// test keeps substr from throwing on a line that ends before the field; such a line gives blanks.
std::string columns(const std::string& line, std::size_t first, std::size_t width) {
  return common::pad(first - 1 < line.size() ? line.substr(first - 1, width) : std::string(), width);
}

// As columns(), but a UTF-8 character that the last column cuts in two is
// left out whole, so that the name stays valid text.
std::string whole_characters(const std::string& line, std::size_t first, std::size_t width) {
  std::string s = columns(line, first, width);
  // 0-based index of the first byte after the field. A UTF-8 continuation byte (10xxxxxx) there
  // means that the field's last character was cut.
  const std::size_t next = first - 1 + width;
  if (next < line.size() && (static_cast<unsigned char>(line[next]) & 0xC0) == 0x80) {
    // Steps back over the continuation bytes, then drops the lead byte. For a field at column 23
    // of width 35, a two-byte character in bytes 56 and 57 leaves its lead byte at s[34]; end goes
    // from 35 to 34 and the name is padded back to 35.
    std::size_t end = width;
    while (end > 0 && (static_cast<unsigned char>(s[end - 1]) & 0xC0) == 0x80) --end;
    if (end > 0 && static_cast<unsigned char>(s[end - 1]) >= 0xC0) --end;
    s = common::pad(s.substr(0, end), width);
  }
  return s;
}

// The hold file started afresh with its header line.
bool start_hold_file(const std::string& path, std::ofstream& out) {
  // Truncating drops what an earlier run left. If the open fails, the header write does nothing
  // and the stream stays failed, so the one test at the end covers both steps.
  out.open(path, std::ios::binary | std::ios::trunc);
  out << kListHeader << "\r\n";
  return static_cast<bool>(out);
}

void hold_file_failed() {
  error_box("Error", "Count not create copy of station file in scratch directory.  Please contact KVO for assistance");
}

// Adds the stops of the three GTFS test listings to the hold file and asks
// the planner to go on; false when the step is to end.
bool import_test_listings(TARVOMENUGLOBALS& m, const std::string& hold_path, const std::vector<std::string>& stop_ids) {
  std::vector<std::string> records;
  // Numbers from 1 of the first output name in each scenario's group of six, which is why 1 is
  // taken off for the index.
  for (int p : {1, 7, 13}) {
    const std::string listing = common::trim(m.SKEDNETOUTPUTFILENAME[static_cast<std::size_t>(p - 1)]) + "_TESTinfo.prn";
    std::ifstream in(platform::find_input(listing), std::ios::binary);
    // A test that was never run has no listing, and its stops are simply not added.
    if (!in) continue;
    // records grows over all three listings, so the limit on their number holds for the total and
    // not for one listing.
    if (!read_test_listing(in, stop_ids, records)) {
      error_box("Error", "Too many stations to process.  Please contact KVO for assistance");
      return false;
    }
  }
  {
    // Appending keeps the header line, and any existing stations already written below it.
    std::ofstream hold(hold_path, std::ios::binary | std::ios::app);
    for (const auto& l : listing_lines(std::move(records))) hold << l << "\r\n";
    // Closed before the test, because buffered lines may fail to reach the disk only at this
    // point.
    hold.close();
    if (!hold) {
      hold_file_failed();
      return false;
    }
  }
  // The hold file is closed by now and is read again from disk by build_station_shapefile, so what
  // the planner changes in an editor before answering Yes goes into the shapefile.
  return ask_yes_no(cut("Finshed creating " + common::rtrim(hold_path) +
                            ". You can open it in an editor if you would like to review or change this file. If it "
                            "is OK to proceed then hit Yes to continue or No to abort this import.",
                        kBoxTextLength),
                    false, "Notice");
}

// The template's files copied in place of the station set; a template
// without its main file, index or table changes nothing.
bool copy_template(TARVOMENUGLOBALS& m) {
  // Both are base names without an extension; the loops below add it.
  const std::string from = common::trim(m.DEFAULTSTATIONFILENAME), to = common::trim(m.STATIONFILENAME3);
  for (const char* ext : {".shp", ".shx", ".dbf"})
    if (!file_present(from + ext)) {
      error_box("Error", cut("The nationwide station template " + from + ext +
                                 " was not found. The station file was not changed. Hit OK to continue",
                             kBoxTextLength));
      return false;
    }
  // The copies are held back until every one is complete, so a failure part way leaves the present
  // station set alone.
  std::vector<std::unique_ptr<platform::AtomicOutput>> outs;
  // This is also the order in which the files are put in place. The .shp comes last, so it appears
  // only after its table and index.
  for (const char* ext : {".dbf", ".prj", ".shx", ".shp"}) {
    std::ifstream in(platform::find_input(from + ext), std::ios::binary);
    if (!in) continue;  // the projection file is optional
    auto out = std::make_unique<platform::AtomicOutput>(to + ext, true);
    // An empty file inserts nothing, which the stream would take for a failure.
    if (out->is_open() && in.peek() != std::char_traits<char>::eof()) out->stream() << in.rdbuf();
    if (!out->is_open() || in.bad() || !out->stream()) {
      error_box("Error", cut("Could not copy the station template to " + to + ext +
                                 ". The station file was not changed. Hit OK to continue",
                             kBoxTextLength));
      return false;
    }
    outs.push_back(std::move(out));
  }
  // Borrowed pointers: outs keeps ownership and must live until replace_station_set returns.
  std::vector<platform::AtomicOutput*> order;
  for (auto& o : outs) order.push_back(o.get());
  if (!replace_station_set(to, station_backup_base(m), order)) {
    error_box("Error", cut("Could not put the station template in place of " + to +
                               ".shp. The station file was not changed. Hit OK to continue",
                           kBoxTextLength));
    return false;
  }
  return true;
}

}  // namespace

// Appends one 82-character record for each listed stop that is not in stop_ids. stop_ids must be
// sorted by bytes, with its entries padded to 25 characters like the id built here, or the binary
// search misses them. False means that the record limit was reached; the end of the input gives
// true.
bool read_test_listing(std::istream& in, const std::vector<std::string>& stop_ids, std::vector<std::string>& records) {
  bool in_list = false;
  std::string line;
  while (platform::read_line(in, line)) {
    if (line.size() > 5000) line.resize(5000);
    const std::string id = columns(line, 90, 25);
    // Stops that the existing shapefile already has are left out. With no existing file stop_ids
    // is empty and nothing is dropped here.
    if (std::binary_search(stop_ids.begin(), stop_ids.end(), id, platform::BytesLess{})) continue;
    if (in_list && common::rtrim(line).size() > 15) {
      // Tested before the push, so exactly kMaxListingRecords records still fit and the next one
      // ends the read.
      if (records.size() >= kMaxListingRecords) return false;
      // Record layout, which listing_lines cuts up again by offset: 25 for the stop id, 35 for the
      // name, then two fields of 11, together 82. The id comes first so that sorting brings equal
      // stops together.
      std::string rec = id + whole_characters(line, 23, 35) + columns(line, 65, 11) + columns(line, 78, 11);
      // Commas become blanks because the record is later turned into a comma-separated line. The
      // npos test covers a record that is all blank.
      const std::size_t last = rec.find_last_not_of(' ');
      for (std::size_t i = 0; last != std::string::npos && i <= last; ++i)
        if (rec[i] == ',') rec[i] = ' ';
      records.push_back(std::move(rec));
    }
    // Set after the record test, so the rule that opens the list is not itself taken as a stop,
    // and the heading lines above it are passed over.
    if (line.compare(0, 10, "==========") == 0) in_list = true;
  }
  return true;
}

// Turns records into list lines of 20 comma-separated fields, the last one empty. Sorting puts
// records with the same 25-character id side by side and the first one is kept: if id 1001 comes
// with the names Main St and Oak St, the Main St record gives the line.
std::vector<std::string> listing_lines(std::vector<std::string> records) {
  std::sort(records.begin(), records.end(), platform::BytesLess{});
  std::vector<std::string> lines;
  // A start value of full length lets the first record go through the same comparison as the
  // others.
  std::string last = common::pad("VOIDVOID", 82);
  for (auto& rec : records) {
    // The fixed offsets below reach up to character 82; a shorter record would make substr throw.
    rec = common::pad(rec, 82);
    if (rec.compare(0, 25, last, 0, 25) != 0 && rec[0] != '\0' && rec[9] != '>' && rec[9] != '^')
      lines.push_back(common::trim(rec.substr(60, 11)) + "," + common::trim(rec.substr(71, 11)) + ",-1," +
                      quoted(common::trim(rec.substr(25, 35))) + ", ,0, ,0," + quoted(common::trim(rec.substr(0, 25))) +
                      ", , , ,1,0,0.00,0.00,0.00,0.00,0.00,");
    // Moved on for skipped records too, so a run of three equal ids is compared pair by pair and
    // still gives no more than one line.
    last = rec;
  }
  return lines;
}

}  // namespace stations

// Settles the source by questions, gathers the stops in the hold file where GTFS is the source,
// then builds the shapefile and opens the editing part. An existing station file can only be added
// to here; the station inputs and the template are offered when there is none.
void step_station_locations(TARVOMENUGLOBALS& m) {
  namespace st = stations;
  const std::string hold_path = common::trim(m.STATIONHOLDFILENAME);
  {
    // Tried before any question, so that a scratch folder that cannot be written ends the step at
    // once.
    std::ofstream hold;
    if (!st::start_hold_file(hold_path, hold)) return st::hold_file_failed();
  }
  std::vector<std::string> stop_ids;
  const std::string station_file = common::rtrim(m.STATIONFILENAME1);
  enum Source { None, Inputs, Gtfs, Template } source = None;
  if (file_present(m.STATIONFILENAME1)) {
    // No and Cancel both go on to editing with the station file as it is.
    if (st::ask_yes_no_cancel("StationFile " + station_file +
                              " already exists. Do you want to check output of steps 5a/5b/5c to see if new "
                              "stations should be added? ") != ui::Answer::Yes)
      return st::station_editing(m);
    // Started afresh and kept open, so that the existing stations land below the header before the
    // GTFS stops are appended.
    std::ofstream hold;
    if (!st::start_hold_file(hold_path, hold)) return st::hold_file_failed();
    if (!st::read_existing_stations(m, hold, stop_ids)) return;
    hold.close();
    if (!hold) return st::hold_file_failed();
    source = Gtfs;
  } else {
    // Remembers that the station inputs were offered and declined, which changes the wording of
    // the GTFS question.
    bool asked = false;
    if (m.STATIONINPUTSEXIST) {
      const ui::Answer a = st::ask_yes_no_cancel("StationFile " + station_file + " not Found, OK to create from " +
                                                 common::trim(m.STATIONINPUTSFILENAME) + "?");
      if (a == ui::Answer::Cancel) return;
      if (a == ui::Answer::Yes) source = Inputs;
      asked = true;
    }
    if (source == None) {
      const std::string q = asked ? std::string(" Would you rather create the station file from GTFS?") + st::kGtfsNote
                                  : "StationFile " + station_file + " not Found, OK to create from GTFS?" + st::kGtfsNote;
      const ui::Answer a = st::ask_yes_no_cancel(q);
      if (a == ui::Answer::Cancel) return;
      if (a == ui::Answer::Yes) source = Gtfs;
    }
    // Last offer: anything but Yes ends the step with nothing changed.
    if (source == None) {
      if (st::ask_yes_no_cancel(" Would you rather create the station file from the nationwide Template?") !=
          ui::Answer::Yes)
        return;
      source = Template;
    }
    const std::string clear = "Final Confirmation: About to clear station file " + common::rtrim(m.STATIONFILENAME2);
    if (!ask_yes_no(cut(source == Gtfs ? clear + " AND use GTFS to create a new Station Input File: " +
                                             common::trim(m.STATIONINPUTSFILENAME) + ", OK?"
                                       : clear + ", OK?",
                        kBoxTextLength)))
      return;
  }
  // Without an existing file stop_ids is still empty, so the stops of all the listings are
  // candidates.
  if (source == Gtfs && !st::import_test_listings(m, hold_path, stop_ids)) return;
  if (source == Template) {
    // The result is not needed: a failed copy has already told the planner, and editing opens
    // either way.
    st::copy_template(m);
    return st::station_editing(m);
  }
  // The planner's inputs file is read directly; the hold file serves the GTFS route. Editing
  // follows whatever the outcome, as the builder shows its own errors.
  st::build_station_shapefile(m, source == Inputs ? m.STATIONINPUTSFILENAME : hold_path);
  st::station_editing(m);
}

}  // namespace tarvomenu
