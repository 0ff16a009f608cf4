// The reader's error end of a batch program.
#include "common/shapefile/shape_error.h"

#include "platform/ui.h"

namespace common::shapefile {

void SHAPEERROR(SHELLGLOBALS& g, const ShapeError& error) {
  g.TEXTMESSAGE = error.what();
  g.RUNSTATUS = 9;
  // The log keeps the reason too: the box is gone once closed.
  g.log.write_line(std::string(" Error: ") + error.what());
  platform::ui::backend().message_box("Error", g.TEXTMESSAGE, platform::ui::Icon::Error,
                                      platform::ui::Buttons::Ok);
  throw ProgramEnd{1};
}

}  // namespace common::shapefile
