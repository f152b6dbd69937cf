#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "Classes.h"
#include "Files.h"
#include "SysUtils.h"
#include "TestEnv.h"
#include "TestSeams.h"

namespace {

std::vector<std::string> Lines(const TStringList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
  return out;
}

TEST(LineList, LoadSplitsAtEveryKindOfLineBreak) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb\nc\r\n", {"a", "b", "c"}},
      {"\r\n\r\n", {"", ""}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\r\n", {"a", ""}},
      {"\xff\xfe\x82\xa0 bytes\r\n", {"\xff\xfe\x82\xa0 bytes"}},
  };
  const std::string dir = MakeTempDir();
  for (const auto& c : cases) {
    WriteFile(dir + "f.inf", c.bytes);
    TStringList list;
    list.Add("old content");
    list.LoadFromFile(dir + "f.inf");
    EXPECT_EQ(Lines(list), c.lines) << testing::PrintToString(c.bytes);
  }
}

TEST(LineList, SaveEndsEveryLineWithCrLf) {
  const std::string dir = MakeTempDir();
  TStringList list;
  list.SaveToFile(dir + "empty.inf");
  EXPECT_EQ(ReadFile(dir + "empty.inf"), "");
  for (const char* s : {"ページ", "", "x"}) list.Add(s);
  list.SaveToFile(dir + "three.inf");
  EXPECT_EQ(ReadFile(dir + "three.inf"), "ページ\r\n\r\nx\r\n");
  TStringList again;
  again.LoadFromFile(dir + "three.inf");
  EXPECT_EQ(again, list);
}

TEST(LineList, ReadingAndWritingBeyondTheEndAreHarmless) {
  TStringList list;
  list.Add("only");
  EXPECT_EQ(list.Get(1), "");
  EXPECT_EQ(list.Get(-1), "");
  list.Put(5, "ignored");
  EXPECT_EQ(list.Count(), 1);
}

TEST(LineList, FileErrorsRaise) {
  const std::string dir = MakeTempDir();
  TStringList list;
  list.Add("kept");
  EXPECT_THROW(list.LoadFromFile(dir + "missing.inf"), EFOpenError);
  EXPECT_EQ(list.Get(0), "kept");
  EXPECT_THROW(list.SaveToFile(dir + "no/such/folder.inf"), EFCreateError);
}

// A file beyond the size limit is refused from its size, before anything
// of it is read (a sparse file of 64 MiB + 1 costs no disk); a line beyond
// the line limit, whatever ends it, is refused too. Either way the list is
// unchanged, for a load of its own and for one read ahead alike.
TEST(LineList, FilesBeyondTheLimitsAreRefused) {
  const std::string dir = MakeTempDir();
  const size_t limit = TStringList::MaxLineBytes;
  const std::string atLimit(limit, 'a');
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    bool refused;
  };
  auto bytes = [](const std::string& text) { return [text](const std::string& path) { WriteFile(path, text); }; };
  auto sparse = [](off_t size) {
    return [size](const std::string& path) {
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(ftruncate(fd, size), 0);
      close(fd);
    };
  };
  const std::vector<Case> cases = {
      {"a line at the limit, CR LF", bytes("x\r\n" + atLimit + "\r\ny\r\n"), false},
      {"a last line at the limit, unended", bytes("x\r\n" + atLimit), false},
      {"a line a byte beyond, CR LF", bytes("x\r\n" + atLimit + "a\r\ny\r\n"), true},
      {"a line a byte beyond, lone CR", bytes("x\r" + atLimit + "a\ry"), true},
      {"a line a byte beyond, lone LF", bytes(atLimit + "a\n"), true},
      {"a last line a byte beyond, unended", bytes("x\n" + atLimit + "a"), true},
      {"a file a byte beyond the size limit", sparse(static_cast<off_t>(TStringList::MaxFileBytes) + 1), true},
      {"a file far beyond the size limit", sparse(off_t{1} << 36), true},
  };
  std::vector<std::string> paths;
  for (size_t i = 0; i < cases.size(); ++i) {
    paths.push_back(dir + "f" + IntToStr(static_cast<int>(i)) + ".inf");
    cases[i].make(paths.back());
  }
  // More files than a reader needs to read ahead, the cases last: it reads
  // them first.
  std::vector<std::string> readAhead;
  for (int i = 0; i < 16; ++i) {
    readAhead.push_back(dir + "filler" + IntToStr(i) + ".inf");
    WriteFile(readAhead.back(), "filler\r\n");
  }
  readAhead.insert(readAhead.end(), paths.begin(), paths.end());
  TFileRecord record;
  TPageFileReader reader(readAhead, record);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    TStringList alone, ahead;
    alone.Add("kept");
    ahead.Add("kept");
    if (cases[i].refused) {
      EXPECT_THROW(alone.LoadFromFile(paths[i]), EFOpenError);
      EXPECT_THROW(ahead.LoadFromFile(paths[i], record), EFOpenError);
      EXPECT_THROW(reader.Load(paths[i], ahead), EFOpenError);
      EXPECT_EQ(alone.Count(), 1);
      EXPECT_EQ(ahead.Get(0), "kept");
    } else {
      alone.LoadFromFile(paths[i]);
      reader.Load(paths[i], ahead);
      EXPECT_EQ(alone.Get(1), atLimit);
      EXPECT_TRUE(alone == ahead);
    }
  }
}

TEST(SysUtils, StrToIntAcceptsOnlySigned32BitDecimals) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  const Case cases[] = {
      {"0", true, 0},          {"-12", true, -12},        {"+7", true, 7},         {" 42 ", true, 42},
      {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1}, {"2147483648", false, 0},
      {"", false, 0},          {"abc", false, 0},         {"1x", false, 0},        {"-", false, 0},
      {"1 2", false, 0},
  };
  for (const auto& c : cases) {
    int v = -99;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    } else {
      EXPECT_THROW(StrToInt(c.text), EConvertError) << c.text;
    }
  }
}

TEST(SysUtils, FileNameHelpers) {
  EXPECT_EQ(ExtractFilePath("/usr/local/bin/Pelomira"), "/usr/local/bin/");
  EXPECT_EQ(ExtractFileName("/usr/local/bin/Pelomira"), "Pelomira");
  EXPECT_EQ(ExtractFilePath("Pelomira"), "");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/data"), "/data/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/data/"), "/data/");
}

}  // namespace

namespace {

// Sets the clock that tells a settled file from one changed just now to
// seconds ahead of the real one, as a wait of that long would; the real
// clock again at the end of the scope.
class SettledClock {
 public:
  ~SettledClock() { seams::SetFileRecordClock(std::nullopt); }
  // From the fine clock, as files are stamped: time() may still give the
  // second before a file's own change time.
  void Wait(int seconds) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    seams::SetFileRecordClock(now.tv_sec + seconds);
  }
};

std::vector<std::string> Leftovers(const std::string& dir) {
  std::vector<std::string> names;
  for (const std::string& name : FileNamesIn(dir))
    if (name[0] == '.') names.push_back(name);
  return names;
}

TEST(AtomicSaveBatch, ReplacesAllOrNothingAndLeavesNoTemporaryFiles) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "a.inf", "old a\r\n");
  WriteFile(dir + "c.inf", "old c\r\n");
  mkdir((dir + "b.inf").c_str(), 0755);  // a folder: cannot be replaced by a file
  TStringList lines;
  lines.Add("new");
  {
    TAtomicSaveBatch batch;
    batch.Stage(dir + "a.inf", lines);
    EXPECT_THROW(batch.Stage(dir + "b.inf", lines), EFCreateError);
    EXPECT_EQ(ReadFile(dir + "a.inf"), "old a\r\n") << "nothing is replaced before the commit";
  }
  EXPECT_EQ(ReadFile(dir + "a.inf"), "old a\r\n") << "a failed batch replaces nothing";
  EXPECT_TRUE(Leftovers(dir).empty());
  {
    TAtomicSaveBatch batch;
    for (const char* name : {"a.inf", "c.inf"}) batch.Stage(dir + name, lines);
    batch.Commit();
  }
  EXPECT_EQ(ReadFile(dir + "a.inf"), "new\r\n");
  EXPECT_EQ(ReadFile(dir + "c.inf"), "new\r\n");
  EXPECT_TRUE(Leftovers(dir).empty()) << "the commit record is gone too";

  TStringList other;
  other.Add("other");
  {
    TAtomicSaveBatch abandoned;
    abandoned.Stage(dir + "c.inf", other);
  }
  // A file that holds the lines already is not touched.
  struct stat before, after;
  stat((dir + "a.inf").c_str(), &before);
  TAtomicSaveBatch same;
  same.Stage(dir + "a.inf", lines);
  EXPECT_EQ(same.Staged(), 0);
  same.Commit();
  stat((dir + "a.inf").c_str(), &after);
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(ReadFile(dir + "c.inf"), "new\r\n");
  EXPECT_TRUE(Leftovers(dir).empty());
  EXPECT_THROW(TAtomicSaveBatch().Stage(dir + "no/such/folder.inf", lines), EFCreateError);
}

// A replaced file keeps its mode; a read-only one cannot be staged, so the
// batch that meant to replace it replaces nothing.
TEST(AtomicSaveBatch, AReadOnlyFileFailsTheBatchAndEveryOtherKeepsItsMode) {
  const std::string dir = MakeTempDir();
  struct Case {
    const char* name;
    mode_t before;  // 0: no such file
    bool readOnly;
    mode_t after;
  };
  const Case cases[] = {
      {"private.inf", 0600, false, 0600}, {"shared.inf", 0664, false, 0664}, {"locked.inf", 0444, true, 0444},
      {"unwritable.inf", 0555, true, 0555}, {"fresh.inf", 0, false, 0644},
  };
  for (const Case& c : cases) {
    if (c.before == 0) continue;
    WriteFile(dir + c.name, "old\r\n");
    chmod((dir + c.name).c_str(), c.before);
  }
  TStringList lines;
  lines.Add("new");
  {
    TAtomicSaveBatch batch;
    for (const Case& c : cases) {
      try {
        batch.Stage(dir + c.name, lines);
        EXPECT_FALSE(c.readOnly) << c.name << " was staged";
      } catch (const EFCreateError& e) {
        EXPECT_TRUE(c.readOnly) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
      }
    }
  }
  for (const Case& c : cases) EXPECT_EQ(ReadFile(dir + c.name), c.before ? "old\r\n" : "<missing>") << c.name;
  {
    TAtomicSaveBatch batch;
    for (const Case& c : cases)
      if (!c.readOnly) batch.Stage(dir + c.name, lines);
    batch.Commit();
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadFile(dir + c.name), c.readOnly ? "old\r\n" : "new\r\n");
    struct stat st {};
    stat((dir + c.name).c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, c.after);
  }
  EXPECT_TRUE(Leftovers(dir).empty());
}

TEST(AtomicSaveBatch, AFileChangedSinceItWasReadIsWrittenAgain) {
  // Files whose last change lies a few seconds back, as data files do at a
  // close, are known from their read without being read again; a change from
  // outside after the read must still be noticed.
  const std::string dir = MakeTempDir();
  const char* names[] = {"same.inf", "inplace.inf", "replaced.inf", "backdated.inf"};
  for (const char* name : names) WriteFile(dir + name, "line 1\r\nline 2\r\n");
  SettledClock clock;
  clock.Wait(3);
  TFileRecord record;
  TStringList loaded[4];
  for (int i = 0; i < 4; ++i) loaded[i].LoadFromFile(dir + names[i], record);

  struct stat old;
  stat((dir + "backdated.inf").c_str(), &old);
  WriteFile(dir + "inplace.inf", "line 9\r\nline 8\r\n");
  WriteFile(dir + "other.inf", "line 9\r\nline 8\r\n");
  rename((dir + "other.inf").c_str(), (dir + "replaced.inf").c_str());
  WriteFile(dir + "backdated.inf", "line 9\r\nline 8\r\n");
  const struct timespec times[2] = {old.st_atim, old.st_mtim};
  utimensat(AT_FDCWD, (dir + "backdated.inf").c_str(), times, 0);

  TAtomicSaveBatch batch(record);
  for (int i = 0; i < 4; ++i) batch.Stage(dir + names[i], loaded[i]);
  EXPECT_EQ(batch.Staged(), 3);
  batch.Commit();
  for (const char* name : names) EXPECT_EQ(ReadFile(dir + name), "line 1\r\nline 2\r\n") << name;
}

TEST(AtomicSaveBatch, OnlyTheLatestReadOfAFileVouchesForUntouchedLines) {
  // Lines read and left alone are known to match their file without a
  // comparison, but only while their read is the last one of that file: an
  // older list of a file changed since must still be written.
  const std::string dir = MakeTempDir();
  const std::string path = dir + "page.inf";
  WriteFile(path, "old\r\n");
  SettledClock clock;
  clock.Wait(3);
  TFileRecord record;
  TStringList older;
  older.LoadFromFile(path, record);
  struct stat before;
  stat(path.c_str(), &before);
  WriteFile(path, "new\r\n");
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
  clock.Wait(3);
  TStringList newer;
  newer.LoadFromFile(path, record);
  TStringList copy;
  copy.Assign(newer);
  copy.Put(0, "new");  // the same text: still as read

  TAtomicSaveBatch batch(record);
  batch.Stage(path, copy);
  EXPECT_EQ(batch.Staged(), 0);
  batch.Stage(path, older);
  EXPECT_EQ(batch.Staged(), 1);
  batch.Commit();
  EXPECT_EQ(ReadFile(path), "old\r\n");

  // Lines read from a file with other breaks are written back with CR LF.
  const char* const others[] = {"a\nb\r\n", "a\r\nb", "a\rb\r\n", "a\r\n\n"};
  for (int i = 0; i < 4; ++i) WriteFile(dir + IntToStr(i) + ".inf", others[i]);
  clock.Wait(3);
  for (int i = 0; i < 4; ++i) {
    const std::string other = dir + IntToStr(i) + ".inf";
    TStringList read;
    read.LoadFromFile(other, record);
    TAtomicSaveBatch rewrite(record);
    rewrite.Stage(other, read);
    EXPECT_EQ(rewrite.Staged(), 1) << others[i];
    rewrite.Commit();
    EXPECT_EQ(ReadFile(other), read.Text()) << others[i];
  }
}

TEST(LineList, ReadAheadGivesWhatEachLoadWouldRead) {
  const std::string dir = MakeTempDir();
  const std::vector<std::string> contents = {"a\r\nb\r\n", "", "one\rtwo\nthree", "x\r\r\n\n"};
  std::vector<std::string> paths;
  for (int i = 0; i < 60; ++i) {
    paths.push_back(dir + "F_Page" + IntToStr(i) + ".inf");
    if (i != 7) WriteFile(paths.back(), contents[static_cast<size_t>(i) % contents.size()] + IntToStr(i));
  }
  unlink(paths[9].c_str());
  mkfifo(paths[9].c_str(), 0644);  // refused, ahead or not

  std::vector<std::vector<std::string>> expected;
  for (const std::string& path : paths) {
    TStringList list;
    if (FileExists(path)) {
      try {
        list.LoadFromFile(path);
      } catch (const EFOpenError&) {
        list.Add("refused");
      }
    }
    expected.push_back(Lines(list));
  }
  for (int round = 0; round < 20; ++round) {
    TFileRecord record;
    TPageFileReader reader(paths, record);
    // Loaded in order, as the start does; a later round stops half way and
    // leaves the rest to the destructor.
    for (size_t i = 0; i < paths.size() && (round % 2 == 0 || i < 30); ++i) {
      TStringList list;
      if (FileExists(paths[i])) {
        try {
          reader.Load(paths[i], list);
        } catch (const EFOpenError&) {
          list.Add("refused");
        }
      }
      EXPECT_EQ(Lines(list), expected[i]) << paths[i];
    }
  }
}

}  // namespace

namespace {

// A save finds a file known to hold lines exactly when they are its bytes:
// whatever changed them since the load, and only what changed them, makes
// the save write the file.
TEST(LineList, ASaveKnowsAFileHoldsItsLinesUntilTheyChange) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "crlf.inf", "a\r\nb\r\n");
  WriteFile(dir + "lf.inf", "a\nb\n");
  SettledClock clock;
  clock.Wait(3);
  TFileRecord record;
  TStringList other, read;
  other.LoadFromFile(dir + "lf.inf", record);
  read.LoadFromFile(dir + "crlf.inf", record);
  EXPECT_FALSE(record.KnownToHold(dir + "lf.inf", other)) << "other line breaks are written anew";
  EXPECT_TRUE(record.KnownToHold(dir + "crlf.inf", read));
  EXPECT_EQ(record.Count(), 2);

  struct Case {
    const char* change;
    std::function<void(TStringList&)> apply;
    bool holds;
  };
  const Case cases[] = {
      {"assign", [&](TStringList& l) { l.Assign(read); }, true},
      {"put the same text", [](TStringList& l) { l.Put(1, "b"); }, true},
      {"put another text", [](TStringList& l) { l.Put(1, "c"); }, false},
      {"add", [](TStringList& l) { l.Add("c"); }, false},
      {"insert", [](TStringList& l) { l.Insert(0, "c"); }, false},
      {"delete", [](TStringList& l) { l.Delete(0); }, false},
      {"set the same text", [](TStringList& l) { l.SetText("a\r\nb\r\n"); }, true},
      {"set another text", [](TStringList& l) { l.SetText("a\r\nc\r\n"); }, false},
      {"clear", [](TStringList& l) { l.Clear(); }, false},
      {"put another text and back", [](TStringList& l) {
         l.Put(1, "c");
         l.Put(1, "b");
       }, true},
  };
  for (const Case& c : cases) {
    TStringList copy;
    copy.Assign(read);
    c.apply(copy);
    EXPECT_EQ(record.KnownToHold(dir + "crlf.inf", copy), c.holds) << c.change;
    EXPECT_EQ(record.LastHeld(dir + "crlf.inf", copy), c.holds) << c.change;
  }
}

// Lines read from a file of CR LF ended lines stay in the file's bytes until
// one changes; every change gives what the same change gives to lines made
// from the text, and a copy changed leaves the lines it was made from alone.
TEST(LineList, LinesKeptAsTheFilesBytesActAsLinesThroughEveryChange) {
  const std::string dir = MakeTempDir();
  const std::string text = "one\r\n\r\nthree 3\r\n\xe3\x81\x82\r\n";
  WriteFile(dir + "page.inf", text);
  TFileRecord record;
  TStringList read;
  read.LoadFromFile(dir + "page.inf", record);

  struct Case {
    const char* change;
    std::function<void(TStringList&)> apply;
  };
  const Case cases[] = {
      {"nothing", [](TStringList&) {}},
      {"put the same text", [](TStringList& l) { l.Put(2, "three 3"); }},
      {"put another text", [](TStringList& l) { l.Put(1, "two"); }},
      {"put beyond the end", [](TStringList& l) { l.Put(4, "five"); }},
      {"add", [](TStringList& l) { l.Add("five"); }},
      {"insert", [](TStringList& l) { l.Insert(1, "one and a half"); }},
      {"delete", [](TStringList& l) { l.Delete(0); }},
      {"set text", [](TStringList& l) { l.SetText("x\ny"); }},
      {"clear", [](TStringList& l) { l.Clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    TStringList packed, plain;
    packed.Assign(read);
    plain.SetText(text);
    c.apply(packed);
    c.apply(plain);
    EXPECT_EQ(packed.Count(), plain.Count());
    for (int i = -1; i <= plain.Count(); ++i) EXPECT_EQ(packed.View(i), plain.View(i)) << i;
    EXPECT_EQ(packed.Text(), plain.Text());
    EXPECT_EQ(Lines(packed), Lines(plain));
    EXPECT_TRUE(packed == plain);
    const std::string made = plain.Text();
    EXPECT_TRUE(packed.HasText(made));
    EXPECT_TRUE(plain.HasText(made));
    if (!made.empty()) {
      EXPECT_FALSE(packed.HasText(made.substr(0, made.size() - 1)));
      EXPECT_FALSE(plain.HasText(made.substr(0, made.size() - 1)));
      EXPECT_FALSE(plain.HasText(made + "x\r\n"));
    }
  }
  EXPECT_EQ(Lines(read), (std::vector<std::string>{"one", "", "three 3", "\xe3\x81\x82"}));
  EXPECT_TRUE(record.LastHeld(dir + "page.inf", read));
}

// The record belongs to the thread that made the reader: a load on another
// thread reads the file itself and notes nothing.
TEST(LineList, AReaderLoadsAheadOnlyForTheThreadThatMadeIt) {
  const std::string dir = MakeTempDir();
  std::vector<std::string> paths;
  for (int i = 0; i < 20; ++i) {
    paths.push_back(dir + "F_Page" + IntToStr(i) + ".inf");
    WriteFile(paths.back(), "page " + IntToStr(i) + "\r\n");
  }
  SettledClock clock;
  clock.Wait(3);
  TFileRecord record;
  TPageFileReader reader(paths, record);
  TStringList elsewhere, here;
  std::thread([&] { reader.Load(paths[19], elsewhere); }).join();
  EXPECT_EQ(Lines(elsewhere), std::vector<std::string>{"page 19"});
  EXPECT_EQ(record.Count(), 0);
  reader.Load(paths[19], here);
  EXPECT_EQ(here, elsewhere);
  EXPECT_EQ(record.Count(), 1);
  EXPECT_TRUE(record.KnownToHold(paths[19], here));
}

}  // namespace
