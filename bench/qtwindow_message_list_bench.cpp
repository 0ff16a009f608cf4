// The batch window's message list on the windowed backend (offscreen):
// numbered messages and progress lines written as WRITEMESSAGE does (add or
// replace, flush, pump), at the default pump rate and with a pump that
// handles every call.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/qt/qt_backend.h"
#include "resources/batch_window.h"

namespace {

platform::ui::qt::QtBackend& backend(int interval_ms) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static platform::ui::qt::QtBackend throttled(20);
  static platform::ui::qt::QtBackend every_call(0);
  return interval_ms > 0 ? throttled : every_call;
}

void BM_MessageList(benchmark::State& state) {
  const int messages = static_cast<int>(state.range(0));
  auto& ui = backend(static_cast<int>(state.range(1)));
  for (auto _ : state) {
    auto dialog = ui.create_dialog(resources::batch_window());
    dialog->show_modeless();
    char line[64];
    for (int i = 1; i <= messages; ++i) {
      // Every tenth message numbered, the others progress lines over it.
      if (i % 10 == 1) {
        std::snprintf(line, sizeof line, "%6d. Reading zone pairs", i / 10 + 1);
        dialog->list_add(resources::kBatchMessageList, line);
      } else {
        std::snprintf(line, sizeof line, "%6d. + %d records", i / 10 + 1, i);
        dialog->list_set(resources::kBatchMessageList, i / 10, line);
      }
      dialog->flush();
      ui.pump();
    }
    benchmark::DoNotOptimize(dialog->list_count(resources::kBatchMessageList));
  }
  state.SetItemsProcessed(state.iterations() * messages);
}
BENCHMARK(BM_MessageList)->Args({10000, 20})->Args({100000, 20})->Args({10000, 0})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
