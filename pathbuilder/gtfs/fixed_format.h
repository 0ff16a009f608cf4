// Short names for the suite's fixed-width editing (Iw, Iw.w, Fw.d, Aw;
// asterisks when a number does not fit), as the loading's report lines use it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pathbuilder::gtfs {

std::string fmt_i(std::int64_t value, int width);
std::string fmt_i0(std::int64_t value, int width);  // Iw.w: leading zeros
std::string fmt_f(double value, int width, int decimals);
// Text cut or blank-padded to width.
std::string fmt_a(std::string_view text, std::size_t width);

}  // namespace pathbuilder::gtfs
