#include <unistd.h>

#include "common/shell.h"

namespace common {

void LogFile::write_line(std::string_view line) {
  if (!file) return;
  std::fwrite(line.data(), 1, line.size(), file);
  std::fputc('\n', file);
  // The menu reads the log after the program ends, however it ends.
  std::fflush(file);
}

void LogFile::close() {
  if (file) std::fclose(file);  // also releases the lock
  file = nullptr;
  fd = -1;
}

void write_log_line(SHELLGLOBALS& g, std::string_view line) { g.log.write_line(line); }

}  // namespace common
