// The settings file "F_State.inf" and the page list file "F_Page.inf", and
// the start-up load that they drive.
//
// The page list: line 0 the current tab, lines 1 to 4 the window's top,
// left, width and height, then the visible pages' names, the marker
// "//HIDE PAGES//", and the hidden pages' names.
#include <algorithm>
#include <vector>

#include "Files.h"
#include "MainUnit.h"
#include "SysUtils.h"
#include "datafiles/DataFileSave.h"
#include "datafiles/PasswordDigest.h"
#include "datafiles/SavedData.h"

namespace {

// A load that read everything it could, but not every page the list names or
// not every page file whole.
class ELoadIncomplete : public Exception {
  using Exception::Exception;
};

const char* const LoadFailed = "初期化ファイルが開けませんでした。";

bool AnyDataFile(const std::string& dir) {
  for (const std::string& name : FileNamesIn(dir)) {
    if (IsDataFileName(name)) return true;
  }
  return false;
}

// Whether anything is at path: a file of any kind, or a folder. A page file
// that is there but is no regular file is damaged, not missing.
bool AnythingAt(const std::string& path) { return FileExists(path) || DirectoryExists(path); }

// Empty lines at the end of the list that an editor added are no pages. A
// page may have an empty name, but then the close wrote its page file too.
void DropAddedBlankNames(TPageListLines& pages) {
  auto missing = [](const char* prefix, size_t n) {
    return !FileExists(ProgramDir + prefix + IntToStr(static_cast<int>(n)) + ".inf");
  };
  while (!pages.HiddenNames.empty() && pages.HiddenNames.back().empty() &&
         missing("H_Page", pages.HiddenNames.size() - 1))
    pages.HiddenNames.pop_back();
  if (pages.HasMarker) return;
  while (!pages.MoreNames.empty() && pages.MoreNames.back().empty() && missing("F_Page", pages.MoreNames.size()))
    pages.MoreNames.pop_back();
}

}  // namespace

// Takes over what the settings file says, line by line: a damaged line
// keeps its default and the others are still taken.
void TfrmMain::ApplySettings(const TSettingsLines& settings) {
  if (settings.TabsBelow) TabsOnTop = false;
  if (settings.TabStyle) TabStyle = *settings.TabStyle;
  if (settings.Locked && *settings.Locked) Locked = true;
  if (settings.StoredPassword) {
    const std::string& stored = *settings.StoredPassword;
    // A plain password of an older file becomes a digest at once; the
    // plain text is not kept.
    Password = stored.empty() || IsPasswordDigest(stored) ? stored : MakePasswordDigest(stored);
  }
  if (settings.Method2) {
    UseMethod1 = false;
    Method11->SetChecked(false);
    Method21->SetChecked(true);
  }
}

// Loads the pages the list names, tab by tab, then the hidden pages; true
// when the load must say that it did not read everything as it was: the list
// names more than the slots hold, or a page file is damaged.
//
// A page file that the list names but that is missing is an empty page
// under its name: stopping there would drop every later page at close. One
// that is there but cannot be read (no permission, no regular file, beyond
// the size limits) is an empty page under its name too, and the close
// leaves the file as it is (UnreadFiles). Names beyond what the slots
// hold are passed over, not loaded: the hidden pages after the marker still
// are. A damaged page file is loaded as far as it reads, like every other;
// the report makes the close keep the originals.
bool TfrmMain::LoadListedPages(const TPageListLines& pages) {
  // The page files loaded, in the order loaded: the visible pages that have
  // a slot, then the hidden ones.
  const int visibleFiles = std::min(static_cast<int>(pages.MoreNames.size()) + 1, MaxTabs);
  const int hiddenFiles = std::min(static_cast<int>(pages.HiddenNames.size()), PageSlotCount - HiddenSlotBase);
  std::vector<std::string> files;
  for (int n = 0; n < visibleFiles; ++n) files.push_back(ProgramDir + "F_Page" + IntToStr(n) + ".inf");
  for (int h = 0; h < hiddenFiles; ++h) files.push_back(ProgramDir + "H_Page" + IntToStr(h) + ".inf");
  // The files are split on another thread while this one sets up the pages
  // read before them.
  TPageFileReader reader(files, DataFilesRead);

  bool damaged = false;
  auto load = [&](int slot, const std::string& file) {
    if (!AnythingAt(file)) return;
    try {
      reader.Load(file, *PageLines[slot]);
    } catch (const EFOpenError&) {
      UnreadFiles.push_back(file);
      damaged = true;
      return;
    }
    if (!PageLinesAreWhole(*PageLines[slot])) damaged = true;
  };
  if (AnythingAt(files[0])) {
    load(0, files[0]);
    TabControl1->Tabs().Put(0, pages.FirstName);
    TabControl1->SetTabIndex(0);
    ReloadPageIcons(0);
  }
  for (int n = 1; n < visibleFiles; ++n) {
    CreatePageSlot(n);
    load(n, files[static_cast<size_t>(n)]);
    TabControl1->Tabs().Add(pages.MoreNames[static_cast<size_t>(n - 1)]);
    TabControl1->SetTabIndex(n);
    ReloadPageIcons(n);
  }
  for (int h = 0; h < hiddenFiles; ++h) {
    const int slot = HiddenSlotBase + h;
    CreatePageSlot(slot);
    load(slot, files[static_cast<size_t>(visibleFiles + h)]);
    AddHiddenPageItem(pages.HiddenNames[static_cast<size_t>(h)], h);
    ReloadPageIcons(slot);
  }
  return damaged || visibleFiles <= static_cast<int>(pages.MoreNames.size()) ||
         hiddenFiles < static_cast<int>(pages.HiddenNames.size());
}

void TfrmMain::LoadSavedData() {
  try {
    ProgramDir = DataFolder();
    // A close that was killed may have left its temporary files behind: a
    // committed one is finished, any other is undone.
    TAtomicSaveBatch::FinishCommitted(ProgramDir, ".inf");
    TAtomicSaveBatch::RemoveLeftovers(ProgramDir, ".inf");

    // Damage that the load reads past: it goes on with every later line and
    // page, and says so when it has loaded all it could.
    bool damaged = false;
    const std::string settingsFile = ProgramDir + "F_State.inf";
    if (AnythingAt(settingsFile)) {
      TStringList& lines = WM0->Lines();
      try {
        lines.LoadFromFile(settingsFile, DataFilesRead);
        const TSettingsLines settings = ReadSettingsLines(lines);
        // An older file's plain password is not kept in the buffer.
        if (lines.Count() >= 4) lines.Put(3, "");
        ApplySettings(settings);
        damaged = settings.Damaged;
      } catch (const EFOpenError&) {
        // Every setting keeps its default, and the close leaves the file as
        // it is.
        UnreadFiles.push_back(settingsFile);
        damaged = true;
      }
    }

    if (TabsOnTop) {
      TabControl1->SetStyle(TabStyle == tsButtons       ? tsButtons
                            : TabStyle == tsFlatButtons ? tsFlatButtons
                                                        : tsTabs);
    } else {
      TabControl1->SetTabPosition(tpBottom);
      TabControl1->SetStyle(tsTabs);
    }

    // Hundreds of tabs are laid out once, when the load ends.
    TabControl1->Tabs().BeginUpdate();
    TStringList& list = WM0->Lines();
    list.LoadFromFile(ProgramDir + "F_Page.inf", DataFilesRead);
    TPageListLines pages = ReadPageListLines(list, HiddenPagesMarker);
    DropAddedBlankNames(pages);
    // A list without its marker was cut short, one with a number line that
    // is none was edited: either is loaded as far as it reads, and the
    // close, which would drop what it lost, keeps a backup first.
    if (pages.Damaged) damaged = true;
    if (LoadListedPages(pages)) damaged = true;

    // A bound that is no number keeps the window's own, and the current tab
    // stays the last page loaded.
    if (pages.Top) SetTop(*pages.Top);
    if (pages.Left) SetLeft(*pages.Left);
    if (pages.Width) SetWidth(*pages.Width);
    if (pages.Height) SetHeight(*pages.Height);
    const int current = pages.CurrentTab.value_or(-1);
    if (current >= 0 && current < TabControl1->Tabs().Count()) TabControl1->SetTabIndex(current);
    if (damaged) throw ELoadIncomplete("a data file is damaged or the list names more pages than there are slots");
    TabControl1->Tabs().EndUpdate();
  } catch (const std::exception&) {
    // The tabs loaded so far are laid out before the message shows them.
    TabControl1->Tabs().EndUpdate();
    std::string message = LoadFailed;
    if (AnyDataFile(ProgramDir)) {
      // The close would overwrite pages that were never loaded.
      BackupFolder = "backup-" + FormatNow("yyyymmdd-hhnnss");
      message += "\n保存する前に、今のデータファイルを " + BackupFolder + " に残します。";
    }
    ShowMessage(message);
  }
  ShowCurrentPage();
}

// A shown desktop icon page is not listed, and the current page is counted
// without it, as the close writes the list once the page is removed.
void TfrmMain::StagePageList(TDataFileSave& save, TStringList& lines) {
  lines.Clear();
  const int desktop = DesktopPageIndex();
  int current = TabControl1->TabIndex();
  if (current == desktop) current = -1;
  if (desktop >= 0 && current > desktop) --current;
  lines.Add(IntToStr(current >= 0 ? current : 0));
  lines.Add(IntToStr(Top()));
  lines.Add(IntToStr(Left()));
  lines.Add(IntToStr(Width()));
  lines.Add(IntToStr(Height()));
  for (int i = 0; i < TabControl1->Tabs().Count(); ++i)
    if (i != desktop) lines.Add(TabControl1->Tabs().Get(i));
  lines.Add(HiddenPagesMarker);
  for (int i = 1; i < N17->Count(); ++i) lines.Add(N17->Items(i)->Caption());
  save.Stage(ProgramDir + "F_Page.inf", lines);
}

void TfrmMain::StageSettings(TDataFileSave& save, TStringList& lines) {
  const std::string file = ProgramDir + "F_State.inf";
  if (WasUnread(file)) return;
  lines.Clear();
  lines.Add(TabsOnTop ? "上側" : "下側");
  lines.Add(IntToStr(TabStyle));
  lines.Add(Locked ? "ロック" : "フリー");
  lines.Add(Password);
  lines.Add(UseMethod1 ? "Method1" : "Method2");
  save.Stage(file, lines);
}

// Copies every data file into the backup folder, once, before the first of
// them is replaced.
void TfrmMain::BackUpDataFiles() {
  if (BackupFolder.empty()) return;
  const std::string folder = ProgramDir + BackupFolder + "/";
  BackupFolder.clear();
  if (!CreateDir(folder) && !DirectoryExists(folder)) return;
  for (const std::string& name : FileNamesIn(ProgramDir)) {
    if (IsDataFileName(name)) CopyFileTo(ProgramDir + name, folder + name);
  }
}
