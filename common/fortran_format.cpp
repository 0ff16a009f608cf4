#include "common/fortran_format.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace common {

namespace {

std::string fit(const std::string& s, int w) {
  if (w <= 0) return s;
  const auto width = static_cast<std::size_t>(w);
  if (s.size() > width) return std::string(width, '*');
  return std::string(width - s.size(), ' ') + s;
}

std::string special(double v) {
  if (std::isnan(v)) return "NaN";
  return v < 0 ? "-Inf" : "Inf";
}

// The text with blanks removed.
std::string squeeze(std::string_view field) {
  std::string s;
  s.reserve(field.size());
  for (char c : field)
    if (c != ' ' && c != '\t') s.push_back(c);
  return s;
}

bool digits(const std::string& s, std::size_t& i) {
  const std::size_t start = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  return i > start;
}

// Decimal ties round away from zero, as a planner rounds by hand (the C
// library would round them to even). `e` selects the exponent form; `digits`
// counts the decimals printed.
double nudge_ties(double v, int digits, bool e) {
  char buf[600];
  const int n = std::snprintf(buf, sizeof buf, e ? "%.*e" : "%.*f", digits + 25, v);
  if (n <= 0 || n >= static_cast<int>(sizeof buf)) return v;
  const char* p = std::strchr(buf, '.');
  if (!p) return v;
  p += 1 + digits;
  if (*p != '5') return v;
  for (const char* q = p + 1; *q >= '0' && *q <= '9'; ++q)
    if (*q != '0') return v;
  return std::nextafter(v, v < 0 ? -HUGE_VAL : HUGE_VAL);
}

// The text snprintf("%.*f", d, nudge_ties(v, d, false)) gives, in buf:
// exact binary-to-decimal rounding with decimal ties away from zero. The
// value's binary fraction m * 2^-s is scaled by 10^d in 128-bit integers, so
// the digits and the tie are exact; where the value lies so near a tie that
// the long printing of nudge_ties could read it as one, or outside the
// integer range, the printing itself decides. Returns the length.
std::atomic<bool> plain_fixed_edit{false};

int fixed_text(double v, int d, char* buf, std::size_t size) {
  using u128 = unsigned __int128;
  static constexpr std::uint64_t kPow10[] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull,
                                             10000000ull, 100000000ull, 1000000000ull, 10000000000ull};
  const double a = std::fabs(v);
  if (d <= 10 && !plain_fixed_edit.load(std::memory_order_relaxed)) {
    if (a == 0.0) {
      // Zeros fill most skim and table lines: "0", "0.00", "-0.000000", ...
      const int sign = std::signbit(v) ? 1 : 0;
      const int t = sign + (d > 0 ? d + 2 : 1);
      if (static_cast<std::size_t>(t) >= size) return -1;
      std::memcpy(buf, "-0.0000000000" + 1 - sign, static_cast<std::size_t>(t));
      buf[t] = '\0';
      return t;
    }
    // a = m * 2^-s exactly, from the value's bits.
    const auto bits = std::bit_cast<std::uint64_t>(a);
    const auto biased = static_cast<int>(bits >> 52);
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased != 0) m |= std::uint64_t{1} << 52;
    const int s = m == 0 ? 1 : 1075 - std::max(biased, 1);
    if (s > 0 && s < 128) {
      const u128 n = static_cast<u128>(m) * kPow10[d];
      u128 q = n >> s;
      const u128 r = n & ((static_cast<u128>(1) << s) - 1);
      const u128 half = static_cast<u128>(1) << (s - 1);
      // Distances below 2^-67 of a unit in the last place count as near.
      const u128 near = s > 67 ? static_cast<u128>(1) << (s - 67) : 1;
      const u128 gap = r > half ? r - half : half - r;
      if (q < (static_cast<u128>(1) << 52) && (gap == 0 || gap >= near)) {
        if (r >= half) ++q;
        auto iq = static_cast<std::uint64_t>(q);
        char tmp[40];
        int t = 0;
        for (int i = 0; i < d; ++i) {
          tmp[t++] = static_cast<char>('0' + iq % 10);
          iq /= 10;
        }
        if (d > 0) tmp[t++] = '.';
        do {
          tmp[t++] = static_cast<char>('0' + iq % 10);
          iq /= 10;
        } while (iq);
        if (std::signbit(v)) tmp[t++] = '-';
        if (static_cast<std::size_t>(t) >= size) return -1;
        for (int i = 0; i < t; ++i) buf[i] = tmp[t - 1 - i];
        buf[t] = '\0';
        return t;
      }
    }
  }
  return std::snprintf(buf, size, "%.*f", d, nudge_ties(v, d, false));
}

}  // namespace

void use_plain_fixed_edit(bool plain) { plain_fixed_edit.store(plain, std::memory_order_relaxed); }

void format_i_to(char* out, std::int64_t value, int w, int m) {
  const auto width = static_cast<std::size_t>(w);
  const bool neg = value < 0;
  // Magnitude without overflow for the most negative value.
  auto mag = neg ? static_cast<std::uint64_t>(-(value + 1)) + 1u : static_cast<std::uint64_t>(value);
  char buf[20];
  std::size_t n = 0;
  do {
    buf[sizeof buf - 1 - n++] = static_cast<char>('0' + mag % 10);
    mag /= 10;
  } while (mag);
  const std::size_t digits = std::max(n, static_cast<std::size_t>(std::max(m, 0)));
  const std::size_t len = digits + (neg ? 1 : 0);
  if (len > width) {
    std::memset(out, '*', width);
    return;
  }
  std::memset(out, ' ', width - len);
  if (neg) out[width - len] = '-';
  std::memset(out + (width - digits), '0', digits - n);
  std::memcpy(out + (width - n), buf + sizeof buf - n, n);
}

std::string format_i(std::int64_t value, int w, int m) {
  if (w > 0) {
    std::string out(static_cast<std::size_t>(w), ' ');
    format_i_to(out.data(), value, w, m);
    return out;
  }
  const bool neg = value < 0;
  // Magnitude without overflow for the most negative value.
  const auto mag = neg ? static_cast<std::uint64_t>(-(value + 1)) + 1u : static_cast<std::uint64_t>(value);
  std::string d = std::to_string(mag);
  if (m > 0 && d.size() < static_cast<std::size_t>(m)) d.insert(0, static_cast<std::size_t>(m) - d.size(), '0');
  if (m == 0 && value == 0 && w > 0) d = "0";
  return fit((neg ? "-" : "") + d, w);
}

namespace {

// Fw.d of a finite value: its text without the blanks before it, inside
// buf; an empty view when it does not fit in w > 0 columns or cannot be
// printed.
std::string_view edit_f(double value, int w, int d, char (&buf)[512]) {
  const int n = fixed_text(value, d, buf, sizeof buf - 1);
  if (n < 0 || n >= static_cast<int>(sizeof buf) - 1) return {};
  char* s = buf;
  auto len = static_cast<std::size_t>(n);
  // Fw.0 still writes its decimal point ("12.").
  if (d == 0) s[len++] = '.';
  // A value that rounds to zero carries no sign.
  if (s[0] == '-' && std::string_view(s, len).find_first_of("123456789") == std::string_view::npos) {
    ++s;
    --len;
  }
  const auto width = static_cast<std::size_t>(w > 0 ? w : 0);
  if (w > 0 && len > width) {
    // The zero before the point is optional.
    const std::size_t z = s[0] == '-' ? 1 : 0;
    if (len > z + 1 && s[z] == '0' && s[z + 1] == '.') {
      std::memmove(s + z, s + z + 1, len - z - 1);
      --len;
    }
    if (len > width) return {};
  }
  return {s, len};
}

// The text right-aligned in w > 0 columns, or w asterisks when it is longer.
void fit_to(char* out, std::string_view text, int w) {
  const auto width = static_cast<std::size_t>(w);
  if (text.size() > width) {
    std::memset(out, '*', width);
    return;
  }
  std::memset(out, ' ', width - text.size());
  std::memcpy(out + (width - text.size()), text.data(), text.size());
}

}  // namespace

std::string format_f(double value, int w, int d) {
  if (d < 0) d = 0;
  if (w > 0) {
    std::string out(static_cast<std::size_t>(w), ' ');
    format_f_to(out.data(), value, w, d);
    return out;
  }
  if (!std::isfinite(value)) return special(value);
  char buf[512];
  const std::string_view s = edit_f(value, w, d, buf);
  return s.empty() ? "*" : std::string(s);
}

void format_f_to(char* out, double value, int w, int d) {
  if (d < 0) d = 0;
  if (!std::isfinite(value)) {
    fit_to(out, special(value), w);
    return;
  }
  // Edited in place, without a string: every table and skim line passes
  // through here.
  char buf[512];
  const std::string_view s = edit_f(value, w, d, buf);
  if (s.empty()) std::memset(out, '*', static_cast<std::size_t>(w));
  else fit_to(out, s, w);
}

std::string format_e(double value, int w, int d) {
  if (d < 1) d = 1;
  if (!std::isfinite(value)) return fit(special(value), w);
  std::string mant;
  int exp10 = 0;
  bool neg = std::signbit(value) && value != 0.0;
  if (value == 0.0) {
    mant = std::string(static_cast<std::size_t>(d), '0');
  } else {
    char buf[512];
    // d significant digits: d.ddd e x  ->  0.dddd e (x+1)
    std::snprintf(buf, sizeof buf, "%.*e", d - 1, nudge_ties(std::fabs(value), d - 1, true));
    std::string s(buf);
    const std::size_t e = s.find('e');
    for (std::size_t i = 0; i < e; ++i)
      if (s[i] != '.') mant.push_back(s[i]);
    exp10 = std::atoi(s.c_str() + e + 1) + 1;
  }
  char ebuf[16];
  const int aexp = std::abs(exp10);
  if (aexp <= 99) std::snprintf(ebuf, sizeof ebuf, "E%c%02d", exp10 < 0 ? '-' : '+', aexp);
  else if (aexp <= 999) std::snprintf(ebuf, sizeof ebuf, "%c%03d", exp10 < 0 ? '-' : '+', aexp);
  else return w > 0 ? std::string(static_cast<std::size_t>(w), '*') : "*";
  std::string s = std::string(neg ? "-" : "") + "0." + mant + ebuf;
  if (w > 0 && s.size() > static_cast<std::size_t>(w)) {
    const std::size_t z = neg ? 1 : 0;
    s.erase(z, 1);  // drop the optional leading zero
  }
  return fit(s, w);
}

std::string format_a(std::string_view text, int w) {
  if (w <= 0) return std::string(text);
  const auto width = static_cast<std::size_t>(w);
  if (text.size() >= width) return std::string(text.substr(0, width));
  return std::string(width - text.size(), ' ') + std::string(text);
}

std::string format_text(std::string_view text, int w) {
  const auto width = static_cast<std::size_t>(w < 0 ? 0 : w);
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

std::optional<std::int64_t> read_i(std::string_view field) {
  const std::string s = squeeze(field);
  if (s.empty()) return 0;
  std::size_t i = 0;
  if (s[0] == '+' || s[0] == '-') ++i;
  if (!digits(s, i) || i != s.size()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno == ERANGE) return std::nullopt;
  return static_cast<std::int64_t>(v);
}

std::optional<double> read_f(std::string_view field, int d) {
  std::string s = squeeze(field);
  if (s.empty()) return 0.0;
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  const bool int_digits = digits(s, i);
  bool point = false, frac_digits = false;
  if (i < s.size() && s[i] == '.') {
    point = true;
    ++i;
    frac_digits = digits(s, i);
  }
  if (!int_digits && !frac_digits) return std::nullopt;
  const std::size_t mant_end = i;
  long exponent = 0;
  if (i < s.size()) {
    std::size_t j = i;
    if (s[j] == 'E' || s[j] == 'e' || s[j] == 'D' || s[j] == 'd' || s[j] == 'Q' || s[j] == 'q') ++j;
    else if (s[j] != '+' && s[j] != '-') return std::nullopt;
    const std::size_t sign_at = j;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    else if (sign_at == i) return std::nullopt;  // a bare sign must follow the mantissa
    const std::size_t ds = j;
    if (!digits(s, j) || j != s.size()) return std::nullopt;
    errno = 0;
    exponent = std::strtol(s.c_str() + ds, nullptr, 10);
    if (errno == ERANGE || exponent > 100000) exponent = 100000;
    if (s[sign_at] == '-') exponent = -exponent;
  }
  if (!point && d > 0) exponent -= d;
  std::string text = s.substr(0, mant_end) + "e" + std::to_string(exponent);
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (errno == ERANGE && std::isinf(v)) return std::nullopt;
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace common
