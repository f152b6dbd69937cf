// The main window's life: the creation and close sequences, the messages it
// handles itself, the hot key, exit and help.
#include "MainUnit.h"

#include "Dialogs.h"
#include "SysUtils.h"
#include "datafiles/DataFileSave.h"

TfrmMain* frmMain = nullptr;
TKeyGuard KeyGuard = TKeyGuard::KeyUpActs;
std::string ProgramDir;
const char* const DesktopPageCaption = "ﾃﾞｨｽｸﾄｯﾌﾟｱｲｺﾝ";
const char* const HiddenPagesMarker = "//HIDE PAGES//";

namespace {
// Identifiers an application may give its hot keys.
constexpr int LastHotKeyId = 0xBFFE;
const char* const PagesNotSaved = "表示情報の保存中にエラーが発生しました！？\n正しく保存できませんでした！！";
const char* const HiddenPagesNotSaved = "HIDE情報の保存中にエラーが発生しました！？\n正しく保存できませんでした！！";
}  // namespace

void TfrmMain::FormCreate(TObject*) {
  DragAcceptFiles(Handle(), TRUE);
  KeyGuard = TKeyGuard::KeyUpActs;

  TabsOnTop = true;
  TabStyle = tsTabs;
  Locked = false;
  Password.clear();
  UseMethod1 = true;
  MoveSourcePage = -1;

  CreatePageSlot(0);
  ListView1->SetLargeImages(PageImages[0].get());

  FindDesktopListView();
  DesktopLargeImages = reinterpret_cast<HIMAGELIST>(SendMessageA(DesktopWnd, LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
  if (!DesktopLargeImages) {
    ShowMessage("No Handle Of Normal Image List");
    Halt(1);
  }
  DesktopSmallImages = reinterpret_cast<HIMAGELIST>(SendMessageA(DesktopWnd, LVM_GETIMAGELIST, LVSIL_SMALL, 0));

  LoadSavedData();

  SendMessageA(ListView2->Handle(), LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(DesktopLargeImages));
  LoadDesktopIconFile();

  OSVERSIONINFOA version;
  GetVersionExA(&version);
  if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
    IsWin9x = true;
    FirstRefresh = true;
    // A damaged desktop icon file can make the refresh stop with a conversion
    // error. That ends the refresh, not the start: the error is reported and
    // the window comes up with the hot key and its lock state.
    try {
      Refresh1Click(this);
    } catch (const std::exception& e) {
      Application->HandleException(e);
    }
  } else {
    IsWin9x = false;
    N2->SetEnabled(false);
  }

  RegisterShowHotKey();

  ONS1->SetChecked(Locked);
  OFFF1->SetChecked(!Locked);
  ApplyLockState();

  // From now on every change reaches the disk at the user's next pause.
  SaveTimer->SetEnabled(true);
}

// Each search of the chain shows its own message when it fails; once one has
// failed, the later ones search inside nothing and fail too.
void TfrmMain::FindDesktopListView() {
  HWND progman = FindWindowA("Progman", "Program Manager");
  if (!progman) ShowMessage("Error1 : Progman not found");
  HWND defView = progman ? FindWindowExA(progman, nullptr, "SHELLDLL_DefView", nullptr) : nullptr;
  if (!defView) ShowMessage("Error2 : Shell DefView not found");
  DesktopWnd = defView ? FindWindowExA(defView, nullptr, "SysListView32", nullptr) : nullptr;
  if (!DesktopWnd) ShowMessage("Error3 : SysListView32 not found");
}

void TfrmMain::RegisterShowHotKey() {
  HotKeyId = 0;
  for (int id = 0; id <= LastHotKeyId; ++id) {
    if (RegisterHotKey(Handle(), id, MOD_SHIFT, VK_F10)) {
      HotKeyId = id;
      return;
    }
  }
}

void TfrmMain::FormClose(TObject*, TCloseAction&) {
  SaveTimer->SetEnabled(false);
  UnregisterHotKey(Handle(), HotKeyId);
  // The data folder is the one the start chose and read: asked again now, a
  // copy whose installation was removed while it ran would no longer know
  // itself installed and would write into its bin folder.
  if (ProgramDir.empty()) ProgramDir = DataFolder();
  BackUpDataFiles();

  // The rows are written before the closing refresh replaces them, so the
  // icon files chosen during the run survive it.
  const std::string keptIn = SaveDesktopIconFile();
  ClosingRefresh = true;
  FirstRefresh = false;
  // Whatever stops the closing refresh, the pages below must still be saved.
  try {
    Refresh1Click(this);
  } catch (const std::exception& e) {
    Application->HandleException(e);
  }

  // The desktop icon page is never stored among the pages. The page that was
  // current stays current at its new index; none is when the desktop icon
  // page itself was current.
  const int current = TabControl1->TabIndex();
  const int k = DesktopPageIndex();
  if (k >= 0) {
    TakeOffDesktopPage(TDesktopPageOff::ForTheClose);
    TabControl1->SetTabIndex(current == k ? -1 : current > k ? current - 1 : current);
  }

  SaveDataFiles(keptIn);
}

// Blocks A and B stage their files into one batch, which replaces them all
// or none: the page list never names pages that the page files do not hold.
// A file that cannot be staged fails the whole save with its block's
// message; one that fails the common replacement, with block A's. After a
// damaged load every data file is kept before the first is replaced.
const char* TfrmMain::CommitDataFiles(TDataFileSave& save, TStringList& pageList, TStringList& settings,
                                      const TStringList* viewLines) {
  try {
    StagePageList(save, pageList);
    StageSettings(save, settings);
    StagePageFiles(save, viewLines);
  } catch (const std::exception&) {
    return PagesNotSaved;
  }
  try {
    StageHiddenPageFiles(save);
  } catch (const std::exception&) {
    return HiddenPagesNotSaved;
  }
  if (save.Empty()) return nullptr;
  BackUpDataFiles();
  try {
    save.Commit();
  } catch (const std::exception&) {
    return PagesNotSaved;
  }
  return nullptr;
}

void TfrmMain::SaveDataFiles(const std::string& keptIn) {
  TDataFileSave save(DataFilesRead, TDataFileSave::EveryFile);
  save.KeepIn(keptIn);
  if (TabControl1->TabIndex() >= 0) SavePageFromView(TabControl1->TabIndex());
  const char* failed = CommitDataFiles(save, WM0->Lines(), WM0->Lines());
  if (!save.KeptIn().empty()) ShowMessage(KeptBehindMessage(save.KeptIn()));
  if (failed) ShowMessage(failed);
}

// A quiet moment writes what the close would write now, but only the files
// whose content changed since this run read them or last wrote them: a
// kill, a crash or a power cut loses no more than the changes since the
// user's last pause. The close's rules hold: a file the load could not read
// is left alone, and the backup folder of a damaged load receives every
// data file before the first is replaced. A failure says so once, with the
// close's message of its block; the next quiet moment tries again, and says
// nothing while the saves keep failing. Nothing here touches the view, the
// page slots, the undo of an alignment or the item clipboard.
void TfrmMain::SaveTimerQuiet(TObject*) {
  const std::string keptIn = SaveDesktopIconFile(true);
  TDataFileSave save(DataFilesRead, TDataFileSave::ChangedFiles);
  save.KeepIn(keptIn);
  TStringList pageList, settings, view;
  const bool inView = TabControl1->TabIndex() >= 0 && !DesktopPageIsCurrent();
  if (inView) ViewLines(view);
  const char* failed = CommitDataFiles(save, pageList, settings, inView ? &view : nullptr);
  if (!save.KeptIn().empty()) ShowMessage(KeptBehindMessage(save.KeptIn()));
  if (failed && !QuietSaveFailed) ShowMessage(failed);
  QuietSaveFailed = failed != nullptr;
}

void TfrmMain::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ENDSESSION:
      Close();
      break;
    case WM_DROPFILES:
      RegisterDroppedFiles(reinterpret_cast<HDROP>(Message.WParam));
      break;
    case WM_HOTKEY:
      // Shift+F10 is also the desktop's context-menu key, the only one on a
      // keyboard without a Menu key. In the active window with the keyboard
      // in the icons, bringing the window forward would do nothing, so the
      // icons' menu opens there instead.
      if (!ShowFocusedViewMenu()) BringToFront();
      break;
    case WM_SHOWINSTANCE:
      BringToFront();
      break;
    default:
      TForm::Dispatch(Message);
  }
}

void TfrmMain::BringToFront() {
  Application->Restore();
  SetForegroundWindow(Handle());
}

bool TfrmMain::ShowFocusedViewMenu() {
  if (IsMinimized()) return false;
  for (TListView* view : {ListView1, ListView2}) {
    if (view->Visible() && view->Focused()) {
      SendMessageA(view->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view->Handle()), -1);
      return true;
    }
  }
  return false;
}

void TfrmMain::Exit1Click(TObject*) {
  Close();
  KeyGuard = TKeyGuard::KeyUpsIgnored;
}

bool IsDataFileName(const std::string& name) {
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".inf") == 0;
}

std::string TrimPath(const std::string& path) {
  const std::string trimmed = Trim(path);
  auto exists = [](const std::string& p) { return GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES; };
  return trimmed != path && !exists(trimmed) && exists(path) ? path : trimmed;
}

namespace {

// The first start in the user's data folder takes over the data files that
// lie next to the program (a copy on a read-only medium, or one installed
// before it kept its data apart). The originals stay. The page list is
// copied last: its presence says that the rest is there, so a start that
// was cut short copies again. Files in a folder that other users may write
// are not taken over: any of them could have been put there by somebody
// else, and an item runs as the user who opens it.
void AdoptDataFiles(const std::string& programFolder, const std::string& folder) {
  if (FileExists(folder + "F_Page.inf") || !FileExists(programFolder + "F_Page.inf")) return;
  if (!DirectoryIsGuarded(programFolder)) return;
  for (const std::string& name : FileNamesIn(programFolder)) {
    if (IsDataFileName(name) && name != "F_Page.inf") CopyFileTo(programFolder + name, folder + name);
  }
  CopyFileTo(programFolder + "F_Page.inf", folder + "F_Page.inf");
}

}  // namespace

std::string DataFolder() {
  const std::string programFolder = ExtractFilePath(Application->ExeName());
  // An installed copy has its shared data beside its bin folder; its bin
  // folder (~/.local/bin, /usr/bin) is no place for the user's files. Nor is
  // a folder that others may write, such as a shared tools folder or a
  // stick that every user may write to: another user could put items there
  // that would run as this one, or replace the pages.
  const bool installed = DirectoryExists(programFolder + "../share/pelomira");
  if (!installed && DirectoryIsWritable(programFolder) && DirectoryIsUsersOwn(programFolder)) return programFolder;
  const std::string folder = UserDataDir() + "pelomira/";
  ForceDirectories(folder);
  AdoptDataFiles(programFolder, folder);
  return folder;
}

void TfrmMain::Help1Click(TObject*) {
  std::string help = ProgramDir + "Pelomira.hlp";
  // An installed copy finds the document among its installed data.
  const std::string installed = ExtractFilePath(Application->ExeName()) + "../share/pelomira/Pelomira.hlp";
  if (!FileExists(help) && FileExists(installed)) help = installed;
  Application->HelpFile = help;
  Application->HelpCommand(HELP_CONTENTS, 0);
  CommandEnded();
}
