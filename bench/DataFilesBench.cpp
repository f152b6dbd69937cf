// The start-up load and the close writes, for the largest layout (253
// visible and 255 hidden pages of 40 items, icons from 100 files) and for an
// empty program folder; and the save of a quiet moment at the largest
// layout, after a change to the page in view and after no change at all.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "IconFixtures.h"
#include "MainUnit.h"
#include "SysUtils.h"
#include "TestSeams.h"

namespace {

std::string gLargest, gEmpty;

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A 32 x 32 bitmap of 24 bits, different for every seed.
std::string Bitmap(unsigned seed) {
  return BitmapFile({24, 0, 32, 32}, [seed](int x, int y) {
    const unsigned v = seed * 37 + static_cast<unsigned>(y * 32 + x) * 3;
    return qRgb(static_cast<int>(v & 0xFF), static_cast<int>((v + 1) & 0xFF), static_cast<int>((v + 2) & 0xFF));
  });
}

std::string MakeFolder() {
  char pattern[] = "/tmp/pelomira-data-XXXXXX";
  return std::string(mkdtemp(pattern)) + "/";
}

void MakeLargest() {
  gLargest = MakeFolder();
  const std::string icons = gLargest + "icons/";
  mkdir(icons.c_str(), 0755);
  for (unsigned i = 0; i < 100; ++i) Write(icons + IntToStr(i) + ".bmp", Bitmap(i));
  std::string page;
  for (int k = 0; k < 40; ++k)
    page += "アイテム" + IntToStr(k) + "\r\n/home/user/文書/" + IntToStr(k) + ".txt\r\n" + icons + IntToStr(k * 7 % 100) +
            ".bmp\r\n" + IntToStr(k % 8 * 75) + "\r\n" + IntToStr(k / 8 * 75) + "\r\n0\r\n\r\n";
  std::string list = "0\r\n0\r\n0\r\n614\r\n351\r\n";
  for (int n = 0; n < 253; ++n) {
    list += "ページ" + IntToStr(n) + "\r\n";
    Write(gLargest + "F_Page" + IntToStr(n) + ".inf", page);
  }
  list += "//HIDE PAGES//\r\n";
  for (int h = 0; h < 255; ++h) {
    list += "隠し" + IntToStr(h) + "\r\n";
    Write(gLargest + "H_Page" + IntToStr(h) + ".inf", page);
  }
  Write(gLargest + "F_Page.inf", list);
  Write(gLargest + "F_State.inf", "上側\r\n0\r\nフリー\r\n\r\nMethod1\r\n");
}

// What the user changed before the close: nothing, or the first item's name
// of every page, so that the close replaces every file.
enum class Changes { None, EveryPage };

void Run(benchmark::State& state, const std::string& folder, bool load, Changes changes = Changes::None) {
  seams::SetProgramFileDir(folder);
  int round = 0;
  for (auto _ : state) {
    if (!load) state.PauseTiming();
    Application->CreateForm(frmMain);
    if (changes == Changes::EveryPage) {
      const std::string name = "アイテム" + IntToStr(++round % 2);
      for (auto& lines : frmMain->PageLines)
        if (lines && lines->Count() > 0) lines->Put(0, name);
      frmMain->ListView1->Items()[0]->SetCaption(name);
    }
    if (!load) state.ResumeTiming();
    if (load) state.PauseTiming();
    frmMain->Close();
    if (!load) state.PauseTiming();
    delete frmMain;
    frmMain = nullptr;
    seams::TakeShownDialogs();
    state.ResumeTiming();
  }
}

void StartUpLoadLargest(benchmark::State& s) { Run(s, gLargest, true); }
void CloseWritesLargest(benchmark::State& s) { Run(s, gLargest, false); }
void CloseRewritesLargest(benchmark::State& s) { Run(s, gLargest, false, Changes::EveryPage); }
void StartUpLoadEmpty(benchmark::State& s) { Run(s, gEmpty, true); }
void CloseWritesEmpty(benchmark::State& s) { Run(s, gEmpty, false); }
// One window over the largest layout: each round the user renames the first
// item of the page in view (or changes nothing), then the quiet moment's save
// runs. It runs on the GUI thread, so it must stay within a frame (16 ms).
void QuietSave(benchmark::State& state, bool change) {
  seams::SetProgramFileDir(gLargest);
  Application->CreateForm(frmMain);
  // Every round's name is new: runs of the benchmark follow each other over
  // the same files.
  static int round = 0;
  for (auto _ : state) {
    if (change) {
      state.PauseTiming();
      frmMain->ListView1->Items()[0]->SetCaption("改名" + IntToStr(++round));
      state.ResumeTiming();
    }
    const auto written = seams::RunQuietMoment();
    if (!written || written->size() != (change ? 1u : 0u)) {
      state.SkipWithError("the save wrote other files");
      break;
    }
  }
  frmMain->Close();
  delete frmMain;
  frmMain = nullptr;
  seams::TakeShownDialogs();
}
void QuietSaveOnePageChangedLargest(benchmark::State& s) { QuietSave(s, true); }
void QuietSaveNothingChangedLargest(benchmark::State& s) { QuietSave(s, false); }

BENCHMARK(StartUpLoadLargest)->Unit(benchmark::kMillisecond);
BENCHMARK(CloseWritesLargest)->Unit(benchmark::kMillisecond);
BENCHMARK(CloseRewritesLargest)->Unit(benchmark::kMillisecond);
BENCHMARK(StartUpLoadEmpty)->Unit(benchmark::kMillisecond);
BENCHMARK(CloseWritesEmpty)->Unit(benchmark::kMillisecond);
BENCHMARK(QuietSaveOnePageChangedLargest)->Unit(benchmark::kMillisecond);
BENCHMARK(QuietSaveNothingChangedLargest)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  PrepareBenchmarkWorld();
  MakeLargest();
  gEmpty = MakeFolder();
  // The files as the program itself writes them, then left alone: data files
  // are usually days old when the program starts, and a file changed within
  // the last seconds is read again at the close to be safe.
  for (const std::string& folder : {gLargest, gEmpty}) {
    seams::SetProgramFileDir(folder);
    Application->CreateForm(frmMain);
    frmMain->Close();
    delete frmMain;
    frmMain = nullptr;
    seams::TakeShownDialogs();
  }
  sleep(3);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
