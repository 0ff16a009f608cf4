// The lines of a list box. Kept as the bytes the program gave, so a list of
// many thousand lines costs one string a line and the view asks only for the
// lines it shows. The program addresses lines in the order it added them; a
// sorted list only shows them sorted.
#pragma once

#include <QAbstractListModel>
#include <string>
#include <vector>

#include "platform/list_entries.h"

namespace platform::ui::qt {

class TextListModel : public QAbstractListModel {
 public:
  explicit TextListModel(bool sorted, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // Appends a line to the table; returns the display row it takes.
  int add(const std::string& text);
  // Replaces line `index` of the table (a sorted list moves it to its place).
  void set(int index, const std::string& text);
  void clear();
  int count() const { return lines_.count(); }
  const std::string& line(int index) const { return lines_.item(index); }
  int row_of(int index) const { return lines_.row_of(index); }
  int index_at(int row) const { return lines_.index_at(row); }
  int find(const std::string& text) const { return lines_.find(text); }  // table index or -1

 private:
  ListEntries lines_;
};

}  // namespace platform::ui::qt
