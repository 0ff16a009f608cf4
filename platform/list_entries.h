// The entries of a list or combo box. Programs address entries by the order
// in which they added them (table order); a sorted control only shows them
// sorted (bytes, blank-padded, a new entry after equal ones). Both user-
// interface backends keep their entries here, so both address alike.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/byte_order.h"

namespace platform::ui {

class ListEntries {
 public:
  explicit ListEntries(bool sorted = false) : sorted_(sorted) {}

  bool sorted() const { return sorted_; }
  int count() const { return static_cast<int>(items_.size()); }
  bool inside(int index) const { return index >= 0 && index < count(); }
  // By table index.
  const std::string& item(int index) const { return items_[static_cast<std::size_t>(index)]; }
  // By display row.
  const std::string& shown(int row) const { return item(index_at(row)); }

  int index_at(int row) const {
    if (row < 0 || row >= count()) return -1;
    return sorted_ ? rows_[static_cast<std::size_t>(row)] : row;
  }
  int row_of(int index) const {
    if (!inside(index)) return -1;
    if (!sorted_) return index;
    return static_cast<int>(std::find(rows_.begin(), rows_.end(), index) - rows_.begin());
  }

  // The display row that add(text) would give.
  int row_for(const std::string& text) const {
    if (!sorted_) return count();
    return static_cast<int>(upper(text) - rows_.begin());
  }
  // Adds an entry at the end of the table; returns its display row.
  int add(const std::string& text) {
    items_.push_back(text);
    return place(count() - 1);
  }
  // Replaces the text of a table entry; a sorted control moves it to its new
  // place. Returns the display row it left; `to` receives the row it takes.
  int set(int index, const std::string& text, int& to) {
    const int from = row_of(index);
    items_[static_cast<std::size_t>(index)] = text;
    if (!sorted_) {
      to = from;
      return from;
    }
    rows_.erase(rows_.begin() + from);
    to = place(index);
    return from;
  }
  void clear() {
    items_.clear();
    rows_.clear();
  }
  // Table index of the first entry in display order equal to `text` (blank-
  // padded), or -1.
  int find(const std::string& text) const {
    for (int r = 0; r < count(); ++r)
      if (compare_padded(shown(r), text) == 0) return index_at(r);
    return -1;
  }

 private:
  int place(int index) {
    if (!sorted_) return index;
    auto at = upper(item(index));
    const int row = static_cast<int>(at - rows_.begin());
    rows_.insert(at, index);
    return row;
  }

  std::vector<int>::const_iterator upper(const std::string& text) const {
    return std::upper_bound(rows_.begin(), rows_.end(), text,
                            [this](const std::string& t, int i) { return compare_padded(t, item(i)) < 0; });
  }

  bool sorted_;
  std::vector<std::string> items_;  // table order
  std::vector<int> rows_;           // sorted controls: table index of each display row
};

}  // namespace platform::ui
