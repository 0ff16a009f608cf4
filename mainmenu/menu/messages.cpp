// The numbered message list of the main window and the menu log.
#include "common/fortran_format.h"
#include "common/text.h"
#include "mainmenu/menu/menu.h"
#include "resources/main_menu.h"

namespace tarvomenu {

namespace ui = platform::ui;

// TEXTMESSAGE in the shared globals is both input and output: the caller's text is read from it,
// the numbered form is written back, and that form goes to the log and the list. A leading '+'
// keeps the current number and rewrites its row instead of adding one. The overloads that take a
// text store it there first, and CLEARMESSAGE restarts the numbering before writing. The box
// helpers bypass all this and ask the platform backend directly.
void WRITEMESSAGE(TARVOMENUGLOBALS& m) {
  const std::string message = common::pad(m.TEXTMESSAGE, kMessageLength);
  const bool continuation = message[0] == '+';
  if (!continuation) ++m.MESSAGECOUNT;
  m.TEXTMESSAGE = common::pad(common::format_i(m.MESSAGECOUNT, 6) + ". " + message.substr(0, 113), kMessageLength);

  if (m.log) {
    const std::string record = " nmessage" + common::format_i(m.MESSAGECOUNT, 5) + m.TEXTMESSAGE;
    std::fwrite(record.data(), 1, record.size(), m.log);
    std::fputc('\n', m.log);
    std::fflush(m.log);
  }
  if (m.dialog) {
    const std::string shown = common::rtrim(m.TEXTMESSAGE);
    const int last = m.dialog->list_count(resources::menu::kMessageList) - 1;
    // Rows count from zero, so the current number sits in row MESSAGECOUNT - 1: with a count of 2,
    // a '+' text replaces row 1. Right after a clear, last is -1 and even a '+' text is added.
    if (continuation && last >= 0 && m.MESSAGECOUNT - 1 <= last)
      m.dialog->list_set(resources::menu::kMessageList, m.MESSAGECOUNT - 1, shown);
    else
      m.dialog->list_add(resources::menu::kMessageList, shown);
    m.dialog->set_list_selection(resources::menu::kMessageList, m.dialog->list_count(resources::menu::kMessageList) - 1);
    m.dialog->flush();
    // Waiting window events (Exit among them) are handled here while a step works.
    ui::backend().pump();
  }
}

void WRITEMESSAGE(TARVOMENUGLOBALS& m, std::string_view text) {
  m.TEXTMESSAGE.assign(text);
  WRITEMESSAGE(m);
}

void CLEARMESSAGE(TARVOMENUGLOBALS& m) {
  m.MESSAGECOUNT = 0;
  if (m.dialog) m.dialog->list_clear(resources::menu::kMessageList);
  WRITEMESSAGE(m);
}

void CLEARMESSAGE(TARVOMENUGLOBALS& m, std::string_view text) {
  m.TEXTMESSAGE.assign(text);
  CLEARMESSAGE(m);
}

void error_box(std::string_view title, std::string_view text) {
  ui::backend().message_box(std::string(title), std::string(text), ui::Icon::Error, ui::Buttons::Ok);
}

void warning_box(std::string_view title, std::string_view text) {
  ui::backend().message_box(std::string(title), std::string(text), ui::Icon::Warning, ui::Buttons::Ok);
}

bool ask_yes_no(std::string_view text, bool default_no, std::string_view title) {
  const auto preferred = default_no ? std::optional<ui::Answer>(ui::Answer::No) : std::nullopt;
  // Every answer other than Yes counts as no.
  return ui::backend().message_box(std::string(title), std::string(text), ui::Icon::Question,
                                   ui::Buttons::YesNo, preferred) == ui::Answer::Yes;
}

}  // namespace tarvomenu
