// A save batch replaces its files all or nothing: through a failure while
// staging, through a crash at any step of its commit (in a child process
// that the commit ends, as a kill would), and through the links the user
// made, which stay links.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "Classes.h"
#include "Files.h"
#include "SysUtils.h"
#include "TestEnv.h"
#include "TestSeams.h"
#include "impl/CommitRecord.h"

namespace {

// Every name in dir that starts with a dot: temporaries and the record.
std::vector<std::string> DotNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const std::string& name : FileNamesIn(dir))
    if (name[0] == '.') names.push_back(name);
  return names;
}

TStringList LinesOf(const std::string& text) {
  TStringList lines;
  lines.Add(text);
  return lines;
}

// What a start does before it reads the data files.
void Start(const std::string& dir) {
  TAtomicSaveBatch::FinishCommitted(dir, ".inf");
  TAtomicSaveBatch::RemoveLeftovers(dir, ".inf");
}

// A data set of some files in dir, one of them ("F_Page1.inf") a link to a
// file in another folder; old and new contents differ in every file.
struct DataSet {
  std::string dir = MakeTempDir();
  std::string elsewhere = MakeTempDir();
  std::vector<std::string> names = {"F_Page.inf", "F_State.inf", "F_Page0.inf", "F_Page1.inf", "F_Page2.inf",
                                    "H_Page0.inf"};
  DataSet() {
    for (const std::string& name : names) {
      if (name == "F_Page1.inf") {
        WriteFile(elsewhere + "kept.inf", "old " + name + "\r\n");
        symlink((elsewhere + "kept.inf").c_str(), (dir + name).c_str());
      } else {
        WriteFile(dir + name, "old " + name + "\r\n");
      }
    }
  }
  void Stage(TAtomicSaveBatch& batch) const {
    for (const std::string& name : names) batch.Stage(dir + name, LinesOf("new " + name));
  }
  // "old", "new", or "mixed" with what each file holds.
  std::string State() const {
    std::map<std::string, int> seen;
    std::string each;
    for (const std::string& name : names) {
      const std::string held = ReadFile(dir + name);
      const std::string kind = held == "old " + name + "\r\n" ? "old" : held == "new " + name + "\r\n" ? "new" : held;
      ++seen[kind];
      each += name + "=" + kind + " ";
    }
    return seen.size() == 1 ? seen.begin()->first : "mixed: " + each;
  }
  bool LinkStays() const {
    struct stat st;
    return lstat((dir + "F_Page1.inf").c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  }
};

TEST(AtomicSaveBatch, ACrashAtAnyStepOfTheCommitLeavesTheWholeOldOrTheWholeNewSet) {
  // Steps 1 and 2 lie before and after the record's rename; the renames and
  // the folders' flush follow; a step beyond them is no crash.
  const int steps = 6 + 3;
  for (int k = 1; k <= steps + 1; ++k) {
    SCOPED_TRACE("crash at step " + std::to_string(k));
    const DataSet set;
    const pid_t child = fork();
    if (child == 0) {
      seams::CrashSaveCommitAt(k);
      TAtomicSaveBatch batch;
      set.Stage(batch);
      batch.Commit();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), k <= steps ? seams::kSaveCrashExitCode : 0);
    Start(set.dir);
    EXPECT_EQ(set.State(), k <= 1 ? "old" : "new");
    EXPECT_TRUE(set.LinkStays());
    EXPECT_TRUE(DotNames(set.dir).empty()) << DotNames(set.dir)[0];
    EXPECT_TRUE(DotNames(set.elsewhere).empty()) << DotNames(set.elsewhere)[0];
  }
}

TEST(AtomicSaveBatch, AFailedWriteWhileStagingReplacesNothingAndLeavesNoTemporary) {
  for (int k : {1, 2, 4, 6}) {
    SCOPED_TRACE("the write that fails: " + std::to_string(k));
    const DataSet set;
    {
      seams::FailSaveWriteAt(k);
      TAtomicSaveBatch batch;
      EXPECT_THROW(set.Stage(batch), EFCreateError);
      seams::FailSaveWriteAt(0);
    }
    EXPECT_EQ(set.State(), "old");
    EXPECT_TRUE(DotNames(set.dir).empty()) << DotNames(set.dir)[0];
    EXPECT_TRUE(DotNames(set.elsewhere).empty()) << DotNames(set.elsewhere)[0];
  }
}

// A link is written through to its final target, in the target's folder; a
// link that leads nowhere or to no regular file cannot be replaced.
TEST(AtomicSaveBatch, ALinkedFileIsReplacedThroughItsLink) {
  const std::string dir = MakeTempDir(), other = MakeTempDir();
  WriteFile(other + "page.inf", "old\r\n");
  mkdir((other + "folder").c_str(), 0755);
  MakeFifo(other + "pipe");
  struct Case {
    const char* what;
    std::string leadsTo;   // what the link's text names
    bool replaced;         // false: Stage refuses it
    std::string heldThen;  // what reading through the link gives afterwards (a folder reads empty)
  };
  const Case cases[] = {
      {"a file in another folder", other + "page.inf", true, "new\r\n"},
      {"a link to that link", dir + "first.inf", true, "new\r\n"},
      {"nothing", other + "missing.inf", false, "<missing>"},
      {"a folder", other + "folder", false, ""},
      {"a pipe", other + "pipe", false, ""},
  };
  symlink((other + "page.inf").c_str(), (dir + "first.inf").c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(other + "page.inf", "old\r\n");
    const std::string link = dir + "link.inf";
    unlink(link.c_str());
    ASSERT_EQ(symlink(c.leadsTo.c_str(), link.c_str()), 0);
    {
      TAtomicSaveBatch batch;
      batch.Stage(dir + "plain.inf", LinesOf("plain"));
      if (c.replaced) {
        batch.Stage(link, LinesOf("new"));
        batch.Commit();
      } else {
        EXPECT_THROW(batch.Stage(link, LinesOf("new")), EFCreateError);
      }
    }
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    // A pipe would keep the read waiting; it stays a pipe.
    if (std::string(c.what) == "a pipe") {
      EXPECT_TRUE(stat(link.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    } else {
      EXPECT_EQ(ReadFile(link), c.heldThen);
    }
    EXPECT_EQ(ReadFile(dir + "plain.inf"), c.replaced ? "plain\r\n" : "<missing>");
    unlink((dir + "plain.inf").c_str());
    EXPECT_TRUE(DotNames(dir).empty());
    EXPECT_TRUE(DotNames(other).empty());
  }
}

// A start finishes a record only as the batch wrote it, and only over the
// files of its own data set; anything else is undone.
TEST(AtomicSaveBatch, AStartFinishesOnlyARecordOfItsOwnDataSet) {
  struct Case {
    const char* what;
    std::string target;  // the second entry's target; "<link>" is the final target of the folder's link
    bool wellFormed;     // false: the record's end is cut off
    bool finished;
  };
  const Case cases[] = {
      {"a whole record of the folder's files", "F_Page1.inf", true, true},
      {"a record whose end is missing", "F_Page1.inf", false, false},
      {"a target with another ending", "notes.txt", true, false},
      {"a file in another folder", "<elsewhere>", true, false},
      {"the final target of the folder's link", "<link>", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = MakeTempDir(), other = MakeTempDir();
    WriteFile(other + "kept.inf", "old\r\n");
    WriteFile(other + "stray.inf", "old\r\n");
    symlink((other + "kept.inf").c_str(), (dir + "F_Link.inf").c_str());
    std::string target = c.target, temporary;
    if (target == "<link>") target = other + "kept.inf";
    if (target == "<elsewhere>") target = other + "stray.inf";
    temporary = target[0] == '/' ? ExtractFilePath(target) + "." + ExtractFileName(target) + ".b2C3d4"
                                 : dir + "." + target + ".b2C3d4";
    WriteFile(dir + "F_Page0.inf", "old\r\n");
    WriteFile(dir + ".F_Page0.inf.a1B2c3", "new\r\n");
    WriteFile(temporary, "new\r\n");
    std::string record = commit_record::Format({{"a1B2c3", "F_Page0.inf"}, {"b2C3d4", target}});
    if (!c.wellFormed) record.resize(record.rfind("end"));
    WriteFile(dir + commit_record::kName, record);
    Start(dir);
    const std::string held = c.finished ? "new\r\n" : "old\r\n";
    EXPECT_EQ(ReadFile(dir + "F_Page0.inf"), held);
    if (c.finished) {
      EXPECT_EQ(ReadFile(target[0] == '/' ? target : dir + target), held);
    }
    // Temporaries of no data file are not ours to remove.
    const std::vector<std::string> left =
        target == "notes.txt" ? std::vector<std::string>{"." + target + ".b2C3d4"} : std::vector<std::string>{};
    EXPECT_EQ(DotNames(dir), left);
    EXPECT_EQ(ReadFile(other + "stray.inf"), "old\r\n");
  }
}

}  // namespace
