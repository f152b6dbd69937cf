// Whole program runs: the program's own entry in a host process, driven by
// signals, a second instance and, where available, a virtual X display.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <cstdlib>
#include <functional>

#include "ProgramRuns.h"
#include "TestEnv.h"

namespace {

bool FolderIsEmpty(const std::string& dir) {
  return QDir(QString::fromStdString(dir)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty();
}

// Asks the host about its window until it answers what is expected, and
// gives the last answer. Only a wait that would never end is cut off.
std::string ShownEventually(Host& host, const std::string& expected) {
  std::string shown;
  for (int i = 0; i < 100 && (shown = host.Ask("shown")) != expected; ++i) QThread::msleep(100);
  return shown;
}

// A connection to the running instance's socket that says whatever a test
// wants it to, as a confused or hostile program of the same user could.
class RawClient {
 public:
  explicit RawClient(const std::string& path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    connected_ = connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawClient() { close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool Connected() const { return connected_; }
  void Say(const std::string& bytes, bool thenEnd) {
    for (size_t sent = 0; sent < bytes.size();) {
      const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    if (thenEnd) shutdown(fd_, SHUT_WR);
  }
  // Waits until the holder has hung up; false when it never does.
  bool HungUp() {
    pollfd p{fd_, POLLIN, 0};
    char byte;
    return poll(&p, 1, 20000) == 1 && recv(fd_, &byte, 1, MSG_DONTWAIT) <= 0;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

TEST(Process, OnlyOneInstanceRunsAndTheLockDiesWithItsHolder) {
  const std::string runtime = RuntimeDir();
  const QString socket = QString::fromStdString(runtime + "TPelomra.sock");
  Host first(MakeTempDir(), runtime);
  ASSERT_TRUE(first.WaitFor("created"));

  Host second(MakeTempDir(), runtime);
  EXPECT_EQ(second.ExitCode(), 1);
  EXPECT_EQ(second.RemainingOutput(), "");
  EXPECT_EQ(first.Ask("state"), "minimized 0");

  // A killed holder leaves its socket behind; the next start is simply the
  // first instance, and takes the socket over.
  first.Signal(SIGKILL);
  first.ExitCode();
  EXPECT_TRUE(QFile::exists(socket));
  Host third(MakeTempDir(), runtime);
  EXPECT_TRUE(third.WaitFor("created"));
  ASSERT_EQ(third.Ask("minimize"), "ok");
  Host fourth(MakeTempDir(), runtime);
  EXPECT_EQ(fourth.ExitCode(), 1);
  EXPECT_EQ(ShownEventually(third, "visible 1 minimized 0"), "visible 1 minimized 0");

  // A holder that ends leaves nothing behind.
  third.Signal(SIGTERM);
  EXPECT_TRUE(third.WaitFor("closed"));
  EXPECT_EQ(third.ExitCode(), 0);
  EXPECT_FALSE(QFile::exists(socket));
}

// A second start brings the running window back and ends as before, with
// exit code 1, showing and writing nothing.
TEST(Process, ASecondStartBringsTheMinimisedWindowBack) {
  const std::string runtime = RuntimeDir(), firstDir = MakeTempDir(), secondDir = MakeTempDir();
  Host first(firstDir, runtime);
  ASSERT_TRUE(first.WaitFor("created"));
  ASSERT_EQ(first.Ask("minimize"), "ok");
  ASSERT_EQ(first.Ask("shown"), "visible 1 minimized 1");

  QProcessEnvironment launcher;
  launcher.insert("DESKTOP_STARTUP_ID", "launcher-4711-host-Pelomira-0_TIME123");
  Host second(secondDir, runtime, {}, {}, launcher);
  EXPECT_EQ(second.ExitCode(), 1);
  EXPECT_EQ(second.RemainingOutput(), "");
  EXPECT_EQ(ShownEventually(first, "visible 1 minimized 0"), "visible 1 minimized 0");
  EXPECT_TRUE(FolderIsEmpty(firstDir));
  EXPECT_TRUE(FolderIsEmpty(secondDir));

  // The first runs on as before: no message came, and its close is whole.
  first.Signal(SIGTERM);
  EXPECT_EQ(first.Line(), "closed");
  EXPECT_EQ(first.ExitCode(), 0);
  EXPECT_EQ(ReadFile(firstDir + "F_State.inf"), "上側\r\n0\r\nフリー\r\n\r\nMethod1\r\n");
}

// An installed copy shows the icon that the icon theme has under the
// program's desktop file id; without one, the picture built into the
// program, whose frame is blue at the left edge.
TEST(Process, TheWindowIconComesFromTheIconThemeWhereItIsInstalled) {
  const std::string share = MakeTempDir();
  const std::string theme = share + "icons/hicolor/";
  QDir().mkpath(QString::fromStdString(theme + "scalable/apps"));
  WriteFile(theme + "index.theme",
            "[Icon Theme]\nName=Hicolor\nDirectories=scalable/apps\n\n"
            "[scalable/apps]\nSize=48\nMinSize=1\nMaxSize=512\nType=Scalable\n");
  WriteFile(theme + "scalable/apps/io.github.pelomira.Pelomira.svg",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">"
            "<rect width=\"48\" height=\"48\" fill=\"#ff0000\"/></svg>");
  struct Case {
    const char* what;
    bool installed;
    const char* colour;
  };
  for (const Case& c : {Case{"installed", true, "#ff0000"}, Case{"not installed", false, "#2f5d8a"}}) {
    QProcessEnvironment env;
    if (c.installed) env.insert("XDG_DATA_DIRS", QString::fromStdString(share) + ":" + qEnvironmentVariable("XDG_DATA_DIRS"));
    Host host(MakeTempDir(), RuntimeDir(), {}, {}, env);
    ASSERT_TRUE(host.WaitFor("created")) << c.what;
    EXPECT_EQ(host.Ask("icon"), c.colour) << c.what;
    host.Signal(SIGTERM);
    EXPECT_TRUE(host.WaitFor("closed")) << c.what;
    EXPECT_EQ(host.ExitCode(), 0) << c.what;
  }
}

// A start at login that finds the program running leaves its window where
// it is: only the start that the user asks for brings it back.
TEST(Process, AStartAtLoginLeavesARunningWindowAlone) {
  const std::string runtime = RuntimeDir();
  Host first(MakeTempDir(), runtime, {"--report-raises", "yes"});
  ASSERT_TRUE(first.WaitFor("created"));
  Host atLogin(MakeTempDir(), runtime, {"--autostart"});
  EXPECT_EQ(atLogin.ExitCode(), 1);
  Host byHand(MakeTempDir(), runtime);
  EXPECT_EQ(byHand.ExitCode(), 1);
  // The request of the start by hand came after the one at login would
  // have: one raise, and the next line answers the next command.
  EXPECT_EQ(first.Line(), "raise");
  EXPECT_EQ(first.Ask("idle"), "ok");
  first.Signal(SIGTERM);
  EXPECT_TRUE(first.WaitFor("closed"));
  EXPECT_EQ(first.ExitCode(), 0);
}

// The running instance acts only on a whole request to show, of printable
// text within 4 KB, and a client that says nothing holds up nobody.
TEST(Process, TheRunningInstanceTakesNothingButARequestToShow) {
  const std::string runtime = RuntimeDir();
  Host first(MakeTempDir(), runtime);
  ASSERT_TRUE(first.WaitFor("created"));
  const std::string socket = runtime + "TPelomra.sock";
  struct Case {
    const char* what;
    std::string bytes;
    bool shows;
  };
  const Case cases[] = {
      {"a request to show", "show\n", true},
      {"a request with a startup id", "show startup-id=launcher-1_TIME5\n", true},
      {"another request", "open /bin/sh\n", false},
      {"a control character", "show startup-id=launcher\x1b_TIME5\n", false},
      {"a zero byte", std::string("show\0\n", 6), false},
      {"text that is not ASCII", "show startup-id=\xe8\xb5\xb7\xe5\x8b\x95\n", false},
      {"an over-long line", "show startup-id=" + std::string(5000, 'x') + "\n", false},
      {"a line without its end", "show", false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(first.Ask("minimize"), "ok") << c.what;
    RawClient client(socket);
    ASSERT_TRUE(client.Connected()) << c.what;
    client.Say(c.bytes, true);
    // The holder hangs up once it has read the request, and by then has
    // posted whatever it does about it.
    EXPECT_TRUE(client.HungUp()) << c.what;
    EXPECT_EQ(first.Ask("shown"), c.shows ? "visible 1 minimized 0" : "visible 1 minimized 1") << c.what;
  }

  // A client that never ends its line holds up neither the window nor the
  // next start.
  RawClient stuck(socket);
  stuck.Say("show", false);
  EXPECT_EQ(first.Ask("shown"), "visible 1 minimized 1");
  Host second(MakeTempDir(), runtime);
  EXPECT_EQ(second.ExitCode(), 1);
  EXPECT_EQ(ShownEventually(first, "visible 1 minimized 0"), "visible 1 minimized 0");
}

// A running instance that takes no requests (stopped, or busy for long) keeps
// no second start waiting, not even once its backlog is full, and catches up
// when it runs again.
TEST(Process, AStoppedInstanceKeepsNoSecondStartWaiting) {
  const std::string runtime = RuntimeDir();
  Host first(MakeTempDir(), runtime);
  ASSERT_TRUE(first.WaitFor("created"));
  ASSERT_EQ(first.Ask("minimize"), "ok");
  first.Signal(SIGSTOP);
  for (int i = 0; i < 12; ++i) {
    Host second(MakeTempDir(), runtime);
    EXPECT_EQ(second.ExitCode(), 1) << "start " << i;
  }
  first.Signal(SIGCONT);
  EXPECT_EQ(ShownEventually(first, "visible 1 minimized 0"), "visible 1 minimized 0");
}

// Starts part of a test as another user (nobody) in a child process, which
// ends with the exit code that part gives. The part makes only system calls:
// the child of a process with threads may not take a lock.
pid_t StartAsAnotherUser(const std::function<int()>& part) {
  const pid_t child = fork();
  if (child == 0) _exit(setgid(65534) == 0 && setuid(65534) == 0 ? part() : 100);
  return child;
}

// The child's exit code, -1 when it did not end normally.
int ExitCodeOf(pid_t child) {
  int status = 0;
  if (child <= 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The running instance and a second start each talk only to a program of
// their own user: another user's program can neither bring the window back
// nor, listening in the instance's place, learn the second start's proof.
TEST(Process, AnotherUsersProgramIsNotListenedToNorTold) {
  if (getuid() != 0) GTEST_SKIP() << "acting as another user needs root";
  // The test's own folders are closed to others; this one can be opened.
  char runtimeFolder[] = "/tmp/pelomira-runtime-XXXXXX";
  ASSERT_NE(mkdtemp(runtimeFolder), nullptr);
  const std::string runtime = std::string(runtimeFolder) + "/";
  const std::string socket = runtime + "TPelomra.sock";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socket.copy(address.sun_path, sizeof address.sun_path - 1);
  {
    Host first(MakeTempDir(), runtime);
    ASSERT_TRUE(first.WaitFor("created"));
    ASSERT_EQ(first.Ask("minimize"), "ok");
    // Let the other user reach the socket at all.
    chmod(runtime.c_str(), 0711);
    chmod(socket.c_str(), 0666);
    const int hungUp = ExitCodeOf(StartAsAnotherUser([&] {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return 2;
      [[maybe_unused]] ssize_t n = send(fd, "show\n", 5, MSG_NOSIGNAL);
      shutdown(fd, SHUT_WR);
      pollfd p{fd, POLLIN, 0};
      char byte;
      return poll(&p, 1, 20000) == 1 && recv(fd, &byte, 1, 0) <= 0 ? 0 : 3;
    }));
    EXPECT_EQ(hungUp, 0);
    EXPECT_EQ(first.Ask("shown"), "visible 1 minimized 1");
    first.Signal(SIGTERM);
    EXPECT_TRUE(first.WaitFor("closed"));
  }

  // Another user's program listens where the instance would, while the
  // lock is held (here by the test).
  chmod(runtime.c_str(), 0700);
  // The test's folders are closed to others: theirs is of their own.
  char theirFolder[] = "/tmp/pelomira-other-XXXXXX";
  ASSERT_NE(mkdtemp(theirFolder), nullptr);
  const std::string theirs = std::string(theirFolder) + "/";
  ASSERT_EQ(chown(theirFolder, 65534, 65534), 0);
  sockaddr_un theirAddress{};
  theirAddress.sun_family = AF_UNIX;
  (theirs + "s").copy(theirAddress.sun_path, sizeof theirAddress.sun_path - 1);
  const int lock = open((runtime + "TPelomra.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
  int ready[2];
  ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
  const std::string moved = theirs + "s";
  const pid_t listener = StartAsAnotherUser([&] {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&theirAddress), sizeof theirAddress) != 0 || listen(fd, 1) != 0)
      return 101;
    [[maybe_unused]] ssize_t w = write(ready[1], "r", 1);
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20000) != 1) return 102;
    const int client = accept(fd, nullptr, nullptr);
    char buffer[256];
    int total = 0;
    for (ssize_t n; (n = read(client, buffer, sizeof buffer)) > 0;) total += static_cast<int>(n);
    return total;
  });
  close(ready[1]);
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  ASSERT_EQ(rename(moved.c_str(), socket.c_str()), 0);
  QProcessEnvironment launcher;
  launcher.insert("DESKTOP_STARTUP_ID", "launcher-4711-host-Pelomira-0_TIME123");
  Host second(MakeTempDir(), runtime, {}, {}, launcher);
  EXPECT_EQ(second.ExitCode(), 1);
  const int heard = ExitCodeOf(listener);
  close(lock);
  rmdir(theirFolder);
  QDir(runtimeFolder).removeRecursively();
  EXPECT_EQ(heard, 0) << "bytes the other user's program heard";
}

// Without a private runtime folder the lock lives in a private folder of the
// user's cache folder: whatever another user put in a shared folder under
// the lock's name stops no start, one instance still runs at a time, and a
// cache folder that cannot be made private stops the start with a message
// that says why.
TEST(Process, ALockNameTakenInASharedFolderDoesNotStopTheStart) {
  const bool root = getuid() == 0;
  struct Case {
    const char* what;
    std::function<void(const std::string& shared, const std::string& cache)> plant;
    bool starts;
  };
  const auto asOther = [root](const std::string& path) {
    if (root) [[maybe_unused]] int ignored = lchown(path.c_str(), 65534, 65534);
  };
  const Case cases[] = {
      {"a file of that name",
       [&](const std::string& shared, const std::string&) {
         WriteFile(shared + "TPelomra.lock", "");
         chmod((shared + "TPelomra.lock").c_str(), 0600);
         asOther(shared + "TPelomra.lock");
       },
       true},
      {"a folder of that name",
       [&](const std::string& shared, const std::string&) {
         mkdir((shared + "TPelomra.lock").c_str(), 0700);
         asOther(shared + "TPelomra.lock");
       },
       true},
      {"a link of that name",
       [&](const std::string& shared, const std::string&) {
         [[maybe_unused]] int ignored = symlink("/nonexistent", (shared + "TPelomra.lock").c_str());
       },
       true},
      {"a cache folder of ours that others may enter",
       [](const std::string&, const std::string& cache) { mkdir((cache + "pelomira").c_str(), 0755); },
       true},
      {"a link where the cache folder's lock folder goes",
       [](const std::string& shared, const std::string& cache) {
         [[maybe_unused]] int ignored = symlink(shared.c_str(), (cache + "pelomira").c_str());
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A shared folder as /tmp is: everybody may write it.
    const std::string shared = MakeTempDir(), cache = MakeTempDir();
    chmod(shared.c_str(), 01777);
    c.plant(shared, cache);
    QProcessEnvironment env;
    env.insert("XDG_CACHE_HOME", QString::fromStdString(cache));
    const std::string programDir = MakeTempDir();
    Host first(programDir, shared, {}, {}, env);
    if (!c.starts) {
      // The message's two lines come as two lines of output.
      EXPECT_EQ(first.Line(), "dialog message|CPelomira|二重起動防止用のロックファイルを置ける、自分専用のフォルダがありません。");
      EXPECT_EQ(first.Line(), "起動を中止します。");
      EXPECT_EQ(first.ExitCode(), 1);
      EXPECT_TRUE(FolderIsEmpty(programDir));
      continue;
    }
    ASSERT_TRUE(first.WaitFor("created"));
    struct stat st {};
    ASSERT_EQ(lstat((cache + "pelomira").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(cache + "pelomira/TPelomra.lock")));
    Host second(MakeTempDir(), shared, {}, {}, env);
    EXPECT_EQ(second.ExitCode(), 1);
    EXPECT_EQ(second.RemainingOutput(), "");
    first.Signal(SIGTERM);
    EXPECT_TRUE(first.WaitFor("closed"));
    EXPECT_EQ(first.ExitCode(), 0);
  }
}

// The session's end and a person's Ctrl+C or Ctrl+\ in the terminal all end
// the program through its close, which saves everything.
TEST(Process, SessionEndSignalsRunTheCloseSequence) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    const std::string dir = MakeTempDir();
    Host host(dir, RuntimeDir());
    ASSERT_TRUE(host.WaitFor("created"));
    host.Signal(sig);
    EXPECT_EQ(host.Line(), "closed") << sig;
    EXPECT_EQ(host.ExitCode(), 0) << sig;
    EXPECT_EQ(ReadFile(dir + "F_State.inf"), "上側\r\n0\r\nフリー\r\n\r\nMethod1\r\n") << sig;
    EXPECT_EQ(ReadFile(dir + "F_Page0.inf"), "") << sig;
  }
}

// An installed copy whose package is removed while it runs: its close
// writes into the data folder that its start chose, not into the bin
// folder that no longer looks installed.
TEST(Process, TheCloseWritesWhereTheStartReadEvenWhenTheInstallationIsGone) {
  const std::string prefix = MakeTempDir();
  const std::string data = MakeTempDir();
  QDir().mkpath(QString::fromStdString(prefix + "bin"));
  QDir().mkpath(QString::fromStdString(prefix + "share/pelomira"));
  QProcessEnvironment env;
  env.insert("XDG_DATA_HOME", QString::fromStdString(data));
  Host host(prefix + "bin/", RuntimeDir(), {}, {}, env);
  ASSERT_TRUE(host.WaitFor("created"));
  ASSERT_TRUE(QDir(QString::fromStdString(prefix + "share")).removeRecursively());
  host.Signal(SIGTERM);
  EXPECT_EQ(host.Line(), "closed");
  EXPECT_EQ(host.ExitCode(), 0);
  EXPECT_TRUE(FolderIsEmpty(prefix + "bin"));
  EXPECT_EQ(ReadFile(data + "pelomira/F_State.inf"), "上側\r\n0\r\nフリー\r\n\r\nMethod1\r\n");
}

// A picture on a stick that is out at the start: the session's end writes
// the item back with its icon path, not the question mark's "1".
TEST(Process, APictureOnAStickThatIsOutKeepsItsIconPathThroughTheClose) {
  const std::string dir = MakeTempDir();
  const std::string icon = dir + "stick/app.ico";
  WriteFile(dir + "F_State.inf", "上側\r\n0\r\n");
  WriteFile(dir + "F_Page.inf", "0\r\n10\r\n20\r\n500\r\n300\r\nページ\r\n//HIDE PAGES//\r\n");
  auto record = [&](const std::string& image) {
    return "app\r\n" + dir + "stick/app\r\n" + icon + "\r\n5\r\n6\r\n" + image + "\r\n\r\n";
  };
  WriteFile(dir + "F_Page0.inf", record("9"));
  Host host(dir, RuntimeDir());
  ASSERT_TRUE(host.WaitFor("created"));
  host.Signal(SIGTERM);
  EXPECT_EQ(host.Line(), "closed");
  EXPECT_EQ(host.ExitCode(), 0);
  EXPECT_EQ(ReadFile(dir + "F_Page0.inf"), record("0"));
}

// A kill at any moment of the close leaves every data file whole: either as
// it was or as the close meant to write it.
TEST(Process, AKillDuringTheCloseTearsNoFile) {
  const std::string dir = MakeTempDir();
  auto page = [](const std::string& image) {
    std::string text;
    for (int k = 0; k < 40; ++k) text += "item\r\n/p\r\n0\r\n0\r\n0\r\n" + image + "\r\n\r\n";
    return text;
  };
  std::string list = "0\r\n0\r\n0\r\n600\r\n400\r\n";
  for (int n = 0; n < 60; ++n) list += "page\r\n";
  list += "//HIDE PAGES//\r\n";
  const std::string old = page("99");
  // What the close writes: the image index lines renumbered.
  std::string renumbered;
  for (int k = 0; k < 40; ++k) renumbered += "item\r\n/p\r\n0\r\n0\r\n0\r\n" + std::to_string(k) + "\r\n\r\n";
  for (int delayMs : {0, 2, 5, 10, 20, 40}) {
    WriteFile(dir + "F_Page.inf", list);
    WriteFile(dir + "F_State.inf", "上側\r\n0\r\nフリー\r\n\r\nMethod1\r\n");
    for (int n = 0; n < 60; ++n) WriteFile(dir + "F_Page" + std::to_string(n) + ".inf", old);
    Host host(dir, RuntimeDir());
    ASSERT_TRUE(host.WaitFor("created"));
    host.Signal(SIGTERM);
    QThread::usleep(static_cast<unsigned long>(delayMs) * 1000);
    host.Signal(SIGKILL);
    host.ExitCode();
    for (int n = 0; n < 60; ++n) {
      const std::string content = ReadFile(dir + "F_Page" + std::to_string(n) + ".inf");
      EXPECT_TRUE(content == old || content == renumbered) << "page " << n << " after " << delayMs << " ms";
    }
    EXPECT_EQ(ReadFile(dir + "F_State.inf"), "上側\r\n0\r\nフリー\r\n\r\nMethod1\r\n");
    const std::string pageList = ReadFile(dir + "F_Page.inf");
    EXPECT_EQ(pageList.substr(pageList.find("page")), list.substr(list.find("page")));
  }
  // The next start clears what a killed close left behind.
  WriteFile(dir + ".F_Page7.inf.a1B2c3", "partial");
  WriteFile(dir + ".notes.txt.a1B2c3", "not ours");
  Host host(dir, RuntimeDir());
  ASSERT_TRUE(host.WaitFor("created"));
  EXPECT_EQ(ReadFile(dir + ".F_Page7.inf.a1B2c3"), "<missing>");
  EXPECT_EQ(ReadFile(dir + ".notes.txt.a1B2c3"), "not ours");
  host.Signal(SIGTERM);
  EXPECT_EQ(host.ExitCode(), 0);
}

TEST(Process, AMissingDesktopWindowEndsTheProgramWithExitCode1) {
  struct Case {
    const char* failure;
    std::vector<std::string> dialogs;
  };
  const std::string error1 = "dialog message|CPelomira|Error1 : Progman not found";
  const std::string error2 = "dialog message|CPelomira|Error2 : Shell DefView not found";
  const std::string error3 = "dialog message|CPelomira|Error3 : SysListView32 not found";
  const std::string noImages = "dialog message|CPelomira|No Handle Of Normal Image List";
  const Case cases[] = {
      {"progman", {error1, error2, error3, noImages}},
      {"defview", {error2, error3, noImages}},
      {"listview", {error3, noImages}},
      {"imagelist", {noImages}},
  };
  for (const auto& c : cases) {
    const std::string programDir = MakeTempDir(), runtime = RuntimeDir();
    Host host(programDir, runtime, {"--desktop-failure", c.failure});
    std::vector<std::string> shown;
    for (size_t i = 0; i < c.dialogs.size(); ++i) shown.push_back(host.Line());
    EXPECT_EQ(shown, c.dialogs) << c.failure;
    EXPECT_EQ(host.ExitCode(), 1) << c.failure;
    EXPECT_EQ(host.RemainingOutput(), "") << c.failure;
    EXPECT_TRUE(FolderIsEmpty(programDir)) << c.failure;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(runtime + "TPelomra.sock"))) << c.failure;
  }
}

TEST(Process, ShiftF10BringsTheWindowBackFromAnywhere) {
  if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
  VirtualDisplay x;
  if (x.Display().isEmpty()) GTEST_SKIP() << x.Missing();

  Host holder(MakeTempDir(), RuntimeDir(), {}, x.Display());
  ASSERT_TRUE(holder.WaitFor("created"));
  // A second program on the same display finds the key taken and still starts.
  Host other(MakeTempDir(), RuntimeDir(), {}, x.Display());
  ASSERT_TRUE(other.WaitFor("created"));

  ASSERT_EQ(holder.Ask("minimize"), "ok");
  ASSERT_EQ(other.Ask("minimize"), "ok");
  EXPECT_EQ(holder.Ask("state"), "minimized 1");
  EXPECT_EQ(x.Run("xdotool", {"key", "shift+F10"}), 0);
  std::string state;
  for (int i = 0; i < 50 && (state = holder.Ask("state")) != "minimized 0"; ++i) QThread::msleep(100);
  EXPECT_EQ(state, "minimized 0");
  EXPECT_EQ(other.Ask("state"), "minimized 1");

  holder.Signal(SIGTERM);
  EXPECT_EQ(holder.Line(), "closed");
  EXPECT_EQ(holder.ExitCode(), 0);
}

// An entry that says it is D-Bus activatable is activated on the session bus,
// as the desktop's launcher does, not started from its Exec line.
TEST(Process, ADBusActivatableEntryIsActivatedOnTheSessionBus) {
  const std::string dir = MakeTempDir(), services = MakeTempDir();
  auto recorder = [&](const std::string& name) {
    const std::string script = dir + name;
    WriteFile(script, "#!/bin/sh\ntouch '" + dir + name + ".ran'\n");
    chmod(script.c_str(), 0755);
    return script;
  };
  WriteFile(services + "org.example.Probe.service",
            "[D-BUS Service]\nName=org.example.Probe\nExec=" + recorder("activated") + "\n");
  SessionBus bus(services);
  if (bus.Address().isEmpty()) GTEST_SKIP() << "no dbus-daemon";

  const std::string entry = dir + "org.example.Probe.desktop";
  WriteFile(entry, "[Desktop Entry]\nType=Application\nName=Probe\nDBusActivatable=true\nExec=" +
                       recorder("spawned") + "\n");
  // Executable: a trusted launcher, which runs without a question.
  chmod(entry.c_str(), 0755);
  WriteFile(dir + "F_Page0.inf", "Probe\r\n" + entry + "\r\n1\r\n10\r\n10\r\n0\r\n\r\n");
  WriteFile(dir + "F_Page.inf", "0\r\n90\r\n130\r\n500\r\n300\r\nホーム\r\n//HIDE PAGES//\r\n");
  WriteFile(dir + "F_State.inf", "上側\r\n0\r\nフリー\r\n\r\nMethod1\r\n");
  QProcessEnvironment environment;
  environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.Address());
  Host host(dir, RuntimeDir(), {}, {}, environment);
  ASSERT_TRUE(host.WaitFor("created"));
  EXPECT_EQ(host.Ask("open"), "ok");

  bool activated = false;
  for (int i = 0; i < 100 && !(activated = QFile::exists(QString::fromStdString(dir + "activated.ran"))); ++i)
    QThread::msleep(100);
  EXPECT_TRUE(activated);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir + "spawned.ran")));
  host.Signal(SIGTERM);
  EXPECT_TRUE(host.WaitFor("closed"));
}

// Outside a desktop session (a display but no session bus) the program
// starts no bus of its own: one would outlive it. The bus that D-Bus's
// autolaunch starts announces itself on the display, which is the test's own.
TEST(Process, NoSessionBusIsStartedOutsideADesktopSession) {
  if (QStandardPaths::findExecutable("dbus-launch").isEmpty()) GTEST_SKIP() << "nothing here could start a bus";
  VirtualDisplay x;
  if (x.Display().isEmpty()) GTEST_SKIP() << x.Missing();
  // Connected throughout: a server whose last client leaves starts afresh,
  // and would forget what was announced on it.
  xcb_connection_t* c = xcb_connect(x.Display().toUtf8().constData(), nullptr);
  ASSERT_FALSE(xcb_connection_has_error(c));
  const QByteArray savedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  {
    Host host(MakeTempDir(), RuntimeDir(), {}, x.Display());
    EXPECT_TRUE(host.WaitFor("created"));
    host.Signal(SIGTERM);
    EXPECT_TRUE(host.WaitFor("closed"));
  }
  qputenv("DBUS_SESSION_BUS_ADDRESS", savedAddress);

  QFile machineId("/etc/machine-id");
  if (!machineId.open(QIODevice::ReadOnly)) machineId.setFileName("/var/lib/dbus/machine-id");
  if (!machineId.isOpen() && !machineId.open(QIODevice::ReadOnly)) GTEST_SKIP() << "no machine id";
  const passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  const std::string selection =
      "_DBUS_SESSION_BUS_SELECTION_" + std::string(user->pw_name) + "_" + machineId.readAll().trimmed().toStdString();
  auto atom = [c](const std::string& name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t value = reply ? reply->atom : 0;
    std::free(reply);
    return value;
  };
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom(selection)), nullptr);
  const xcb_window_t busWindow = owner ? owner->owner : 0;
  std::free(owner);
  if (busWindow != 0) {
    // End the bus that was started, by the process id it gave.
    xcb_get_property_reply_t* pid = xcb_get_property_reply(
        c, xcb_get_property(c, 0, busWindow, atom("_DBUS_SESSION_BUS_PID"), XCB_ATOM_CARDINAL, 0, 1), nullptr);
    if (pid && xcb_get_property_value_length(pid) == 4) kill(*static_cast<pid_t*>(xcb_get_property_value(pid)), SIGTERM);
    std::free(pid);
  }
  xcb_disconnect(c);
  EXPECT_EQ(busWindow, 0u) << "a session bus was started";
}

}  // namespace
