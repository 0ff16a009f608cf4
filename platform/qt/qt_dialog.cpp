/*
 * Builds a Qt window from a dialog template and lets the program drive its controls by number.
 * build() creates the widgets and connects their signals to fire(), which hands user actions to
 * the registered callback through the backend, so that exceptions stay out of Qt's frames. Setters
 * hold quiet_ while they change a widget, which keeps the resulting signals from reaching the
 * callbacks. run() shows the window and spins a local event loop until end() or a failed callback
 * leaves it, while a window from show_modeless() relies on the backend's pump. Lists are addressed
 * by entry index, which is translated to and from the displayed row because sorting makes the two
 * differ.
 */
#include "platform/qt/qt_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "platform/byte_order.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/text_codec.h"
#include "platform/qt/text_list_model.h"

namespace platform::ui::qt {

namespace {

bool has_style(const ControlTemplate& c, const char* style) {
  return std::find(c.styles.begin(), c.styles.end(), style) != c.styles.end();
}

bool is_push_button(ControlKind k) { return k == ControlKind::PushButton || k == ControlKind::DefPushButton; }

// An editable box shows its text from the start, where a list entry's code
// is, not scrolled to its end.
void show_start(QComboBox* cb) {
  if (cb->lineEdit()) cb->lineEdit()->setCursorPosition(0);
}

// The window: Esc and the close box go to the dialog's Cancel handling
// instead of closing it behind the program's back.
class Window : public QDialog {
 public:
  explicit Window(QtDialog& owner) : owner_(owner) {}
  void reject() override { owner_.close_requested(); }

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    owner_.close_requested();
  }

 private:
  QtDialog& owner_;
};

// Programmatic changes fire no callback: only the planner's actions do.
struct Quiet {
  // The old value is put back rather than false, because setters nest: set_text() on a list box
  // calls set_list_selection(), and the inner guard must not switch callbacks on again while the
  // outer one is still active.
  bool& flag;
  bool old;
  explicit Quiet(bool& f) : flag(f), old(f) { flag = true; }
  ~Quiet() { flag = old; }
};

}  // namespace

// What is known of one control. The kind decides which fields count: model and view are set
// together for list boxes, group only for radio buttons, and items is filled only for combo boxes.
// The methods test model to recognise a list box and then use view unchecked.
struct QtDialog::Control {
  ControlKind kind = ControlKind::Static;
  QWidget* widget = nullptr;  // owned by the window
  std::string text;           // as last set, byte for byte
  bool sorted = false;
  TextListModel* model = nullptr;   // list box lines
  QListView* view = nullptr;
  ListEntries items;                // combo box entries, in table order
  QButtonGroup* group = nullptr;    // radio buttons
  // Set by list_add() and used up by scroll_pending_lists(), so many added lines cost one scroll.
  bool scroll_pending = false;
};

QtDialog::QtDialog(QtBackend& backend, const DialogTemplate& tmpl) : backend_(backend) { build(tmpl); }

// The backend holds plain pointers to the dialogs on screen. This one must leave that list before
// it is gone, or top_window() and pump() would follow a dead pointer.
QtDialog::~QtDialog() {
  backend_.hidden(this);
  if (loop_) loop_->quit();
  if (window_) window_->hide();
}

// The font comes first, since the base units are measured from it and every position and size
// below is scaled by them.
void QtDialog::build(const DialogTemplate& tmpl) {
  window_ = std::make_unique<Window>(*this);
  window_->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
  const QFont font = template_font(tmpl);
  window_->setFont(font);
  units_ = base_units(font);
  window_->setFixedSize(units_to_x(tmpl.cx, units_), units_to_y(tmpl.cy, units_));
  title_ = tmpl.caption;
  window_->setWindowTitle(to_qt(tmpl.caption));

  QWidget* parent = window_.get();
  std::map<int, QButtonGroup*> radio_groups;
  std::vector<QWidget*> frames;
  int group_no = 0;
  for (const ControlTemplate& c : tmpl.controls) {
    // A control of any kind with this style starts a new group. Radio buttons after it share the
    // number until the next such control: radios styled group, none, group, none fall into groups
    // 1, 1, 2, 2. Those before the first one are in group 0.
    if (has_style(c, "group")) ++group_no;
    auto k = std::make_unique<Control>();
    k->kind = c.kind;
    k->text = c.text;
    k->sorted = has_style(c, "sorted");
    k->items = ListEntries(k->sorted);
    // The signal handlers below capture this copy, as the template may be gone by the time they
    // run.
    const int id = c.id;
    QRect r = units_to_rect(c.x, c.y, c.cx, c.cy, units_);
    QWidget* w = nullptr;
    switch (c.kind) {
      case ControlKind::PushButton:
      case ControlKind::DefPushButton: {
        auto* b = new QPushButton(to_qt(c.text), parent);
        // Enter presses only the template's default button, never the button
        // that happens to hold the focus (Exit, after a step).
        b->setAutoDefault(false);
        if (c.kind == ControlKind::DefPushButton) b->setDefault(true);
        QObject::connect(b, &QPushButton::clicked, b, [this, id] { fire(id); });
        w = b;
        break;
      }
      case ControlKind::Edit: {
        if (has_style(c, "multiline")) {
          auto* e = new QPlainTextEdit(to_qt(c.text), parent);
          e->setReadOnly(has_style(c, "readonly"));
          if (!has_style(c, "hscroll")) e->setLineWrapMode(QPlainTextEdit::WidgetWidth);
          else e->setLineWrapMode(QPlainTextEdit::NoWrap);
          w = e;
        } else {
          auto* e = new QLineEdit(to_qt(c.text), parent);
          e->setReadOnly(has_style(c, "readonly"));
          if (has_style(c, "number"))
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
          // textEdited reports typing only, unlike textChanged, which would also report setText().
          QObject::connect(e, &QLineEdit::textEdited, e, [this, id] { fire(id); });
          w = e;
        }
        break;
      }
      case ControlKind::ListBox: {
        auto* v = new QListView(parent);
        k->model = new TextListModel(k->sorted, v);
        v->setModel(k->model);
        v->setUniformItemSizes(true);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        // This has to follow setModel(), which gives the view a new selection model. The signal
        // also comes for selections made by the program, so set_list_selection() depends on Quiet
        // to keep it from the callback.
        QObject::connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, v, [this, id] { fire(id); });
        k->view = v;
        w = v;
        break;
      }
      case ControlKind::ComboBox: {
        auto* cb = new QComboBox(parent);
        cb->setEditable(!has_style(c, "dropdownlist"));
        cb->setInsertPolicy(QComboBox::NoInsert);
        if (cb->isEditable()) {
          cb->setEditText(to_qt(c.text));
          QObject::connect(cb->lineEdit(), &QLineEdit::textEdited, cb, [this, id] { fire(id); });
        }
        // activated comes only when the user picks an entry, and also when the same entry is
        // picked again.
        QObject::connect(cb, &QComboBox::activated, cb, [this, id, cb] {
          show_start(cb);
          fire(id);
        });
        // The template's height is that of the dropped list; the box itself
        // is one line high.
        const int line = std::min(r.height(), std::max(cb->sizeHint().height(), units_to_y(12, units_)));
        // With a template height of 130 pixels, a box line of 25 and a font height of 13, this is
        // (130 - 25) / 15 = 7 rows. The next line raises small results to 5, so a template that
        // gives only the height of the box still drops a usable list.
        const int rows = std::max(1, (r.height() - line) / std::max(1, cb->fontMetrics().height() + 2));
        cb->setMaxVisibleItems(std::max(rows, 5));
        r.setHeight(line);
        w = cb;
        break;
      }
      case ControlKind::CheckBox: {
        auto* b = new QCheckBox(to_qt(c.text), parent);
        QObject::connect(b, &QCheckBox::clicked, b, [this, id] { fire(id); });
        w = b;
        break;
      }
      case ControlKind::RadioButton: {
        auto* b = new QRadioButton(to_qt(c.text), parent);
        // All radio buttons have the window as parent, so Qt's automatic exclusion would treat
        // them as a single set. The button group of the current number takes over that task.
        b->setAutoExclusive(false);
        QButtonGroup*& g = radio_groups[group_no];
        if (!g) g = new QButtonGroup(parent);
        g->addButton(b);
        k->group = g;
        QObject::connect(b, &QRadioButton::clicked, b, [this, id] { fire(id); });
        w = b;
        break;
      }
      case ControlKind::Static: {
        auto* l = new QLabel(label_text(c.text), parent);
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        Qt::Alignment a = Qt::AlignTop;
        a |= has_style(c, "center") ? Qt::AlignHCenter : has_style(c, "right") ? Qt::AlignRight : Qt::AlignLeft;
        l->setAlignment(a);
        w = l;
        break;
      }
      case ControlKind::GroupBox: {
        auto* g = new QGroupBox(to_qt(c.text), parent);
        // A frame drawn around other controls, never in their way.
        g->setAttribute(Qt::WA_TransparentForMouseEvents);
        frames.push_back(g);
        w = g;
        break;
      }
      case ControlKind::Picture: {
        auto* l = new QLabel(parent);
        const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
        const int side = std::max(1, std::min(r.width(), r.height()));
        l->setPixmap(icon.pixmap(side, side));
        l->setAlignment(Qt::AlignCenter);
        w = l;
        break;
      }
      case ControlKind::DatePicker: {
        auto* d = new QDateEdit(QDate::currentDate(), parent);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        QObject::connect(d, &QDateEdit::dateChanged, d, [this, id] { fire(id); });
        w = d;
        break;
      }
    }
    // Placed after the switch because a combo box has by then cut its rectangle down to one line.
    w->setGeometry(r);
    if (!c.visible) w->setHidden(true);
    if (!c.enabled) w->setEnabled(false);
    // For a negative or repeated identifier the record is dropped at the end of this pass, but the
    // widget lives on as a child of the window. Signals of a repeated one still call fire() with
    // the shared number, so the first control's state and callback apply.
    k->widget = w;
    // Frames and pictures (-1) are never addressed; a repeated identifier
    // addresses its first control.
    if (id >= 0 && !controls_.count(id)) controls_[id] = std::move(k);
  }
  // Lowered only once all controls exist: a later sibling is stacked above earlier ones, so a
  // frame listed after its contents would otherwise be drawn over them.
  for (QWidget* f : frames) f->lower();
}

// Gives null for an unknown number. The setters then do nothing and the getters return an empty or
// negative answer, so callers need not check whether a template has the control.
QtDialog::Control* QtDialog::find(int id) {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second.get();
}

const QtDialog::Control* QtDialog::find(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second.get();
}

QDialog* QtDialog::window() const { return window_.get(); }

QWidget* QtDialog::widget(int id) const {
  const Control* k = find(id);
  return k ? k->widget : nullptr;
}

void QtDialog::set_title(const std::string& title) {
  title_ = title;
  window_->setWindowTitle(to_qt(rtrimmed(title)));
}

// For a list box or a date picker the text is not stored but chooses the line or the date; text()
// later works it out again from the widget.
void QtDialog::set_text(int id, const std::string& text) {
  Control* k = find(id);
  if (!k) return;
  Quiet q(quiet_);
  switch (k->kind) {
    case ControlKind::Edit:
      if (auto* e = qobject_cast<QLineEdit*>(k->widget)) e->setText(to_qt(text));
      else if (auto* p = qobject_cast<QPlainTextEdit*>(k->widget)) p->setPlainText(to_qt(text));
      break;
    case ControlKind::Static:
      static_cast<QLabel*>(k->widget)->setText(label_text(text));
      break;
    case ControlKind::GroupBox:
      static_cast<QGroupBox*>(k->widget)->setTitle(to_qt(text));
      break;
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      static_cast<QAbstractButton*>(k->widget)->setText(to_qt(text));
      break;
    case ControlKind::ComboBox: {
      auto* cb = static_cast<QComboBox*>(k->widget);
      if (cb->isEditable()) {
        // Dropping the current entry also empties the edit line, so it must come before the new
        // text is put in. Afterwards list_selection() reports -1, even if the text equals one of
        // the entries.
        cb->setCurrentIndex(-1);
        cb->setEditText(to_qt(text));
        show_start(cb);
      } else {
        cb->setCurrentIndex(k->items.row_of(k->items.find(text)));
      }
      break;
    }
    case ControlKind::ListBox:
      set_list_selection(id, k->model->find(text));
      return;
    case ControlKind::DatePicker: {
      // The check for eight digits keeps std::stoi from throwing; other text leaves the date as it
      // is. "20240315" is read as year 2024, month 3, day 15, the same form that text() returns.
      if (text.size() == 8 && text.find_first_not_of("0123456789") == std::string::npos)
        set_date(id, std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)), std::stoi(text.substr(6, 2)));
      return;
    }
    case ControlKind::Picture:
      break;
  }
  k->text = text;
}

std::string QtDialog::text(int id) const {
  const Control* k = find(id);
  if (!k) return {};
  switch (k->kind) {
    case ControlKind::Edit:
      if (auto* e = qobject_cast<QLineEdit*>(k->widget)) return from_qt(e->text(), k->text);
      if (auto* p = qobject_cast<QPlainTextEdit*>(k->widget)) return from_qt(p->toPlainText(), k->text);
      return {};
    case ControlKind::ComboBox: {
      auto* cb = static_cast<QComboBox*>(k->widget);
      const int i = cb->currentIndex();
      // While the box still shows the chosen entry unchanged, the answer comes from items, because
      // the widget holds only the right-trimmed text. Anything typed over it is taken from the
      // widget instead.
      if (i >= 0 && i < k->items.count() && cb->currentText() == cb->itemText(i)) return k->items.shown(i);
      return from_qt(cb->currentText(), k->text);
    }
    case ControlKind::ListBox: {
      // Despite its name this is an entry index, already translated from the view's row, which is
      // what line() is given here as in list_item().
      const int row = list_selection(id);
      return row < 0 ? std::string() : k->model->line(row);
    }
    case ControlKind::DatePicker: {
      int y = 0, m = 0, d = 0;
      date(id, y, m, d);
      char buf[48];
      std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
      return buf;
    }
    default:
      return k->text;
  }
}

void QtDialog::set_checked(int id, bool on) {
  Control* k = find(id);
  if (!k) return;
  auto* b = qobject_cast<QAbstractButton*>(k->widget);
  // Push buttons are abstract buttons too, but not checkable, so they are left alone.
  if (!b || !b->isCheckable()) return;
  Quiet q(quiet_);
  if (k->group && !on && b->isChecked()) {
    // An exclusive group refuses to clear its checked button.
    k->group->setExclusive(false);
    b->setChecked(false);
    k->group->setExclusive(true);
    return;
  }
  b->setChecked(on);
}

bool QtDialog::checked(int id) const {
  const Control* k = find(id);
  auto* b = k ? qobject_cast<QAbstractButton*>(k->widget) : nullptr;
  return b && b->isCheckable() && b->isChecked();
}

void QtDialog::set_enabled(int id, bool on) {
  if (Control* k = find(id)) k->widget->setEnabled(on);
}

bool QtDialog::enabled(int id) const {
  const Control* k = find(id);
  // Asks for the state up to the window, not including it, so the answer does not depend on
  // whether the window itself is enabled.
  return k && k->widget->isEnabledTo(window_.get());
}

void QtDialog::set_visible(int id, bool on) {
  if (Control* k = find(id)) k->widget->setHidden(!on);
}

bool QtDialog::visible(int id) const {
  const Control* k = find(id);
  // isHidden() tells whether the control itself was hidden. isVisible() would also be false for
  // each control of a window that is not on screen yet.
  return k && !k->widget->isHidden();
}

void QtDialog::list_add(int id, const std::string& text) {
  Control* k = find(id);
  if (!k) return;
  Quiet q(quiet_);
  if (k->model) {
    // Follow the newest line unless the planner has scrolled away from the end.
    QScrollBar* bar = k->view->verticalScrollBar();
    // Read before the line goes in, since a longer list can raise the maximum and the bar would
    // then no longer seem to be at its end.
    const bool at_end = bar->value() >= bar->maximum();
    const int row = k->model->add(text);
    // In a sorted list the new line may land in the middle; the view then stays where it is.
    if (at_end && row == k->model->count() - 1) k->scroll_pending = true;
  } else if (k->kind == ControlKind::ComboBox) {
    const int row = k->items.add(text);
    auto* cb = static_cast<QComboBox*>(k->widget);
    // Text and choice are saved before the insertion, because Qt makes the first entry put into an
    // empty box the current one.
    const QString shown = cb->currentText();
    const bool none = cb->currentIndex() < 0;
    cb->insertItem(row, to_qt(rtrimmed(text)));
    // Adding entries selects none of them and leaves the typed text alone.
    if (none) cb->setCurrentIndex(-1);
    if (cb->isEditable()) cb->setEditText(shown);
  }
}

void QtDialog::list_set(int id, int index, const std::string& text) {
  Control* k = find(id);
  if (!k) return;
  // An index outside the list, such as one equal to the count, adds the text as a new entry
  // instead of replacing one.
  const bool inside = index >= 0 && index < list_count(id);
  if (!inside) {
    list_add(id, text);
    return;
  }
  Quiet q(quiet_);
  if (k->model) {
    k->model->set(index, text);
  } else if (k->kind == ControlKind::ComboBox) {
    auto* cb = static_cast<QComboBox*>(k->widget);
    // Kept as an entry index, not a row: the move below shifts rows, and row_of() finds the new
    // one afterwards.
    const int chosen = list_selection(id);
    const QString shown = cb->currentText();
    int to = 0;
    const int from = k->items.set(index, text, to);
    if (from == to) {
      cb->setItemText(from, to_qt(rtrimmed(text)));
    } else {
      // A sorted box moves the entry to its new place, keeping the choice.
      cb->removeItem(from);
      cb->insertItem(to, to_qt(rtrimmed(text)));
      cb->setCurrentIndex(k->items.row_of(chosen));
      if (chosen < 0 && cb->isEditable()) cb->setEditText(shown);
    }
  }
}

void QtDialog::list_clear(int id) {
  Control* k = find(id);
  if (!k) return;
  Quiet q(quiet_);
  if (k->model) {
    k->model->clear();
    // The lines that asked for the scroll are gone.
    k->scroll_pending = false;
  } else if (k->kind == ControlKind::ComboBox) {
    auto* cb = static_cast<QComboBox*>(k->widget);
    // clear() empties the edit line as well, so what the user typed is saved here and put back.
    const QString shown = cb->currentText();
    k->items.clear();
    cb->clear();
    if (cb->isEditable()) cb->setEditText(shown);
  }
}

int QtDialog::list_count(int id) const {
  const Control* k = find(id);
  if (!k) return 0;
  if (k->model) return k->model->count();
  // Other kinds of control never fill items, so they count 0.
  return k->items.count();
}

std::string QtDialog::list_item(int id, int index) const {
  const Control* k = find(id);
  if (!k || index < 0 || index >= list_count(id)) return {};
  if (k->model) return k->model->line(index);
  return k->items.item(index);
}

// Returns the entry index, or -1 when nothing is chosen or the control has no list. The view and
// the box know only rows, so index_at() translates.
int QtDialog::list_selection(int id) const {
  const Control* k = find(id);
  if (!k) return -1;
  if (k->model) {
    const QModelIndexList rows = k->view->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : k->model->index_at(rows.front().row());
  }
  if (k->kind == ControlKind::ComboBox) {
    auto* cb = static_cast<QComboBox*>(k->widget);
    const int i = cb->currentIndex();
    // Text typed over an entry is no longer that entry.
    if (i < 0 || (cb->isEditable() && cb->currentText() != cb->itemText(i))) return -1;
    return k->items.index_at(i);
  }
  return -1;
}

void QtDialog::set_list_selection(int id, int index) {
  Control* k = find(id);
  if (!k) return;
  Quiet q(quiet_);
  // An index outside the list, -1 included, clears the selection.
  const bool inside = index >= 0 && index < list_count(id);
  if (k->model) {
    if (inside) {
      const QModelIndex i = k->model->index(k->model->row_of(index));
      k->view->setCurrentIndex(i);
      k->view->scrollTo(i);
    } else {
      k->view->selectionModel()->clear();
    }
  } else if (k->kind == ControlKind::ComboBox) {
    auto* cb = static_cast<QComboBox*>(k->widget);
    cb->setCurrentIndex(inside ? k->items.row_of(index) : -1);
    show_start(cb);
  }
}

void QtDialog::set_tooltip(int id, const std::string& text) {
  if (Control* k = find(id)) k->widget->setToolTip(to_qt(text));
}

bool QtDialog::set_date(int id, int year, int month, int day) {
  Control* k = find(id);
  if (!k || k->kind != ControlKind::DatePicker) return Dialog::set_date(id, year, month, day);
  const QDate d(year, month, day);
  // QDate accepts years before 1, so they are refused separately. After a refusal the picker keeps
  // its date.
  if (year < 1 || !d.isValid()) return false;
  Quiet q(quiet_);
  auto* picker = static_cast<QDateEdit*>(k->widget);
  // From the first date set by the program on, the picker shows this form, for example 3/05/2024,
  // in place of the locale's format given in build().
  picker->setDisplayFormat(QStringLiteral("M/dd/yyyy"));
  picker->setDate(d);
  return true;
}

void QtDialog::date(int id, int& year, int& month, int& day) const {
  const Control* k = find(id);
  if (!k || k->kind != ControlKind::DatePicker) return Dialog::date(id, year, month, day);
  const QDate d = static_cast<QDateEdit*>(k->widget)->date();
  year = d.year(), month = d.month(), day = d.day();
}

void QtDialog::on(int id, Callback callback) { callbacks_[id] = std::move(callback); }

// All control signals arrive here. Without a callback a push button ends the dialog with its own
// number as the code, while other controls do nothing. An empty callback counts as none.
void QtDialog::fire(int id) {
  if (quiet_) return;
  const Control* k = find(id);
  // The planner cannot act on a disabled or hidden control.
  if (k && (!k->widget->isEnabledTo(window_.get()) || k->widget->isHidden())) return;
  auto it = callbacks_.find(id);
  if (it != callbacks_.end() && it->second) {
    const Callback cb = it->second;  // the callback may replace itself
    backend_.run_callback(cb, id);
    return;
  }
  if (k && is_push_button(k->kind)) end(id);
}

// Runs the Cancel callback directly rather than through fire(), so Esc and the close box work even
// if the template has no Cancel button or it is disabled. With no callback the dialog ends with
// kCancelId.
void QtDialog::close_requested() {
  auto it = callbacks_.find(kCancelId);
  if (it != callbacks_.end() && it->second) {
    const Callback cb = it->second;
    backend_.run_callback(cb, kCancelId);
    return;
  }
  end(kCancelId);
}

void QtDialog::place_and_show() {
  // Only a window not yet on screen is centred, so showing it again does not undo a move by the
  // user. The centre is that of the dialog shown last, or else of the primary screen.
  if (!window_->isVisible()) {
    QWidget* over = backend_.top_window();
    const QRect area = over ? over->frameGeometry()
                            : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                 : QRect(0, 0, 1024, 768));
    QRect g(QPoint(0, 0), window_->size());
    g.moveCenter(area.center());
    window_->move(g.topLeft());
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
  // Registered only after top_window() was asked above; the other way round the dialog would be
  // centred on itself. From here on it is the owner of message boxes.
  backend_.shown(this);
  scroll_pending_lists();
}

int QtDialog::show_modal() { return run(true); }

int QtDialog::run_modeless() { return run(false); }

// Blocks until the dialog ends and returns its code, or throws the failure of a callback. ended_
// tells the two apart: end() sets it, whereas a failed callback only quits the loop.
int QtDialog::run(bool modal) {
  ended_ = false;
  end_code_ = kCancelId;
  if (modal) {
    // Qt applies a change of modality only when a window is shown, so a visible modeless window is
    // hidden first and then shown anew.
    if (window_->isVisible() && !window_->isModal()) window_->hide();
    window_->setWindowModality(Qt::ApplicationModal);
  }
  place_and_show();
  QEventLoop loop;
  loop_ = &loop;
  backend_.enter_loop(&loop);
  // If end() has already run while the window was being shown, its quit() came before exec() and
  // would be lost, leaving the loop to wait for an end that is past.
  if (!ended_) loop.exec(QEventLoop::DialogExec);
  backend_.leave_frame();
  // The loop is a local object; end() and the destructor must not find its address once this call
  // returns.
  loop_ = nullptr;
  if (!ended_) {
    // Left because a callback failed: the failure goes on to the program.
    ended_ = true;
    window_->hide();
    backend_.hidden(this);
  }
  window_->setWindowModality(Qt::NonModal);
  // Comes last, when the frame is popped and the window is back to non-modal, since it may throw.
  // If this dialog was opened from a callback of another one, run_callback() catches the exception
  // again and leaves that outer loop too.
  backend_.rethrow_pending();
  return end_code_;
}

// Returns at once without a loop of its own: the window reacts when the program pumps or another
// dialog's loop runs.
void QtDialog::show_modeless() {
  ended_ = false;
  if (window_->isVisible() && window_->isModal()) window_->hide();
  window_->setWindowModality(Qt::NonModal);
  place_and_show();
}

// Hides the window but destroys nothing, so the program can still read the controls and show the
// dialog again. For a modeless window loop_ is null and there is nothing to quit.
void QtDialog::end(int code) {
  ended_ = true;
  end_code_ = code;
  window_->hide();
  backend_.hidden(this);
  if (loop_) loop_->quit();
}

void QtDialog::flush() {
  // Changed controls have asked for their repaint, and lists that follow
  // their newest line scroll, at the next pump that handles events: it does
  // so at a bounded rate, so a run writing thousands of messages a second
  // does not spend its time laying out and repainting the list.
}

// Called by each pump that handles events and when the window is shown. Only list boxes ever get
// the flag, so view is not null past the check.
void QtDialog::scroll_pending_lists() {
  for (auto& [id, k] : controls_) {
    if (!k->scroll_pending) continue;
    k->scroll_pending = false;
    k->view->scrollToBottom();
  }
}

}  // namespace platform::ui::qt
