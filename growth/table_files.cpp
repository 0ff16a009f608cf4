/*
 * Works out the file names of the zone-to-zone tables, checks them, and prepares the grown table's
 * files. prepare_table_names reads the start of the input to tell the binary from the text form
 * and stores the form and the derived names in the run; open_tables depends on both, so it must
 * come later. open_tables copies the dictionary and, in binary form, the two lists, then opens the
 * input and the staged output. Outputs stay under temporary names until commit_grown_table.
 */
#include "growth/table_files.h"

#include "platform/files.h"
#include "platform/paths.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "common/line_check.h"
#include "common/zonepair/scenario_tables.h"
#include "growth/text_lines.h"
#include "platform/paths.h"

namespace growth {
using common::zonepair::TableForm;

namespace {

// Copies a text file line by line without trailing blanks (each line taken
// as its first 5000 characters).
bool copy_lines(std::FILE* in, const std::string& name, platform::StagedFile& out, long& line_no) {
  // Returns false when a write fails or the input has a read error. read_line ends the loop for an
  // error as well as for the end of the file, so ferror has to tell them apart.
  std::string line;
  while (read_line(in, line, name, line_no)) {
    // The cut comes before the trimming, so blanks that end up last after the cut are removed too.
    if (line.size() > 5000) line.resize(5000);
    if (!out.write_line(rtrimmed(line))) return false;
  }
  return !std::ferror(in);
}

// Returns the number of lines copied.
long copy_text_file(const std::string& from, platform::StagedFile& to, const std::string& to_name,
                    const std::string& missing_message, const std::string& invalid_message) {
  // The input is opened first, so a missing file gets its own message and no output is created for
  // it.
  std::FILE* in = std::fopen(find_case_insensitive(from).c_str(), "rb");
  if (!in) throw Fatal{missing_message + rtrimmed(from), {}};
  if (!to.open(to_name)) {
    std::fclose(in);
    throw Fatal{platform::with_cause(invalid_message + rtrimmed(to_name), to.error()), {}};
  }
  bool ok = false;
  long lines = 0;
  try {
    ok = copy_lines(in, from, to, lines);
  } catch (...) {
    // The stream is a plain FILE pointer, so it has to be closed by hand before the exception
    // passes on.
    std::fclose(in);
    throw;
  }
  std::fclose(in);
  if (!ok || !to.close()) throw Fatal{platform::with_cause(invalid_message + rtrimmed(to_name), to.error()), {}};
  return lines;
}

}  // namespace

TableFiles::~TableFiles() {
  if (input) std::fclose(input);
}

// A dot counts only after the last slash: "v1.2/base" stays whole, because its dot belongs to the
// folder. Only the last extension goes, so "base.old.asc" becomes "base.old".
std::string strip_extension(const std::string& path) {
  std::string p = trimmed(path);
  std::size_t slash = p.find_last_of('/');
  std::size_t dot = p.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.resize(dot);
  return p;
}

// An empty path is returned as it is, without a search of the folder.
std::string find_case_insensitive(const std::string& path) {
  return path.empty() ? path : platform::find_input(path);
}

// Compares every possible output with every possible input by file identity, not by spelling, so
// two different paths to one file are caught as well.
void refuse_outputs_over_inputs(const GrowthRun& run) {
  const ControlValues& c = run.c;
  // Every name either form of the tables may use: the form is not known yet.
  std::vector<std::pair<std::string, std::string>> inputs = {{run.PARMFILENAME, "the control file"},
                                                             {c.FACTORFILENAME, "FactorFilename"},
                                                             {c.HOMEDISTRICTFILENAME, "HomeDistrictFilename"},
                                                             {c.WORKDISTRICTFILENAME, "WorkDistrictFilename"},
                                                             {c.INPUTZONE2ZONEFILENAME, "InputZone2ZoneFilename"}};
  // The companion files are never named in the control file, so they have to be derived here, just
  // as prepare_table_names derives them later.
  const std::string in = strip_extension(c.INPUTZONE2ZONEFILENAME);
  for (const char* end : {".bin", ".dcb", ".dct", "STOPLIST.txt", "TRIPLIST.txt"})
    inputs.push_back({in + end, "InputZone2ZoneFilename"});
  if (!trimmed(c.SPECIALMKTSINFILENAME).empty()) inputs.push_back({c.SPECIALMKTSINFILENAME, "SpecialMktsInFilename"});
  std::vector<std::pair<std::string, std::string>> outputs = {{c.OUTPUTZONE2ZONEFILENAME, "OutputZone2ZoneFilename"},
                                                              {c.PRINTFILE, "Printfile"}};
  const std::string out = strip_extension(c.OUTPUTZONE2ZONEFILENAME);
  for (const char* end : {".bin", ".dcb", ".dct", "STOPList.txt", "TRIPList.txt"})
    outputs.push_back({out + end, "OutputZone2ZoneFilename"});
  // Endings are added to the whole special market name, without stripping an extension: "run/smk"
  // gives "run/smkhold.bin". An empty name means no special market outputs to compare.
  const std::string special = trimmed(c.SPECIALMKTSOUTFILENAME);
  if (!special.empty())
    for (const char* end : {".bin", ".dcb", "hold.bin", "hold.dcb", ".skr"})
      outputs.push_back({special + end, "SpecialMktsOutFilename"});
  // An output overwrites an input only when both are the one existing file.
  for (const auto& [o, okey] : outputs) {
    const std::string o_path = platform::native_path(rtrimmed(o));
    // An output that does not exist yet cannot be one of the inputs, and a blank name stands for
    // no file.
    if (trimmed(o).empty() || !std::filesystem::exists(o_path)) continue;
    for (const auto& [i, ikey] : inputs) {
      if (trimmed(i).empty()) continue;
      std::error_code e;
      // The input goes through the same case-insensitive search that opens it later, so the file
      // compared is the one that would be read. A comparison that fails counts as no match.
      if (std::filesystem::equivalent(o_path, find_case_insensitive(rtrimmed(i)), e) && !e)
        throw Fatal{" output file is also an input file (" + okey + " and " + ikey +
                        "), which the run would overwrite :" + rtrimmed(o),
                    {}};
    }
  }
}

// Looks for leftovers under the names of both forms, since an earlier run may have used the other
// one. The output name is also taken as given, because a placeholder may have an extension other
// than .asc.
void remove_leftover_temporaries(GrowthRun& run) {
  const ControlValues& c = run.c;
  std::vector<std::string> names;
  const std::string out = strip_extension(c.OUTPUTZONE2ZONEFILENAME);
  names.push_back(rtrimmed(c.OUTPUTZONE2ZONEFILENAME));
  for (const char* end : {".asc", ".bin", ".dcb", ".dct", "STOPList.txt", "TRIPList.txt"}) names.push_back(out + end);
  const std::string special = trimmed(c.SPECIALMKTSOUTFILENAME);
  if (!special.empty())
    for (const char* end : {".dcb", "hold.dcb", ".bin", "hold.bin"}) names.push_back(special + end);
  int removed = 0;
  for (const std::string& n : names) removed += platform::remove_staged_leftovers(n);
  if (removed > 0)
    run.message(" removed " + std::to_string(removed) + " temporary file(s) left by an earlier run that was stopped");
}

// Replaces the input and output names in the control values when the table is binary, so later
// steps see the .bin files and not the names the user gave.
void prepare_table_names(GrowthRun& run) {
  ControlValues& c = run.c;
  TableFiles& t = run.t;
  std::string input_name = find_case_insensitive(rtrimmed(c.INPUTZONE2ZONEFILENAME));
  std::FILE* f = std::fopen(input_name.c_str(), "rb");
  if (!f) throw Fatal{" input .dct file not found :" + rtrimmed(c.INPUTZONE2ZONEFILENAME), {}};
  // 20 bytes for the form test, after an editor's byte-order mark if there is one.
  char head[23];
  // Up to 23 bytes are read: 3 for a possible byte-order mark and 20 for the test. Without a mark
  // the view is cut from 23 to 20; with one, 23 - 3 leaves exactly 20. A marked file of 22 bytes
  // leaves 19 and is refused.
  std::size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  std::string_view first(head, n);
  if (first.substr(0, 3) == "\xEF\xBB\xBF") first.remove_prefix(3);
  first = first.substr(0, 20);
  if (first.size() < 20) {
    throw Fatal{" input zone-to-zone table's first line is too short to be read :" + rtrimmed(c.INPUTZONE2ZONEFILENAME),
                {}};
  }
  // A NUL byte is damage, in either form.
  if (first.find('\0') != std::string_view::npos)
    throw Fatal{" " + common::line_message(rtrimmed(c.INPUTZONE2ZONEFILENAME), 1, "NUL byte in the first 20 characters"),
                {}};
  // In binary form the named input is only a short text placeholder, and the records are in the
  // .bin file beside it.
  const bool binary = common::zonepair::is_placeholder_prefix(first);
  const std::string in = strip_extension(c.INPUTZONE2ZONEFILENAME);
  const std::string out = strip_extension(c.OUTPUTZONE2ZONEFILENAME);
  // Saved before the control value is changed to the .bin name; the placeholder is written under
  // the name the user gave.
  t.OutputPlaceholderName = rtrimmed(c.OUTPUTZONE2ZONEFILENAME);
  if (binary) {
    t.form = TableForm::Binary;
    t.CellLimit = 100000000.0f;
    t.InputDictName = in + ".dcb";
    // An input given as "in/base.asc" leads to "in/base.bin", "in/base.dcb" and
    // "in/baseSTOPLIST.txt". The list endings join the stem without a dot.
    c.INPUTZONE2ZONEFILENAME = in + ".bin";
    t.InputStopListName = in + "STOPLIST.txt";
    t.InputTripListName = in + "TRIPLIST.txt";
    t.OutputDictName = out + ".dcb";
    if (!c.SPECIALMKTSONLY) {
      if (!t.placeholder.open(t.OutputPlaceholderName)) {
        throw Fatal{platform::with_cause(" output .asc file not valid :" + t.OutputPlaceholderName, t.placeholder.error()),
                    {}};
      }
    }
    c.OUTPUTZONE2ZONEFILENAME = out + ".bin";
    t.OutputStopListName = out + "STOPList.txt";
    t.OutputTripListName = out + "TRIPList.txt";
    // The placeholder is open only when the run also grows the table. Its second line names the
    // grown .bin file, and closing it leaves it staged until commit_grown_table.
    if (t.placeholder.is_open()) {
      t.placeholder.write_line(common::zonepair::kPlaceholderLine1);
      t.placeholder.write_line(out + ".bin");
      if (!t.placeholder.close())
        throw Fatal{platform::with_cause(" output .asc file not valid :" + t.OutputPlaceholderName, t.placeholder.error()),
                    {}};
    }
  } else {
    // In text form the named files are the tables themselves, so the control values stay unchanged
    // and no list or placeholder names are set.
    t.form = TableForm::Text;
    t.CellLimit = 99999.99f;
    t.InputDictName = in + ".dct";
    t.OutputDictName = out + ".dct";
  }
  run.message("Creating CTPP/Skim Table :" + trimmed(c.OUTPUTZONE2ZONEFILENAME));
}

// Needs the form and names from prepare_table_names. The input is checked before the output table
// is opened, and the copies made on the way are only staged, so a Fatal here leaves the existing
// output files in place.
void open_tables(GrowthRun& run) {
  ControlValues& c = run.c;
  TableFiles& t = run.t;
  // A run for the special markets alone leaves the grown table, its
  // dictionary and its lists exactly as they are.
  if (c.SPECIALMKTSONLY) return;
  const long dictionary_lines = copy_text_file(t.InputDictName, t.dictionary, t.OutputDictName,
                                              " input .dct file not found :", " output .dct file not valid :");
  // The dictionary of either form has a fixed number of lines: fewer is a
  // file cut short, and the grown table's copy would be cut with it.
  const long expected = static_cast<long>(common::zonepair::dictionary_lines(t.form).size());
  // Only a shorter dictionary is refused; extra lines are accepted and copied along.
  if (dictionary_lines < expected)
    throw Fatal{" " + common::line_message(rtrimmed(t.InputDictName), dictionary_lines,
                                           "the dictionary ends after " + std::to_string(dictionary_lines) +
                                               " lines where the table's dictionary has " + std::to_string(expected)),
                {}};
  const bool binary = t.form == TableForm::Binary;
  // Only the binary form has stop and trip lists; for text their staged files stay unopened and
  // commit_grown_table passes over them.
  if (binary) {
    copy_text_file(t.InputStopListName, t.stop_list, t.OutputStopListName, " input stop list file not found :",
                   " output stop list file not valid :");
    copy_text_file(t.InputTripListName, t.trip_list, t.OutputTripListName, " input trip list file not found :",
                   " output trip list file not valid :");
  }
  const std::string in_name = rtrimmed(c.INPUTZONE2ZONEFILENAME);
  t.input = std::fopen(find_case_insensitive(in_name).c_str(), "rb");
  if (!t.input) throw Fatal{(binary ? " input .bin file not found :" : " input .asc file not found :") + in_name, {}};
  t.input_buffer.attach(t.input, 1 << 20);
  // A table cut inside a record or empty would be grown into a smaller
  // market without a word: it stops the run before anything is written.
  struct stat st {};
  // Only binary records have a fixed length, so a text table is not measured. If the size cannot
  // be read, the check is skipped and the run goes on.
  if (binary && ::fstat(fileno(t.input), &st) == 0) {
    const auto size = static_cast<unsigned long long>(st.st_size);
    if (size == 0) throw Fatal{" input zone-to-zone table holds no records :" + in_name, {}};
    if (size % common::zonepair::kBinaryRecordLength != 0)
      throw Fatal{" input zone-to-zone table is not a whole number of " +
                      std::to_string(common::zonepair::kBinaryRecordLength) + "-byte records :" + in_name,
                  {}};
  }
  // A non-empty result is the reason to stop; it becomes the text of the Fatal.
  if (const std::string m = common::zonepair::scenario_table_mismatch(find_case_insensitive(in_name)); !m.empty())
    throw Fatal{" " + m, {}};
  const std::string out_name = rtrimmed(c.OUTPUTZONE2ZONEFILENAME);
  if (!t.output.open(out_name)) {
    throw Fatal{platform::with_cause((binary ? " output .bin file not valid :" : " output .asc file not valid :") + out_name,
                                     t.output.error()),
                {}};
  }
}

void commit_grown_table(GrowthRun& run) {
  TableFiles& t = run.t;
  // The table first: a placeholder or dictionary never points at a missing table.
  for (platform::StagedFile* f : {&t.output, &t.dictionary, &t.stop_list, &t.trip_list, &t.placeholder}) {
    // A file that was never opened has no temporary path and is skipped: the lists and placeholder
    // in text form, and all five in a run for the special markets alone.
    if (f->temp_path().empty()) continue;
    if (!f->commit())
      throw Fatal{platform::with_cause(" unable to write or replace output file :" + f->final_path(), f->error()), {}};
  }
}

}  // namespace growth
