#include "platform/qt/text_list_model.h"

#include <algorithm>

#include "platform/byte_order.h"
#include "platform/qt/text_codec.h"

namespace platform::ui::qt {

TextListModel::TextListModel(bool sorted, QObject* parent) : QAbstractListModel(parent), sorted_(sorted) {}

int TextListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant TextListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return to_qt(rtrimmed(line(index.row())));
  return {};
}

int TextListModel::add(const std::string& text) {
  auto at = lines_.end();
  if (sorted_) at = std::upper_bound(lines_.begin(), lines_.end(), text, platform::PaddedLess{});
  const int row = static_cast<int>(at - lines_.begin());
  beginInsertRows(QModelIndex(), row, row);
  lines_.insert(at, text);
  endInsertRows();
  return row;
}

void TextListModel::set(int row, const std::string& text) {
  if (row < 0 || row >= count()) return;
  lines_[static_cast<std::size_t>(row)] = text;
  const QModelIndex i = index(row);
  emit dataChanged(i, i);
}

void TextListModel::clear() {
  beginResetModel();
  lines_.clear();
  endResetModel();
}

int TextListModel::find(const std::string& text) const {
  for (int r = 0; r < count(); ++r)
    if (platform::compare_padded(line(r), text) == 0) return r;
  return -1;
}

}  // namespace platform::ui::qt
