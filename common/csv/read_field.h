// The quoted-CSV field readers READFIELDC, READFIELDI and READFIELDR, in the
// forms the programs of the suite carry. A missing, empty or blank field is
// no error: blanks, or 0. A numeric field that cannot be converted is
// reported through the shell, read as 0, and (where the program has one)
// recorded in the caller's INPUTOK flag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "common/shell.h"
#include "common/csv/field_text.h"

namespace csvfields {

// Width of the numeric conversion buffer that a conversion error quotes.
inline constexpr std::size_t kNumberBufferLength = 20;

// How one program's copy of the readers behaves.
struct ReaderVariant {
  std::size_t line_length;     // the program's line buffer (lines are still scanned whole)
  std::size_t label_width;     // the label shown padded/cut to this width; 0: trimmed
  std::size_t label_limit;     // longest label shown when trimmed
  bool acknowledge_and_stop;   // after the message: a box, then the program ends (stop code 9)
};

inline constexpr ReaderVariant kPathBuilderReaders{1000, 20, 20, false};
inline constexpr ReaderVariant kCensusReaders{2000, 20, 20, false};
inline constexpr ReaderVariant kSkimMergeReaders{1000, 0, 600, true};
inline constexpr ReaderVariant kZoneMatchReaders{1000, 20, 20, false};
inline constexpr ReaderVariant kModelReaders{5000, 20, 20, false};

// The program's report (its unit 6); receives the numbered error message as one line.
using ReportLine = std::function<void(std::string_view)>;

// The message sink of the readers: the shell (message list and log) and the
// report that takes a copy of each conversion error.
struct FieldSink {
  common::SHELLGLOBALS& shell;
  ReportLine report;  // may be empty: no report line
};

// The message a conversion error posts, before numbering.
// kind is "Integer" or "Real".
std::string conversion_message(const ReaderVariant& variant, std::string_view label,
                               std::string_view kind, std::string_view field);

// The shared readers under a variant; INPUTOK may be null (the skim merge has none).
std::int32_t read_integer(FieldSink& sink, const ReaderVariant& variant, int N,
                          std::string_view SCANLN, std::string_view CURRENTFILE,
                          std::int16_t* INPUTOK);
float read_real(FieldSink& sink, const ReaderVariant& variant, int N, std::string_view SCANLN,
                std::string_view CURRENTFILE, std::int16_t* INPUTOK);

// Transit path builder: report line to report.prn (the sink's report).
namespace skednet {
FieldText READFIELDC(FieldSink& dialog, int N, std::string_view SCANLN,
                     std::string_view CURRENTFILE, std::int16_t& INPUTOK);
std::int32_t READFIELDI(FieldSink& dialog, int N, std::string_view SCANLN,
                        std::string_view CURRENTFILE, std::int16_t& INPUTOK);
float READFIELDR(FieldSink& dialog, int N, std::string_view SCANLN,
                 std::string_view CURRENTFILE, std::int16_t& INPUTOK);
}  // namespace skednet

// Zone-match tool: report line to that tool's report file (the sink's report).
namespace zonematch {
FieldText READFIELDC(FieldSink& dialog, int N, std::string_view SCANLN,
                     std::string_view CURRENTFILE, std::int16_t& INPUTOK);
std::int32_t READFIELDI(FieldSink& dialog, int N, std::string_view SCANLN,
                        std::string_view CURRENTFILE, std::int16_t& INPUTOK);
float READFIELDR(FieldSink& dialog, int N, std::string_view SCANLN,
                 std::string_view CURRENTFILE, std::int16_t& INPUTOK);
}  // namespace zonematch

// Ridership model: report line to the results report (the sink's report).
namespace model {
FieldText READFIELDC(FieldSink& dialog, int N, std::string_view SCANLN,
                     std::string_view CURRENTFILE, std::int16_t& READOK);
std::int32_t READFIELDI(FieldSink& dialog, int N, std::string_view SCANLN,
                        std::string_view CURRENTFILE, std::int16_t& READOK);
float READFIELDR(FieldSink& dialog, int N, std::string_view SCANLN,
                 std::string_view CURRENTFILE, std::int16_t& READOK);
}  // namespace model

// Census extraction: text and real readers; the report line goes to standard output.
namespace cenflow {
FieldText READFIELDC(common::SHELLGLOBALS& dialog, int N, std::string_view SCANLN,
                     std::string_view CURRENTFILE, std::int16_t& INPUTOK);
float READFIELDR(common::SHELLGLOBALS& dialog, int N, std::string_view SCANLN,
                 std::string_view CURRENTFILE, std::int16_t& INPUTOK);
}  // namespace cenflow

// Skim merge: no status flag; a conversion error is shown, acknowledged, and
// the program ends with stop code 9 (common::ProgramEnd is thrown).
namespace losmerge {
FieldText READFIELDC(common::SHELLGLOBALS& dialog, int N, std::string_view SCANLN,
                     std::string_view CURRENTFILE);
std::int32_t READFIELDI(common::SHELLGLOBALS& dialog, int N, std::string_view SCANLN,
                        std::string_view CURRENTFILE);
float READFIELDR(common::SHELLGLOBALS& dialog, int N, std::string_view SCANLN,
                 std::string_view CURRENTFILE);
}  // namespace losmerge

}  // namespace csvfields
