/*
 * Sends CR LF lines to an atomic output and commits it on request; without an open output, lines
 * are dropped silently and commit returns false.
 */
#include "pathbuilder/listings/listing_file.h"

namespace pathbuilder::listings {

bool ListingFile::open(const std::string& path) {
  out_ = std::make_unique<platform::AtomicOutput>(path, true);
  return out_->is_open();
}

void ListingFile::line(std::string_view text) {
  if (!out_ || !out_->is_open()) return;
  out_->stream() << text << "\r\n";
}

bool ListingFile::commit() { return out_ && out_->commit(); }

std::string skim_set_name(const std::string& prefix, const char* name) {
  const std::size_t end = prefix.find_last_not_of(' ');
  // A prefix of blanks alone yields just the name.
  return (end == std::string::npos ? std::string() : prefix.substr(0, end + 1)) + name;
}

}  // namespace pathbuilder::listings
