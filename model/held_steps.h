// The steps of the zone-pair pass held back while a block of pairs is
// prepared ahead of its mode choice: the lines, messages and fatal errors of
// the preparation and the block's own later steps, applied in record order
// once the block's choices are computed.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace tarvo::model {

struct HeldStep {
  enum Kind : std::uint8_t {
    Message,           // text[0] to the message list and log
    Trace,             // text[0] to the debug trace
    ReportLine,        // text[0] to the results report
    BeginPair,         // the pair's loads start
    View,              // the market and stations as a later step saw them (n: view)
    Segment,           // choice results, loads and outputs of a segment (n: segment)
    NotComputed,       // a segment the mode choice skipped
    FinishUnmodelled,  // a pair dropped or excluded
    CompleteSpecial,   // the special-market base record (n: record, text: the two keys)
    FinishPair,        // the pair's outputs
    Fatal,             // model_error(text[0])
    FatalNoBox,        // model_error_no_box(text[0])
    FatalBoxes,        // end_program_with_boxes(text, list_message)
    Rethrow,           // any other exception of the preparation
  };
  HeldStep(Kind k = Message, std::int64_t number = 0, std::vector<std::string> lines = {})
      : kind(k), n(number), text(std::move(lines)) {}
  Kind kind;
  std::int64_t n;
  std::vector<std::string> text;
  // Segment and NotComputed of a binary table: the segment's project flags
  // (path x access) as its path stations set them.
  std::array<std::int8_t, 9> project{};
  bool has_project = false;
  bool list_message = false;
  std::exception_ptr error;
};

// Thrown in place of a fatal exit while steps are held; the error is
// reported when its turn comes.
struct HeldFatal {
  HeldStep step;
};

}  // namespace tarvo::model
