// Unfolding a page into the view and storing it back, at growing page sizes.
// The cost must grow linearly with the number of items.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "IconFixtures.h"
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


// The first visit of a page of 500 icons as the start-up load left it: a
// quarter folders, a quarter documents whose opener's entry has a themed
// icon, a quarter desktop entries with themed icons and a quarter pictures
// of their own (new files at every visit, so that none was met before).
// Timed: the tab change, from storing the page left to the view unfolded
// and drawn.
std::string gWorld;

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

void MakeWorld() {
  char pattern[] = "/tmp/pelomira-pages-XXXXXX";
  gWorld = std::string(mkdtemp(pattern)) + "/";
  const char* themed[] = {"text-x-generic", "image-x-generic", "audio-x-generic", "video-x-generic",
                          "computer",       "printer",         "drive-harddisk",  "input-gaming"};
  for (int i = 0; i < 8; ++i)
    Write(gWorld + "app" + IntToStr(i) + ".desktop",
          std::string("[Desktop Entry]\nType=Application\nName=App\nExec=true\nIcon=") + themed[i] + "\n");
  Write(gWorld + "viewer.desktop", "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %f\nIcon=accessories-text-editor\n");
  for (int i = 0; i < 100; ++i) mkdir((gWorld + "f" + IntToStr(i)).c_str(), 0755);
}

void FillMixedPage(TStringList& lines, int items, int visit, bool writePictures = true) {
  lines.Clear();
  for (int k = 0; k < items; ++k) {
    std::string path, icon;
    switch (k % 4) {
      case 0: path = gWorld + "f" + IntToStr(k % 100), icon = "0"; break;
      case 1: path = gWorld + "doc" + IntToStr(k) + ".txt", icon = gWorld + "viewer.desktop"; break;
      case 2: path = icon = gWorld + "app" + IntToStr(k % 8) + ".desktop"; break;
      default:
        path = icon = gWorld + "p" + IntToStr(visit) + "-" + IntToStr(k) + ".png";
        if (writePictures) Write(icon, Png(32, 32, qRgb(k % 256, visit % 256, 128)));
    }
    for (const std::string& line : {"アイテム " + IntToStr(k), path, icon, IntToStr(k % 10 * 75), IntToStr(k / 10 * 75),
                                    IntToStr(k), std::string()})
      lines.Add(line);
  }
}

// Page 1 filled with the mix, its pictures not made yet, as a start leaves
// a page it has not shown.
void PreparePageOne(int items, int seed, bool writePictures = true) {
  TTabs& tabs = frmMain->TabControl1->Tabs();
  if (tabs.Count() < 2) tabs.Add("二");
  frmMain->CreatePageSlot(1);
  FillMixedPage(*frmMain->PageLines[1], items, seed, writePictures);
  frmMain->ReloadPageIcons(1);
}

// The user's switch from page `from` to page `to`, drawn.
void SwitchPage(int from, int to) {
  frmMain->SavePageFromView(from);
  frmMain->TabControl1->SetTabIndex(to);
  frmMain->TabControl1Change(frmMain->TabControl1);
  Application->ProcessMessages();
}

void BackFromPageOne() {
  SwitchPage(1, 0);
  frmMain->ReleasePageSlot(1);
}

void FirstVisitOfAMixedPage(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  if (gWorld.empty()) MakeWorld();
  int visit = 0;
  for (auto _ : state) {
    state.PauseTiming();
    PreparePageOne(items, ++visit);
    state.ResumeTiming();
    SwitchPage(0, 1);
    state.PauseTiming();
    BackFromPageOne();
    state.ResumeTiming();
  }
}
BENCHMARK(FirstVisitOfAMixedPage)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(30);

// The same first visit in a later run, over pictures that have not changed
// since an earlier run kept them: each visit is made as after a restart
// (the caches of the run and the start-up load's memo forgotten), so that
// the pictures come from the cache file.
void FirstVisitOfAMixedPageAfterARestart(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  if (gWorld.empty()) MakeWorld();
  // The pictures were made long before this run.
  seams::SetFileRecordClock(time(nullptr) + 600);
  PreparePageOne(items, 0, true);
  SwitchPage(0, 1);
  BackFromPageOne();
  for (auto _ : state) {
    state.PauseTiming();
    seams::EndPictureCachesRun();
    frmMain->LoadIconMemo.clear();
    PreparePageOne(items, 0, false);
    state.ResumeTiming();
    SwitchPage(0, 1);
    state.PauseTiming();
    BackFromPageOne();
    state.ResumeTiming();
  }
  seams::SetFileRecordClock(std::nullopt);
}
BENCHMARK(FirstVisitOfAMixedPageAfterARestart)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
  PrepareBenchmarkWorld();
  return RunBenchmarksOnShownWindow(argc, argv);
}
