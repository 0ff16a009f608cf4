/*
 * Shows each reader message in a platform message box with an OK button, the icon depending on
 * fatal.
 */
#include "common/parmfile/reader_messages.h"
#include "platform/ui.h"

namespace parmfile {

ReaderReporter message_box_reporter() {
  return [](const ReaderMessage& m) {
    namespace ui = platform::ui;
    ui::backend().message_box(m.title, m.text, m.fatal ? ui::Icon::Error : ui::Icon::Warning,
                              ui::Buttons::Ok);
  };
}

}  // namespace parmfile
