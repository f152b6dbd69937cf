// Opening items: a program is started, a document is handed to the program
// associated with it, a folder is shown by the file manager.
#include "ItemRecord.h"
#include "MainUnit.h"
#include "ShellApi.h"
#include "SysUtils.h"

namespace {

// The folder of a path, with its last separator; empty when it has none.
std::string DirectoryOf(const std::string& path) { return ExtractFilePath(path); }

// A parameter reaches its program as one argument, blanks and quotes and
// all, by the rules the command line is split with: inside double quotes, a
// quote is escaped with a backslash, and backslashes before a quote double.
std::string Quoted(const std::string& parameter) {
  if (parameter.find_first_of(" \t\"") == std::string::npos) return parameter;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : parameter) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

void ReportWinExec(UINT result) {
  const char* text = nullptr;
  switch (result) {
    case 0: text = "メモリー不足の為実行できません"; break;  // out of memory or processes
    case ERROR_FILE_NOT_FOUND: text = "ファイルが見つかりません。削除された可能性があります。"; break;
    case ERROR_PATH_NOT_FOUND: text = "パスが見つかりませんでした。"; break;
    case ERROR_BAD_FORMAT: text = "実行可能ファイルではありません。"; break;
    default: return;
  }
  Application->MessageBox(text, "実行エラー", MB_ICONERROR);
}

void ReportShellExecute(std::intptr_t result) {
  if (result > 32) return;
  const char* text = nullptr;
  switch (result) {
    case 0: case SE_ERR_OOM: text = "メモリー不足の為実行できません"; break;
    case SE_ERR_FNF: text = "ファイルが見つかりません"; break;
    case SE_ERR_PNF: text = "パスが見つかりません。"; break;
    case SE_ERR_ACCESSDENIED: text = "アクセスが拒否されました。"; break;
    case ERROR_BAD_FORMAT: text = "実行ファイルの形式が不正です。"; break;
    case SE_ERR_SHARE: text = "共有違反が発生しました"; break;
    case SE_ERR_ASSOCINCOMPLETE: case SE_ERR_NOASSOC: text = "関連付けがありません。"; break;
    case SE_ERR_DDETIMEOUT: text = "DDE処理変換が時間切れととなりました。"; break;
    case SE_ERR_DDEFAIL: text = "DDE変換が失敗しました"; break;
    case SE_ERR_DDEBUSY: text = "DDE変換処理が使われています"; break;
    case SE_ERR_DLLNOTFOUND: text = "DLLが見つかりませんでした"; break;
    default:
      ShowMessage("実行できませんでした。(" + IntToStr(result) + ")");
      return;
  }
  ShowMessage(text);
}

// Makes a folder current for the life of the object, and the one before
// current again afterwards, whatever happens in between.
class CurrentDirectoryScope {
 public:
  explicit CurrentDirectoryScope(const std::string& directory) {
    char buffer[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof buffer, buffer);
    saved_ = buffer;
    SetCurrentDirectoryA(directory.c_str());
  }
  ~CurrentDirectoryScope() { SetCurrentDirectoryA(saved_.c_str()); }
  CurrentDirectoryScope(const CurrentDirectoryScope&) = delete;
  CurrentDirectoryScope& operator=(const CurrentDirectoryScope&) = delete;

 private:
  std::string saved_;
};

}  // namespace

void TfrmMain::LaunchItem(int show) {
  TListItem* selected = ListView1->Selected();
  if (!selected) return;
  const std::string path = TrimPath(selected->SubItems().Get(TItemRecord::Path));
  char found[MAX_PATH] = "";
  FindExecutableA(path.c_str(), nullptr, found);
  const std::string program = TrimPath(found);
  const bool isProgram = IsProgramPath(path);

  if (program.empty() && isProgram) {
    CurrentDirectoryScope scope(DirectoryOf(path));
    WinExec(path.c_str(), static_cast<UINT>(show));
  } else if (program.empty()) {
    char windows[255] = "";
    UINT n = GetWindowsDirectoryA(windows, sizeof windows);
    const std::string explorer =
        n != 0 && n < sizeof windows ? std::string(windows) + "/Explorer.exe" : std::string("Explorer.exe");
    ShellExecuteA(Handle(), "open", explorer.c_str(), Quoted(path).c_str(), nullptr, show);
  } else if (isProgram) {
    CurrentDirectoryScope scope(DirectoryOf(program));
    ReportWinExec(WinExec(program.c_str(), static_cast<UINT>(show)));
  } else {
    CurrentDirectoryScope scope(DirectoryOf(program));
    std::string parameter = path;
    char shortPath[MAX_PATH] = "";
    DWORD n = GetShortPathNameA(path.c_str(), shortPath, sizeof shortPath);
    if (UseMethod1 && n != 0 && n < sizeof shortPath) parameter = Trim(shortPath);
    ReportShellExecute(reinterpret_cast<std::intptr_t>(
        ShellExecuteA(Handle(), "open", program.c_str(), Quoted(parameter).c_str(), nullptr, show)));
  }
}

void TfrmMain::ListView1DblClick(TObject*) {
  KeyGuard = TKeyGuard::KeyUpActs;
  LaunchItem(SW_SHOW);
}

void TfrmMain::NormalStateClick(TObject* Sender) {
  const int states[] = {SW_SHOW, SW_SHOWMAXIMIZED, SW_MINIMIZE};
  const int tag = Sender ? Sender->Tag : 0;
  LaunchItem(tag >= 0 && tag <= 2 ? states[tag] : SW_SHOW);
}

void TfrmMain::Explore1Click(TObject*) {
  TListItem* selected = ListView1->Selected();
  if (!selected) {
    ShellExecuteA(Handle(), "explore", nullptr, nullptr, nullptr, SW_SHOWNORMAL);
    return;
  }
  const std::string path = selected->SubItems().Get(TItemRecord::Path);
  auto result = reinterpret_cast<std::intptr_t>(
      ShellExecuteA(Handle(), "explore", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result <= 32) ShowMessage("このアイテムはフォルダではありません！\r\nエクスプローラで開けるのはフォルダだけです");
}
