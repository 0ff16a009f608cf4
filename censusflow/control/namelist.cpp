/*
 * Reads one named settings group out of a text and stores its values straight into the caller's
 * variables. read_namelist drives the Parser, a cursor over the text: it finds the group, then
 * takes item after item, matches the name to the caller's list, reads an optional index and stores
 * values until the next token is not a value. The parse functions convert one token at a time and
 * leave their target alone when they refuse it. The position returned lets the caller look for a
 * further group in the same text.
 */
#include "censusflow/control/namelist.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace censusflow {

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A cursor that only moves forward. It holds a view, so the text must outlive it.
class Parser {
 public:
  Parser(std::string_view text, std::size_t pos) : t_(text), p_(pos) {}

  // The group must be given in upper case, since only the text's side is converted here. The name
  // after "&" is read whole before comparing, so "&PARMS2" is not taken for PARMS. On success the
  // cursor stands just behind the name.
  bool find_group(std::string_view group) {
    while (p_ < t_.size()) {
      const std::size_t amp = t_.find('&', p_);
      if (amp == std::string_view::npos) break;
      std::size_t q = amp + 1;
      std::string name;
      while (q < t_.size() && is_name_char(t_[q])) name += upper(t_[q++]);
      if (name == group && (q >= t_.size() || !is_name_char(t_[q]))) {
        p_ = q;
        return true;
      }
      p_ = amp + 1;
    }
    p_ = t_.size();
    return false;
  }

  // Skips blanks, line ends, commas and comments.
  void skip_separators(bool commas = true) {
    while (p_ < t_.size()) {
      const char c = t_[p_];
      // Commas count as plain blanks, so "1,,3" is two values in a row and leaves no entry out.
      if (is_space(c) || (commas && c == ',')) {
        ++p_;
      } else if (c == '!') {
        while (p_ < t_.size() && t_[p_] != '\n') ++p_;
      } else {
        break;
      }
    }
  }

  bool at_end() const { return p_ >= t_.size(); }
  // The '\0' at the end of the text matches none of the characters callers test for, so they can
  // compare without a bounds check.
  char peek() const { return p_ < t_.size() ? t_[p_] : '\0'; }
  void advance() { ++p_; }
  std::size_t pos() const { return p_; }

  std::string name() {
    std::string n;
    while (p_ < t_.size() && is_name_char(t_[p_])) n += upper(t_[p_++]);
    return n;
  }

  // True when an item "name=" or "name(i)=" starts here.
  bool item_follows() const {
    // Looks ahead without moving the cursor, to tell a further value from the next item. In "A=T
    // B=2" the T is followed by B and is a value, while B is followed by "=" and ends A's values.
    std::size_t q = p_;
    if (q >= t_.size() || !std::isalpha(static_cast<unsigned char>(t_[q]))) return false;
    while (q < t_.size() && is_name_char(t_[q])) ++q;
    while (q < t_.size() && (t_[q] == ' ' || t_[q] == '\t')) ++q;
    if (q < t_.size() && t_[q] == '(') {
      while (q < t_.size() && t_[q] != ')' && t_[q] != '\n') ++q;
      if (q >= t_.size() || t_[q] != ')') return false;
      ++q;
      while (q < t_.size() && (t_[q] == ' ' || t_[q] == '\t')) ++q;
    }
    return q < t_.size() && t_[q] == '=';
  }

  // One value: quoted, or unquoted up to a blank, comma, "/" or line end.
  bool value(std::string& out, bool& quoted) {
    // An unquoted value does not stop at "!", so a comment behind it needs a blank or comma first.
    // It does stop at "/", which then closes the group, so a path with slashes has to be quoted.
    out.clear();
    quoted = false;
    const char c = peek();
    if (c == '\'' || c == '"') {
      quoted = true;
      ++p_;
      while (p_ < t_.size()) {
        // Only the quote character that opened the text can close it; the other kind is kept as
        // text. 'it''s' gives it's.
        if (t_[p_] == c) {
          if (p_ + 1 < t_.size() && t_[p_ + 1] == c) {
            out += c;
            p_ += 2;
            continue;
          }
          ++p_;
          return true;
        }
        // The line end itself is dropped and nothing takes its place, so the parts on both lines
        // join directly.
        if (t_[p_] == '\r' || t_[p_] == '\n') {
          ++p_;
          continue;  // a quoted text may run over a line end
        }
        out += t_[p_++];
      }
      return false;  // unclosed quote
    }
    while (p_ < t_.size() && !is_space(t_[p_]) && t_[p_] != ',' && t_[p_] != '/') out += t_[p_++];
    return true;
  }

 private:
  std::string_view t_;
  std::size_t p_;
};

// The whole token must be a number within 32 bits: "12x", "1.5" and "3000000000" are all refused.
bool parse_int(const std::string& s, std::int32_t& v) {
  if (s.empty()) return false;
  // strtoll sets errno only on failure, so an older value has to be cleared first.
  errno = 0;
  char* end = nullptr;
  const long long x = std::strtoll(s.c_str(), &end, 10);
  if (errno || *end || x > std::numeric_limits<std::int32_t>::max() ||
      x < std::numeric_limits<std::int32_t>::min())
    return false;
  v = static_cast<std::int32_t>(x);
  return true;
}

bool parse_real(std::string s, float& v) {
  if (s.empty()) return false;
  // An exponent may be written with D: "1.5D3" becomes "1.5E3" and gives 1500.
  for (char& c : s)
    if (c == 'd' || c == 'D') c = 'E';
  // Keeps out words and hexadecimal forms that strtof would accept, such as "nan" or "0x10".
  if (s.find_first_not_of("+-0123456789.Ee") != std::string::npos) return false;
  errno = 0;
  char* end = nullptr;
  const float x = std::strtof(s.c_str(), &end);
  // A number too large for a float is refused; one too small is taken as strtof rounds it.
  if (*end || (errno == ERANGE && std::isinf(x))) return false;
  v = x;
  return true;
}

bool parse_logical(const std::string& s, bool& v) {
  // After an optional dot only the first letter decides, so ".TRUE.", "T" and "true" are all true.
  // A lone "." is refused.
  std::size_t i = (!s.empty() && s[0] == '.') ? 1 : 0;
  if (i >= s.size()) return false;
  const char c = upper(s[i]);
  if (c == 'T') v = true;
  else if (c == 'F') v = false;
  else {
    // A whole number is taken as well: 0 is false, any other value true.
    std::int32_t n = 0;
    if (!parse_int(s, n)) return false;
    v = n != 0;
  }
  return true;
}

}  // namespace

NamelistResult read_namelist(std::string_view text, std::size_t from, std::string_view group,
                             const std::vector<NamelistItem>& items) {
  NamelistResult r;
  std::string g;
  for (char c : group) g += upper(c);
  Parser p(text, from);
  if (!p.find_group(g)) {
    r.status = kNamelistEnd;
    r.next = text.size();
    return r;
  }
  auto fail = [&](int status, std::string message) {
    r.status = status;
    r.message = std::move(message);
    r.next = p.pos();
    return r;
  };
  for (;;) {
    p.skip_separators();
    if (p.at_end()) return fail(kNamelistNotClosed, "End of file in namelist group " + g);
    if (p.peek() == '/') {
      p.advance();
      r.next = p.pos();
      return r;
    }
    // Any other group starting here means this one was never closed; stopping keeps that group's
    // items from being read into this one.
    if (p.peek() == '&') {  // "&END" closes a group as well
      p.advance();
      const std::string end = p.name();
      if (end == "END") {
        r.next = p.pos();
        return r;
      }
      return fail(kNamelistNotClosed, "Group " + g + " is not closed before &" + end);
    }
    const std::string name = p.name();
    if (name.empty()) return fail(kNamelistSyntax, std::string("Unexpected character '") + p.peek() +
                                                       "' in namelist group " + g);
    const NamelistItem* item = nullptr;
    // Names from the text arrive in upper case, so the items' names must be upper case to match.
    // If a name is listed twice, the last one is used.
    for (const NamelistItem& it : items)
      if (it.name == name) item = &it;
    if (!item) return fail(kNamelistBadName, "Cannot match namelist object name " + name);
    p.skip_separators(false);
    int index = 1;
    if (p.peek() == '(') {
      p.advance();
      std::string digits;
      while (!p.at_end() && p.peek() != ')' && p.peek() != '\n') {
        if (p.peek() != ' ') digits += p.peek();
        p.advance();
      }
      if (p.peek() != ')' || !parse_int(digits, index))
        return fail(kNamelistBadIndex, "Bad index for namelist object " + name);
      p.advance();
      // Indexes count from 1. This check and the one on k below keep base[k - 1] inside the
      // caller's array.
      if (index < 1 || index > item->count)
        return fail(kNamelistBadIndex, "Index " + std::to_string(index) +
                                           " out of range for namelist object " + name);
      p.skip_separators(false);
    }
    if (p.peek() != '=') return fail(kNamelistSyntax, "Equal sign missing after " + name);
    p.advance();
    // For an item of 5 entries, "X(3)=7,8" fills entries 3 and 4; a fourth value would make k 6
    // and is a fault.
    int k = index;
    for (;;) {
      p.skip_separators();
      // An item with no value, as A in "A= B=2", ends here at once and keeps what it had.
      if (p.at_end() || p.peek() == '/' || p.peek() == '&' || p.item_follows()) break;
      std::string v;
      bool quoted = false;
      if (!p.value(v, quoted)) return fail(kNamelistSyntax, "Unclosed quote in value of " + name);
      if (k > item->count) return fail(kNamelistTooManyValues, "Too many values for " + name);
      bool ok = true;
      std::visit(
          [&](auto* base) {
            using T = std::remove_pointer_t<decltype(base)>;
            T& dst = base[k - 1];
            if constexpr (std::is_same_v<T, std::string>) {
              // An item with text_length left at 0 always receives an empty text, so text items
              // must set it.
              if (v.size() > item->text_length) v.resize(item->text_length);
              dst = v;
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
              // Numbers and logicals must stand without quotes; only text items accept both forms.
              ok = !quoted && parse_int(v, dst);
            } else if constexpr (std::is_same_v<T, float>) {
              ok = !quoted && parse_real(v, dst);
            } else {
              ok = !quoted && parse_logical(v, dst);
            }
          },
          item->target);
      if (!ok) return fail(kNamelistBadValue, "Bad value \"" + v + "\" for namelist object " + name);
      ++k;
    }
  }
}

}  // namespace censusflow
