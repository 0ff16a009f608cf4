// Table dictionaries: the small text file that describes each record of a
// fixed-column text table (".dct" beside ".asc") or a fixed-record binary
// table (".dcb" beside ".bin").
//
//   line 1  title (one blank, two for some binary dictionaries)
//   line 2  record length, digits from column 1
//   line 3+ "Name",T,start,width,0,display width,decimals,,"","",,"Blank",
//
// Type letters: C text; I integer (digits in a text table, 1/2/4-byte
// little-endian in a binary one); R real as text; F 4-byte float; S 2-byte
// integer. Lines end in CR LF.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace common {

struct DictionaryField {
  std::string name;
  char type = 'C';
  int start = 1;  // first byte, from 1
  int width = 0;
  int display_width = 0;
  int decimals = 0;
  // The last quoted item: "Blank" (most tables), "Sum", or "" for an empty item.
  std::string tail = "Blank";
};

struct TableDictionary {
  std::string title = " ";
  int record_length = 0;
  std::vector<DictionaryField> fields;

  // Appends a field right after the previous one (or at byte 1).
  DictionaryField& add(std::string name, char type, int width, int display_width,
                       int decimals = 0, std::string tail = "Blank");
  // The end of the last field (the record length of a gap-free record).
  int end() const;
};

// The dictionary text, CR LF line ends.
std::string format_table_dictionary(const TableDictionary& d);
// Writes it through a temporary file; false (errno set) on failure.
bool write_table_dictionary(const std::string& path, const TableDictionary& d);
// Reads a dictionary written by any of the suite's writers (Blank, Sum or an
// empty tail; blanks around the record length). nullopt with a reason in
// *error when it is not a dictionary.
std::optional<TableDictionary> read_table_dictionary(const std::string& path,
                                                     std::string* error = nullptr);

}  // namespace common
