// The main window under a real window manager (openbox on a virtual display
// of the test's own): where it comes up, how large, what it saves, the
// message boxes of its creation sequence, and how it announces what it starts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <xcb/xcb.h>

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <QDir>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>

#include "ProgramRuns.h"
#include "TestEnv.h"

namespace {

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

void PrintTo(const Rect& r, std::ostream* os) {
  *os << r.left << "," << r.top << " " << r.width << "x" << r.height;
}

const char* const Settings = "上側\r\n0\r\nフリー\r\n\r\nMethod1\r\n";

// Polls until done() holds; false when it never did. Only a wait that would
// otherwise never end is cut off: how long anything takes is not checked.
bool Eventually(const std::function<bool()>& done) {
  const QDeadlineTimer deadline(10000);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(50);
  }
  return true;
}

// Hears the startup notification messages that clients broadcast on the
// root window of a display, as a desktop's launch feedback does: pieces of
// 20 bytes from one window, the first of type _NET_STARTUP_INFO_BEGIN, up to
// a terminating zero.
class StartupListener {
 public:
  explicit StartupListener(const QString& display) {
    c_ = xcb_connect(display.toUtf8().constData(), nullptr);
    if (xcb_connection_has_error(c_)) return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, root, XCB_CW_EVENT_MASK, &mask);
    begin_ = Atom("_NET_STARTUP_INFO_BEGIN");
    more_ = Atom("_NET_STARTUP_INFO");
  }
  ~StartupListener() { xcb_disconnect(c_); }

  // The messages whole so far, in the order they ended.
  std::vector<std::string> Messages() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
      if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
        auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
        if (message->format == 8 && (message->type == begin_ || message->type == more_)) {
          std::string& partial = partial_[message->window];
          if (message->type == begin_) partial.clear();
          const char* data = reinterpret_cast<const char*>(message->data.data8);
          const size_t length = strnlen(data, 20);
          partial.append(data, length);
          if (length < 20) {
            done_.push_back(partial);
            partial_.erase(message->window);
          }
        }
      }
      std::free(event);
    }
    return done_;
  }

 private:
  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
  }

  xcb_connection_t* c_ = nullptr;
  xcb_atom_t begin_ = 0, more_ = 0;
  std::map<xcb_window_t, std::string> partial_;
  std::vector<std::string> done_;
};

// The X server's time now, as a launcher takes it from the click that starts
// a program: the time of a property change of our own. 0 when the display
// does not answer.
uint32_t ServerTime(const QString& display) {
  xcb_connection_t* c = xcb_connect(display.toUtf8().constData(), nullptr);
  uint32_t time = 0;
  if (!xcb_connection_has_error(c)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 1, "t");
    xcb_flush(c);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
      const bool property = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY;
      if (property) time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
      std::free(event);
      if (property) break;
    }
  }
  xcb_disconnect(c);
  return time;
}

class WindowManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"xdotool", "xprop", "xwininfo"})
      if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is not installed";
    x_ = std::make_unique<VirtualDisplay>(VirtualDisplay::Manager::Openbox);
    if (x_->Display().isEmpty()) GTEST_SKIP() << x_->Missing();
  }

  // The mapped windows of the host with exactly this title, as X window ids.
  // (xdotool's search mixes up --pid and --name: the process is checked here.)
  std::vector<unsigned long> Windows(const Host& host, const std::string& title) const {
    std::vector<unsigned long> ids;
    const QString out = QString::fromStdString(
        x_->Output("xdotool", {"search", "--onlyvisible", "--name", QString::fromStdString("^" + title + "$")}));
    for (const QString& id : out.split('\n', Qt::SkipEmptyParts)) {
      const std::string pid = Property(id.toULong(), "_NET_WM_PID");
      if (pid.substr(pid.find('=') + 1) == " " + std::to_string(host.Pid()) + "\n") ids.push_back(id.toULong());
    }
    return ids;
  }
  // The one mapped main window of the host, 0 when it never comes.
  unsigned long MainWindow(const Host& host) const {
    std::vector<unsigned long> ids;
    Eventually([&] { return (ids = Windows(host, "Pelomira")).size() == 1; });
    return ids.size() == 1 ? ids[0] : 0;
  }

  std::string Property(unsigned long window, const char* name) const {
    return x_->Output("xprop", {"-id", QString::number(window), name});
  }

  // The window's outer rectangle on the screen, its frame included.
  Rect OuterRect(unsigned long window) const {
    const QString info = QString::fromStdString(x_->Output("xwininfo", {"-id", QString::number(window)}));
    auto field = [&](const char* label) {
      QRegularExpression re(QString(label) + R"(:\s*(-?\d+))");
      return re.match(info).captured(1).toInt();
    };
    // left, right, top, bottom
    const QStringList extents = QString::fromStdString(Property(window, "_NET_FRAME_EXTENTS"))
                                    .section('=', 1)
                                    .split(',', Qt::SkipEmptyParts);
    int e[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < extents.size(); ++i) e[i] = extents[i].trimmed().toInt();
    return Rect{field("Absolute upper-left X") - e[0], field("Absolute upper-left Y") - e[2],
                field("Width") + e[0] + e[1], field("Height") + e[2] + e[3]};
  }

  // The bounds the last close saved: page list lines 1 to 4 are top, left,
  // width and height.
  static Rect SavedBounds(const std::string& dir) {
    const QStringList list = QString::fromStdString(ReadFile(dir + "F_Page.inf")).split("\r\n");
    if (list.size() < 5) return Rect{};
    return Rect{list[2].toInt(), list[1].toInt(), list[3].toInt(), list[4].toInt()};
  }

  // Closes the program as the session end does.
  static void Close(Host& host) {
    host.Signal(SIGTERM);
    EXPECT_TRUE(host.WaitFor("closed"));
    EXPECT_EQ(host.ExitCode(), 0);
  }

  std::unique_ptr<VirtualDisplay> x_;
};

TEST_F(WindowManagerTest, RestartsKeepTheWindowWhereAndAsLargeAsItWas) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "F_State.inf", Settings);
  WriteFile(dir + "F_Page.inf", "0\r\n90\r\n130\r\n500\r\n300\r\nホーム\r\n//HIDE PAGES//\r\n");
  WriteFile(dir + "F_Page0.inf", "");
  const Rect saved{130, 90, 500, 300};

  for (int round = 1; round <= 3 && !HasFailure(); ++round) {
    Host host(dir, RuntimeDir(), {}, x_->Display());
    ASSERT_TRUE(host.WaitFor("created"));
    const unsigned long window = MainWindow(host);
    ASSERT_NE(window, 0u) << "round " << round;
    Rect shown;
    EXPECT_TRUE(Eventually([&] { return (shown = OuterRect(window)) == saved; }))
        << "round " << round << ": shown at " << testing::PrintToString(shown);
    Close(host);
    EXPECT_EQ(SavedBounds(dir), saved) << "round " << round;
  }
}

// A window saved where no screen shows it now (on a monitor since unplugged,
// or larger than the screen at another display scale) comes back on the
// screen, its title bar within reach; one that fits comes back as saved. The
// saved bounds are in the display's device-independent pixels, what the
// screen shows in its own: at 200 % a unit is two pixels, and each edge of
// the window may be a pixel off where the frame's pixels are halved.
TEST_F(WindowManagerTest, AWindowSavedOffTheScreenComesBackOnIt) {
  struct Case {
    const char* what;
    QSize screen;
    int scale;
    Rect saved;
    Rect shown;  // in pixels
    int slack;   // pixels each edge may be off
  };
  const Case cases[] = {
      {"on a monitor since unplugged", {1280, 1024}, 1, {3000, 2000, 500, 300}, {780, 724, 500, 300}, 0},
      {"larger than the screen at 200 %", {1024, 768}, 2, {130, 90, 1000, 650}, {0, 0, 1024, 768}, 2},
      // Saved at 100 %, it hangs 72 pixels below the screen at 200 %.
      {"saved at 100 %, shown at 200 %", {1920, 1200}, 2, {300, 285, 614, 351}, {600, 498, 1228, 702}, 2},
      {"partly off the screen at the scale it was saved at", {1024, 768}, 1, {700, 90, 500, 300},
       {700, 90, 500, 300}, 0},
      {"fits", {1024, 768}, 1, {130, 90, 500, 300}, {130, 90, 500, 300}, 0},
  };
  // Every case starts after a start at 100 %.
  const std::string scaleRecord = std::string(getenv("XDG_CONFIG_HOME")) + "/pelomira/scale";
  QDir().mkpath(QString::fromStdString(std::string(getenv("XDG_CONFIG_HOME")) + "/pelomira"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    x_ = std::make_unique<VirtualDisplay>(VirtualDisplay::Manager::Openbox, c.screen);
    ASSERT_FALSE(x_->Display().isEmpty()) << x_->Missing();
    const std::string dir = MakeTempDir();
    WriteFile(dir + "F_State.inf", Settings);
    WriteFile(dir + "F_Page.inf", "0\r\n" + std::to_string(c.saved.top) + "\r\n" + std::to_string(c.saved.left) +
                                      "\r\n" + std::to_string(c.saved.width) + "\r\n" +
                                      std::to_string(c.saved.height) + "\r\nホーム\r\n//HIDE PAGES//\r\n");
    WriteFile(dir + "F_Page0.inf", "");
    WriteFile(scaleRecord, "1.00\n");
    QProcessEnvironment scale;
    scale.insert("QT_SCALE_FACTOR", QString::number(c.scale));

    Host host(dir, RuntimeDir(), {}, x_->Display(), scale);
    ASSERT_TRUE(host.WaitFor("created"));
    const unsigned long window = MainWindow(host);
    ASSERT_NE(window, 0u);
    auto near = [&](const Rect& r) {
      const int edges[] = {r.left - c.shown.left, r.top - c.shown.top,
                           r.left + r.width - (c.shown.left + c.shown.width),
                           r.top + r.height - (c.shown.top + c.shown.height)};
      return std::all_of(std::begin(edges), std::end(edges), [&](int d) { return std::abs(d) <= c.slack; });
    };
    Rect shown;
    EXPECT_TRUE(Eventually([&] { return near(shown = OuterRect(window)); }))
        << "shown at " << testing::PrintToString(shown);

    // The window is saved as it is, not as it was restored from.
    Close(host);
    const Rect saved = SavedBounds(dir);
    EXPECT_TRUE(near({saved.left * c.scale, saved.top * c.scale, saved.width * c.scale, saved.height * c.scale}))
        << "saved " << testing::PrintToString(saved);
  }
}

TEST_F(WindowManagerTest, AFirstStartLeavesThePlaceToTheWindowManager) {
  const std::string dir = MakeTempDir();
  Host host(dir, RuntimeDir(), {}, x_->Display());
  ASSERT_TRUE(host.WaitFor("created"));
  const unsigned long window = MainWindow(host);
  ASSERT_NE(window, 0u);

  const std::string hints = Property(window, "WM_NORMAL_HINTS");
  EXPECT_EQ(hints.find("specified location"), std::string::npos) << hints;
  Rect shown;
  EXPECT_TRUE(Eventually([&] {
    shown = OuterRect(window);
    return shown.width == 614 && shown.height == 351;
  })) << testing::PrintToString(shown);

  Close(host);
  EXPECT_EQ(SavedBounds(dir), shown);
}

// A failing start-up load says so in a box over the main window, which waits
// for the box; the creation sequence goes on once the box is answered.
TEST_F(WindowManagerTest, TheStartUpLoadsMessageShowsOverTheMainWindow) {
  struct Case {
    const char* name;
    bool dataFiles;
  };
  const Case cases[] = {{"first start", false}, {"settings line 1 is no number", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = MakeTempDir();
    if (c.dataFiles) {
      WriteFile(dir + "F_State.inf", "上側\r\nx\r\nフリー\r\n\r\nMethod1\r\n");
      WriteFile(dir + "F_Page.inf", "0\r\n90\r\n130\r\n500\r\n300\r\nホーム\r\n//HIDE PAGES//\r\n");
      WriteFile(dir + "F_Page0.inf", "");
    }
    Host host(dir, RuntimeDir(), {"--dialogs", "shown"}, x_->Display());

    std::vector<unsigned long> boxes, mains;
    EXPECT_TRUE(Eventually([&] {
      boxes = Windows(host, "CPelomira");
      mains = Windows(host, "Pelomira");
      return boxes.size() == 1 && mains.size() == 1;
    })) << boxes.size() << " boxes and " << mains.size() << " main windows shown";
    if (boxes.size() != 1 || mains.size() != 1) continue;

    // The box stands over the main window and keeps it waiting.
    const QString transientFor = QString::fromStdString(Property(boxes[0], "WM_TRANSIENT_FOR"));
    EXPECT_EQ(transientFor.section('#', 1).trimmed().toULong(nullptr, 16), mains[0]) << transientFor.toStdString();
    EXPECT_NE(Property(boxes[0], "_NET_WM_STATE").find("_NET_WM_STATE_MODAL"), std::string::npos);

    // It has the focus: Return answers it, as a user would.
    EXPECT_TRUE(Eventually([&] {
      return x_->Output("xdotool", {"getwindowfocus"}) == std::to_string(boxes[0]) + "\n";
    }));
    EXPECT_EQ(x_->Run("xdotool", {"key", "Return"}), 0);
    EXPECT_TRUE(host.WaitFor("created"));
    EXPECT_TRUE(Eventually([&] { return Windows(host, "CPelomira").empty(); }));
    Close(host);
  }
}

// An entry that asks for startup notification gets a startup id whose time is
// that of the key that opened it, and the desktop hears of the start; a start
// that fails withdraws its id and says why.
TEST_F(WindowManagerTest, AStartedEntryIsAnnouncedWithTheTimeOfTheKeyThatOpenedIt) {
  const std::string dir = MakeTempDir();
  const std::string probe = dir + "probe";
  WriteFile(probe, "#!/bin/sh\nprintf '%s' \"$DESKTOP_STARTUP_ID\" > '" + dir + "id.tmp' && mv '" + dir + "id.tmp' '" +
                       dir + "id'\n");
  chmod(probe.c_str(), 0755);
  struct Case {
    const char* name;
    std::string extra;  // more lines of the entry
    bool starts;
  };
  const Case cases[] = {{"starts", "", true}, {"no such folder", "Path=" + dir + "missing\n", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string entry = dir + "Probe " + std::to_string(&c - cases) + ".desktop";
    WriteFile(entry, "[Desktop Entry]\nType=Application\nName=Probe\nExec=" + probe + "\nStartupNotify=true\n" + c.extra);
    // Executable: a trusted launcher, which runs without a question.
    chmod(entry.c_str(), 0755);
    WriteFile(dir + "F_State.inf", Settings);
    WriteFile(dir + "F_Page.inf", "0\r\n90\r\n130\r\n500\r\n300\r\nホーム\r\n//HIDE PAGES//\r\n");
    WriteFile(dir + "F_Page0.inf", "Probe\r\n" + entry + "\r\n1\r\n10\r\n10\r\n0\r\n\r\n");

    StartupListener listener(x_->Display());
    Host host(dir, RuntimeDir(), {}, x_->Display());
    ASSERT_TRUE(host.WaitFor("created"));
    const unsigned long window = MainWindow(host);
    ASSERT_NE(window, 0u);
    // The page's first icon is selected: Space opens it.
    ASSERT_EQ(x_->Run("xdotool", {"windowactivate", "--sync", QString::number(window)}), 0);
    ASSERT_EQ(x_->Run("xdotool", {"key", "space"}), 0);

    std::vector<std::string> heard;
    auto announced = [&](const char* kind) {
      for (const std::string& m : heard)
        if (m.rfind(kind, 0) == 0) return m;
      return std::string();
    };
    EXPECT_TRUE(Eventually([&] {
      heard = listener.Messages();
      return !announced("new:").empty() && (c.starts || !announced("remove:").empty());
    })) << testing::PrintToString(heard);
    const std::string news = announced("new:");
    const QRegularExpression id(R"(^new: ID=(\S+_TIME([0-9]+)) SCREEN=0 .*NAME=Probe .*APPLICATION_ID=\"?)" +
                                QRegularExpression::escape(QString::fromStdString(entry)));
    const QRegularExpressionMatch match = id.match(QString::fromStdString(news));
    ASSERT_TRUE(match.hasMatch()) << news;
    EXPECT_NE(match.captured(2).toULong(), 0u) << "the time of the key";
    if (c.starts) {
      EXPECT_TRUE(Eventually([&] { return ReadFile(dir + "id") != "<missing>"; }));
      EXPECT_EQ(ReadFile(dir + "id"), match.captured(1).toStdString());
    } else {
      EXPECT_EQ(announced("remove:"), "remove: ID=" + match.captured(1).toStdString());
      EXPECT_EQ(host.Line(), "dialog messagebox|実行エラー|パスが見つかりませんでした。");
    }
    Close(host);
    std::remove((dir + "id").c_str());
  }
}

// Shift+F10, through the program's own key grab: in the active window with
// the keyboard in the icons it opens their menu, and the window stays as it
// is; with the window minimised it brings the window back.
TEST_F(WindowManagerTest, ShiftF10OpensTheIconMenuInTheActiveWindowAndBringsItBackFromElsewhere) {
  Host host(MakeTempDir(), RuntimeDir(), {"--report-popups", "yes"}, x_->Display());
  ASSERT_TRUE(host.WaitFor("created"));
  const unsigned long window = MainWindow(host);
  ASSERT_NE(window, 0u);
  // The answer to a command, past the quiet moments the key's handlers end
  // with.
  auto answer = [&](const std::string& command) {
    std::string line = host.Ask(command);
    while (line.rfind("quiet", 0) == 0) line = host.Line();
    return line;
  };
  ASSERT_EQ(x_->Run("xdotool", {"windowactivate", "--sync", QString::number(window)}), 0);
  ASSERT_EQ(x_->Run("xdotool", {"key", "shift+F10"}), 0);
  EXPECT_TRUE(host.WaitFor("popup icon menu"));
  ASSERT_EQ(x_->Run("xdotool", {"key", "Escape"}), 0);
  EXPECT_TRUE(host.WaitFor("popup closed"));
  EXPECT_EQ(answer("state"), "minimized 0");

  ASSERT_EQ(answer("minimize"), "ok");
  ASSERT_EQ(x_->Run("xdotool", {"key", "shift+F10"}), 0);
  auto active = [&] { return x_->Output("xdotool", {"getactivewindow"}); };
  EXPECT_TRUE(Eventually([&] { return active() == std::to_string(window) + "\n"; })) << active();
  EXPECT_EQ(answer("shown"), "visible 1 minimized 0");
  Close(host);
}

// A second start brings the minimised window back over another program's
// window that has the focus: mapped and active, with the startup id that the
// second start's launcher made, whose busy feedback ends with it.
// A start at login shows the window without taking the focus from the
// window the user is already in: Qt gives it a user time of 0, which tells
// the window manager not to focus it.
TEST_F(WindowManagerTest, AStartAtLoginLeavesTheFocusWhereItIs) {
  Host other(MakeTempDir(), RuntimeDir(), {}, x_->Display());
  ASSERT_TRUE(other.WaitFor("created"));
  const unsigned long otherWindow = MainWindow(other);
  auto active = [&] { return x_->Output("xdotool", {"getactivewindow"}); };
  ASSERT_TRUE(Eventually([&] { return active() == std::to_string(otherWindow) + "\n"; })) << active();

  Host atLogin(MakeTempDir(), RuntimeDir(), {"--autostart"}, x_->Display());
  ASSERT_TRUE(atLogin.WaitFor("created"));
  const unsigned long window = MainWindow(atLogin);
  ASSERT_NE(window, 0u);
  EXPECT_EQ(Property(window, "_NET_WM_USER_TIME"), "_NET_WM_USER_TIME(CARDINAL) = 0\n");
  EXPECT_EQ(active(), std::to_string(otherWindow) + "\n");
  EXPECT_EQ(atLogin.Ask("shown"), "visible 1 minimized 0");
  Close(atLogin);
  Close(other);
}

TEST_F(WindowManagerTest, ASecondStartActivatesTheMinimisedWindowAndEndsItsLaunchFeedback) {
  const std::string runtime = RuntimeDir();
  Host first(MakeTempDir(), runtime, {}, x_->Display());
  ASSERT_TRUE(first.WaitFor("created"));
  const unsigned long window = MainWindow(first);
  ASSERT_NE(window, 0u);
  ASSERT_EQ(first.Ask("minimize"), "ok");
  // Another program, started later, has the focus.
  Host other(MakeTempDir(), RuntimeDir(), {}, x_->Display());
  ASSERT_TRUE(other.WaitFor("created"));
  const unsigned long otherWindow = MainWindow(other);
  auto active = [&] { return x_->Output("xdotool", {"getactivewindow"}); };
  ASSERT_TRUE(Eventually([&] { return active() == std::to_string(otherWindow) + "\n"; })) << active();
  ASSERT_TRUE(Windows(first, "Pelomira").empty());

  StartupListener listener(x_->Display());
  const std::string id = "launcher-4711-host-Pelomira-0_TIME" + std::to_string(ServerTime(x_->Display()));
  QProcessEnvironment launcher;
  launcher.insert("DESKTOP_STARTUP_ID", QString::fromStdString(id));
  Host second(MakeTempDir(), runtime, {}, x_->Display(), launcher);
  EXPECT_EQ(second.ExitCode(), 1);
  EXPECT_TRUE(Eventually([&] { return active() == std::to_string(window) + "\n"; })) << active();
  EXPECT_EQ(Windows(first, "Pelomira"), std::vector<unsigned long>{window});
  EXPECT_EQ(first.Ask("shown"), "visible 1 minimized 0");
  std::vector<std::string> heard;
  EXPECT_TRUE(Eventually([&] { return !(heard = listener.Messages()).empty(); }));
  EXPECT_EQ(heard, std::vector<std::string>{"remove: ID=" + id});
  Close(first);
  Close(other);
}

}  // namespace
