/*
 * Stands in for a window system: lines of text read from a file descriptor act as the user's
 * clicks, typing and choices, and dialogs exist only as tables of control states. The backend
 * buffers the input, keeps a queue of message box answers and a stack of shown dialogs, and sends
 * each line to the dialog on top. A modal dialog runs its own read loop until a callback or a
 * closing line ends it; modeless dialogs get their lines from that loop or from the pump. An
 * interrupt signal only raises a flag, which the loops later turn into a Cancel.
 */
#include "platform/console_backend.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <map>
#include <poll.h>
#include <unistd.h>

#include "platform/byte_order.h"
#include "platform/list_entries.h"

namespace platform::ui {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

// Closing a dialog runs callbacks and allocates memory, which a signal handler must not do, so the
// handler stops at the flag.
extern "C" void on_sigint(int) { g_interrupted = 1; }

// Changes only the letters A to Z, so the result does not depend on the locale and bytes above 127
// stay as they are.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Only blanks are cut, not tabs; a text of blanks alone becomes empty.
std::string rtrimmed(const std::string& s) {
  const std::size_t e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

bool allowed(Answer a, Buttons b) {
  switch (b) {
    case Buttons::Ok: return a == Answer::Ok;
    case Buttons::OkCancel: return a == Answer::Ok || a == Answer::Cancel;
    case Buttons::YesNo: return a == Answer::Yes || a == Answer::No;
    case Buttons::YesNoCancel: return a == Answer::Yes || a == Answer::No || a == Answer::Cancel;
    case Buttons::RetryCancel: return a == Answer::Retry || a == Answer::Cancel;
  }
  return false;
}

// The answer given for each button set must be one that allowed() accepts, because message_box
// returns it unchecked.
Answer default_answer(Buttons b) {
  switch (b) {
    case Buttons::Ok:
    case Buttons::OkCancel: return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel: return Answer::Yes;
    case Buttons::RetryCancel: return Answer::Retry;
  }
  return Answer::Ok;
}

std::optional<Answer> parse_answer(const std::string& word) {
  const std::string w = lower(word);
  if (w == "ok") return Answer::Ok;
  if (w == "cancel") return Answer::Cancel;
  if (w == "yes") return Answer::Yes;
  if (w == "no") return Answer::No;
  if (w == "retry") return Answer::Retry;
  return std::nullopt;
}

const char* answer_name(Answer a) {
  switch (a) {
    case Answer::Ok: return "ok";
    case Answer::Cancel: return "cancel";
    case Answer::Yes: return "yes";
    case Answer::No: return "no";
    case Answer::Retry: return "retry";
  }
  return "ok";
}

struct Control {
  ControlKind kind = ControlKind::Static;
  std::string text;
  bool checked = false;
  bool enabled = true;
  bool visible = true;
  ListEntries list;
  // -1 means that nothing is selected.
  int selection = -1;  // table index
  int radio_group = 0;  // radio buttons: the group they belong to
  Callback callback;
};

}  // namespace

// The backend's stack refers to a dialog by pointer while it is shown, and the dialog holds a
// reference to the backend, so the backend must outlive its dialogs.
class ConsoleDialog : public Dialog {
 public:
  ConsoleDialog(ConsoleBackend& backend, const DialogTemplate& tmpl) : backend_(backend) {
    title_ = tmpl.caption;
    // Radio buttons ahead of the first group start share group 0. The styles are examined before
    // controls with negative identifiers are skipped, so a frame can start a group too.
    int group = 0;
    for (const auto& c : tmpl.controls) {
      // A control with the "group" style starts a radio group that runs to
      // the next one that starts a group.
      if (std::find(c.styles.begin(), c.styles.end(), "group") != c.styles.end()) ++group;
      if (c.id < 0) continue;  // frames and pictures are never addressed
      Control& k = controls_[c.id];
      k.kind = c.kind;
      k.text = c.text;
      k.enabled = c.enabled;
      k.visible = c.visible;
      k.radio_group = group;
      k.list = ListEntries(std::find(c.styles.begin(), c.styles.end(), "sorted") != c.styles.end());
    }
  }
  // Leaves no pointer to a destroyed dialog on the backend's stack, even when it was shown
  // modeless and never ended.
  ~ConsoleDialog() override { backend_.hidden(this); }

  void set_title(const std::string& title) override { title_ = title; }
  std::string title() const override { return title_; }

  void set_text(int id, const std::string& text) override { control(id).text = text; }
  std::string text(int id) const override {
    const Control* k = find(id);
    return k ? k->text : std::string();
  }
  // Checking a radio button clears the others of its group, as a window does.
  void set_checked(int id, bool on) override {
    Control& k = control(id);
    if (on && k.kind == ControlKind::RadioButton)
      for (auto& [other, c] : controls_)
        if (other != id && c.kind == ControlKind::RadioButton && c.radio_group == k.radio_group) c.checked = false;
    k.checked = on;
  }
  bool checked(int id) const override {
    const Control* k = find(id);
    return k && k->checked;
  }
  void set_enabled(int id, bool on) override { control(id).enabled = on; }
  bool enabled(int id) const override {
    const Control* k = find(id);
    return k && k->enabled;
  }
  void set_visible(int id, bool on) override { control(id).visible = on; }
  bool visible(int id) const override {
    const Control* k = find(id);
    return k && k->visible;
  }

  // Entries are addressed in table order; a sorted control only shows them
  // sorted, and the console echoes them as they are added.
  void list_add(int id, const std::string& text) override {
    Control& k = control(id);
    k.list.add(text);
    echo(k, text);
  }
  void list_set(int id, int index, const std::string& text) override {
    Control& k = control(id);
    if (k.list.inside(index)) {
      int to = 0;
      k.list.set(index, text, to);
      echo(k, text);
    } else {
      list_add(id, text);
    }
  }
  void list_clear(int id) override {
    Control& k = control(id);
    k.list.clear();
    // The old index would point into a list that no longer has the entry.
    k.selection = -1;
  }
  int list_count(int id) const override {
    const Control* k = find(id);
    return k ? k->list.count() : 0;
  }
  std::string list_item(int id, int index) const override {
    const Control* k = find(id);
    if (!k || !k->list.inside(index)) return {};
    return k->list.item(index);
  }
  int list_selection(int id) const override {
    const Control* k = find(id);
    return k ? k->selection : -1;
  }
  void set_list_selection(int id, int index) override {
    Control& k = control(id);
    // An index outside the list clears the selection; a combo box then keeps its former text. No
    // callback runs here: the script's "select" fires it separately.
    k.selection = k.list.inside(index) ? index : -1;
    // A combo box's field shows the entry chosen, as a window's does.
    if (k.kind == ControlKind::ComboBox && k.selection >= 0) k.text = k.list.item(k.selection);
  }

  void on(int id, Callback callback) override { control(id).callback = std::move(callback); }

  int show_modal() override {
    // Resetting both fields lets the same dialog be shown again after it ended.
    ended_ = false;
    end_code_ = kCancelId;
    backend_.shown(this);
    // Takes the dialog off the stack even if a callback throws. After a normal end() it is already
    // off, and the second removal does nothing.
    struct Hide {
      ConsoleDialog* d;
      ~Hide() { d->backend_.hidden(d); }
    } hide{this};
    std::string line;
    while (!ended_) {
      backend_.deliver_interrupt();
      // The Cancel may just have ended this dialog; without this test the loop would wait for, and
      // use up, a line meant for the dialog below.
      if (ended_) break;
      if (backend_.next_line(line, true)) {
        // A modeless dialog shown over this one takes the input until it closes.
        backend_.apply(backend_.active(*this), line);
      } else if (backend_.input_ended()) {
        // Reached only when the input is exhausted. A false result without end of input, as after
        // an interrupt, just starts another round.
        close(true);
      }
    }
    return end_code_;
  }
  void show_modeless() override {
    ended_ = false;
    backend_.shown(this);
  }
  // Leaves the stack at once, so the next line already goes to the dialog below, while the object
  // and its control states remain readable.
  void end(int code) override {
    ended_ = true;
    end_code_ = code;
    backend_.hidden(this);
  }
  void flush() override { std::fflush(backend_.out()); }

  // Closing counts as Cancel; at end of input the window closes even when
  // the Cancel callback keeps it open, since no further action can come.
  void close(bool forced) {
    // This may already end the dialog, through the callback or as a push button without one.
    // Otherwise an unforced close ends it only if there is no Cancel control or it has no
    // callback; a callback that does not call end() thus keeps the dialog open.
    fire(kCancelId);
    if (!ended_ && (forced || !find(kCancelId) || !find(kCancelId)->callback)) end(kCancelId);
  }

  // Whether the planner could act on the control in a window: a disabled or
  // hidden one takes no click, tick, typing or choice, and says so.
  bool takes_input(int id) {
    const Control* k = find(id);
    // An unknown identifier passes here; fire() and apply() turn it away themselves.
    if (!k || (k->enabled && k->visible)) return true;
    std::fprintf(backend_.err(), "console: control %d is %s\n", id, k->enabled ? "hidden" : "disabled");
    return false;
  }

  // A user action on a control: ignored when it is disabled or hidden.
  bool fire(int id) {
    // Returns true only if a callback ran or the dialog was ended. A control that is neither a
    // button nor has a callback is passed over without a message.
    Control* k = find(id);
    const bool button = k && (k->kind == ControlKind::PushButton || k->kind == ControlKind::DefPushButton);
    if (!k || (!k->callback && !button)) return false;
    if (!takes_input(id)) return false;
    if (!k->callback) {
      // A push button without a routine closes the dialog with its identifier.
      end(id);
      return true;
    }
    Callback cb = k->callback;  // the callback may replace itself
    cb(id);
    return true;
  }
  bool has(int id) const { return find(id) != nullptr; }
  // The controls whose caption starts with the label ("3." of "3. List
  // and Check TAZ and CTPP Files"), in identifier order.
  std::vector<int> labelled(const std::string& label) const {
    // The label must be the whole caption or be followed by a blank: "3." finds "3. List" but
    // neither "13. List" nor "3.5 List". Several controls can match, so the caller has to check
    // the count.
    std::vector<int> ids;
    for (const auto& [id, k] : controls_)
      if (k.text == label || k.text.starts_with(label + " ")) ids.push_back(id);
    return ids;
  }

 private:
  // Creates a missing control with the default state, so the setters work for identifiers absent
  // from the template, and the script can then address them as well. The getters use find(), which
  // adds nothing.
  Control& control(int id) { return controls_[id]; }
  Control* find(int id) {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : &it->second;
  }
  const Control* find(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : &it->second;
  }
  // Only list boxes are echoed; entries of combo boxes and other controls are stored without
  // output.
  void echo(const Control& k, const std::string& text) {
    if (k.kind == ControlKind::ListBox) std::fprintf(backend_.out(), "%s\n", rtrimmed(text).c_str());
  }

  ConsoleBackend& backend_;
  std::string title_;
  // The ordered map yields controls by identifier, and its references stay valid when a callback
  // causes another control to be added.
  std::map<int, Control> controls_;
  bool ended_ = false;
  int end_code_ = kCancelId;
};

ConsoleBackend::ConsoleBackend(int input_fd, std::FILE* out, std::FILE* err, const std::string& answers)
    : fd_(input_fd), out_(out), err_(err) {
  std::size_t pos = 0;
  // Splits at commas and drops blank pieces: "yes, ,no" gives the pieces "yes", " " and "no", and
  // queues two words. Whether a word fits is decided only when a box asks for it.
  while (pos <= answers.size() && !answers.empty()) {
    std::size_t comma = answers.find(',', pos);
    if (comma == std::string::npos) comma = answers.size();
    std::string word = answers.substr(pos, comma - pos);
    word.erase(0, word.find_first_not_of(' '));
    word = rtrimmed(word);
    if (!word.empty()) answers_.push_back(word);
    pos = comma + 1;
  }
  // No SA_RESTART: a waiting read returns so that the Cancel is seen at once.
  struct sigaction sa {};
  sa.sa_handler = on_sigint;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGINT, &sa, nullptr);
}

ConsoleBackend::~ConsoleBackend() = default;

std::unique_ptr<Dialog> ConsoleBackend::create_dialog(const DialogTemplate& tmpl) {
  return std::make_unique<ConsoleDialog>(*this, tmpl);
}

void ConsoleBackend::note(const std::string& text) {
  std::fprintf(err_, "%s\n", text.c_str());
  std::fflush(err_);
}

// Never waits for input. Each box uses up one queued word even if it does not fit: "ok" for a
// Yes/No box is reported, and the preferred or default answer is taken.
Answer ConsoleBackend::message_box(const std::string& title, const std::string& text, Icon,
                                   Buttons buttons, std::optional<Answer> preferred) {
  std::fprintf(err_, "%s: %s\n", title.c_str(), rtrimmed(text).c_str());
  Answer a = preferred && allowed(*preferred, buttons) ? *preferred : default_answer(buttons);
  if (!answers_.empty()) {
    const std::string word = answers_.front();
    answers_.pop_front();
    auto parsed = parse_answer(word);
    if (parsed && allowed(*parsed, buttons)) a = *parsed;
    else std::fprintf(err_, "console: answer '%s' does not fit this box, taking %s\n", word.c_str(),
                      answer_name(a));
  }
  std::fflush(err_);
  return a;
}

// Handles the input at hand without waiting. The top of the stack is looked up again for each
// line, since a line may close one dialog or open another. With no dialog shown, the lines stay
// unread for the next one.
bool ConsoleBackend::pump() {
  std::fflush(out_);
  deliver_interrupt();
  if (shown_.empty()) return true;
  std::string line;
  while (!shown_.empty() && next_line(line, false)) apply(*shown_.back(), line);
  return true;
}

std::optional<std::string> ConsoleBackend::open_file(Dialog*, const std::string& filter,
                                                     const std::string& initial_folder) {
  std::fprintf(err_, "Open file: %s\n", filter.c_str());
  std::fflush(err_);
  std::string line;
  // The first line that is neither empty nor a comment decides: "file " and a path chooses that
  // file, anything else is used up and counts as no choice.
  while (next_line(line, true)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("file ", 0) == 0) return line.substr(5);
    return std::nullopt;
  }
  return std::nullopt;
}

// Makes at most one successful read and returns true only if bytes were added. On false, eof_
// tells a finished input from one that has nothing yet or was interrupted.
bool ConsoleBackend::fill(bool block) {
  if (eof_) return false;
  pollfd p{fd_, POLLIN, 0};
  for (;;) {
    // The wait is cut into 200 ms slices because a signal arriving just before poll() would not
    // wake it; the flag is then seen when the slice runs out.
    const int r = ::poll(&p, 1, block ? 200 : 0);
    if (r < 0) {
      if (errno == EINTR) {
        if (g_interrupted) return false;
        continue;
      }
      // A failed descriptor counts as end of input, so modal loops close their dialogs instead of
      // retrying forever.
      eof_ = true;
      return false;
    }
    if (r == 0) {
      if (!block || g_interrupted) return false;
      continue;
    }
    char buf[4096];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) return false;
      eof_ = true;
      return false;
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    buffer_.append(buf, static_cast<std::size_t>(n));
    return true;
  }
}

bool ConsoleBackend::next_line(std::string& line, bool block) {
  for (;;) {
    // Complete lines in the buffer go out before anything is read. From "click 1\r\nclo" the
    // caller gets "click 1", and "clo" waits for the rest of its line.
    const std::size_t nl = buffer_.find('\n');
    if (nl != std::string::npos) {
      line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    if (eof_) {
      if (buffer_.empty()) return false;
      // The swap puts the caller's old line into the buffer, so it must be cleared or that text
      // would come out as another line.
      line.swap(buffer_);
      buffer_.clear();
      return true;
    }
    if (!fill(block)) {
      if (eof_) continue;  // hand out a last line without its line end
      return false;
    }
  }
}

bool ConsoleBackend::apply(ConsoleDialog& d, const std::string& raw) {
  std::string line = raw;
  // A line of only blanks and tabs is erased entirely and then ignored like an empty one.
  line.erase(0, line.find_first_not_of(" \t"));
  if (line.empty() || line[0] == '#') return true;
  const std::size_t sp = line.find(' ');
  const std::string verb = lower(line.substr(0, sp));
  const std::string rest = sp == std::string::npos ? std::string() : line.substr(sp + 1);
  if (verb == "close") {
    d.close(false);
    return true;
  }
  // Every other action names a control: by its identifier, or by the label
  // its caption starts with ("3.", "13a.": the step's number as the window
  // shows it, which is not the identifier).
  const std::string word = rest.substr(0, rest.find(' '));
  char* end = nullptr;
  // For "set 12 abc" this gives id 12 and taken 2, leaving "abc" as the argument. "3." also parses
  // as 3, but the final point makes the label search below replace that number.
  long id = std::strtol(rest.c_str(), &end, 10);
  std::size_t taken = static_cast<std::size_t>(end - rest.c_str());
  if (word.size() >= 2 && word.back() == '.') {
    const std::vector<int> ids = d.labelled(word);
    // A label must name exactly one control; an ambiguous one is refused with the candidates
    // listed.
    if (ids.size() != 1) {
      std::string which;
      for (int i : ids) which += (which.empty() ? "" : " and ") + std::to_string(i);
      if (ids.empty()) std::fprintf(err_, "console: no control is labelled '%s'\n", word.c_str());
      else std::fprintf(err_, "console: '%s' labels controls %s; name one by its number\n", word.c_str(), which.c_str());
      return false;
    }
    id = ids.front();
    taken = word.size();
  }
  if (taken == 0 || !d.has(static_cast<int>(id))) {
    std::fprintf(err_, "console: cannot do '%s'\n", raw.c_str());
    return false;
  }
  std::string arg = rest.substr(taken);
  // Only the one separating blank goes, so a text can begin with blanks of its own.
  if (!arg.empty() && arg[0] == ' ') arg.erase(0, 1);
  const int cid = static_cast<int>(id);
  if (verb == "click") {
    // Cancel takes the same path as "close", so both follow the same rules on staying open.
    if (cid == kCancelId) d.close(false);
    else d.fire(cid);
    return true;
  }
  // What a window's disabled or hidden control refuses, the script cannot do.
  if (verb != "click" && !d.takes_input(cid)) return false;
  if (verb == "set") {
    // Setting a text runs no callback, unlike "check" and "select".
    d.set_text(cid, arg);
    return true;
  }
  if (verb == "check") {
    const std::string a = lower(rtrimmed(arg));
    // The new state is stored before the callback fires, so the callback reads the changed value.
    // Any word other than these three unticks the control.
    d.set_checked(cid, a == "on" || a == "1" || a == "yes");
    d.fire(cid);
    return true;
  }
  if (verb == "select") {
    d.set_list_selection(cid, std::atoi(arg.c_str()));
    d.fire(cid);
    return true;
  }
  std::fprintf(err_, "console: cannot do '%s'\n", raw.c_str());
  return false;
}

void ConsoleBackend::deliver_interrupt() {
  if (!g_interrupted) return;
  // Cleared before closing, since a Cancel callback may open a dialog with its own loop, which
  // would otherwise be cancelled by the same interrupt. With no dialog shown the interrupt is
  // dropped.
  g_interrupted = 0;
  if (!shown_.empty()) shown_.back()->close(false);
}

ConsoleDialog& ConsoleBackend::active(ConsoleDialog& fallback) {
  return shown_.empty() ? fallback : *shown_.back();
}

void ConsoleBackend::shown(ConsoleDialog* d) {
  // Removing it first keeps each dialog on the stack at most once; one shown again moves to the
  // top.
  hidden(d);
  shown_.push_back(d);
}

void ConsoleBackend::hidden(ConsoleDialog* d) {
  shown_.erase(std::remove(shown_.begin(), shown_.end(), d), shown_.end());
}

}  // namespace platform::ui
