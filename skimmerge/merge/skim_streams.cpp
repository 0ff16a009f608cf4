#include "skimmerge/merge/skim_streams.h"

#include <vector>

#include "common/text.h"

namespace skimmerge {

void open_skim_streams(LOSMERGE& run, SkimStreams& streams) {
  for (auto& row : run.JSKIMREC) row.fill(0);
  for (int a = 0; a < kAccessTypes; ++a)
    for (int s = 0; s < kSkimSets; ++s) {
      const auto ai = static_cast<std::size_t>(a), si = static_cast<std::size_t>(s);
      auto& st = streams.at(a, s);
      run.ISKIMREC[ai][si] = 0;
      const int form = run.sets.SCRATCHORNATIVE[si];
      const std::string& name = run.sets.SKIMSCRATCHFILENAME[ai][si];
      if (form != 0) st.file.reset(std::fopen(input_path(name).c_str(), "rb"));
      if (!st.file) {
        if (s % 2 == 0) fail(run, " Skim scratch file not found :" + common::rtrim(name));
        run.ISKIMREC[ai][si] = kStreamEnd;
        continue;
      }
      std::setvbuf(st.file.get(), nullptr, _IOFBF, 1 << 20);
      st.native = form == 2;
      st.record_length = st.native ? run.sets.SKIMFILESIZE[ai][si] : static_cast<int>(kConvertedLength);
    }
}

void NEXTSKIMRECORD(LOSMERGE& run, SkimStreams& streams, int a, int s) {
  const auto ai = static_cast<std::size_t>(a), si = static_cast<std::size_t>(s);
  auto& st = streams.at(a, s);
  auto& buf = st.buf;
  buf.resize(static_cast<std::size_t>(st.record_length));
  SkimRecord rec;
  for (;;) {
    if (!st.file || std::fread(buf.data(), 1, buf.size(), st.file.get()) != buf.size()) {
      run.ISKIMREC[ai][si] = kStreamEnd;
      return;
    }
    if (st.native) {
      unpack_native(buf.data(), rec);
      rec.fare = st.record_length == static_cast<int>(kNativeFareLength)
                     ? common::get_f32(common::ConstBytes(buf.data(), buf.size()), 116)
                     : 0.0f;
      for (std::size_t k = 0; k < kLegs; ++k) {
        rec.istop_in[k] = run.dictionaries.stop_id(s, rec.istop_no[k]);
        rec.jstop_in[k] = run.dictionaries.stop_id(s, rec.jstop_no[k]);
        rec.trip_in[k] = run.dictionaries.trip_id(s, rec.trip_no[k]);
      }
    } else {
      unpack_converted(buf.data(), rec);
    }
    auto& la = st.ahead;
    la.access = rec.access;
    la.itaz = rec.itaz;
    la.jtaz = rec.jtaz;
    la.times = rec.times;
    // Bus legs carry no stop ids in the table: the kept legs move to the front.
    std::size_t j = 0;
    for (std::size_t k = 0; k < kLegs; ++k) la.istop[k] = la.jstop[k] = std::string(10, ' ');
    for (std::size_t k = 0; k < kLegs; ++k) {
      if (rec.mode_in[k] == 3) continue;
      la.istop[j] = rec.istop_in[k];
      la.jstop[j] = rec.jstop_in[k];
      ++j;
    }
    la.istop_no = rec.istop_no;
    la.jstop_no = rec.jstop_no;
    la.trip_no = rec.trip_no;
    la.project_flag = rec.project_flag;
    la.fare = rec.fare;
    ++run.JSKIMREC[ai][si];
    const std::int32_t r = run.index.find(la.itaz + la.jtaz);
    if (r != 0) {
      run.ISKIMREC[ai][si] = r;
      return;
    }
  }
}

void prime_skim_streams(LOSMERGE& run, SkimStreams& streams) {
  message(run, "  Transit skims for scenario record:");
  for (int s = 0; s < kSkimSets; ++s)
    for (int a = 0; a < kAccessTypes; ++a)
      if (run.ISKIMREC[static_cast<std::size_t>(a)][static_cast<std::size_t>(s)] != kStreamEnd)
        NEXTSKIMRECORD(run, streams, a, s);
}

}  // namespace skimmerge
