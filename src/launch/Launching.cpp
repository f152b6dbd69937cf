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

// The command line that names one program file and nothing more: the whole
// path in double quotes, so that blanks in it never split it into a program
// and arguments. A double quote cannot be part of a program's name on a
// command line (nor of a file name on the system this program was made for),
// so a path with one gives no line: it names no program that could be run.
std::string ProgramLine(const std::string& path) {
  if (path.find('"') != std::string::npos) return "";
  return "\"" + path + "\"";
}

bool IsLauncher(const std::string& path) {
  const std::string suffix = ".desktop";
  return path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A launcher runs any command under any name and icon: a document that came
// from elsewhere ("invoice.pdf.desktop" among the downloads) may be one. One
// that the desktop does not trust runs only when the user says so, after
// seeing what it would run; saying so marks it trusted, as a file manager
// does. A launcher whose mark cannot be set still runs this once.
bool LauncherMayRun(const std::string& path) {
  if (IsTrustedLauncher(path)) return true;
  const TLauncherText launcher = ReadLauncherText(path);
  const std::string text = "信頼されていないランチャーです。\n\n名前: " + launcher.Name + "\nコマンド: " +
                           launcher.Command + "\n\n開いてもよろしいですか？";
  bool confirmed;
  {
    // The key that closes the box must not act on the window: Escape would
    // minimise it, Space would ask again.
    const TDialogKeyScope dialog;
    confirmed = ConfirmationDlg("実行の確認", text, "開く", "キャンセル");
  }
  if (confirmed) TrustLauncher(path);
  return confirmed;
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
  LaunchPath(selected->SubItems().Get(TItemRecord::Path), show);
}

void TfrmMain::LaunchPath(const std::string& rawPath, int show) {
  const std::string path = TrimPath(rawPath);
  char found[MAX_PATH] = "";
  FindExecutableA(path.c_str(), nullptr, found);
  const std::string program = TrimPath(found);
  const bool isProgram = IsProgramPath(path);

  if (isProgram) {
    // A program is the file of the path and nothing else: never a command
    // line that its blanks would split. When none was found (a file that is
    // gone, a folder, a link that leads nowhere) the start fails, and says
    // why, like that of a program found.
    const std::string file = program.empty() ? path : program;
    if (!program.empty() && IsLauncher(file) && !LauncherMayRun(file)) return;
    const std::string line = ProgramLine(file);
    CurrentDirectoryScope scope(DirectoryOf(file));
    ReportWinExec(line.empty() ? ERROR_FILE_NOT_FOUND : WinExec(line.c_str(), static_cast<UINT>(show)));
  } else if (program.empty()) {
    char windows[255] = "";
    UINT n = GetWindowsDirectoryA(windows, sizeof windows);
    const std::string explorer =
        n != 0 && n < sizeof windows ? std::string(windows) + "/Explorer.exe" : std::string("Explorer.exe");
    // The explorer says in a box of its own what it cannot open. The key that
    // closes that box must not act on the window, and when it opens the path
    // no box was shown and the gate is left as it was.
    // The explorer answers a failure only after its box was shown.
    TDialogKeyScope keys;
    if (reinterpret_cast<std::intptr_t>(
            ShellExecuteA(Handle(), "open", explorer.c_str(), Quoted(path).c_str(), nullptr, show)) > 32)
      keys.NoBoxShown();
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
