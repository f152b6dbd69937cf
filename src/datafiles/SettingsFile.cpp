// The settings file "F_State.inf" and the page list file "F_Page.inf", and
// the start-up load that they drive.
//
// The page list: line 0 the current tab, lines 1 to 4 the window's top,
// left, width and height, then the visible pages' names, the marker
// "//HIDE PAGES//", and the hidden pages' names.
#include "MainUnit.h"
#include "SysUtils.h"
#include "datafiles/PasswordDigest.h"

namespace {

// A load that read everything it could, but not every page the list names.
class EPagesLeftOut : public Exception {
  using Exception::Exception;
};

const char* const LoadFailed = "初期化ファイルが開けませんでした。";

bool AnyDataFile(const std::string& dir) {
  for (const std::string& name : FileNamesIn(dir)) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".inf") == 0) return true;
  }
  return false;
}

}  // namespace

void TfrmMain::LoadSavedData() {
  try {
    ProgramDir = DataFolder();
    // A close that was killed may have left its temporary files behind.
    TAtomicSaveBatch::RemoveLeftovers(ProgramDir, ".inf");

    if (FileExists(ProgramDir + "F_State.inf")) {
      TStringList& lines = WM0->Lines();
      lines.LoadFromFile(ProgramDir + "F_State.inf");
      if (lines[0] == "下側") TabsOnTop = false;
      TabStyle = StrToInt(lines[1]);
      if (lines.Count() >= 4) {
        if (lines[2] == "ロック") Locked = true;
        std::string stored = lines[3];
        // A plain password of an older file becomes a digest at once; the
        // plain text is not kept.
        Password = stored.empty() || IsPasswordDigest(stored) ? stored : MakePasswordDigest(stored);
        lines.Put(3, "");
      }
      if (lines.Count() >= 5 && lines[4] == "Method2") {
        UseMethod1 = false;
        Method11->SetChecked(false);
        Method21->SetChecked(true);
      }
    }

    if (TabsOnTop) {
      TabControl1->SetStyle(TabStyle == TabStyleButtons       ? tsButtons
                            : TabStyle == TabStyleFlatButtons ? tsFlatButtons
                                                              : tsTabs);
    } else {
      TabControl1->SetTabPosition(tpBottom);
      TabControl1->SetStyle(tsTabs);
    }

    // Hundreds of tabs are laid out once, when the load ends.
    TabControl1->Tabs().BeginUpdate();
    TStringList& list = WM0->Lines();
    list.LoadFromFile(ProgramDir + "F_Page.inf");
    const int count = list.Count();

    if (FileExists(ProgramDir + "F_Page0.inf")) {
      PageLines[0]->LoadFromFile(ProgramDir + "F_Page0.inf");
      TabControl1->Tabs().Put(0, list[5]);
      TabControl1->SetTabIndex(0);
      ReloadPageIcons(0);
    }

    // A page file that the list names but that is missing is an empty page
    // under its name: stopping there would drop every later page at close.
    // Names beyond what the slots hold are passed over, not loaded: the
    // hidden pages after the marker still are, and the load reports that
    // something was left out.
    int hiddenFrom = -1;
    bool leftOut = false;
    for (int n = 1; n < count - 5; ++n) {
      if (list[n + 5] == HiddenPagesMarker) {
        hiddenFrom = n + 6;
        break;
      }
      if (n >= MaxTabs) {
        leftOut = true;
        continue;
      }
      CreatePageSlot(n);
      const std::string file = ProgramDir + "F_Page" + IntToStr(n) + ".inf";
      if (FileExists(file)) PageLines[n]->LoadFromFile(file);
      TabControl1->Tabs().Add(list[n + 5]);
      TabControl1->SetTabIndex(n);
      ReloadPageIcons(n);
    }

    const int hiddenNames = hiddenFrom >= 0 ? count - hiddenFrom : 0;
    if (hiddenNames > PageSlotCount - HiddenSlotBase) leftOut = true;
    for (int h = 0; h < hiddenNames && h < PageSlotCount - HiddenSlotBase; ++h) {
      const int slot = HiddenSlotBase + h;
      CreatePageSlot(slot);
      const std::string file = ProgramDir + "H_Page" + IntToStr(h) + ".inf";
      if (FileExists(file)) PageLines[slot]->LoadFromFile(file);
      AddHiddenPageItem(list[hiddenFrom + h], h);
      ReloadPageIcons(slot);
    }

    SetTop(StrToInt(list[1]));
    SetLeft(StrToInt(list[2]));
    SetWidth(StrToInt(list[3]));
    SetHeight(StrToInt(list[4]));

    const int current = StrToInt(list[0]);
    if (current >= 0 && current < TabControl1->Tabs().Count()) TabControl1->SetTabIndex(current);
    if (leftOut) throw EPagesLeftOut("the page list names more pages than there are slots");
    TabControl1->Tabs().EndUpdate();
  } catch (const std::exception&) {
    // The tabs loaded so far are laid out before the message shows them.
    TabControl1->Tabs().EndUpdate();
    std::string message = LoadFailed;
    if (AnyDataFile(ProgramDir)) {
      // The close would overwrite pages that were never loaded.
      BackupFolder = "backup-" + FormatNow("yyyymmdd-hhnnss");
      message += "\n終了時、今のデータファイルを " + BackupFolder + " に残してから保存します。";
    }
    ShowMessage(message);
  }
  LoadIconMemo.clear();
  MoveSourcePage = -1;
  TabControl1Change(this);
}

void TfrmMain::StagePageList(TAtomicSaveBatch& batch) {
  TStringList& lines = WM0->Lines();
  lines.Clear();
  const int current = TabControl1->TabIndex();
  lines.Add(IntToStr(current >= 0 ? current : 0));
  lines.Add(IntToStr(Top()));
  lines.Add(IntToStr(Left()));
  lines.Add(IntToStr(Width()));
  lines.Add(IntToStr(Height()));
  for (int i = 0; i < TabControl1->Tabs().Count(); ++i) lines.Add(TabControl1->Tabs().Get(i));
  lines.Add(HiddenPagesMarker);
  for (int i = 1; i < N17->Count(); ++i) lines.Add(N17->Items(i)->Caption());
  batch.Stage(ProgramDir + "F_Page.inf", lines);
}

void TfrmMain::StageSettings(TAtomicSaveBatch& batch) {
  TStringList& lines = WM0->Lines();
  lines.Clear();
  lines.Add(TabsOnTop ? "上側" : "下側");
  lines.Add(IntToStr(TabStyle));
  lines.Add(Locked ? "ロック" : "フリー");
  lines.Add(Password);
  lines.Add(UseMethod1 ? "Method1" : "Method2");
  batch.Stage(ProgramDir + "F_State.inf", lines);
}

// Copies every data file into the backup folder, once, before the first of
// them is replaced.
void TfrmMain::BackUpDataFiles() {
  if (BackupFolder.empty()) return;
  const std::string folder = ProgramDir + BackupFolder + "/";
  BackupFolder.clear();
  if (!CreateDir(folder) && !DirectoryExists(folder)) return;
  for (const std::string& name : FileNamesIn(ProgramDir)) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".inf") == 0)
      CopyFileTo(ProgramDir + name, folder + name);
  }
}
