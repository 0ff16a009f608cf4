#include "zonetools/shared/tool_messages.h"

#include <cstdio>

#include "common/text.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "platform/timing.h"
#include "platform/ui.h"

namespace zonetools {

using platform::ui::Answer;
using platform::ui::Buttons;
using platform::ui::Icon;

std::string env_field(const std::string& name, std::size_t width) {
  return common::pad(platform::get_env(name), width);
}

std::string env_path(const std::string& value) { return platform::native_path(common::trim(value)); }

std::string run_stamp(const std::tm& t, int milliseconds) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d     %02d:%02d:%02d.%03d", t.tm_mon + 1, t.tm_mday,
                t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec, milliseconds);
  return common::pad(buf, 35);
}

std::string run_stamp_now() {
  const platform::ClockNow now = platform::clock_now();
  return run_stamp(now.local, now.milliseconds);
}

void tool_error(common::SHELLGLOBALS& g, std::string_view text) {
  g.TEXTMESSAGE = std::string(text);
  g.RUNSTATUS = 9;
  // The log keeps the reason too: the box is gone once closed, and the menu
  // shows the log of a step that did not complete.
  g.log.write_line(" Error: " + common::trim(text));
  platform::ui::backend().message_box("Error", common::rtrim(text), Icon::Error, Buttons::Ok);
  throw common::ProgramEnd{common::kExitFatal};
}

void tool_box(common::SHELLGLOBALS& g, std::string_view title, std::string_view text, bool error_icon) {
  g.TEXTMESSAGE = std::string(text);
  g.log.write_line(" " + std::string(title) + ": " + common::trim(text));
  platform::ui::backend().message_box(std::string(title), common::rtrim(text),
                                      error_icon ? Icon::Error : Icon::Warning, Buttons::Ok);
}

bool tool_question(common::SHELLGLOBALS& g, std::string_view text) {
  g.TEXTMESSAGE = std::string(text);
  // No is the default: rebuilding the zones is only needed after large station moves.
  return platform::ui::backend().message_box("Question", std::string(text), Icon::Question,
                                             Buttons::YesNo, Answer::No) == Answer::Yes;
}

void open_shapes(common::SHELLGLOBALS& g, common::shapefile::SHAPEREADER& reader, int s) {
  try {
    common::shapefile::SHAPEOPEN(reader, s);
  } catch (const common::shapefile::ShapeError& e) {
    // A file that is not there was most likely never named: the usage
    // line names the variables that name it.
    if (std::string_view(e.what()).starts_with("Error opening: ")) g.show_usage = true;
    throw;
  }
  const common::shapefile::SHAPESLOT& slot = reader.slot(s);
  if (slot.SHAPEDELETED > 0)
    common::WRITEMESSAGE(g, "Skipped " + std::to_string(slot.SHAPEDELETED) + " record(s) marked deleted in " +
                                slot.SHAPEUNIT[2].path());
}

}  // namespace zonetools
