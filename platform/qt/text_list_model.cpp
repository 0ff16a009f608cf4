/*
 * Feeds a list view from lines that have two numberings: the table index the program uses and the
 * row on display. Changes come in by table index and are announced to the view by row, while
 * painting asks by row. Trailing blanks are cut only for display, so the stored line keeps them.
 */
#include "platform/qt/text_list_model.h"

#include "platform/byte_order.h"
#include "platform/qt/text_codec.h"

namespace platform::ui::qt {

TextListModel::TextListModel(bool sorted, QObject* parent) : QAbstractListModel(parent), lines_(sorted) {}

int TextListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant TextListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return to_qt(rtrimmed(lines_.shown(index.row())));
  return {};
}

int TextListModel::add(const std::string& text) {
  // The row must be known before the insertion, since beginInsertRows has to be called while the
  // model is still unchanged.
  const int row = lines_.row_for(text);
  beginInsertRows(QModelIndex(), row, row);
  lines_.add(text);
  endInsertRows();
  return row;
}

void TextListModel::set(int index, const std::string& text) {
  if (!lines_.inside(index)) return;
  if (!lines_.sorted()) {
    int to = 0;
    lines_.set(index, text, to);
    const QModelIndex i = this->index(to);
    emit dataChanged(i, i);
    return;
  }
  emit layoutAboutToBeChanged();
  const QModelIndexList before = persistentIndexList();
  std::vector<int> tables;
  // Rows are about to shift, so each persistent index is remembered by its table index. If "a",
  // "c", "e" has its "a" set to "d", the index on "c" moves from row 1 to row 0 and a selection
  // stays on its line.
  for (const QModelIndex& i : before) tables.push_back(lines_.index_at(i.row()));
  int to = 0;
  lines_.set(index, text, to);
  QModelIndexList after;
  for (int t : tables) after.push_back(this->index(lines_.row_of(t)));
  changePersistentIndexList(before, after);
  emit layoutChanged();
}

void TextListModel::clear() {
  beginResetModel();
  lines_.clear();
  endResetModel();
}

}  // namespace platform::ui::qt
