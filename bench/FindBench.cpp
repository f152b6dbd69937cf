// The find bar at the largest layout: 254 pages of 500 icons (127,000), with
// Japanese, English and mixed names. Times each keystroke of a query typed
// in romaji ("s" to "sinbun"), of one in kana and of English ones, through
// the real window (search, ranking and the rows given to the list), and the
// building of what the search needs at the bar's first opening. Prints the
// memory the folded names take, the romaji dictionary's load and memory
// (whole, and cut to the layout's names), the resident memory with the
// bar open and closed (run that one alone for its peak:
// --benchmark_filter=MemoryOpenAgainstClosed), and a keystroke whose rows
// in view are of a page not shown yet, each picture made for its row from
// a file never read.
//
//   build/bench/pelomira_find_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "IconFixtures.h"
#include "MainUnit.h"
#include "SysUtils.h"
#include "SearchText.h"
#include "find/FindIndex.h"

namespace {

constexpr int kPages = 254;
constexpr int kItems = 500;

const char* const kJapanese[] = {
    "新聞", "電卓", "メモ帳", "写真", "議事録", "請求書", "音楽", "ゲーム", "しんぶん切り抜き", "ﾃﾞｽｸﾄｯﾌﾟ",
    "設定", "東京", "会議", "資料", "真分数", "きっぷ", "ラーメン", "心理学", "進捗", "新幹線",
    "辞書", "天気", "地図", "予定表", "家計簿", "年賀状", "ﾀﾞｳﾝﾛｰﾄﾞ", "ドキュメント", "ひみつ", "仕事",
};
const char* const kEnglish[] = {
    "Firefox", "Terminal", "Notes", "Shinbun", "Music", "Report", "Photos", "Invoice", "Budget", "Sinbad",
    "Calendar", "Mail", "Editor", "Backup", "Scanner", "Spreadsheet", "Slides", "Player", "Archive", "Tools",
};

std::string NameOf(int page, int item) {
  const int n = page * kItems + item;
  const int j = static_cast<int>(std::size(kJapanese)), e = static_cast<int>(std::size(kEnglish));
  switch (n % 3) {
    case 0: return std::string(kJapanese[n % j]) + " " + IntToStr(n);
    case 1: return std::string(kEnglish[n % e]) + " " + IntToStr(n);
    default: return std::string(kJapanese[(n / 3) % j]) + kEnglish[(n / 7) % e];
  }
}

void FillLayout(TfrmMain* form) {
  for (int p = 0; p < kPages; ++p) {
    if (p > 0) {
      form->CreatePageSlot(p);
      form->TabControl1->Tabs().Add("ページ" + IntToStr(p));
    }
    TStringList& lines = *form->PageLines[p];
    lines.Clear();
    for (int i = 0; i < kItems; ++i) {
      const std::string name = NameOf(p, i);
      for (const std::string& line : {name, "/home/user/文書/" + IntToStr(p) + "/" + kEnglish[i % 20] + ".txt",
                                       std::string("1"), IntToStr((i % 40) * 75), IntToStr((i / 40) * 75),
                                       std::string("0"), std::string()})
        lines.Add(line);
    }
  }
  form->TabControl1->SetTabIndex(0);
  form->TabControl1Change(form);
}

const char* const kKeystrokes[] = {
    "s", "si", "sin", "sinb", "sinbu", "sinbun", "shinbun", "しんぶん", "m", "me", "mem", "memo", "d", "de",
    "den", "dent", "denta", "dentak", "dentaku", "f", "fi", "fir", "fire", "kippu", "ra-men", "zzz", "k", "ko", "kou", "kan", "kanj",
};

// One keystroke as the bar handles it: the text changed, the search runs,
// the rows go to the list.
void Keystroke(benchmark::State& state) {
  const char* query = kKeystrokes[state.range(0)];
  state.SetLabel(query);
  frmMain->FindBarOpen();
  for (auto _ : state) {
    frmMain->FindBar1->SetText(query);
    frmMain->FindBar1Change(frmMain->FindBar1);
  }
  state.counters["matches"] = frmMain->FindBar1->Total();
  frmMain->FindBarClose();
}
BENCHMARK(Keystroke)->DenseRange(0, static_cast<int>(std::size(kKeystrokes)) - 1)->Unit(benchmark::kMillisecond);

// The layout's pages from slot first on, as the index is given them.
std::vector<TFindPage> PagesFrom(int first) {
  std::vector<TFindPage> pages;
  for (int p = first; p < kPages; ++p) {
    TFindPage page;
    page.Slot = p;
    page.Lines = frmMain->PageLines[p].get();
    pages.push_back(page);
  }
  return pages;
}

// What the bar's first opening folds: every name and file name.
void FoldEveryName(benchmark::State& state) {
  const std::vector<TFindPage> pages = PagesFrom(1);
  size_t bytes = 0;
  for (auto _ : state) {
    TFindIndex index;
    index.Update(pages);
    bytes = index.MemoryBytes();
  }
  state.counters["MiB"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(FoldEveryName)->Unit(benchmark::kMillisecond)->Iterations(3);

// What a command costs the open bar when it changed nothing: every page
// is looked at again.
void LookAgainAfterACommand(benchmark::State& state) {
  frmMain->FindBarOpen();
  frmMain->FindBar1->SetText("sinbun");
  frmMain->FindBar1Change(frmMain->FindBar1);
  for (auto _ : state) frmMain->FindBar1AfterCommand(frmMain);
  frmMain->FindBarClose();
}
BENCHMARK(LookAgainAfterACommand)->Unit(benchmark::kMillisecond);

// A line of /proc/self/status ("VmRSS", "VmHWM") in KiB.
long StatusKiB(const char* key) {
  long kib = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, key, n) == 0 && line[n] == ':') kib = std::atol(line + n + 1);
    std::fclose(f);
  }
  return kib;
}

// The characters of every name and file name of the layout.
const TSearchCharacters& LayoutCharacters() {
  static TFindIndex index;
  static bool built = false;
  if (!built) {
    index.Update(PagesFrom(0));
    built = true;
  }
  return index.Characters();
}

// The romaji dictionary, loaded at the bar's opening and let go at its
// closing: its load, and the memory it holds meanwhile and after. "whole"
// is all of it, as a query loads it with no names given; "layout" the
// words the layout's names could hold.
void LoadAndReleaseTheDictionary(benchmark::State& state) {
  const bool whole = state.range(0) == 0;
  state.SetLabel(whole ? "whole" : "layout");
  const TSearchCharacters& present = LayoutCharacters();
  long held = 0, after = 0;
  for (auto _ : state) {
    const long before = StatusKiB("VmRSS");
    if (whole) TSearchPattern("sinbun").Empty();
    else LoadSearchDictionary(present);
    held = StatusKiB("VmRSS") - before;
    ReleaseSearchDictionary();
    after = StatusKiB("VmRSS") - before;
  }
  state.counters["heldMiB"] = held / 1024.0;
  state.counters["afterMiB"] = after / 1024.0;
}
BENCHMARK(LoadAndReleaseTheDictionary)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the find feature holds at this layout: the resident memory and its
// peak, with the bar opened and a query typed, against the bar closed.
void MemoryOpenAgainstClosed(benchmark::State& state) {
  long rss = 0, peak = 0, closed = 0;
  for (auto _ : state) {
    frmMain->FindBarClose();
    const long before = StatusKiB("VmRSS"), peakBefore = StatusKiB("VmHWM");
    frmMain->FindBarOpen();
    for (const char* query : kKeystrokes) {
      frmMain->FindBar1->SetText(query);
      frmMain->FindBar1Change(frmMain->FindBar1);
    }
    rss = StatusKiB("VmRSS") - before;
    peak = StatusKiB("VmHWM") - peakBefore;
    frmMain->FindBarClose();
    closed = StatusKiB("VmRSS") - before;
  }
  state.counters["openRssMiB"] = rss / 1024.0;
  state.counters["hwmGrowthMiB"] = peak / 1024.0;
  state.counters["closedRssMiB"] = closed / 1024.0;
}
BENCHMARK(MemoryOpenAgainstClosed)->Unit(benchmark::kMillisecond)->Iterations(1);

// The worst keystroke for the rows' pictures: the five rows in view are of
// a page never shown, and each picture is made from its file, read for the
// first time (a bitmap, an icon file, a document whose opener gives the
// picture, a folder, a missing file). The files change every iteration, so
// nothing is remembered from the one before.
void KeystrokeOverPicturesNotMadeYet(benchmark::State& state) {
  char pattern[] = "/tmp/pelomira-findpics-XXXXXX";
  const std::string dir = std::string(mkdtemp(pattern)) + "/";
  const char* const kinds[] = {".bmp", ".ico", ".txt", "", ".missing"};
  for (int set = 0; set < 2; ++set)
    for (int k = 0; k < 5; ++k) {
      const std::string path = dir + IntToStr(set) + "-" + IntToStr(k) + kinds[k];
      const unsigned rgb = 0x203040u * static_cast<unsigned>(set * 5 + k + 1);
      const auto colour = [rgb](int, int) { return 0xFF000000u | rgb; };
      if (k == 0) std::ofstream(path, std::ios::binary) << BitmapFile({24, 0, 32, 32}, colour);
      if (k == 1) std::ofstream(path, std::ios::binary) << IconFile({{32, IconDib(32, 32, 0xFF000000u | rgb)}});
      if (k == 2) std::ofstream(path) << "words\n";
      if (k == 3) mkdir(path.c_str(), 0755);
    }
  constexpr int slot = kPages - 1;
  TStringList& lines = *frmMain->PageLines[slot];
  for (int k = 0; k < 5; ++k) lines.Put(k * 7, "Zzpicture " + IntToStr(k));
  int set = 0;
  auto useSet = [&] {
    for (int k = 0; k < 5; ++k) lines.Put(k * 7 + 2, dir + IntToStr(set) + "-" + IntToStr(k) + kinds[k]);
    frmMain->ReloadPageIcons(slot);
    frmMain->LoadIconMemo.clear();
  };
  useSet();
  frmMain->FindBarOpen();
  for (auto _ : state) {
    state.PauseTiming();
    set = 1 - set;
    useSet();
    state.ResumeTiming();
    frmMain->FindBar1->SetText("zzpicture");
    frmMain->FindBar1Change(frmMain->FindBar1);
  }
  int pictures = 0;
  for (const TFindRow& row : frmMain->FindBar1->Rows()) pictures += row.Picture ? 1 : 0;
  state.counters["pictures"] = pictures;
  frmMain->FindBarClose();
}
BENCHMARK(KeystrokeOverPicturesNotMadeYet)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  PrepareBenchmarkWorld();
  Application->CreateForm(frmMain);
  frmMain->Show();
  FillLayout(frmMain);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete frmMain;
  return 0;
}
