// The whole program on a Wayland compositor, natively: Qt's Wayland platform,
// no X connection anywhere.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QThread>
#include <cstdio>
#include <string>

#include "Compositor.h"
#include "ProgramRuns.h"
#include "TestEnv.h"

namespace {

std::string PageList(const std::string& top, const std::string& left, const std::string& width,
                     const std::string& height) {
  return "0\r\n" + top + "\r\n" + left + "\r\n" + width + "\r\n" + height + "\r\nよく使うフォルダ\r\n//HIDE PAGES//\r\n";
}

// Runs the program over dir on the compositor, with no desktop portal, until
// a session end closes it.
void RunOnce(const HeadlessCompositor& wayland, const std::string& dir) {
  Host host(dir, wayland.RuntimeDir(), {}, {}, wayland.Environment());
  ASSERT_TRUE(host.WaitFor("created"));
  EXPECT_EQ(host.Ask("platform"), "wayland");
  host.Signal(SIGTERM);
  EXPECT_EQ(host.Line(), "closed");
  EXPECT_EQ(host.ExitCode(), 0) << host.ErrorOutput();
  // No key grab and no portal here: the user is told once.
  const std::string errors = host.ErrorOutput();
  const std::size_t told = errors.find("the global hot key is not available in this session");
  EXPECT_NE(told, std::string::npos) << errors;
  EXPECT_EQ(errors.find("the global hot key is not available", told + 1), std::string::npos) << errors;
}

// A Wayland client can neither place its window nor learn where it is: the
// position saved in an X11 session comes through a Wayland session as it was,
// and a first start there writes none of the frame's margins as a position.
TEST(Wayland, ARunKeepsTheSavedPositionAndSavesTheWindowsSize) {
  HeadlessCompositor wayland;
  if (wayland.Socket().empty()) GTEST_SKIP() << wayland.Missing();

  const std::string fresh = MakeTempDir();
  RunOnce(wayland, fresh);
  EXPECT_EQ(ReadFile(fresh + "F_Page.inf"), PageList("0", "0", "614", "351"));
  EXPECT_EQ(ReadFile(fresh + "F_State.inf"), "上側\r\n0\r\nフリー\r\n\r\nMethod1\r\n");

  const std::string saved = MakeTempDir();
  for (const auto& [name, text] : std::initializer_list<std::pair<std::string, std::string>>{
           {"F_Page.inf", PageList("123", "-45", "700", "400")},
           {"F_State.inf", "上側\r\n0\r\nフリー\r\n\r\nMethod1\r\n"},
           {"F_Page0.inf", ""}})
    WriteFile(saved + name, text);
  RunOnce(wayland, saved);
  EXPECT_EQ(ReadFile(saved + "F_Page.inf"), PageList("123", "-45", "700", "400"));
}

// On Wayland the compositor matches a window to its desktop entry by the
// app id: the program gives its desktop file id.
TEST(Wayland, TheWindowsAppIdIsTheDesktopFileId) {
  HeadlessCompositor wayland;
  if (wayland.Socket().empty()) GTEST_SKIP() << wayland.Missing();
  QProcessEnvironment env = wayland.Environment();
  env.insert("WAYLAND_DEBUG", "1");
  Host host(MakeTempDir(), wayland.RuntimeDir(), {}, {}, env);
  ASSERT_TRUE(host.WaitFor("created"));
  ASSERT_TRUE(host.WaitForErrorLine(".set_app_id(")) << host.ErrorOutput();
  host.Signal(SIGTERM);
  EXPECT_EQ(host.Line(), "closed");
  EXPECT_EQ(host.ExitCode(), 0);
  const std::string log = host.ErrorOutput();
  int given = 0;
  for (std::size_t set = log.find(".set_app_id("); set != std::string::npos; set = log.find(".set_app_id(", set + 1)) {
    EXPECT_EQ(log.substr(set, log.find('\n', set) - set), ".set_app_id(\"io.github.pelomira.Pelomira\")");
    ++given;
  }
  EXPECT_GE(given, 1);
}

// What the program opens comes to the front: it is started with a token of
// the compositor's for the window the user opened it from, whether it is a
// program file started directly or a desktop entry started as the desktop
// starts it.
TEST(Wayland, AStartedProgramGetsAnActivationToken) {
  HeadlessCompositor kwin(HeadlessCompositor::Kind::KWin);
  if (kwin.Socket().empty()) GTEST_SKIP() << kwin.Missing();
  const std::string probeDir = MakeTempDir();
  const std::string probe = probeDir + "probe.sh";
  WriteFile(probe, "#!/bin/sh\nprintf '%s|%s\\n' \"$XDG_ACTIVATION_TOKEN\" \"$DESKTOP_STARTUP_ID\" > \"$0.env\"\n");
  chmod(probe.c_str(), 0755);
  const std::string entry = probeDir + "probe.desktop";
  WriteFile(entry, "[Desktop Entry]\nType=Application\nName=Probe\nExec=" + probe + "\n");
  // Executable: a trusted launcher, which runs without a question.
  chmod(entry.c_str(), 0755);

  for (const std::string& item : {probe, entry}) {
    const std::string dir = MakeTempDir();
    WriteFile(dir + "F_Page0.inf", "Probe\r\n" + item + "\r\n1\r\n10\r\n10\r\n0\r\n\r\n");
    WriteFile(dir + "F_Page.inf", PageList("90", "130", "500", "300"));
    WriteFile(dir + "F_State.inf", "上側\r\n0\r\nフリー\r\n\r\nMethod1\r\n");
    std::remove((probe + ".env").c_str());
    QProcessEnvironment environment = kwin.Environment();
    // The token we were started with is for our own window, never theirs.
    environment.insert("XDG_ACTIVATION_TOKEN", "ours");
    Host host(dir, kwin.RuntimeDir(), {}, {}, environment);
    ASSERT_TRUE(host.WaitFor("created"));
    EXPECT_EQ(host.Ask("open"), "ok") << item;
    // The probe's one line, once it is whole.
    std::vector<std::string> lines = WholeLines(ReadFile(probe + ".env"));
    for (int i = 0; i < 1000 && lines.empty(); ++i) {
      QThread::msleep(10);
      lines = WholeLines(ReadFile(probe + ".env"));
    }
    const std::string seen = lines.empty() ? "" : lines[0];
    const std::string token = seen.substr(0, seen.find('|'));
    EXPECT_FALSE(token.empty()) << item;
    EXPECT_NE(token, "ours") << item;
    // What KWin hands a client that has not the focus.
    EXPECT_NE(token.rfind("not-granted", 0), 0u) << token;
    EXPECT_EQ(seen, token + "|" + token) << item;
    host.Signal(SIGTERM);
    EXPECT_EQ(host.ExitCode(), 0) << host.ErrorOutput();
  }
}

// A second start on Wayland raises the running window with the token that
// its launcher gave it. (A Wayland client is not told that its window was
// minimised: the token's activation is what brings it back.)
TEST(Wayland, ASecondStartRaisesTheWindowWithItsLaunchersToken) {
  HeadlessCompositor kwin(HeadlessCompositor::Kind::KWin);
  if (kwin.Socket().empty()) GTEST_SKIP() << kwin.Missing();
  Host first(MakeTempDir(), kwin.RuntimeDir(), {"--report-raises", "yes"}, {}, kwin.Environment());
  ASSERT_TRUE(first.WaitFor("created"));
  ASSERT_EQ(first.Ask("minimize"), "ok");

  QProcessEnvironment launcher = kwin.Environment();
  launcher.insert("XDG_ACTIVATION_TOKEN", "launcher-token-1");
  Host second(MakeTempDir(), kwin.RuntimeDir(), {}, {}, launcher);
  EXPECT_EQ(second.ExitCode(), 1);
  EXPECT_EQ(first.Line(), "raise launcher-token-1");
  first.Signal(SIGTERM);
  EXPECT_EQ(first.ExitCode(), 0);
}

// Natively on Wayland there is no key grab: Shift+F10 is bound through the
// desktop's global shortcuts portal, and the desktop's activation raises the
// window with the token it sent.
TEST(Wayland, TheHotKeyComesThroughThePortal) {
  HeadlessCompositor kwin(HeadlessCompositor::Kind::KWin);
  if (kwin.Socket().empty()) GTEST_SKIP() << kwin.Missing();
  ShortcutDesktop desktop({});
  if (!desktop.Missing().empty()) GTEST_SKIP() << desktop.Missing();
  QProcessEnvironment environment = kwin.Environment();
  environment.insert(desktop.Environment());
  Host host(MakeTempDir(), kwin.RuntimeDir(), {"--report-raises", "yes"}, {}, environment);
  ASSERT_TRUE(host.WaitFor("created"));
  EXPECT_EQ(host.Ask("platform"), "wayland");
  EXPECT_EQ(desktop.LineStarting("bind ").substr(0, 5), "bind ");
  // The window is minimised first: once the compositor has made it active
  // with the keyboard in the icons, the activation opens their menu instead.
  ASSERT_EQ(host.Ask("minimize"), "ok");
  // The compositor's word that the window lost the keyboard comes when it
  // comes; an activation before it would find the icons still active.
  for (int i = 0; i < 500 && host.Ask("keyboard") != "icons 0"; ++i) QThread::msleep(10);
  desktop.Tell("activate show-window token-from-the-desktop");
  EXPECT_EQ(host.Line(), "raise token-from-the-desktop");
  host.Signal(SIGTERM);
  EXPECT_EQ(host.ExitCode(), 0) << host.ErrorOutput();
  EXPECT_EQ(host.ErrorOutput().find("not available"), std::string::npos) << host.ErrorOutput();
}

}  // namespace
