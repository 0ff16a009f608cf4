/*
 * Reads numbered fields of a CSV line as text, integer or real for several programs that treat a
 * bad number differently. Thin wrappers, one namespace per program, pass a ReaderVariant and a
 * FieldSink to read_integer or read_real, which locate the field, strip its quotes and convert it.
 * Only a failed conversion reaches report_conversion_error, which posts the message and then
 * either ends the program by exception or copies the line to the report, clears the caller's flag
 * and lets the reader return 0. The text readers go straight to field_text and report nothing.
 */
#include "common/csv/read_field.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/csv/field_locate.h"
#include "common/csv/number_convert.h"
#include "common/text.h"
#include "platform/ui.h"

namespace csvfields {

namespace {

std::string fixed_width(std::string_view s, std::size_t width) {
  std::string out(s.substr(0, std::min(s.size(), width)));
  out.resize(width, ' ');
  return out;
}

// The 20-character conversion buffer as the message quotes it: the field cut
// to 20 characters, a leading quote and the last non-blank quote blanked.
std::string number_buffer(std::string_view field) {
  // The cut comes first, so a closing quote beyond the 20th character is already gone when quotes
  // are blanked. The field "12x" with its quotes gives one blank, 12x and 16 blanks.
  std::string buf = fixed_width(field, kNumberBufferLength);
  if (buf[0] == '"') buf[0] = ' ';
  const std::size_t last = buf.find_last_not_of(' ');
  if (last != std::string::npos && buf[last] == '"') buf[last] = ' ';
  return buf;
}

void report_conversion_error(FieldSink& sink, const ReaderVariant& variant,
                             std::string_view label, std::string_view kind,
                             std::string_view field, std::int16_t* INPUTOK) {
  common::SHELLGLOBALS& g = sink.shell;
  const std::string text = conversion_message(variant, label, kind, field);
  common::WRITEMESSAGE(g, text);
  // This branch leaves by exception, so neither the report nor INPUTOK is touched and the reader
  // returns no value.
  if (variant.acknowledge_and_stop) {
    platform::ui::backend().message_box("Error", text, platform::ui::Icon::Error,
                                        platform::ui::Buttons::Ok);
    g.RUNSTATUS = 9;
    throw common::ProgramEnd{9};
  }
  if (sink.report) {
    // The report gets the shell's TEXTMESSAGE and not the local text, so this has to follow
    // WRITEMESSAGE. The line is padded to message_length, but a longer one is not cut.
    std::string line = g.TEXTMESSAGE;
    line.resize(std::max(line.size(), g.settings.message_length), ' ');
    sink.report(line);
  }
  // The flag is lowered here and never raised again, so one flag can gather the errors of many
  // reads; the caller has to set it before the first.
  if (INPUTOK) *INPUTOK = 0;
}

void report_to_stdout(std::string_view line) {
  // Takes off the padding that report_conversion_error adds; an all-blank line prints as an empty
  // one.
  const std::size_t last = line.find_last_not_of(' ');
  const std::string_view text = last == std::string_view::npos ? std::string_view{}
                                                                : line.substr(0, last + 1);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

std::string conversion_message(const ReaderVariant& variant, std::string_view label,
                               std::string_view kind, std::string_view field) {
  std::string text = "*** Error Reading ";
  if (variant.label_width > 0) {
    // A label longer than its width (a path) is given whole, not cut.
    text += common::pad_at_least(label, variant.label_width);
  } else {
    std::string_view l = label.substr(0, std::min(label.size(), variant.label_limit));
    const std::size_t last = l.find_last_not_of(' ');
    text += last == std::string_view::npos ? std::string_view{} : l.substr(0, last + 1);
  }
  text += ", ";
  text += kind;
  text += " field";
  // No blank is written between "field" and the buffer: a quoted field shows one where its opening
  // quote stood, while an unquoted 12x reads as "field12x".
  text += number_buffer(field);
  text += "*** Replacing with 0";
  return text;
}

std::int32_t read_integer(FieldSink& sink, const ReaderVariant& variant, int N,
                          std::string_view SCANLN, std::string_view CURRENTFILE,
                          std::int16_t* INPUTOK) {
  const std::string_view field = locate_field(SCANLN, N);
  // A missing or empty field ends here with 0. One holding only blanks goes on and converts to 0,
  // so neither is reported.
  if (field.empty()) return 0;
  std::int32_t value = 0;
  // The whole field is converted: cutting it would turn a long number into a
  // different one without a word.
  if (convert_integer(strip_number_quotes(field), value)) return value;
  report_conversion_error(sink, variant, CURRENTFILE, "Integer", field, INPUTOK);
  return 0;
}

float read_real(FieldSink& sink, const ReaderVariant& variant, int N, std::string_view SCANLN,
                std::string_view CURRENTFILE, std::int16_t* INPUTOK) {
  const std::string_view field = locate_field(SCANLN, N);
  if (field.empty()) return 0.0f;
  float value = 0.0f;
  // The whole field is converted but the message quotes only 20 characters of it, so the character
  // that was refused may lie past what the message shows.
  if (convert_real(strip_number_quotes(field), value)) return value;
  report_conversion_error(sink, variant, CURRENTFILE, "Real", field, INPUTOK);
  return 0.0f;
}

namespace skednet {
FieldText READFIELDC(FieldSink&, int N, std::string_view SCANLN, std::string_view,
                     std::int16_t&) {
  // The sink, file name and flag stay unnamed because a text field cannot fail; INPUTOK keeps its
  // value.
  return field_text(SCANLN, N);
}
std::int32_t READFIELDI(FieldSink& dialog, int N, std::string_view SCANLN,
                        std::string_view CURRENTFILE, std::int16_t& INPUTOK) {
  return read_integer(dialog, kPathBuilderReaders, N, SCANLN, CURRENTFILE, &INPUTOK);
}
float READFIELDR(FieldSink& dialog, int N, std::string_view SCANLN, std::string_view CURRENTFILE,
                 std::int16_t& INPUTOK) {
  return read_real(dialog, kPathBuilderReaders, N, SCANLN, CURRENTFILE, &INPUTOK);
}
}  // namespace skednet

namespace zonematch {
FieldText READFIELDC(FieldSink&, int N, std::string_view SCANLN, std::string_view,
                     std::int16_t&) {
  return field_text(SCANLN, N);
}
std::int32_t READFIELDI(FieldSink& dialog, int N, std::string_view SCANLN,
                        std::string_view CURRENTFILE, std::int16_t& INPUTOK) {
  return read_integer(dialog, kZoneMatchReaders, N, SCANLN, CURRENTFILE, &INPUTOK);
}
float READFIELDR(FieldSink& dialog, int N, std::string_view SCANLN, std::string_view CURRENTFILE,
                 std::int16_t& INPUTOK) {
  return read_real(dialog, kZoneMatchReaders, N, SCANLN, CURRENTFILE, &INPUTOK);
}
}  // namespace zonematch

namespace model {
FieldText READFIELDC(FieldSink&, int N, std::string_view SCANLN, std::string_view,
                     std::int16_t&) {
  return field_text(SCANLN, N);
}
std::int32_t READFIELDI(FieldSink& dialog, int N, std::string_view SCANLN,
                        std::string_view CURRENTFILE, std::int16_t& READOK) {
  return read_integer(dialog, kModelReaders, N, SCANLN, CURRENTFILE, &READOK);
}
float READFIELDR(FieldSink& dialog, int N, std::string_view SCANLN, std::string_view CURRENTFILE,
                 std::int16_t& READOK) {
  return read_real(dialog, kModelReaders, N, SCANLN, CURRENTFILE, &READOK);
}
}  // namespace model

namespace cenflow {
FieldText READFIELDC(common::SHELLGLOBALS&, int N, std::string_view SCANLN, std::string_view,
                     std::int16_t&) {
  return field_text(SCANLN, N);
}
float READFIELDR(common::SHELLGLOBALS& dialog, int N, std::string_view SCANLN,
                 std::string_view CURRENTFILE, std::int16_t& INPUTOK) {
  // This program passes the bare shell, so a sink is built for each call. It refers to the
  // caller's shell and must not outlive it.
  FieldSink sink{dialog, report_to_stdout};
  return read_real(sink, kCensusReaders, N, SCANLN, CURRENTFILE, &INPUTOK);
}
}  // namespace cenflow

namespace losmerge {
FieldText READFIELDC(common::SHELLGLOBALS&, int N, std::string_view SCANLN, std::string_view) {
  return field_text(SCANLN, N);
}
std::int32_t READFIELDI(common::SHELLGLOBALS& dialog, int N, std::string_view SCANLN,
                        std::string_view CURRENTFILE) {
  // Neither a report nor a flag is needed: under kSkimMergeReaders a bad number makes
  // report_conversion_error throw ProgramEnd before it would use either.
  FieldSink sink{dialog, {}};
  return read_integer(sink, kSkimMergeReaders, N, SCANLN, CURRENTFILE, nullptr);
}
float READFIELDR(common::SHELLGLOBALS& dialog, int N, std::string_view SCANLN,
                 std::string_view CURRENTFILE) {
  FieldSink sink{dialog, {}};
  return read_real(sink, kSkimMergeReaders, N, SCANLN, CURRENTFILE, nullptr);
}
}  // namespace losmerge

}  // namespace csvfields
