#include <algorithm>

#include "common/fortran_format.h"
#include "common/shell.h"
#include "common/text.h"
#include "resources/batch_window.h"

namespace common {

void WRITEMESSAGE(SHELLGLOBALS& g) {
  const std::size_t length = g.settings.message_length;
  const std::string_view message = std::string_view(g.TEXTMESSAGE).substr(0, length);
  const bool progress = !message.empty() && message[0] == '+';
  if (!progress) ++g.MESSAGECOUNT;

  std::string text = format_i(g.MESSAGECOUNT, 6);
  text += ". ";
  text += message.substr(0, std::min<std::size_t>(message.size(), 113));
  g.TEXTMESSAGE = pad(text, length);

  g.log.write_line(" nmessage" + format_i(g.MESSAGECOUNT, 5) + g.TEXTMESSAGE);

  if (g.dialog) {
    const std::string shown = rtrim(g.TEXTMESSAGE);
    if (progress) g.dialog->list_set(resources::kBatchMessageList, g.MESSAGECOUNT - 1, shown);
    else g.dialog->list_add(resources::kBatchMessageList, shown);
    g.dialog->flush();
    // Pending window events, Cancel among them, are handled here.
    platform::ui::backend().pump();
  }
}

void WRITEMESSAGE(SHELLGLOBALS& g, std::string_view text) {
  g.TEXTMESSAGE.assign(text);
  WRITEMESSAGE(g);
}

}  // namespace common
