#include "pathbuilder/listings/listing_file.h"

#include <cstdio>

namespace pathbuilder::listings {

ListingFile::~ListingFile() {
  if (file_) {
    std::fclose(file_);
    std::remove(temp_.c_str());
  }
}

bool ListingFile::open(const std::string& path) {
  path_ = path;
  temp_ = path + ".part";
  file_ = std::fopen(temp_.c_str(), "wb");
  return file_ != nullptr;
}

void ListingFile::line(std::string_view text) {
  if (!file_) return;
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fputs("\r\n", file_);
}

bool ListingFile::commit() {
  if (!file_) return false;
  const bool ok = std::ferror(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!ok || !closed || std::rename(temp_.c_str(), path_.c_str()) != 0) {
    std::remove(temp_.c_str());
    return false;
  }
  return true;
}

std::string skim_set_name(const std::string& prefix, const char* name) {
  const std::size_t end = prefix.find_last_not_of(' ');
  return (end == std::string::npos ? std::string() : prefix.substr(0, end + 1)) + name;
}

}  // namespace pathbuilder::listings
