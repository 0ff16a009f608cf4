// Copy of an add-in interface database (seven files of one stem) and the
// backslash-to-slash swap of a path.
#include <fstream>

#include "common/text.h"
#include "mainmenu/menu/menu.h"
#include "platform/paths.h"

namespace tarvomenu {

namespace {

void fail(TARVOMENUGLOBALS& m, const std::string& text) {
  m.TEXTMESSAGE = cut(text, kMessageLength);
  error_box("Main Menu Error", m.TEXTMESSAGE);
  STATUSCLEAR(m);
  STATUSREFRESH(m);
}

}  // namespace

void MAKETCUI(TARVOMENUGLOBALS& m, std::string_view TCFILEIN, std::string_view TCFILEOUT) {
  for (const char* ext : {".1", ".2", ".3", ".4", ".5", ".6", ".dbd"}) {
    const std::string in_name = left_adjusted(TCFILEIN) + ext;
    const std::string out_name = left_adjusted(TCFILEOUT) + ext;
    std::ifstream in(platform::find_input(in_name), std::ios::binary);
    if (!in) return fail(m, "ERROR -- Cannot open input TC interface file: " + in_name);
    std::ofstream out(platform::native_path(out_name), std::ios::binary | std::ios::trunc);
    if (!out) return fail(m, "ERROR -- Cannot open output TC interface file: " + out_name);
    out << in.rdbuf();
    // An empty input copies nothing, which rdbuf() reports as a failed write.
    out.clear();
    out.close();
    if (!out) return fail(m, "ERROR -- Cannot open output TC interface file: " + out_name);
  }
}

std::string REVSLASH(std::string_view text) {
  std::string r = common::pad(text, 1000);
  for (char& c : r) {
    if (c == '\\') c = '/';
    else if (c == '\0') c = ' ';
  }
  return r;
}

}  // namespace tarvomenu
