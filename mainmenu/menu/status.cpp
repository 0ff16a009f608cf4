// The status flags and labels of the main window.
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/text.h"
#include "mainmenu/menu/menu.h"
#include "platform/paths.h"

namespace tarvomenu {

// Opens the file instead of just looking it up, so one that cannot be read counts as absent, as do
// a blank name and a folder.
bool file_present(std::string_view name) {
  const std::string path = common::trim(name);
  if (path.empty()) return false;
  const std::string native = platform::find_input(path);
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Closing the descriptor below also releases the shared lock, so nothing stays locked after the
  // check.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // A file that another program holds under its exclusive lock cannot be used yet.
  if (ok && ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) ok = false;
  ::close(fd);
  return ok;
}

std::string STATUSLABEL(bool flag) { return flag ? "COMPLETE!   " : "Not Complete"; }
std::string STATUSFILELABEL(bool flag) { return flag ? "FILES FOUND!   " : "Files Not Found"; }

// Puts every flag back to not done before a new pass. With status_checked off, results_missing
// says that nothing was looked at instead of listing files as missing.
void STATUSCLEAR(TARVOMENUGLOBALS& m) {
  for (bool* f : {&m.PARMFILEOK, &m.TAZCTPPOK, &m.YEARSOK, &m.STATIONSOK, &m.LINEFILEOK, &m.GTFSOK, &m.EQUIVOK,
                  &m.BLOCKOK, &m.BUFFERSOK, &m.DISTRICTSOK, &m.EXTRACTOK, &m.PATHSOK, &m.SKIMMERGEOK, &m.GROWOK,
                  &m.MODELOK, &m.RESULTSOK, &m.IMPORTFILEOK})
    *f = false;
  m.status_checked = false;
  m.SCENPATHSOK.fill(false);
  m.SCENSKIMMERGEOK.fill(false);
  m.SCENGROWOK.fill(false);
  m.IMPORTMODE = 1;
  m.OPMODELABEL.clear();
}

// Copies the flags to the labels and checks no files itself; without a dialog it does nothing.
void STATUSREFRESH(TARVOMENUGLOBALS& m) {
  if (!m.dialog) return;
  platform::ui::Dialog& d = *m.dialog;
  const struct {
    int control;
    bool flag;
  } files[] = {{1053, m.PARMFILEOK}, {1046, m.TAZCTPPOK}, {1054, m.YEARSOK},  {1043, m.STATIONSOK},
               {1042, m.LINEFILEOK}, {1056, m.GTFSOK},    {1040, m.EQUIVOK},  {1058, m.BLOCKOK},
               {1038, m.BUFFERSOK},  {1037, m.DISTRICTSOK}},
    steps[] = {{1061, m.EXTRACTOK}, {1049, m.PATHSOK}, {1050, m.SKIMMERGEOK},
               {1051, m.MODELOK},   {1055, m.GROWOK},  {1048, m.RESULTSOK}};
  for (const auto& f : files) d.set_text(f.control, STATUSFILELABEL(f.flag));
  for (const auto& s : steps) d.set_text(s.control, STATUSLABEL(s.flag));
  d.set_text(1052, m.OPMODELABEL);
  d.set_text(1057, common::rtrim(m.parms.PARMIMPORTTRIPFILENAME));
  // Mode 1 uses no import file, so its label stays blank.
  d.set_text(1062, m.IMPORTMODE <= 1 ? std::string(" ") : STATUSFILELABEL(m.IMPORTFILEOK));
}

// Sets SCENGROWOK entries to true but never back to false, so STATUSCLEAR must have run before, as
// it does in status_refresh.
void CHECKSTATUSGROW(TARVOMENUGLOBALS& m) {
  m.GROWOK = false;
  int found = 0;
  for (int s = 0; s < 3; ++s)
    if (file_present(m.GROWNZ2ZFILENAME[s])) {
      ++found;
      m.SCENGROWOK[s] = true;
    }
  m.GROWOK = found == 3;
  if (m.dialog) m.dialog->set_text(1055, STATUSLABEL(m.GROWOK));
}

}  // namespace tarvomenu
