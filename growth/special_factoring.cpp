// Iterative factoring of the run-year special-market table: odd passes scale
// to the production goals, even passes to the attraction goals. Each pass
// reads the previous pass's table and writes a new one under a temporary
// name, so no pass can read a stale copy.
#include <unistd.h>

#include <cerrno>

#include "growth/special_markets.h"
#include "platform/files.h"

namespace growth {
namespace zp = common::zonepair;

namespace {

using Sums = std::vector<std::array<Values18, 2>>;  // (zone)[end][k]

void clear(Sums& s, Values18& tot) {
  for (auto& z : s) z = {};
  tot = {};
}

}  // namespace

void factor_special_markets(GrowthRun& run, SpecialMarkets& sm) {
  const int passes = run.c.NSPECIALITERATIONS;
  if (passes <= 0) return;
  const ZoneTable& z = run.z;
  const std::size_t slots = static_cast<std::size_t>(z.ZoneCount) + 1;
  Sums SMITERSUM(slots), SMLASTSUM(slots);
  Values18 SMITERTOT{}, SMLASTTOT{};
  const std::string skr = sm.stem + ".skr";
  const std::string bin = sm.stem + ".bin";

  std::unique_ptr<platform::StagedFile> current = std::move(sm.table);
  for (int pass = 1; pass <= passes; ++pass) {
    std::FILE* in = current->reopen_for_reading();
    if (!in) throw Fatal{" output special market .skr file not opened:" + skr, {}};
    auto next = std::make_unique<platform::StagedFile>();
    if (!next->open(bin)) {
      std::fclose(in);
      throw Fatal{platform::with_cause(" output special market .bin file not created (iterations):" + bin, next->error()),
                  {}};
    }
    zp::SPECMKTRECORD r;
    if (pass == 1) {
      clear(SMITERSUM, SMITERTOT);
      while (zp::read_record(in, r)) {
        int p = z.find_or_end({r.P_ZONE.data(), 12});
        int a = z.find_or_end({r.A_ZONE.data(), 12});
        for (std::size_t k = 0; k < 18; ++k) {
          SMITERTOT[k] += r.VALUES[k];
          SMITERSUM[static_cast<std::size_t>(p)][0][k] += r.VALUES[k];
          SMITERSUM[static_cast<std::size_t>(a)][1][k] += r.VALUES[k];
        }
      }
      std::rewind(in);
    }
    SMLASTSUM = SMITERSUM;
    SMLASTTOT = SMITERTOT;
    clear(SMITERSUM, SMITERTOT);
    const bool production = pass % 2 == 1;
    while (zp::read_record(in, r)) {
      int p = z.find_or_end({r.P_ZONE.data(), 12});
      int a = z.find_or_end({r.A_ZONE.data(), 12});
      for (std::size_t k = 0; k < 18; ++k) {
        std::size_t j = k;
        // A transit value follows the factor of its total.
        if (k % 2 == 0 && SMLASTTOT[k + 1] > 0) j = k + 1;
        double S = production ? SMLASTSUM[static_cast<std::size_t>(p)][0][j] : SMLASTSUM[static_cast<std::size_t>(a)][1][j];
        double G = production ? sm.SMPGOAL[static_cast<std::size_t>(p)][j] : sm.SMAGOAL[static_cast<std::size_t>(a)][j];
        if (S > 0) r.VALUES[k] = static_cast<float>(static_cast<double>(r.VALUES[k]) * G / S);
        SMITERTOT[k] += r.VALUES[k];
        SMITERSUM[static_cast<std::size_t>(p)][0][k] += r.VALUES[k];
        SMITERSUM[static_cast<std::size_t>(a)][1][k] += r.VALUES[k];
      }
      if (!zp::write_record(next->get(), r)) {
        next->note_error(errno ? errno : EIO);
        std::fclose(in);
        throw Fatal{platform::with_cause(" output special market .bin file not created (iterations):" + bin, next->error()),
                    {}};
      }
    }
    const bool read_error = std::ferror(in) != 0;
    std::fclose(in);
    if (read_error) throw Fatal{" output special market .skr file not opened:" + skr, {}};
    if (!next->close())
      throw Fatal{platform::with_cause(" output special market .bin file not created (iterations):" + bin, next->error()),
                  {}};
    if (pass < passes) {
      // The previous pass's copy is scratch; its removal is checked.
      const std::string old = current->temp_path();
      current->discard();
      if (::access(old.c_str(), F_OK) == 0) throw Fatal{" unable to delete scratch file :" + old, {}};
    } else {
      // The input of the last pass stays beside the table as the pass copy.
      current->set_final_path(skr);
      if (!current->commit())
        throw Fatal{platform::with_cause(" unable to rename the special market pass copy to :" + skr, current->error()), {}};
    }
    current = std::move(next);
  }
  sm.table = std::move(current);
}

}  // namespace growth
