// Registering items: files from the file dialog, a folder from the folder
// browser, and files and folders dropped onto the window.
#include "MainUnit.h"
#include "ShellApi.h"
#include "SysUtils.h"

namespace {

const char* const NameCaption = "吹き出しメニューに表示される名前を入力して下さい。";
const char* const NamePrompt = "登録名を入力";
// A shortcut file is read only this far.
constexpr int ShortcutCapacity = 2000;

std::string Subitems(const std::string& path, const std::string& iconPath, const TListItem* row, int image) {
  return path + "\r\n" + iconPath + "\r\n" + IntToStr(row->Left()) + "\r\n" + IntToStr(row->Top()) + "\r\n" +
         IntToStr(image);
}

}  // namespace

// Asks the item's name (Cancel keeps the default) and appends its row.
TListItem* TfrmMain::AddRegisteredRow(const std::string& defaultName) {
  std::string name = InputBox(NameCaption, NamePrompt, defaultName);
  TListItem* row = ListView1->Items().Add();
  row->SetCaption(name);
  return row;
}

// Registers a file or a dropped path: a shortcut stands for its target.
void TfrmMain::RegisterFile(const std::string& file) {
  TListItem* row = AddRegisteredRow(ExtractFileName(file));
  std::string path = file.find(".lnk") != std::string::npos ? ReadShortcutTarget(file) : file;
  std::string iconPath = LoadItemIcon(path);
  TImageList* images = CurrentPageImages();
  int image = images ? images->Count() - 1 : -1;
  row->SetImageIndex(image);
  row->SetSubItemsText(Subitems(path, iconPath, row, image));
}

void TfrmMain::AddFilesClick(TObject*) {
  if (DesktopPageIsCurrent()) {
    ShowMessage("このページへのファイル追加は出来ません");
    return;
  }
  KeyGuard = 1;
  if (OpenDialog1->Execute()) {
    TStringList& files = OpenDialog1->Files();
    for (int i = 0; i < files.Count(); ++i) RegisterFile(files[i]);
  }
  KeyGuard = 2;
  StatusBar1->Panel(1)->SetText(IntToStr(ListView1->Items().Count()));
}

void TfrmMain::AddForldersClick(TObject*) {
  if (DesktopPageIsCurrent()) {
    ShowMessage("このページへのフォルダ追加は出来ません");
    return;
  }
  KeyGuard = 1;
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
    TListItem* row = AddRegisteredRow(displayName);
    TIcon icon;
    ImageList1->GetIcon(0, &icon);
    TImageList* images = CurrentPageImages();
    int image = images ? (images->AddIcon(&icon), images->Count() - 1) : -1;
    row->SetImageIndex(image);
    row->SetSubItemsText(Subitems(path, "0", row, image));
    CoTaskMemFree(folder);
  }
  StatusBar1->Panel(1)->SetText(IntToStr(ListView1->Items().Count()));
  KeyGuard = 2;
}

void TfrmMain::RegisterDroppedFiles(HDROP drop) {
  SetForegroundWindow(Handle());
  if (DesktopPageIsCurrent()) {
    ShowMessage("このページへのファイル追加は出来ません");
    DragFinish(drop);
    return;
  }
  UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  KeyGuard = 1;
  for (UINT i = 0; i < count; ++i) {
    char buffer[MAX_PATH] = "";
    DragQueryFileA(drop, i, buffer, sizeof buffer);
    RegisterFile(Trim(buffer));
  }
  KeyGuard = 2;
  DragFinish(drop);
}

// A shell link keeps its target's path as single-byte text near its end.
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
  if (bytes[0] != 'L') return path;

  auto textAt = [&](size_t start) { return std::string(bytes.c_str() + start); };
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
