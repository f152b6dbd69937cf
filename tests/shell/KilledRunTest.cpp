// The real program under Xvfb and openbox, killed with SIGKILL after the
// quiet moment that follows a change: the next start finds the change. The
// program says when each quiet moment has run and what it wrote, so the
// test waits for that line instead of a clock.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>

#include "MainWindowFixture.h"
#include "ProgramRuns.h"
#include "SavedLayout.h"

namespace {

class KilledRunTest : public MainWindowTest {};

// The next line that starts with "quiet", or "<none>".
std::string NextQuietMoment(Host& host) {
  for (std::string line; (line = host.Line()) != "<none>";)
    if (line.rfind("quiet", 0) == 0) return line;
  return "<none>";
}

TEST_F(KilledRunTest, AChangeSurvivesAKillAfterTheQuietMoment) {
  VirtualDisplay display(VirtualDisplay::Manager::Openbox);
  if (display.Display().isEmpty()) GTEST_SKIP() << display.Missing();
  struct Case {
    std::string command;
    std::string written;  // what the quiet moment after it says
    std::function<std::string(TfrmMain*)> seen;
    std::string expected;
  };
  auto tabs = [](TfrmMain* f) {
    std::string s;
    for (int i = 0; i < f->TabControl1->Tabs().Count(); ++i) s += f->TabControl1->Tabs().Get(i) + " ";
    return s;
  };
  const Case cases[] = {
      {"idle", "quiet nothing", tabs, "P0 P1 "},
      {"add page 新頁", "quiet F_Page.inf F_Page2.inf", tabs, "P0 P1 新頁 "},
      {"delete first page", "quiet F_Page.inf F_Page0.inf", tabs, "P1 "},
      {"tabs below", "quiet F_State.inf", [](TfrmMain* f) { return std::string(f->TabsOnTop ? "above" : "below"); },
       "below"},
  };
  const std::string runtime = RuntimeDir();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    saved_layout::Put(dir, 2, 0);
    Reopen();
    form->Close();
    {
      Host host(dir, runtime, {}, display.Display());
      ASSERT_TRUE(host.WaitFor("created"));
      // The start's own quiet moment comes first: the window manager places
      // the window, which the page list records.
      ASSERT_NE(NextQuietMoment(host), "<none>");
      host.Ask(c.command);
      EXPECT_EQ(NextQuietMoment(host), c.written);
      host.Signal(SIGKILL);
      host.ExitCode();
    }
    Reopen();
    EXPECT_TRUE(creationDialogs.empty()) << creationDialogs[0];
    EXPECT_EQ(c.seen(form), c.expected);
  }
}

}  // namespace
