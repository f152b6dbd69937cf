// Starting programs and opening files: real child processes started from
// scripts in temp folders, which write down what they were given.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "ShellApi.h"
#include "TestEnv.h"
#include "TestSeams.h"
#include "WinApi.h"

namespace {

// An empty directory goes in as nullptr, while empty parameters go in as an empty string. The
// returned handle becomes a number, so that tests can compare it with 42 or an SE_ERR code.
std::intptr_t Shell(LPCSTR verb, const std::string& file, const std::string& parameters = "",
                    const std::string& directory = "") {
  return reinterpret_cast<std::intptr_t>(ShellExecuteA(nullptr, verb, file.c_str(), parameters.c_str(),
                                                       directory.empty() ? nullptr : directory.c_str(), SW_SHOW));
}

void WriteScript(const std::string& path, const std::string& body, mode_t mode = 0755) {
  WriteFile(path, "#!/bin/sh\n" + body);
  chmod(path.c_str(), mode);
}

// A script that writes its current folder and then each argument in
// brackets, one a line, to record; it writes a temp file and renames it, so
// the record is whole once it exists.
std::string RecorderBody(const std::string& record) {
  // The quoted "$@" keeps each argument whole, so a b and an empty argument come out as [a b] and
  // []. The path stands in single quotes in the script and must hold no single quote itself.
  return "{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > '" + record + ".tmp' && mv '" + record +
         ".tmp' '" + record + "'\n";
}

// The file's content once a child has written it, or "<missing>" after ten
// seconds.
std::string WaitForFile(const std::string& path) {
  // Polls 200 times at 50 ms. It looks for the name, not for finished content, so a writer must
  // rename a complete file into place.
  for (int i = 0; i < 200 && access(path.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return ReadFile(path);
}

// The fixture openers of the test world append a line to the launch log for
// each start: the line written after the log's size when a test began.
class LaunchLog {
 public:
  // Must be built before the start it is to observe, as lines already in the log are skipped.
  // "<missing>" counts as 0, or its nine characters would be skipped in a log created later.
  LaunchLog() {
    std::string log = ReadFile(LaunchLogPath());
    seen_ = log == "<missing>" ? 0 : log.size();
  }
  std::string NextLine() {
    for (int i = 0; i < 200; ++i) {
      std::string log = ReadFile(LaunchLogPath());
      size_t end = log == "<missing>" ? std::string::npos : log.find('\n', seen_);
      if (end != std::string::npos) {
        std::string line = log.substr(seen_, end - seen_);
        seen_ = end + 1;
        return line;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "<none>";
  }

 private:
  size_t seen_ = 0;
};

std::string Cwd() {
  char buffer[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof buffer, buffer);
  return buffer;
}

// Makes a folder current for one test and the one before current again.
class InFolder {
 public:
  explicit InFolder(const std::string& folder) : saved_(Cwd()) { EXPECT_TRUE(SetCurrentDirectoryA(folder.c_str())); }
  ~InFolder() { SetCurrentDirectoryA(saved_.c_str()); }

 private:
  std::string saved_;
};

// Test folders carry a trailing slash for joining names, whereas pwd prints none. The length check
// keeps the root "/" from becoming empty.
std::string WithoutSlash(std::string folder) {
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// The state letter and parent of a process from /proc, "" when it is gone.
std::pair<char, pid_t> ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The program name is the second field, in brackets, and may hold blanks and brackets itself, so
  // parsing starts after the last one. "12 (a b) S 7" leaves "S 7": state S, parent 7. A process
  // that is gone leaves an empty string and takes the early return.
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return {'\0', 0};
  std::istringstream rest(stat.substr(close + 2));
  char state = '\0';
  pid_t parent = 0;
  rest >> state >> parent;
  return {state, parent};
}

TEST(WinExec, RunsAPathWithShellCharactersAsItIsWithNoArgumentsInTheCurrentFolder) {
  const std::string dir = MakeTempDir(), work = MakeTempDir();
  // A shell would split this name at the blank and the semicolon and run the touch command. A
  // record with the folder line alone, and no pwned file in either folder, show that the name was
  // taken whole.
  const std::string program = dir + "my prog; $(touch pwned) 'q\".sh";
  WriteScript(program, RecorderBody(dir + "record"));
  InFolder scope(work);

  EXPECT_EQ(WinExec(program.c_str(), SW_SHOW), 33u);
  EXPECT_EQ(WaitForFile(dir + "record"), WithoutSlash(work) + "\n");
  EXPECT_NE(access((work + "pwned").c_str(), F_OK), 0);
  EXPECT_NE(access((dir + "pwned").c_str(), F_OK), 0);
}

TEST(WinExec, SplitsTheCommandLineByTheWindowsRulesAndSearchesPath) {
  const std::string dir = MakeTempDir();
  // Copied into a string, because setenv may change what getenv pointed to.
  const std::string oldPath = std::getenv("PATH");
  setenv("PATH", (dir + ":" + oldPath).c_str(), 1);
  struct Case {
    std::string arguments;
    std::string expected;
  } cases[] = {
      {R"("a b" c)", "[a b]\n[c]\n"},
      {R"(a\"b)", "[a\"b]\n"},
      {R"("a\\" b)", "[a\\]\n[b]\n"},
      {R"(a\\b "")", "[a\\\\b]\n[]\n"},
      {R"("say ""hi""")", "[say \"hi\"]\n"},
      {"  x\ty  ", "[x]\n[y]\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case has its own program and record, such as rec1 and rec1.out, so an earlier record
    // cannot satisfy a later case.
    const std::string name = "rec" + std::to_string(++n), record = dir + name + ".out";
    WriteScript(dir + name, RecorderBody(record));
    EXPECT_EQ(WinExec((name + " " + c.arguments).c_str(), SW_SHOW), 33u) << c.arguments;
    std::string got = WaitForFile(record);
    // Drops the first line, the child's folder. Without a newline, as in "<missing>", npos + 1
    // wraps to 0 and the whole text is compared.
    EXPECT_EQ(got.substr(got.find('\n') + 1), c.expected) << c.arguments;
  }
  setenv("PATH", oldPath.c_str(), 1);
}

TEST(WinExec, StartsADesktopEntryAsItsExecLineSays) {
  const std::string dir = MakeTempDir();
  WriteScript(dir + "entry-program", RecorderBody(dir + "record"));
  WriteFile(dir + "app.desktop",
            "[Desktop Entry]\nType=Application\nName=App\nExec=" + dir + "entry-program one\n");
  WriteFile(dir + "gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nExec=" + dir + "not-installed\n");

  EXPECT_EQ(WinExec((dir + "app.desktop").c_str(), SW_SHOW), 33u);
  std::string got = WaitForFile(dir + "record");
  EXPECT_EQ(got.substr(got.find('\n') + 1), "[one]\n");
  // The entry itself exists, but the program on its Exec line does not, which answers 2, file not
  // found.
  EXPECT_EQ(WinExec((dir + "gone.desktop").c_str(), SW_SHOW), 2u);
}

TEST(WinExec, AndShellExecuteReportWhyAProgramDidNotStart) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "file", "x");
  WriteScript(dir + "plain.sh", "exit 0\n", 0644);
  WriteFile(dir + "data", std::string("\x01\x02\x03 no program", 14));
  chmod((dir + "data").c_str(), 0755);
  // The script exists and only its interpreter is missing. The system reports that as a missing
  // file too, yet the expected answer is a bad format.
  WriteFile(dir + "orphan", "#!/nonexistent/interpreter\n");
  chmod((dir + "orphan").c_str(), 0755);
  WriteScript(dir + "prog.exe", "exit 0\n", 0644);
  WriteFile(dir + "bad.exe", "MZ not really\n");
  chmod((dir + "bad.exe").c_str(), 0755);
  struct Case {
    std::string file;
    UINT winExec;
    // A row with -1 is tried through WinExec alone.
    std::intptr_t shell;
  } cases[] = {
      {"missing", ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
      {"no-folder/prog.exe", ERROR_PATH_NOT_FOUND, SE_ERR_PNF},
      {"file/prog.exe", ERROR_PATH_NOT_FOUND, SE_ERR_PNF},
      {"plain.sh", ERROR_BAD_FORMAT, -1},
      // Marked executable but no program: WinExec tries it, the shell opens
      // it as the document it is, and nothing opens its type.
      {"data", ERROR_BAD_FORMAT, SE_ERR_NOASSOC},
      {"orphan", ERROR_BAD_FORMAT, ERROR_BAD_FORMAT},
      {"prog.exe", ERROR_BAD_FORMAT, SE_ERR_ACCESSDENIED},
      {"bad.exe", ERROR_BAD_FORMAT, ERROR_BAD_FORMAT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WinExec((dir + c.file).c_str(), SW_SHOW), c.winExec) << c.file;
    if (c.shell >= 0) {
      EXPECT_EQ(Shell("open", dir + c.file), c.shell) << c.file;
    }
  }
  EXPECT_EQ(WinExec("pelomira-no-such-program --help", SW_SHOW), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Shell("open", "pelomira-no-such-program"), SE_ERR_FNF);
}

// The child must neither hold up the caller (a pipe or descriptor it
// inherited would make the caller wait for its end) nor stay a zombie of
// ours after it ends, and it must not share our session. Maximised is asked
// for too, which the offscreen platform ignores.
TEST(WinExec, LeavesTheChildOnItsOwnAndNoZombieBehind) {
  const std::string dir = MakeTempDir();
  // The script splits its own stat line into positional parameters, where 1 is the process and 6
  // the session. It then waits up to 600 times 0.1 seconds for the file go and writes late if that
  // never comes, so late marks a child that ran its full minute.
  WriteScript(dir + "probe",
              "set -- $(cat /proc/$$/stat)\n"
              "echo \"$1 $6\" > '" + dir + "record.tmp' && mv '" + dir + "record.tmp' '" + dir + "record'\n"
              "for i in $(seq 600); do [ -e '" + dir + "go' ] && exit 0; sleep 0.1; done\n"
              "touch '" + dir + "late'\n");

  ASSERT_EQ(WinExec((dir + "probe").c_str(), SW_SHOWMAXIMIZED), 33u);
  EXPECT_NE(access((dir + "late").c_str(), F_OK), 0) << "WinExec waited for the child";
  std::istringstream record(WaitForFile(dir + "record"));
  pid_t pid = 0, session = 0;
  record >> pid >> session;
  // Without a record the read leaves pid at 0, and the /proc checks below would mean nothing.
  ASSERT_GT(pid, 0);
  EXPECT_NE(session, getsid(0));
  EXPECT_NE(ProcessState(pid).second, getpid());

  WriteFile(dir + "go", "");
  std::pair<char, pid_t> state = ProcessState(pid);
  // Ends when the process is gone or a zombie. A zombie counts against us only if we are its
  // parent, since another parent has to reap its own.
  for (int i = 0; i < 200 && state.first != '\0' && state.first != 'Z'; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    state = ProcessState(pid);
  }
  EXPECT_FALSE(state.first == 'Z' && state.second == getpid());
}

TEST(ShellExecute, OpensAProgramWithSplitParametersInTheGivenFolder) {
  const std::string dir = MakeTempDir(), work = MakeTempDir();
  WriteScript(dir + "rec", RecorderBody(dir + "record"));

  EXPECT_EQ(Shell("open", dir + "rec", R"("a b" c)", work), 42);
  EXPECT_EQ(WaitForFile(dir + "record"), WithoutSlash(work) + "\n[a b]\n[c]\n");
  EXPECT_EQ(Shell(nullptr, "rec", "", work), SE_ERR_FNF);
  // The program exists; the missing working folder alone brings the path error.
  EXPECT_EQ(Shell("open", dir + "rec", "", dir + "missing"), SE_ERR_PNF);
}

TEST(ShellExecute, OpensDocumentsByTheirAssociation) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "notes.txt", "plain text\n");
  // The length is given because the content starts with a zero byte, at which a C string would
  // end.
  WriteFile(dir + "blob.pelomira-unknown", std::string("\0\1\2\3\xff", 5));
  LaunchLog log;

  EXPECT_EQ(Shell("open", "notes.txt", "", dir), 42);
  // The opener's line holds its name, its current folder and the file; the relative notes.txt
  // arrives as a full path.
  EXPECT_EQ(log.NextLine(), "viewer|" + WithoutSlash(dir) + "|" + dir + "notes.txt");
  EXPECT_EQ(Shell("open", dir + "blob.pelomira-unknown"), SE_ERR_NOASSOC);
  EXPECT_EQ(Shell("open", dir + "missing.txt"), SE_ERR_FNF);
  EXPECT_EQ(Shell("print", dir + "notes.txt"), SE_ERR_NOASSOC);
}

TEST(ShellExecute, ExploresFoldersOnly) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "file.txt", "x");
  EXPECT_EQ(Shell("explore", dir + "file.txt"), SE_ERR_FNF);
  EXPECT_EQ(Shell("explore", dir + "missing"), SE_ERR_FNF);
}

// The explorer program, unlike the verbs, says in a box of its own what it
// could not open, after which it answers the failure.
TEST(ShellExecute, TheExplorerSaysWhatItCouldNotOpen) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "figures.pmbroken", "x");
  struct Case {
    std::string target;
    std::intptr_t code;
    std::string text;
  };
  const Case cases[] = {
      {dir + "missing", SE_ERR_FNF, "「" + dir + "missing」が見つかりません。\n削除されたか、移動された可能性があります。"},
      {dir + "figures.pmbroken", SE_ERR_PNF,
       "「" + dir + "figures.pmbroken」を開けません。\n「Broken Opener」を起動できませんでした。"},
  };
  seams::TakeShownDialogs();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // No such file is needed: the explorer is known by the last part of the path, whatever its
    // folder and case.
    EXPECT_EQ(Shell("open", "C:/WINDOWS/explorer.EXE", "\"" + c.target + "\""), c.code);
    const std::vector<seams::DialogRecord> shown = seams::TakeShownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "エクスプローラ");
    EXPECT_EQ(shown[0].text, c.text);
  }
}

TEST(ShellExecute, OpensFoldersInTheFileManager) {
  const std::string folder = MakeTempDir() + "a folder";
  mkdir(folder.c_str(), 0755);
  const std::string home = std::getenv("HOME");
  // An empty target, whether explore without a file or Explorer.exe without parameters, opens the
  // home folder. The blank in the folder's name makes the quotes around the parameter matter.
  struct Case {
    LPCSTR verb;
    std::string file, parameters, expected;
  } cases[] = {
      {"explore", folder, "", folder},
      {"explore", "", "", home},
      {"open", "/any/where/Explorer.exe", "\"" + folder + "\"", folder},
      {"open", "Explorer.exe", "", home},
  };
  LaunchLog log;
  for (const Case& c : cases) {
    EXPECT_EQ(Shell(c.verb, c.file, c.parameters), 42) << c.verb << " " << c.file;
    std::string line = log.NextLine();
    EXPECT_EQ(line.substr(line.rfind('|') + 1), c.expected) << c.verb << " " << c.file;
  }
}

TEST(CurrentFolder, AndShortPathsAnswerWithTheSizeNeededWhenTheBufferIsSmall) {
  const std::string dir = WithoutSlash(MakeTempDir());
  InFolder scope(dir);
  char buffer[MAX_PATH] = "";
  EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), dir.size());
  EXPECT_EQ(buffer, dir);
  // A buffer of exactly the path's length lacks room for the terminator, so the answer is the size
  // needed: 11 for a path of 10 characters. A call that fits answers 10, without the terminator.
  EXPECT_EQ(GetCurrentDirectoryA(static_cast<DWORD>(dir.size()), buffer), dir.size() + 1);

  EXPECT_FALSE(SetCurrentDirectoryA(""));
  EXPECT_FALSE(SetCurrentDirectoryA((dir + "/missing").c_str()));
  EXPECT_EQ(Cwd(), dir);

  char shortPath[MAX_PATH] = "untouched";
  EXPECT_EQ(GetShortPathNameA(dir.c_str(), shortPath, static_cast<DWORD>(dir.size())), dir.size() + 1);
  EXPECT_STREQ(shortPath, "untouched");
  EXPECT_EQ(GetShortPathNameA(dir.c_str(), shortPath, sizeof shortPath), dir.size());
  // The short path equals the long one, as there are no 8.3 names to give.
  EXPECT_EQ(shortPath, dir);
  EXPECT_EQ(GetShortPathNameA((dir + "/missing").c_str(), shortPath, sizeof shortPath), 0u);

  char windows[255] = "";
  EXPECT_EQ(GetWindowsDirectoryA(windows, sizeof windows), 0u);
}

}  // namespace
