// The whole program on a Wayland compositor, natively: Qt's Wayland platform,
// no X connection anywhere.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "Compositor.h"
#include "ProgramRuns.h"
#include "TestEnv.h"

namespace {

std::string PageList(const std::string& top, const std::string& left, const std::string& width,
                     const std::string& height) {
  return "0\r\n" + top + "\r\n" + left + "\r\n" + width + "\r\n" + height + "\r\nよく使うフォルダ\r\n//HIDE PAGES//\r\n";
}

// Runs the program over dir on the compositor until a session end closes it.
void RunOnce(const HeadlessCompositor& wayland, const std::string& dir) {
  Host host(dir, wayland.RuntimeDir(), {}, {}, wayland.Environment());
  ASSERT_TRUE(host.WaitFor("created"));
  EXPECT_EQ(host.Ask("platform"), "wayland");
  host.Signal(SIGTERM);
  EXPECT_EQ(host.Line(), "closed");
  EXPECT_EQ(host.ExitCode(), 0);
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

}  // namespace
