// Choosing or creating the project parameter file, copying a project, and
// choosing the outside GIS and Python programs.
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/fields.h"
#include "common/fortran_format.h"
#include "common/text.h"
#include "mainmenu/menu/menu.h"
#include "common/parmfile/read_parameter_file.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "resources/main_menu.h"

namespace tarvomenu {

namespace ui = platform::ui;
namespace id = resources::menu;

namespace {

// Turns the answers of file dialogs into the menu's stored names and, for a new project, creates
// its files. OPENPARM completes and stores the parameter file name and, where no such file exists,
// offers copy_project or a blank control file. copy_project takes its target from CTLFILENAME and
// its source from COPYFROMFILENAME, then copies by pattern in numbered steps, counting failed
// copies instead of stopping at them. OPENGIS and OPENPYTHON store a program name and keep it only
// if the type check accepts it.
constexpr const char* kCtlFilter = "Control files (*.ctl)|*.ctl|All files (*.*)|*.*||";

// The open-file dialog's answer as the menu takes it: NULs as blanks, trailing
// blanks dropped, cut to the dialog's buffer; empty when cancelled.
std::string chosen_file(TARVOMENUGLOBALS& m, const char* filter) {
  auto answer = ui::backend().open_file(m.dialog, filter, "");
  if (!answer) return {};
  std::string name = cut(*answer, kFileNameLength);
  std::replace(name.begin(), name.end(), '\0', ' ');
  return common::rtrim(name);
}

// stat follows symbolic links, so a link to a folder counts as a folder; a path that cannot be
// examined does not.
bool is_folder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder named `name` below `parent` in any letter case, or "".
std::string folder_any_case(const std::string& parent, const std::string& name) {
  // An empty parent means the current folder. The result carries the letter case found on disk, so
  // it can be opened directly. Where several folders differ only in case, the first that readdir
  // gives is taken. A parent that cannot be opened also gives "".
  DIR* dir = ::opendir(parent.empty() ? "." : parent.c_str());
  if (!dir) return {};
  std::string found;
  while (dirent* e = ::readdir(dir)) {
    if (common::UPPER(e->d_name) == common::UPPER(name) && is_folder(platform::join_path(parent, e->d_name))) {
      found = platform::join_path(parent, e->d_name);
      break;
    }
  }
  ::closedir(dir);
  return found;
}

struct Entry {
  std::string name;
  bool folder;
};

// A folder that opens but has no match is Ok with an empty list, not Failed.
enum class Search { Ok, OutOfMemory, Failed };

// The entries of a folder that match a pattern (letter case ignored, as on
// the planners' other systems), in name order.
Search search(const std::string& folder, const std::string& pattern, std::vector<Entry>& out) {
  out.clear();
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return errno == ENOMEM ? Search::OutOfMemory : Search::Failed;
  while (dirent* e = ::readdir(dir)) {
    // "*.*" stands for every entry, so a name without a dot, such as README, matches too.
    // FNM_PERIOD keeps names with a leading dot away from the other wildcards, but the second test
    // lacks that flag and also lets through hidden files, "." and "..". run_step passes over the
    // last two.
    if (::fnmatch(pattern.c_str(), e->d_name, FNM_CASEFOLD | FNM_PERIOD) != 0 &&
        !(pattern == "*.*" && ::fnmatch("*", e->d_name, 0) == 0))
      continue;
    out.push_back({e->d_name, is_folder(platform::join_path(folder, e->d_name))});
  }
  ::closedir(dir);
  // readdir promises no order; sorting makes the questions and copies come in a repeatable one.
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return Search::Ok;
}

void refresh(TARVOMENUGLOBALS& m) {
  m.DOITFLAG = false;
  DOCOMMANDS(m);
}

}  // namespace

std::string with_ctl_extension(std::string name) {
  const std::size_t n = name.size();
  // More than four characters are needed, so a bare ".ctl" is taken as a name without extension:
  // "run.CTL" stays, "run.txt" becomes "run.txt.ctl" and ".ctl" becomes ".ctl.ctl".
  if (n <= 4 || common::UPPER(name.substr(n - 4)) != ".CTL") name += ".ctl";
  return name;
}

void OPENPARM(TARVOMENUGLOBALS& m) {
  std::string name = chosen_file(m, kCtlFilter);
  if (name.empty()) return;
  name = cut(with_ctl_extension(name), kFileNameLength);
  StepGuard guard(m);  // a project copy writes messages, which let clicks through
  // Stored before the file need exist, because copy_project reads its target from CTLFILENAME.
  m.CTLFILENAME = name;
  if (m.dialog) m.dialog->set_text(id::kParmField, name);

  const std::string path = common::trim(name);
  // This only warns: a path of 81 characters or more is still used.
  if (path.size() > 80) {
    m.TEXTMESSAGE = "WARNING*** Parameter file name (including drive and directories) has " +
                    common::format_i(static_cast<std::int64_t>(path.size()), 4) +
                    " characters. (recommended limit is 80)";
    warning_box("Warning", m.TEXTMESSAGE);
  }
  if (!file_present(path)) {
    if (ask_yes_no(cut("TARVO Control file : " + path + " does not exist, OK to create?", kBoxTextLength))) {
      m.TEXTMESSAGE = "Do you want to copy an existing TARVO model set? (\"No\" means create a control file from scratch)";
      const ui::Answer a = ui::backend().message_box("Question", m.TEXTMESSAGE, ui::Icon::Question, ui::Buttons::YesNoCancel);
      if (a == ui::Answer::Cancel) return;
      if (a == ui::Answer::Yes) {
        copy_project(m);
      } else {
        const std::string native = platform::native_path(path);
        // O_EXCL makes the open fail if a file of that name has appeared since the check above, so
        // existing contents are never overwritten.
        const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        static const char kBlank[] = " blank control file\n";
        // sizeof counts the closing NUL, so one is taken off to write just the text. A short write
        // counts as a failure.
        const bool written = fd >= 0 && ::write(fd, kBlank, sizeof kBlank - 1) == static_cast<ssize_t>(sizeof kBlank - 1);
        if (fd >= 0 && (::close(fd) != 0 || !written)) ::unlink(native.c_str());
        if (fd < 0 || !written) {
          error_box("Main Menu Error", cut("ERROR -- TARVO Control file: " + path +
                                               " Could not be created, Hit OK to continue.",
                                           kBoxTextLength));
          throw MenuEnd{1};
        }
      }
    }
  }
  refresh(m);
}

void OPENCOPYFROMPARM(TARVOMENUGLOBALS& m) {
  std::string name = chosen_file(m, kCtlFilter);
  if (name.empty()) return;
  name = cut(with_ctl_extension(name), kFileNameLength);
  // "?" records that a name was chosen but no such file is present, which copy_project tells apart
  // from an empty name.
  m.COPYFROMFILENAME = file_present(name) ? name : "?";
}

namespace {

// The Inputs files a project's parameter file names, as name patterns.
std::vector<std::string> named_inputs(const std::string& parameter_file) {
  // These four are looked for whatever the parameter file says, and are returned alone when it
  // cannot be read.
  std::vector<std::string> names = {"Route_Counts.txt", "WalkLinks.*", "TARVO_fare_structure.ctl",
                                    "TARVOStationInputs.txt"};
  parmfile::PARAMETERSET p;
  parmfile::ReadOutcome read = parmfile::TARVOREADCTLSUB(p, parameter_file, {});
  if (!read.ok()) return names;
  read.lock.close();
  // A name with pattern characters is left alone: it would match others.
  const std::string import = common::trim(p.PARMIMPORTTRIPFILENAME);
  if (!import.empty() && import.find_first_of("*?[]/") == std::string::npos) names.push_back(import + ".csv");
  return names;
}

}  // namespace

void copy_project(TARVOMENUGLOBALS& m) {
  const platform::PathParts to = platform::split_path(platform::native_path(common::trim(m.CTLFILENAME)));
  // Empty when the parameter file name has no folder part, which is why the folder searches put
  // "." in its place.
  const std::string to_project = to.drive + to.folder;
  // An existing project folder under any letter case counts: "Inputs" is "inputs".
  if (!folder_any_case(to_project.empty() ? "." : to_project, "inputs").empty()) {
    error_box("Error",
              "To copy a model run, the new model run directory must be blank (i.e., no existing inputs\\ "
              "subdirectory)");
    error_box("Error",
              "Try again with a different model run directory or use windows explored to delete the inputs "
              "subdirectory");
    return;
  }
  OPENCOPYFROMPARM(m);
  if (common::trim(m.COPYFROMFILENAME).empty()) {
    error_box("Error", "No control file was specified to copy.  Hit OK to return to main menu.");
    return;
  }
  if (m.COPYFROMFILENAME[0] == '?') {
    error_box("Error", "An existing control file must be specified.  Hit OK to return to main menu and try again.");
    return;
  }
  const std::string from_file = platform::find_input(common::trim(m.COPYFROMFILENAME));
  if (!ask_yes_no(cut("Scenario " + common::trim(m.COPYFROMFILENAME) + " will be copied to " +
                          common::trim(m.CTLFILENAME) + " OK?",
                      kBoxTextLength)))
    return;
  m.TEXTMESSAGE = "All input files will be copied.  This will take a few minutes.  OK?";
  if (!ask_yes_no(m.TEXTMESSAGE)) return;

  int failed = 0;
  if (!platform::copy_file(from_file, platform::native_path(common::trim(m.CTLFILENAME)))) ++failed;
  const platform::PathParts from = platform::split_path(from_file);
  const std::string from_project = from.drive + from.folder;
  const std::string to_inputs = platform::join_path(to_project, "Inputs");
  platform::make_folder(to_inputs);

  // The numbering restarts here: this is message 1 and " Step" is message 2. Each step then sends
  // a '+' text, which WRITEMESSAGE puts over the second row, so the list shows just the current
  // step.
  CLEARMESSAGE(m, cut("Copying files from " + from_project + " to " + to_project, kMessageLength));
  WRITEMESSAGE(m, " Step");

  struct CopyStep {
    const char* source;  // below the copy-from project
    const char* pattern;
  };
  // Position matters. The nineteenth entry is not a copy but the search for subfolders, so a new
  // pattern must go before it, and the 19 and 18 in the loop below and the step numbers from 20
  // must change with it.
  static const CopyStep steps[] = {
      {"inputs", "TARVOStations.*"},   {"inputs", "BG??_d00.*"},         {"inputs", "TR??_d00.*"},
      {"inputs", "TZ??_d00.*"},        {"inputs", "BG??_??_d00.*"},      {"inputs", "TR??_??_d00.*"},
      {"inputs", "TZ??_??_d00.*"},     {"inputs", "BG??_??_??_d00.*"},   {"inputs", "TR??_??_??_d00.*"},
      {"inputs", "TZ??_??_??_d00.*"},  {"inputs", "??_CTPP*.dat"},       {"inputs", "MPO????_CTPP*.dat"},
      {"inputs", "TARVO_PATH*.csv"},   {"inputs", "CensusBlocks*.*"},    {"inputs", "MPO????TAZPopEmp.*"},
      {"Districts", "??_District.*"},  {"inputs", "??_District.*"},      {"inputs", "*.ctl"},
      {"inputs", "*.*"},
  };
  std::vector<std::string> chosen;  // COPYDIRECTORY
  const std::string from_inputs = folder_any_case(from_project.empty() ? "." : from_project, "inputs");
  // An empty target asks for the subfolder search, which fills chosen and copies nothing; with a
  // target, the matching files are copied into it.
  auto run_step = [&](int number, const std::string& source_sub, const std::string& target, const char* pattern) {
    const std::string display = platform::join_path(from_project, source_sub) + "/" + pattern;
    m.TEXTMESSAGE = cut("+Step " + common::format_i(number, 3) + " - " + display, kMessageLength);
    WRITEMESSAGE(m);
    // The path is resolved one level at a time so that each level may be in any letter case:
    // "inputs/rail" can find "Inputs" and then "Rail" below it. Only one slash in source_sub is
    // provided for.
    std::string source = folder_any_case(from_project.empty() ? "." : from_project, source_sub.substr(0, source_sub.find('/')));
    if (!source.empty() && source_sub.find('/') != std::string::npos)
      source = folder_any_case(source, source_sub.substr(source_sub.find('/') + 1));
    std::vector<Entry> entries;
    const Search result = source.empty() ? Search::Failed : search(source, pattern, entries);
    if (result == Search::OutOfMemory) {
      error_box("Error", "Out of memory on file copy");
      throw MenuEnd{1};
    }
    // A missing source folder ends just this step. The later steps still run, and failed is not
    // raised.
    if (result == Search::Failed) {
      error_box("Error", cut("Invalid file or path name on copy " + display, kMessageLength));
      return;
    }
    for (const Entry& e : entries) {
      if (target.empty()) {  // the subfolder search
        if (!e.folder || e.name == "." || e.name == "..") continue;
        const std::string question = "OK to copy potential GTFS subdirectory: " +
                                     platform::join_path(from_inputs.empty() ? from_project + "inputs" : from_inputs, e.name) + "?";
        if (!ask_yes_no(cut(question, kBoxTextLength), false, "Question: ")) continue;
        // At most 100 folders are kept; each further Yes brings the notice instead.
        if (chosen.size() < 100) {
          chosen.push_back(cut(e.name, 200));
        } else {
          m.TEXTMESSAGE = "Too many directories to copy, only the first " + common::format_i(100, 4) +
                          " directories will be copied";
          ui::backend().message_box("Notice: ", m.TEXTMESSAGE, ui::Icon::Warning, ui::Buttons::YesNo);
        }
        continue;
      }
      // Only files are copied here. Subfolders come in through the chosen list, and folders inside
      // those are not followed.
      if (e.folder) continue;
      if (!platform::copy_file(platform::join_path(source, e.name), platform::join_path(target, e.name))) ++failed;
    }
  };
  for (int s = 0; s < 19; ++s)
    run_step(s + 1, steps[s].source, s == 18 ? std::string() : to_inputs, steps[s].pattern);
  // Chosen folders carry on the numbering: with three of them the steps are 20, 21 and 22, and the
  // named inputs start at 23.
  for (std::size_t k = 0; k < chosen.size(); ++k) {
    const std::string target = platform::join_path(to_inputs, chosen[k]);
    platform::make_folder(target);
    run_step(static_cast<int>(20 + k), "inputs/" + chosen[k], target, "*.*");
  }
  // The inputs that the parameter file names but no pattern above matches
  // (the route counts for calibration, the import trip file, ...): without
  // them the copy could not run what the original runs.
  int next = static_cast<int>(20 + chosen.size());
  // The names go through the same pattern search, so letter case is ignored, and a file that is
  // absent simply matches nothing, without an error.
  for (const std::string& named : named_inputs(from_file)) run_step(next++, "inputs", to_inputs, named.c_str());
  // Failed copies are counted and shown once, so the planner knows the new
  // project is incomplete.
  if (failed > 0)
    error_box("Error", std::to_string(failed) + (failed == 1 ? " file" : " files") +
                           " could not be copied to the new project. Hit OK to continue.");
  CLEARMESSAGE(m, "TARVO Returned to Main Menu");
}

// Programs on Linux carry no extension: the pickers list the files the
// planner may run.
const std::string kProgramFilter = std::string("Programs|") + ui::kExecutableFiles + "|All files (*.*)|*.*||";

void OPENGIS(TARVOMENUGLOBALS& m) {
  const std::string name = chosen_file(m, kProgramFilter.c_str());
  if (name.empty()) return;
  // Kept as chosen: Linux programs have no ".exe" to add.
  m.GISFILENAME = name;
  // The name is stored before the check, whose answer is read from GISTYPE. Zero or less means not
  // recognized, and the name is then dropped again.
  GISTYPECHECK(m);
  if (m.GISTYPE <= 0) {
    warning_box("Warning", cut("Warning: " + name +
                                   " is not a recognized GIS so manual GIS steps will be prompted. Hit OK to continue",
                               kBoxTextLength));
    m.GISFILENAME.clear();
  }
  if (m.dialog) m.dialog->set_text(id::kGisField, m.GISFILENAME);
}

void OPENPYTHON(TARVOMENUGLOBALS& m) {
  const std::string name = chosen_file(m, kProgramFilter.c_str());
  if (name.empty()) return;
  m.PYTHONFILENAME = name;
  PYTHONTYPECHECK(m);
  if (m.PYTHONTYPE <= 0) {
    warning_box("Warning", cut("Warning: " + name +
                                   " is not a recognized Python application. so no Python steps will be run. Hit OK "
                                   "to continue",
                               kBoxTextLength));
    // As the GIS picker: the field shows only a program the steps would run.
    m.PYTHONFILENAME.clear();
  }
  // Reached for accepted and rejected choices alike, so a rejected one also wipes an earlier name
  // from the field.
  if (m.dialog) m.dialog->set_text(id::kPythonField, m.PYTHONFILENAME);
}

}  // namespace tarvomenu
