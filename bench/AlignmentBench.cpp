// Even spacing of many selected icons: the exchange sort makes it quadratic
// in the selected items, so 1,000 of them must still align at once.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "MainUnit.h"
#include "SysUtils.h"

namespace {

// n selected icons in one row at scattered x, with their records.
void FillView(int n) {
  TListItems& items = frmMain->ListView1->Items();
  items.Clear();
  for (int i = 0; i < n; ++i) {
    TListItem* item = items.Add();
    item->SetCaption("アイテム " + IntToStr(i));
    item->SetPosition((i * 7919) % 100000, 40);
    item->SetSubItemsText("/p\r\n0\r\n0\r\n0\r\n0");
    item->SetSelected(true);
  }
}

void EvenSpacing(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    FillView(n);
    state.ResumeTiming();
    frmMain->LeftFitClick(frmMain->LR_Even);
  }
  state.SetComplexityN(n);
}
BENCHMARK(EvenSpacing)->Arg(100)->Arg(300)->Arg(1000)->Complexity(benchmark::oNSquared)->Unit(benchmark::kMillisecond);

void AlignLeft(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    FillView(n);
    state.ResumeTiming();
    frmMain->LeftFitClick(frmMain->LeftFit);
  }
  state.SetComplexityN(n);
}
BENCHMARK(AlignLeft)->Arg(100)->Arg(1000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  PrepareBenchmarkWorld();
  return RunBenchmarksOnShownWindow(argc, argv);
}
