// Writers of small shapefile sets for the reader's tests: the tests make
// their own fixtures, so each shows exactly the bytes a case needs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace shapefile_test {

using Ring = std::vector<std::pair<double, double>>;

// One record: its type and its rings (a point record: one ring of one point;
// a null record: no rings).
struct TestShape {
  std::int32_t type = 5;
  std::vector<Ring> parts;
};

// Writes stem.shp and stem.shx with the given file shape type.
void write_shp(const std::string& stem, std::int32_t file_type, const std::vector<TestShape>& shapes);

struct TestField {
  std::string name;  // up to 11 characters
  char type = 'C';
  int width = 10;
  int decimals = 0;
};

struct DbfOptions {
  int extra_header_bytes = 0;        // room after the terminator before the records
  bool garbage_after_name_nul = false;
};

// Writes stem.dbf; numbers (type N, F) right-aligned, text left-aligned.
void write_dbf(const std::string& stem, const std::vector<TestField>& fields,
               const std::vector<std::vector<std::string>>& rows, const DbfOptions& options = {});

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

std::vector<char> read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::vector<char>& bytes);

// The square 0..10 with the hole 4..6 as a second ring.
TestShape square_with_hole();

}  // namespace shapefile_test
