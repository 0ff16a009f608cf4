// A fixed-column listing of the skim set: lines end with CR LF; written under
// a temporary name and renamed when complete, so a failed run never leaves a
// half-written listing under the final name.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace pathbuilder::listings {

class ListingFile {
 public:
  bool open(const std::string& path);
  void line(std::string_view text);
  // Closes and renames into place; false on a write or rename failure.
  bool commit();

 private:
  std::unique_ptr<platform::AtomicOutput> out_;
};

// OUTPUTPREFIX without trailing blanks, then the literal name.
std::string skim_set_name(const std::string& prefix, const char* name);

}  // namespace pathbuilder::listings
