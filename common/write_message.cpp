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
  // The part of the message the list keeps (the buffer may cut one more).
  const std::size_t kept = std::min(text.size(), length) - std::min(text.size(), std::size_t{8});
  const std::string whole = rtrim(message);  // before TEXTMESSAGE, which message views, is rewritten
  g.TEXTMESSAGE = pad(text, length);

  // The log keeps a longer message whole: a warning or an error cut mid-word
  // would hide what it names.
  g.log.write_line(" nmessage" + format_i(g.MESSAGECOUNT, 5) +
                   (whole.size() > kept ? pad(text.substr(0, 8) + whole, length) : g.TEXTMESSAGE));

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
