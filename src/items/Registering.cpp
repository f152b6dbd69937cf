// Registering items: files from the file dialog, a folder from the folder
// browser, and files and folders dropped onto the window.
#include "ItemRecord.h"
#include "MainUnit.h"
#include "ShellApi.h"
#include "SysUtils.h"

namespace {

const char* const NameCaption = "吹き出しメニューに表示される名前を入力して下さい。";
const char* const NamePrompt = "登録名を入力";
// A shortcut file is read only this far.
constexpr int ShortcutCapacity = 2000;
// What every shell link file begins with: its header's size (0x4C, 32 bits,
// little-endian) and the shell link class id. ".lnk" may stand anywhere in a
// path ("notes.lnk.txt"), so only a file that begins so is read as one.
constexpr char ShellLinkHeader[] = {'\x4C', 0, 0, 0, '\x01', '\x14', '\x02', 0, 0,     0,
                                    0,       0, '\xC0', 0, 0, 0,      0,      0, 0, '\x46'};

void SetSubitems(TListItem* row, const std::string& path, const std::string& iconPath, int image) {
  TItemRecord record;
  record.Name = row->Caption();
  record.Fields[TItemRecord::Path] = path;
  record.Fields[TItemRecord::IconPath] = iconPath;
  record.Fields[TItemRecord::X] = IntToStr(row->Left());
  record.Fields[TItemRecord::Y] = IntToStr(row->Top());
  record.Fields[TItemRecord::ImageIndex] = IntToStr(image);
  record.ShowIn(row);
  row->SetDimmed(NamesMissingFile(path));
}

// What the message shows of a path: its line breaks as the escapes a user
// would type for them, so that the name stays on one line.
std::string ShownOnOneLine(const std::string& path) {
  std::string shown;
  for (char c : path) {
    if (c == '\n') shown += "\\n";
    else if (c == '\r') shown += "\\r";
    else shown += c;
  }
  return shown;
}

// Whether a shortcut's target text is one path that an item may keep: an
// absolute path with no control characters and no double quote, which no
// file name of the system that makes shell links holds. Anything else (a
// relative name, a drive letter, a command line with its quotes) is no
// target this system could open as a file.
bool IsOneAbsolutePath(const std::string& text) {
  if (text.empty() || text[0] != '/') return false;
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F || c == '"') return false;
  return true;
}

}  // namespace

// Asks the item's name (Cancel keeps the default) and appends its row. The
// new row becomes the one selected and focused, so that the keyboard (and a
// screen reader) goes on from the icon just registered.
TListItem* TfrmMain::AddRegisteredRow(const std::string& defaultName) {
  std::string name = InputBox(NameCaption, NamePrompt, defaultName);
  TListItem* row = ListView1->Items().Add();
  row->SetCaption(name);
  ListView1->ClearSelection();
  row->SetSelected(true);
  row->SetFocused(true);
  return row;
}

// Every stored field is one line of a data file: a path with a line break
// in it would split its record, and every later record would shift. Such a
// path is refused with a message naming it.
bool TfrmMain::StorablePath(const std::string& path) {
  if (path.find_first_of("\r\n") == std::string::npos) return true;
  ShowMessage("改行を含む名前は登録出来ません。\n" + ShownOnOneLine(path));
  return false;
}

// Registers a file or a dropped path: a shortcut stands for its target.
void TfrmMain::RegisterFile(const std::string& file) {
  if (!StorablePath(file)) return;
  std::string path = file.find(".lnk") != std::string::npos ? ReadShortcutTarget(file) : file;
  if (!StorablePath(path)) return;
  TListItem* row = AddRegisteredRow(ExtractFileName(file));
  std::string iconPath = LoadItemIcon(path);
  TImageList* images = CurrentPageImages();
  int image = images ? images->Count() - 1 : -1;
  row->SetImageIndex(image);
  SetSubitems(row, path, iconPath, image);
}

void TfrmMain::AddFilesClick(TObject*) {
  if (DesktopPageIsCurrent()) {
    ShowMessage("このページへのファイル追加は出来ません");
    return;
  }
  {
    const TDialogKeyScope dialog;
    if (OpenDialog1->Execute()) {
      TStringList& files = OpenDialog1->Files();
      for (int i = 0; i < files.Count(); ++i) RegisterFile(files[i]);
    }
  }
  StatusBar1->Panel(IconCountPanel)->SetText(IntToStr(ListView1->Items().Count()));
}

void TfrmMain::RegisterFolder(const std::string& path, const std::string& name) {
  TListItem* row = AddRegisteredRow(name);
  TIcon icon;
  ImageList1->GetIcon(FolderImage, &icon);
  TImageList* images = CurrentPageImages();
  int image = images ? (images->AddIcon(&icon), images->Count() - 1) : -1;
  row->SetImageIndex(image);
  SetSubitems(row, path, FolderIconPath, image);
}

void TfrmMain::AddForldersClick(TObject*) {
  if (DesktopPageIsCurrent()) {
    ShowMessage("このページへのフォルダ追加は出来ません");
    return;
  }
  const TDialogKeyScope dialog;
  char displayName[MAX_PATH] = "";
  BROWSEINFOA info;
  info.hwndOwner = Handle();
  info.pszDisplayName = displayName;
  info.lpszTitle = "フォルダを選択してください";
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  LPITEMIDLIST folder = SHBrowseForFolderA(&info);
  if (folder) {
    char path[MAX_PATH] = "";
    SHGetPathFromIDListA(folder, path);
    CoTaskMemFree(folder);
    if (StorablePath(path)) RegisterFolder(path, displayName);
  }
  StatusBar1->Panel(IconCountPanel)->SetText(IntToStr(ListView1->Items().Count()));
}

void TfrmMain::RegisterDroppedFiles(HDROP drop) {
  SetForegroundWindow(Handle());
  if (DesktopPageIsCurrent()) {
    ShowMessage("このページへのファイル追加は出来ません");
    DragFinish(drop);
    return;
  }
  UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  const TDialogKeyScope dialog;
  for (UINT i = 0; i < count; ++i) {
    char buffer[MAX_PATH] = "";
    DragQueryFileA(drop, i, buffer, sizeof buffer);
    RegisterFile(TrimPath(buffer));
  }
  DragFinish(drop);
  // As the registrations from the menu do, so that the count includes the
  // dropped files.
  StatusBar1->Panel(IconCountPanel)->SetText(IntToStr(ListView1->Items().Count()));
}

// A shell link keeps its target's path as single-byte text near its end. A
// file that does not begin as a shell link gives its own path, and so does
// one whose text there is not one absolute path (IsOneAbsolutePath): the
// item then stands for the shortcut file itself.
// Going back from the last non-zero byte, the walk finds the first pair of
// zero bytes; from the second zero of that pair on it counts zero bytes, and
// at the second one counted the target is the text that follows.
std::string TfrmMain::ReadShortcutTarget(const std::string& path) {
  int file = FileOpen(path, fmOpenRead);
  if (file < 0) return path;
  std::string bytes(ShortcutCapacity, '\0');
  int size = FileRead(file, bytes.data(), ShortcutCapacity);
  FileClose(file);
  if (size <= 0) return path;
  bytes.resize(static_cast<size_t>(size));
  if (bytes.compare(0, sizeof ShellLinkHeader, ShellLinkHeader, sizeof ShellLinkHeader) != 0) return path;

  auto textAt = [&](size_t start) {
    const std::string text = bytes.c_str() + start;
    return IsOneAbsolutePath(text) ? text : path;
  };
  int n = size - 1;
  while (n >= 1 && bytes[static_cast<size_t>(n)] == '\0') --n;
  bool pairSeen = false;
  int zeros = 0;
  for (int i = n; i >= 1; --i) {
    const bool zero = bytes[static_cast<size_t>(i)] == '\0';
    if (zero && pairSeen) ++zeros;
    if (zero && bytes[static_cast<size_t>(i - 1)] == '\0') pairSeen = true;
    if (zeros == 2) return textAt(static_cast<size_t>(i) + 1);
  }
  return textAt(0);
}
