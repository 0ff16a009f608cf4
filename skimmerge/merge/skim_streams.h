// The eighteen transit skim streams (six skim sets by three access types),
// each holding one look-ahead skim record and the table record it belongs to.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/stream_buffer.h"
#include "skimmerge/run/losmerge_state.h"
#include "skimmerge/skims/skim_record.h"

namespace skimmerge {

struct LookAhead {
  std::int16_t access = 0;
  std::string itaz, jtaz;
  std::array<float, 8> times{};
  std::array<std::string, 4> istop, jstop;  // kept (non-bus) legs, packed to the front
  std::array<std::int32_t, 4> istop_no{}, jstop_no{}, trip_no{};
  std::int16_t project_flag = 0;
  float fare = 0.0f;
};

struct SkimStream {
  platform::BufferedFile file;
  int record_length = 0;  // 186 converted, 116 or 120 native
  bool native = false;
  LookAhead ahead;
  std::vector<std::uint8_t> buf;  // one record
  std::int64_t dropped = 0;  // out of table order
};

struct SkimStreams {
  std::array<std::array<SkimStream, kSkimSets>, kAccessTypes> stream;
  SkimStream& at(int a, int s) { return stream[static_cast<std::size_t>(a)][static_cast<std::size_t>(s)]; }
};

// Opens the eighteen skim files; a missing peak file is fatal, a missing
// off-peak one leaves its stream exhausted.
void open_skim_streams(LOSMERGE& run, SkimStreams& streams);
// Checks every open skim file before the table is touched: whole records,
// finite values (fatal otherwise); names each present skim set without records.
void check_skim_streams(LOSMERGE& run, SkimStreams& streams);
// Advances stream (a, s) (0-based) to its next record whose zone pair is in the table.
// Warns, per skim set, of stop and trip numbers its listings do not name.
void warn_unnamed_stops_and_trips(LOSMERGE& run);
void NEXTSKIMRECORD(LOSMERGE& run, SkimStreams& streams, int a, int s);
// Positions every stream on its first record.
void prime_skim_streams(LOSMERGE& run, SkimStreams& streams);

}  // namespace skimmerge
