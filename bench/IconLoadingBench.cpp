// Loading item icons at start-up: 10,000 items drawn from 100 distinct
// sources (bitmaps, icon files, documents, folders, missing paths). After the
// first item of a source, an item should cost about as much as copying an
// image, which the second benchmark measures.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "IconFixtures.h"
#include "MainUnit.h"
#include "SysUtils.h"
#include "TestSeams.h"

namespace {

// Fills a temporary folder with picture sources, then times two ways of filling page 0's image
// list: through LoadItemIcon, and by plain copies of one ready image. MakeSources must run before
// the benchmarks, since LoadItemIcons picks its paths by taking the item number modulo the size of
// gSources.
std::string gDir;
std::vector<std::string> gSources;

// A 32 x 32 bitmap of 24 bits in one colour.
std::string OneColourBitmap(unsigned rgb) {
  return BitmapFile({24, 0, 32, 32}, [rgb](int, int) { return 0xFF000000u | rgb; });
}

void Write(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the file is complete on return.
  std::ofstream(path, std::ios::binary) << bytes;
}

void MakeSources() {
  // mkdtemp writes the folder's name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/pelomira-icons-XXXXXX";
  gDir = std::string(mkdtemp(pattern)) + "/";
  for (int i = 0; i < 20; ++i) {
    std::string n = IntToStr(i);
    // From i = 15 on the product exceeds 24 bits (0x102030 * 16 = 0x1020300); OneColourBitmap's OR
    // with 0xFF000000 absorbs the excess.
    Write(gDir + "b" + n + ".bmp", OneColourBitmap(0x102030u * static_cast<unsigned>(i + 1)));
    Write(gDir + "i" + n + ".ico", IconFile({{32, IconDib(32, 32, 0xFF000000u | 0x030201u * static_cast<unsigned>(i + 1))}}));
    Write(gDir + "d" + n + ".txt", "words " + n + "\n");
    mkdir((gDir + "f" + n).c_str(), 0755);
    // No file is made for "m", which gives the missing paths. Kinds alternate: b0, i0, d0, f0, m0,
    // b1 and so on.
    for (const char* prefix : {"b", "i", "d", "f", "m"}) {
      std::string suffix = prefix[0] == 'b' ? ".bmp" : prefix[0] == 'i' ? ".ico" : prefix[0] == 'd' ? ".txt" : "";
      gSources.push_back(gDir + prefix + n + suffix);
    }
  }
}

void LoadItemIcons(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  for (auto _ : state) {
    frmMain->PageImages[0]->Clear();
    // With 100 sources, item 100 is b0 again, so 10,000 items use each source 100 times.
    for (int k = 0; k < items; ++k) frmMain->LoadItemIcon(gSources[static_cast<size_t>(k) % gSources.size()]);
  }
  state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(LoadItemIcons)->Arg(10000)->Unit(benchmark::kMillisecond);

void CopyImages(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  TImageList source(nullptr);
  TBitmap bitmap;
  bitmap.SetSize(32, 32, clBlue);
  source.Add(&bitmap, nullptr);
  for (auto _ : state) {
    frmMain->PageImages[0]->Clear();
    TIcon icon;
    // The same icon object is refilled for every item.
    for (int k = 0; k < items; ++k) {
      source.GetIcon(0, &icon);
      frmMain->PageImages[0]->AddIcon(&icon);
    }
  }
  state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(CopyImages)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  PrepareBenchmarkWorld();
  MakeSources();
  Application->CreateForm(frmMain);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete frmMain;
  return 0;
}
