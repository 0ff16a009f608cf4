/*
 * Turns the text of the control file into the values in run.c, one line at a time.
 * read_control_file hands each line to apply_control_line, which splits it at the first equals
 * sign, normalises the key and stores the value; a special-market input stem also makes
 * read_field_status load its statuses at that point. Problems leave as Fatal, and
 * read_control_file adds the file name and line number on the way out. Checks that need the whole
 * file, such as the output name and the year range, come after the last line.
 */
#include "growth/control_file.h"
#include "growth/table_files.h"

#include <cstdio>

#include "common/zonepair/fixed_field.h"
#include "common/control_line.h"
#include "common/line_check.h"
#include "growth/text_lines.h"

namespace growth {
namespace fx = common::zonepair::fixed;

namespace {

constexpr std::size_t kFileNameLength = 600;

// Drops blanks and NULs inside the text too, so a key written as "Factor Level" matches
// FACTORLEVEL. Only the letters a to z are raised; other bytes pass unchanged.
std::string upper_noblank(std::string_view s) {
  std::string out;
  for (char ch : s) {
    if (ch == ' ' || ch == '\0') continue;
    out.push_back(ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch);
  }
  return out;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& ch : out)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
  return out;
}

bool blank(std::string_view s) { return fx::trim(s).empty(); }

// A file name as the run keeps it. A longer one would be cut, and the cut
// name then reported as a file not found: the limit is said instead.
std::string file_name(const std::string& key, const std::string& value, std::size_t given) {
  // given is the length before the caller limits value to 1000 characters: a 1200-character path
  // arrives here as 1000 but is reported as 1200.
  if (given > kFileNameLength)
    throw Fatal{" " + key + " is a path longer than " + std::to_string(kFileNameLength) + " characters (" +
                    std::to_string(given) + "), which the growth program cannot take: " + trimmed(value).substr(0, 60) +
                    "...",
                {}};
  return value.substr(0, std::min(value.size(), kFileNameLength));
}

std::int16_t read_int16(const std::string& key, const std::string& value) {
  // Only the first 20 characters are parsed. The 16-bit bounds go to read_int because the result
  // is narrowed to 16 bits below.
  auto v = fx::read_int(std::string_view(value).substr(0, std::min<std::size_t>(value.size(), 20)), INT16_MIN,
                        INT16_MAX);
  if (!v) throw Fatal{" Input conversion error: " + key + " value is not an integer: " + trimmed(value), {}};
  return static_cast<std::int16_t>(*v);
}

}  // namespace

void read_field_status(GrowthRun& run, const std::string& stem) {
  std::string name = stem + "fieldstatus.txt";
  const std::string again = " Re-run Cenflow and Losmerge and try again";
  std::FILE* f = std::fopen(find_case_insensitive(name).c_str(), "rb");
  if (!f) throw Fatal{" Unable to open field status file: " + name, again};
  std::string line;
  long line_no = 0;
  for (int n = 0; n < 72; ++n) {
    bool got = false;
    try {
      got = read_line(f, line, name, line_no);
    } catch (...) {
      std::fclose(f);
      throw;
    }
    if (!got) {
      std::fclose(f);
      throw Fatal{" Premature end of field status file: " + name, again};
    }
    // Every line holds its field number and status in 5 columns: a shorter
    // one was cut, and a status cut off would read as 0.
    if (const std::string fault = common::short_line_fault(line, 5); !fault.empty()) {
      std::fclose(f);
      throw Fatal{" " + common::line_message(name, line_no, fault), again};
    }
    auto v = fx::read_int(cols(line, 3, 3), INT16_MIN, INT16_MAX);
    if (!v) {
      std::fclose(f);
      throw Fatal{" Input conversion error in field status file: " + name + " line " + std::to_string(n + 1) +
                      ": " + rtrimmed(line),
                  {}};
    }
    run.c.FIELDSTATUS[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(*v);
  }
  std::fclose(f);
}

// Works directly on run.c, so the order of lines matters. For file names and numbers a repeated
// key replaces the earlier value, while switches such as SPECIALSESMOOTH and FACTORLEVEL can only
// be moved off their defaults here, and a later line does not set them back. A key that matches no
// branch is ignored.
void apply_control_line(GrowthRun& run, const std::string& raw) {
  std::string line = raw.substr(0, std::min<std::size_t>(raw.size(), 5000));
  if (line.empty() || line[0] == '!' || line[0] == '*') return;
  // The first equals sign ends the key, so a value may contain one itself: "PrintFile=a=b.txt"
  // gives "a=b.txt".
  std::size_t eq = line.find('=');
  if (eq == std::string::npos || eq == 0) return;
  std::string key = upper_noblank(line.substr(0, eq)).substr(0, 100);
  // Catches a comment mark that follows leading blanks: "  ! Balance=Both" yields the key
  // "!BALANCE".
  if (key.empty() || key[0] == '!') return;
  std::string value = rtrimmed(line.substr(eq + 1)).substr(0, 1000);
  const std::size_t given = trimmed(line.substr(eq + 1)).size();
  const auto file_name = [&](const std::string& v) { return growth::file_name(key, v, given); };
  ControlValues& c = run.c;

  if (key == "GEOGRAPHYTYPE") {
    // Only these two spellings, in capitals, change the label; with another value it stays as it
    // was.
    if (value == "AC") c.BaseYearLabel = "Y2008";
    if (value == "A2") c.BaseYearLabel = "Y2015";
  } else if (key == "FACTORFILENAME") {
    c.FACTORFILENAME = file_name(value);
  } else if (key == "INPUTZONE2ZONEFILENAME") {
    c.INPUTZONE2ZONEFILENAME = file_name(value);
  } else if (key == "OUTPUTZONE2ZONEFILENAME") {
    c.OUTPUTZONE2ZONEFILENAME = file_name(value);
  } else if (key == "HOMEDISTRICTFILENAME") {
    c.HOMEDISTRICTFILENAME = file_name(value);
  } else if (key == "WORKDISTRICTFILENAME") {
    c.WORKDISTRICTFILENAME = file_name(value);
  } else if (key == "PRINTFILE") {
    c.PRINTFILE = file_name(value);
  } else if (key == "SCRATCHFILE") {
    c.SCRATCHFILE = file_name(value);
  } else if (key == "SPECIALMKTSOUTFILENAME") {
    c.SPECIALMKTSOUTFILENAME = file_name(value);
    if (!blank(c.SPECIALMKTSOUTFILENAME)) {
      c.SPECIALMKTSOUTFILENAME = trimmed(c.SPECIALMKTSOUTFILENAME);
      c.DOSPECIALMKTS = true;
    }
  } else if (key == "SPECIALMKTSINFILENAME") {
    c.SPECIALMKTSINFILENAME = file_name(value);
    if (!blank(c.SPECIALMKTSINFILENAME)) {
      // The value is a stem for two files: "run1_" loads run1_fieldstatus.txt now and leaves
      // run1_.bin as the input name.
      std::string stem = trimmed(c.SPECIALMKTSINFILENAME);
      read_field_status(run, stem);
      c.SPECIALMKTSINFILENAME = stem + ".bin";
    }
  } else if (key == "AUTODELAYBUSADJFRAC") {
    auto v = fx::read_real(std::string_view(value).substr(0, std::min<std::size_t>(value.size(), 10)));
    if (!v) {
      throw Fatal{" AutoDelayBusAdjFrac not coded as a real number: " + fx::right(trimmed(value), 70), {}};
    }
    c.AUTODELAYBUSADJFRAC = static_cast<float>(*v);
  } else if (key == "BALANCE") {
    std::string v = upper_noblank(value);
    // The numbers select the case in balancing_factors: 1 keeps the production goals, 2 the
    // attraction goals, and 3 moves both to their mean. Without this key 2 applies, but an unknown
    // word ends the run instead of falling back to it.
    if (v == "PRODUCTIONS") c.BALANCE = 1;
    else if (v == "ATTRACTIONS") c.BALANCE = 2;
    else if (v == "BOTH") c.BALANCE = 3;
    else throw Fatal{"Balance control must equal Productions, Attractions, or Both", {}};
  } else if (key == "SPECIALSESMOOTH") {
    if (upper_noblank(value) == "SKIP") c.SPECIALSESMOOTH = true;
  } else if (key == "FACTORLEVEL") {
    if (upper_noblank(value) == "DISTRICT") c.FACTORLEVEL = 2;
  } else if (key == "NSPECIALITERATIONS") {
    c.NSPECIALITERATIONS = read_int16(key, value);
  } else if (key == "RUNYEAROPTION") {
    c.RUNYEAROPTION = read_int16(key, value);
  } else if (key == "SPECIALMKTSONLY") {
    if (upper(value) == "TRUE") c.SPECIALMKTSONLY = true;
  } else if (key == "NITERATIONS") {
    // Zero or less, which includes the default, lets balance_and_factor choose the number of
    // sweeps.
    c.NITERATIONS = read_int16(key, value);
  }
}

void read_control_file(GrowthRun& run) {
  std::FILE* f = std::fopen(find_case_insensitive(run.PARMFILENAME).c_str(), "rb");
  if (!f) throw Fatal{" input control file not found :" + rtrimmed(run.PARMFILENAME), {}, true};
  std::string line, last_line;
  long line_no = 0;
  try {
    while (read_line(f, line, run.PARMFILENAME, line_no)) {
      apply_control_line(run, line);
      // Kept apart because line is passed again to the read that finds the end, while the check
      // for a cut last line needs this text.
      last_line = line;
    }
  } catch (Fatal& e) {
    std::fclose(f);
    // A value the control file's rules refuse is told with its place.
    if (e.text.find(rtrimmed(run.PARMFILENAME)) == std::string::npos)
      e.text += " (line " + std::to_string(line_no) + " of " + rtrimmed(run.PARMFILENAME) + ")";
    // Rethrows the caught object itself, so the text added through the reference travels with it.
    throw;
  } catch (...) {
    std::fclose(f);
    throw;
  }
  // A last line without its line end, as editors leave it, is read like any
  // other unless the cut provably took its value.
  const bool unended = line_no > 0 && !ends_its_last_line(f);
  // The handle has to stay open until ends_its_last_line has used it.
  std::fclose(f);
  const std::string cut = unended ? common::unended_line_fault(last_line) : std::string();
  if (!cut.empty())
    throw Fatal{" " + common::line_message(rtrimmed(run.PARMFILENAME), line_no,
                                           "the last line has no line end and " + cut + ": the file is cut short"),
                {}};
  // Without it the grown table would be written into the current folder.
  if (blank(run.c.OUTPUTZONE2ZONEFILENAME))
    throw Fatal{" output .asc file not valid : OutputZone2ZoneFilename is missing or blank in " +
                    rtrimmed(run.PARMFILENAME),
                {}};
  // A year outside 1-4 is taken as the nearest one, said in the log: a
  // mistyped year must not pass as a forecast for another without a word.
  const int asked = run.c.RUNYEAROPTION;
  if (run.c.RUNYEAROPTION < 1) run.c.RUNYEAROPTION = 1;
  if (run.c.RUNYEAROPTION > 4) run.c.RUNYEAROPTION = 4;
  if (asked != run.c.RUNYEAROPTION)
    run.message(" WARNING: RunYearOption=" + std::to_string(asked) + " in " + rtrimmed(run.PARMFILENAME) +
                " is outside 1-4; run year option " + std::to_string(run.c.RUNYEAROPTION) + " is used");
}

// Expects run.c as read_control_file leaves it; a blank output name has already been refused there
// and is not in this list. The first blank name in the listed order ends the run, so one is
// reported at a time.
void require_file_names(const GrowthRun& run) {
  // Without them the run would read or write files with blank names.
  const std::pair<const char*, const std::string*> required[] = {
      {"FactorFilename", &run.c.FACTORFILENAME},
      {"InputZone2ZoneFilename", &run.c.INPUTZONE2ZONEFILENAME},
      {"HomeDistrictFilename", &run.c.HOMEDISTRICTFILENAME},
      {"WorkDistrictFilename", &run.c.WORKDISTRICTFILENAME}};
  for (const auto& [key, value] : required)
    if (blank(*value))
      throw Fatal{" " + std::string(key) + " is missing or blank in " + rtrimmed(run.PARMFILENAME), {}};
}

}  // namespace growth
