/*
 * Gives the reader's callers short names for the shared text and number helpers; each function
 * only forwards, so a change in those helpers changes the parsing here.
 */
#include "common/parmfile/text_fields.h"

#include "common/fields.h"
#include "common/fortran_format.h"
#include "common/text.h"

namespace parmfile {

std::string fit(std::string_view text, std::size_t width) { return common::pad(text, width); }

std::string_view trim_right(std::string_view text) { return common::rtrim_view(text); }

std::string normalise_key(std::string_view key) { return common::NOBLANK(common::UPPER(key)); }

std::optional<std::int64_t> read_whole_number(std::string_view field) {
  return common::read_i(field);
}

}  // namespace parmfile
