// A table of damaged inputs run through a real program: for every input of a
// small project a row per kind of damage, each cell saying what the program
// must do. Every cell runs on its own copy of the project, so one damaged
// file is all that differs from a clean run.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace tarvo_test::damage {

namespace fs = std::filesystem;

enum class Kind {
  missing,
  empty,
  cut_mid_line,   // text: in the middle of a line; binary and dBASE: in a record
  cut_boundary,   // after half the lines or records
  bom,            // a UTF-8 byte-order mark in front
  nul,            // a NUL byte in the middle of a line
  bad_number,     // the file's own number spot made not a number
  out_of_range,   // the file's own number spot made an impossible number
  overlong,       // a line far longer than any record
  dbf_longer,     // a dBASE table with a record more than its header counts
  dbf_shorter,    // a dBASE table with a record fewer than its header counts
  cr_cr_lf,       // every line end doubled into CR CR LF
  unended,        // text: the last line's end dropped (asked for by the inputs it applies to)
  // Asked for by the inputs they apply to:
  twice,          // text: the middle line given again right after itself (its key twice)
  joined,         // text: the middle line's end lost, the next line run on after it
  run_on,         // text: the number spot's count written one digit past its field's last column
  foreign_dbf,    // dBASE: another table of as many records, without the fields the program reads
};

inline const char* name_of(Kind k) {
  static const char* names[] = {"missing", "empty", "cut_mid_line", "cut_boundary", "bom", "nul",
                                "bad_number", "out_of_range", "overlong", "dbf_longer", "dbf_shorter",
                                "cr_cr_lf", "unended", "twice", "joined", "run_on", "foreign_dbf"};
  return names[static_cast<int>(k)];
}

// What the program must do with a damaged input.
enum class Expect {
  error,  // non-zero exit; the log names the file (and the line or record where there is one)
  warn,   // goes on; the log holds a warning naming the file (`warning` is the text looked for)
  same,   // read in full: the run ends as the clean one, with the same outputs
};

enum class Format { text, binary, dbf };

// A damage of an input's own kind, beyond the kinds every file shares: a key
// given twice, another scenario's file, bytes that are no records, a name
// that cannot be written. `damage` gives the damaged bytes from the clean
// ones (the clean project folder at hand); `look_for` is the text the log
// must hold: the error's or the warning's (for an error, in place of the
// file's name).
struct Row {
  std::string name;
  std::function<std::string(const std::string& bytes, const fs::path& project)> damage;
  Expect expect;
  std::string look_for;
};

struct Input {
  std::string file;                 // relative to the project folder
  Format format = Format::text;
  int record_bytes = 0;             // binary: bytes per record
  int header_bytes = 0;             // binary: bytes before the first record
  // Where a number of the file is: line (from 1) and columns (from 1) of a
  // numeric field, or for a dBASE table or a binary file its record (from 1)
  // and the columns (bytes) inside the record. 0: the file has no number to
  // spoil. A binary number is a little-endian real of 4 or 8 bytes.
  int number_line = 0, number_col = 0, number_width = 0;
  std::string out_of_range;         // text (binary: the bytes) put there for an impossible number ("" : no such cell)
  std::map<Kind, Expect> expect;    // the file's own cells; kinds not named use the format's rule
  std::map<Kind, std::string> warning;  // warn cells: the log text looked for; error cells: text the log's end must hold
  std::vector<Kind> not_checked;    // kinds the program cannot tell (said why where the row is written)
  std::vector<Row> rows;            // the file's own kinds of damage
};

struct Outcome {
  int exit_code = -1;
  std::string log;      // what reaches the program's logs (and the message list), the last written last
  std::string anything; // log, boxes and report together: for diagnostics
};

// The kinds that apply to a format, with the rule for each unless the file says otherwise.
inline std::vector<std::pair<Kind, Expect>> default_cells(const Input& in) {
  std::vector<std::pair<Kind, Expect>> cells = {{Kind::missing, Expect::error}, {Kind::empty, Expect::error},
                                                {Kind::cut_mid_line, Expect::error},
                                                {Kind::cut_boundary, Expect::error}};
  if (in.format == Format::text) {
    // A mark or doubled CR from an editor or a transfer loses nothing: it is read past.
    cells.push_back({Kind::bom, Expect::same});
    cells.push_back({Kind::nul, Expect::error});
    cells.push_back({Kind::overlong, Expect::error});
    cells.push_back({Kind::cr_cr_lf, Expect::same});
  }
  if (in.format == Format::dbf) {
    cells.push_back({Kind::dbf_longer, Expect::error});
    cells.push_back({Kind::dbf_shorter, Expect::error});
  }
  if (in.number_line > 0) {
    cells.push_back({Kind::bad_number, Expect::error});
    if (!in.out_of_range.empty()) cells.push_back({Kind::out_of_range, Expect::error});
  }
  for (auto& [k, e] : cells)
    if (auto it = in.expect.find(k); it != in.expect.end()) e = it->second;
  for (const auto& [k, e] : in.expect)
    if (std::none_of(cells.begin(), cells.end(), [&](const auto& c) { return c.first == k; }))
      cells.push_back({k, e});
  std::erase_if(cells, [&](const auto& c) {
    return std::find(in.not_checked.begin(), in.not_checked.end(), c.first) != in.not_checked.end();
  });
  return cells;
}

inline std::string read_all(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Runs a shell command line in the project copy `dir` with no standard input
// and its output in out.txt and err.txt; the logs named make the outcome's log.
inline Outcome run_in(const fs::path& dir, const std::string& command, const std::vector<fs::path>& logs) {
  const std::string line = "cd '" + dir.string() + "' && " + command + " </dev/null >out.txt 2>err.txt";
  const int status = std::system(line.c_str());
  Outcome o;
  o.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  for (const fs::path& log : logs) o.log += read_all(dir / log);
  o.anything = o.log + read_all(dir / "err.txt");
  return o;
}

inline void write_all(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Offsets just past each '\n'.
inline std::vector<std::size_t> line_ends(const std::string& s) {
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == '\n') ends.push_back(i + 1);
  if (!s.empty() && s.back() != '\n') ends.push_back(s.size());
  return ends;
}

// The line's start and length (without its line end), lines from 1.
inline std::pair<std::size_t, std::size_t> line_span(const std::string& s, int line) {
  const auto ends = line_ends(s);
  const std::size_t at = line <= 1 ? 0 : ends.at(static_cast<std::size_t>(line - 2));
  std::size_t end = ends.at(static_cast<std::size_t>(line - 1));
  while (end > at && (s[end - 1] == '\n' || s[end - 1] == '\r')) --end;
  return {at, end - at};
}

// The text with its line `line` given again, changed by `edit`, as a CR LF
// line: at the end of the text, or right after the line itself.
inline std::string with_line_again(const std::string& s, int line, const std::function<void(std::string&)>& edit,
                                   bool right_after = false) {
  const auto [at, len] = line_span(s, line);
  std::string again = s.substr(at, len);
  edit(again);
  if (!right_after) return s + again + "\r\n";
  return s.substr(0, at + len + 2) + again + "\r\n" + s.substr(at + len + 2);
}

inline int dbf_header_length(const std::string& s) {
  return static_cast<unsigned char>(s[8]) | static_cast<unsigned char>(s[9]) << 8;
}
inline int dbf_record_length(const std::string& s) {
  return static_cast<unsigned char>(s[10]) | static_cast<unsigned char>(s[11]) << 8;
}
inline std::uint32_t dbf_count(const std::string& s) {
  std::uint32_t n = 0;
  for (int i = 3; i >= 0; --i) n = n << 8 | static_cast<unsigned char>(s[4 + i]);
  return n;
}

// The damaged bytes of a file (the clean bytes given).
inline std::string damaged(const Input& in, Kind k, const std::string& s) {
  const bool text = in.format == Format::text;
  const std::size_t dbf_head = in.format == Format::dbf ? static_cast<std::size_t>(dbf_header_length(s)) : 0;
  const std::size_t dbf_rec = in.format == Format::dbf ? static_cast<std::size_t>(dbf_record_length(s)) : 0;
  const std::size_t dbf_n = in.format == Format::dbf ? dbf_count(s) : 0;
  switch (k) {
    case Kind::missing:
    case Kind::empty:
      return "";
    case Kind::cut_mid_line: {
      if (text) {
        const auto ends = line_ends(s);
        const int line = static_cast<int>(ends.size() + 1) / 2;
        const auto [at, len] = line_span(s, line);
        return s.substr(0, at + std::max<std::size_t>(1, len / 2));
      }
      if (in.format == Format::dbf) return s.substr(0, dbf_head + dbf_rec * (dbf_n / 2) + dbf_rec / 2);
      const std::size_t head = static_cast<std::size_t>(in.header_bytes), rec = static_cast<std::size_t>(in.record_bytes);
      return s.substr(0, head + rec * ((s.size() - head) / rec / 2) + rec / 2);
    }
    case Kind::cut_boundary: {
      if (text) {
        const auto ends = line_ends(s);
        return s.substr(0, ends.size() < 2 ? 0 : ends[ends.size() / 2 - 1]);
      }
      if (in.format == Format::dbf) return s.substr(0, dbf_head + dbf_rec * (dbf_n / 2));
      const std::size_t head = static_cast<std::size_t>(in.header_bytes), rec = static_cast<std::size_t>(in.record_bytes);
      return s.substr(0, head + rec * ((s.size() - head) / rec / 2));
    }
    case Kind::bom:
      return "\xEF\xBB\xBF" + s;
    case Kind::nul: {
      const int line = static_cast<int>(line_ends(s).size() + 1) / 2;
      const auto [at, len] = line_span(s, line);
      std::string d = s;
      d[at + len / 2] = '\0';
      return d;
    }
    case Kind::bad_number:
    case Kind::out_of_range: {
      std::string d = s;
      std::size_t at;
      if (in.format == Format::binary) {
        // Not a number: a NaN of the field's width.
        at = static_cast<std::size_t>(in.header_bytes) +
             static_cast<std::size_t>(in.record_bytes) * static_cast<std::size_t>(in.number_line - 1) +
             static_cast<std::size_t>(in.number_col - 1);
        std::string put = in.out_of_range;
        if (k == Kind::bad_number) {
          const double nan8 = std::numeric_limits<double>::quiet_NaN();
          const float nan4 = std::numeric_limits<float>::quiet_NaN();
          put.assign(in.number_width == 8 ? reinterpret_cast<const char*>(&nan8) : reinterpret_cast<const char*>(&nan4),
                     static_cast<std::size_t>(in.number_width));
        }
        d.replace(at, put.size(), put);
        return d;
      }
      if (in.format == Format::dbf)
        at = dbf_head + dbf_rec * static_cast<std::size_t>(in.number_line - 1);
      else
        at = line_span(s, in.number_line).first;
      at += static_cast<std::size_t>(in.number_col - 1);
      std::string put = k == Kind::bad_number ? std::string("x1") : in.out_of_range;
      std::string field(static_cast<std::size_t>(in.number_width), ' ');
      field.replace(field.size() - std::min(field.size(), put.size()), std::min(field.size(), put.size()), put);
      d.replace(at, field.size(), field);
      return d;
    }
    case Kind::overlong: {
      const int line = static_cast<int>(line_ends(s).size() + 1) / 2;
      const auto [at, len] = line_span(s, line);
      std::string d = s;
      d.insert(at + len, std::string(100000, 'x'));
      return d;
    }
    case Kind::dbf_longer: {
      // One more record than the header counts, the end-of-file mark after it.
      std::string d = s.substr(0, dbf_head + dbf_rec * dbf_n);
      d += s.substr(dbf_head + dbf_rec * (dbf_n - 1), dbf_rec);
      return d + '\x1A';
    }
    case Kind::dbf_shorter:
      return s.substr(0, dbf_head + dbf_rec * (dbf_n - 1)) + '\x1A';
    case Kind::unended: {
      std::string d = s;
      while (!d.empty() && (d.back() == '\n' || d.back() == '\r')) d.pop_back();
      return d;
    }
    case Kind::twice: {
      const int line = static_cast<int>(line_ends(s).size() + 1) / 2;
      const auto [at, len] = line_span(s, line);
      const std::size_t end = line_ends(s).at(static_cast<std::size_t>(line - 1));
      std::string d = s;
      std::string copy = s.substr(at, end - at);
      if (copy.size() == len) copy += "\r\n";  // the last line, unended
      return d.insert(end, copy);
    }
    case Kind::joined: {
      const int line = static_cast<int>(line_ends(s).size() + 1) / 2;
      const auto [at, len] = line_span(s, line);
      const std::size_t end = line_ends(s).at(static_cast<std::size_t>(line - 1));
      std::string d = s;
      return d.erase(at + len, end - (at + len));
    }
    case Kind::run_on: {
      const std::size_t at = line_span(s, in.number_line).first +
                             static_cast<std::size_t>(in.number_col - 1 + in.number_width);
      std::string d = s;
      return d.insert(at, "0");
    }
    case Kind::foreign_dbf: {
      // One text field, NAME, and as many records as the table had.
      std::string d(32, '\0');
      d[0] = '\x03';
      for (int i = 0; i < 4; ++i) d[static_cast<std::size_t>(4 + i)] = static_cast<char>(dbf_n >> (8 * i) & 0xFF);
      d[8] = 65;   // header length: 32 + one descriptor + the terminator
      d[10] = 13;  // record length: the deletion flag and 12 characters
      std::string field(32, '\0');
      field.replace(0, 4, "NAME");
      field[11] = 'C';
      field[16] = 12;
      d += field + '\x0D';
      for (std::size_t r = 0; r < dbf_n; ++r) {
        std::string name = "feature " + std::to_string(r + 1);
        name.resize(12, ' ');
        d += " " + name;
      }
      return d + '\x1A';
    }
    case Kind::cr_cr_lf: {
      std::string d;
      for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n') d += (i > 0 && s[i - 1] == '\r') ? "\r\n" : "\r\r\n";
        else d += s[i];
      }
      return d;
    }
  }
  return s;
}

inline bool contains(const std::string& hay, const std::string& needle) {
  return hay.find(needle) != std::string::npos;
}
inline bool contains_nocase(std::string hay, std::string needle) {
  auto low = [](std::string& t) {
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  };
  low(hay);
  low(needle);
  return contains(hay, needle);
}

struct Program {
  // Writes the clean project into the (empty, existing) folder.
  std::function<void(const fs::path&)> write_project;
  // Runs the program on the project folder.
  std::function<Outcome(const fs::path&)> run;
  // Outputs (relative to the project) a clean run writes, compared byte for byte by `same` cells.
  std::vector<std::string> outputs;
  std::vector<Input> inputs;
};

// Kinds with a line or record to name: the message must say where.
inline bool has_place(Kind k) {
  return k == Kind::cut_mid_line || k == Kind::nul || k == Kind::bad_number || k == Kind::out_of_range ||
         k == Kind::overlong || k == Kind::twice || k == Kind::joined || k == Kind::run_on;
}

// How many of a log's last lines an error message must be found in.
constexpr int kTailLines = 8;

// The last n lines that hold more than blanks, without trailing blanks.
inline std::string last_lines(const std::string& text, int n) {
  std::vector<std::string> kept;
  std::size_t end = text.size();
  while (end > 0 && static_cast<int>(kept.size()) < n) {
    const std::size_t start = text.rfind('\n', end - 1);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    std::string l = text.substr(from, end - from);
    while (!l.empty() && (l.back() == ' ' || l.back() == '\r' || l.back() == '\n')) l.pop_back();
    if (!l.empty()) kept.insert(kept.begin(), l);
    if (start == std::string::npos) break;
    end = start;
  }
  std::string out;
  for (const auto& l : kept) out += l + "\n";
  return out;
}

// Runs every cell; returns the number of cells run.
inline int run_table(const Program& prog, const std::string& tag) {
  const fs::path root = fs::temp_directory_path() / ("damage_" + tag + "_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path clean = root / "clean";
  fs::create_directories(clean);
  prog.write_project(clean);
  const fs::path reference = root / "reference";
  fs::copy(clean, reference, fs::copy_options::recursive);
  const Outcome good = prog.run(reference);
  EXPECT_EQ(good.exit_code, 0) << tag << ": the clean project fails\n" << good.anything;
  if (good.exit_code != 0) return 0;
  std::map<std::string, std::string> good_outputs;
  for (const auto& o : prog.outputs) {
    EXPECT_TRUE(fs::exists(reference / o)) << tag << ": the clean run writes no " << o;
    good_outputs[o] = read_all(reference / o);
  }

  int cells = 0;
  // One cell: the project copied, the file damaged, the program run and judged.
  const auto cell = [&](const Input& in, const std::string& kind_name, Expect expect, bool place,
                        const std::function<void(const fs::path&)>& damage, const std::string& look_for,
                        const std::string& also = "") {
    ++cells;
    const fs::path dir = root / ("cell_" + std::to_string(cells));
    fs::copy(clean, dir, fs::copy_options::recursive);
    damage(dir);
    const Outcome o = prog.run(dir);
    const std::string where = tag + " " + in.file + " " + kind_name;
    switch (expect) {
      case Expect::error: {
        EXPECT_NE(o.exit_code, 0) << where << ": ended as a success\n" << o.anything;
        // The message is at the log's end (logs list the files they open).
        const std::string tail = last_lines(o.log, kTailLines);
        EXPECT_TRUE(contains_nocase(tail, look_for)) << where << ": the log's end does not name " << look_for << "\n"
                                                     << tail;
        if (place) {
          EXPECT_TRUE(contains_nocase(tail, "line") || contains_nocase(tail, "record"))
              << where << ": the log's end names no line or record\n" << tail;
        }
        if (!also.empty()) {
          EXPECT_TRUE(contains(tail, also)) << where << ": the log's end does not say \"" << also << "\"\n" << tail;
        }
        break;
      }
      case Expect::warn:
        EXPECT_EQ(o.exit_code, 0) << where << "\n" << o.anything;
        EXPECT_TRUE(contains(o.log, look_for)) << where << ": no warning in the log\n" << o.log;
        break;
      case Expect::same:
        EXPECT_EQ(o.exit_code, 0) << where << "\n" << o.anything;
        for (const auto& out : prog.outputs)
          EXPECT_TRUE(read_all(dir / out) == good_outputs[out]) << where << ": " << out << " differs";
        break;
    }
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
  };
  for (const Input& in : prog.inputs) {
    const std::string bytes = read_all(clean / in.file);
    EXPECT_FALSE(bytes.empty()) << in.file;
    const std::string base = fs::path(in.file).filename().string();
    for (const auto& [kind, expect] : default_cells(in)) {
      const auto w = in.warning.find(kind);
      const std::string look_for = expect == Expect::warn && w != in.warning.end() ? w->second : base;
      cell(in, name_of(kind), expect, has_place(kind), [&, kind = kind](const fs::path& dir) {
        if (kind == Kind::missing)
          fs::remove(dir / in.file);
        else
          write_all(dir / in.file, damaged(in, kind, bytes));
      }, look_for, expect == Expect::error && w != in.warning.end() ? w->second : std::string());
    }
    for (const Row& row : in.rows) {
      cell(in, row.name, row.expect, false, [&](const fs::path& dir) { write_all(dir / in.file, row.damage(bytes, dir)); },
           row.look_for.empty() ? base : row.look_for);
    }
  }
  if (!::testing::Test::HasFailure()) fs::remove_all(root);
  return cells;
}

}  // namespace tarvo_test::damage
