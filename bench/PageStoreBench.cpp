// Unfolding a page into the view and storing it back, at growing page sizes.
// The cost must grow linearly with the number of items.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "BenchSupport.h"
#include "MainUnit.h"
#include "SysUtils.h"
#include "TestSeams.h"

namespace {

void FillPage(TStringList& lines, int items) {
  lines.Clear();
  for (int i = 0; i < items; ++i) {
    lines.Add("アイテム " + IntToStr(i));
    lines.Add("/home/user/フォルダ/" + IntToStr(i));
    lines.Add("0");
    lines.Add(IntToStr((i % 40) * 75));
    lines.Add(IntToStr((i / 40) * 75));
    lines.Add("0");
    lines.Add("");
  }
}

void LoadAndSavePage(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  FillPage(*frmMain->PageLines[0], items);
  for (auto _ : state) {
    frmMain->LoadPageToView(0);
    frmMain->SavePageFromView(0);
  }
  state.SetComplexityN(items);
}
BENCHMARK(LoadAndSavePage)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

// Deleting or hiding page 0 of 253 pages of 40 items moves every later
// slot down; the images move as shared references.
void RemoveFirstOf253Pages(benchmark::State& state) {
  TBitmap picture;
  picture.SetSize(32, 32, clBlue);
  for (auto _ : state) {
    state.PauseTiming();
    for (int s = 0; s < 253; ++s) {
      frmMain->CreatePageSlot(s);
      FillPage(*frmMain->PageLines[s], 40);
      for (int i = 0; i < 40; ++i) {
        picture.SetSize(32, 32, static_cast<TColor>(s * 64 + i));
        frmMain->PageImages[s]->Add(&picture, nullptr);
      }
    }
    state.ResumeTiming();
    frmMain->RemovePageSlot(0, 252);
  }
}
BENCHMARK(RemoveFirstOf253Pages)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  PrepareBenchmarkWorld();
  return RunBenchmarksOnShownWindow(argc, argv);
}
