// A close killed at any step of replacing the data files: the real program
// runs in a host process that its commit ends at a chosen step, as a kill
// would, and the next start (the real load, in this process) must show
// either the whole old data set or the whole new one, every page with its
// own items.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QString>
#include <QThread>

#include "MainWindowFixture.h"
#include "ProgramRuns.h"
#include "SavedLayout.h"
#include "SysUtils.h"

namespace {

class CloseCrashTest : public MainWindowTest {
 protected:
  void Empty() {
    QDir folder(QString::fromStdString(dir));
    for (const QString& name : folder.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System))
      folder.remove(name);
  }
  std::vector<std::string> DotNames() const {
    std::vector<std::string> names;
    for (const std::string& name : FileNamesIn(dir))
      if (name[0] == '.') names.push_back(name);
    return names;
  }
};

// 30 pages and 5 hidden pages, the first page deleted before the close: every
// page file moves down by one, so a page list of one set over page files of
// the other shows tabs with their neighbours' items.
TEST_F(CloseCrashTest, AKillAtAnyStepOfTheCloseLeavesTheWholeOldOrTheWholeNewSet) {
  const int pages = 30, hidden = 5;
  const std::string old = saved_layout::Expected(pages, hidden);
  const std::string fresh = saved_layout::Expected(pages, hidden, 1);
  const std::string runtime = RuntimeDir();
  for (int k = 1;; ++k) {
    SCOPED_TRACE("killed at step " + std::to_string(k));
    ASSERT_LT(k, 100) << "the close never ended normally";
    Empty();
    saved_layout::Put(dir, pages, hidden);
    int code;
    {
      Host host(dir, runtime, {"--crash-save-at", QString::number(k)});
      ASSERT_TRUE(host.WaitFor("created"));
      if (host.Ask("delete first page") != "ok") {
        ASSERT_TRUE(host.WaitFor("ok"));
      }
      host.Signal(SIGTERM);
      code = host.ExitCode();
    }
    Reopen();
    EXPECT_TRUE(creationDialogs.empty()) << creationDialogs[0];
    EXPECT_TRUE(DotNames().empty()) << DotNames()[0];
    if (code == 0) {
      EXPECT_EQ(saved_layout::Loaded(form), fresh);
      EXPECT_GT(k, 3) << "the commit has steps";
      break;
    }
    ASSERT_EQ(code, seams::kSaveCrashExitCode);
    // Before its record is in place the close has committed nothing.
    EXPECT_EQ(saved_layout::Loaded(form), k == 1 ? old : fresh);
  }
}

// A kill at whatever moment of the close of a large layout: the moments
// vary, the outcome may not. The test holds whenever the kill lands.
TEST_F(CloseCrashTest, AKillAtAnyMomentOfTheCloseOfALargeLayoutLeavesAWholeSet) {
  const int pages = 200, hidden = 20;
  const std::string old = saved_layout::Expected(pages, hidden);
  const std::string fresh = saved_layout::Expected(pages, hidden, 1);
  const std::string runtime = RuntimeDir();
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    Empty();
    saved_layout::Put(dir, pages, hidden);
    {
      Host host(dir, runtime);
      ASSERT_TRUE(host.WaitFor("created"));
      if (host.Ask("delete first page") != "ok") {
        ASSERT_TRUE(host.WaitFor("ok"));
      }
      host.Signal(SIGTERM);
      QThread::usleep(static_cast<unsigned long>(run) * 2000);
      host.Signal(SIGKILL);
      host.ExitCode();
    }
    Reopen();
    EXPECT_TRUE(creationDialogs.empty()) << creationDialogs[0];
    const std::string loaded = saved_layout::Loaded(form);
    EXPECT_TRUE(loaded == old || loaded == fresh) << loaded.substr(0, 200);
    EXPECT_TRUE(DotNames().empty()) << DotNames()[0];
  }
}

}  // namespace
