// The lines of a list box. Kept as the bytes the program gave, so a list of
// many thousand lines costs one string a line and the view asks only for the
// lines it shows.
#pragma once

#include <QAbstractListModel>
#include <string>
#include <vector>

namespace platform::ui::qt {

class TextListModel : public QAbstractListModel {
 public:
  explicit TextListModel(bool sorted, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // Appends, or inserts at the sorted place (bytes, blank-padded, after equal
  // lines); returns the row.
  int add(const std::string& text);
  void set(int row, const std::string& text);
  void clear();
  int count() const { return static_cast<int>(lines_.size()); }
  const std::string& line(int row) const { return lines_[static_cast<std::size_t>(row)]; }
  int find(const std::string& text) const;  // first row equal when blank-padded, or -1

 private:
  bool sorted_;
  std::vector<std::string> lines_;
};

}  // namespace platform::ui::qt
