#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Classes.h"
#include "Files.h"
#include "Graphics.h"
#include "HangGuard.h"
#include "ShellApi.h"
#include "SysUtils.h"
#include "TestEnv.h"
#include "impl/QtText.h"
#include "impl/RegularFiles.h"

namespace {

int Code(HINSTANCE instance) { return static_cast<int>(reinterpret_cast<std::intptr_t>(instance)); }

// A path that names a pipe, a socket or a device is never opened for reading:
// a pipe would make the reader wait for a writer forever. Every reader takes
// it for a file that cannot be opened, whatever its name says.
TEST(RegularFiles, PipesSocketsAndDevicesAreNeverOpened) {
  const std::string dir = MakeTempDir();
  ASSERT_TRUE(MakeFifo(dir + "pipe.bmp"));
  chmod((dir + "pipe.bmp").c_str(), 0755);
  ASSERT_TRUE(MakeFifo(dir + "pipe.inf"));
  ASSERT_TRUE(MakeSocket(dir + "socket.ico"));
  ASSERT_EQ(symlink("/dev/null", (dir + "device.bmp").c_str()), 0);

  for (const std::string name : {"pipe.bmp", "pipe.inf", "socket.ico", "device.bmp"}) {
    SCOPED_TRACE(name);
    const std::string path = dir + name;
    HangGuard guard("reading the special file " + path);
    EXPECT_EQ(FileOpen(path, fmOpenRead), -1);
    TStringList lines;
    EXPECT_THROW(lines.LoadFromFile(path), EFOpenError);
    TBitmap bitmap;
    EXPECT_THROW(bitmap.LoadFromFile(path), EFOpenError);
    EXPECT_EQ(ExtractIconA(nullptr, path.c_str(), 0), NoIconKind());
    char program[MAX_PATH] = "stale";
    EXPECT_EQ(Code(FindExecutableA(path.c_str(), nullptr, program)), SE_ERR_FNF);
    EXPECT_STREQ(program, "");
    EXPECT_FALSE(IsProgramPath(path));
    EXPECT_FALSE(CopyFileTo(path, dir + "copy"));
    std::string bytes = "stale";
    EXPECT_FALSE(files::ReadRegularFile(path, bytes));
    EXPECT_EQ(bytes, "");
  }
}

TEST(RegularFiles, ADataFileThatIsAPipeIsReplacedUnread) {
  const std::string dir = MakeTempDir();
  ASSERT_TRUE(MakeFifo(dir + "F_Page0.inf"));
  TStringList lines;
  lines.Add("new");
  {
    HangGuard guard("saving over a pipe");
    TAtomicSaveBatch batch;
    batch.Stage(dir + "F_Page0.inf", lines);
    EXPECT_EQ(batch.Staged(), 1);
    batch.Commit();
  }
  EXPECT_TRUE(files::IsRegularFile(dir + "F_Page0.inf"));
  EXPECT_EQ(ReadFile(dir + "F_Page0.inf"), "new\r\n");
}

TEST(RegularFiles, ARegularFileReadsUpToTheLimit) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "file", "0123456789");
  struct Case {
    std::size_t limit;
    std::string bytes;
  };
  const Case cases[] = {{0, ""}, {4, "0123"}, {10, "0123456789"}, {static_cast<std::size_t>(-1), "0123456789"}};
  for (const Case& c : cases) {
    std::string bytes;
    struct stat st {};
    EXPECT_TRUE(files::ReadRegularFile(dir + "file", bytes, c.limit, &st)) << c.limit;
    EXPECT_EQ(bytes, c.bytes) << c.limit;
    EXPECT_EQ(st.st_size, 10) << c.limit;
  }
  std::string bytes;
  EXPECT_FALSE(files::ReadRegularFile(dir + "missing", bytes));
  EXPECT_FALSE(files::ReadRegularFile(dir, bytes)) << "a folder";
  EXPECT_FALSE(files::ReadRegularFile("", bytes));
}

}  // namespace

// Names that are not valid UTF-8 (Shift_JIS from old archives and shares)
// come back from Qt with U+FFFD in them; the path given on is the file's.
TEST(FileNames, APathQtShowsNamesTheFileByItsBytes) {
  const std::string dir = MakeTempDir();
  const std::string folder = dir + "\x82\xA0 folder", file = folder + "/\x83\x41.txt";
  mkdir(folder.c_str(), 0755);
  WriteFile(file, "x");
  // Two names that read alike: neither is guessed.
  WriteFile(dir + "\x82x", "1");
  WriteFile(dir + "\x83x", "2");
  struct Case {
    std::string bytes, expected;
  };
  const Case cases[] = {
      {file, file},
      {folder, folder},
      {dir + "\x82x", dir + "\xEF\xBF\xBDx"},
      {dir + "plain.txt", dir + "plain.txt"},
  };
  for (const Case& c : cases) {
    const QString shown = QString::fromUtf8(c.bytes.data(), static_cast<qsizetype>(c.bytes.size()));
    EXPECT_EQ(FileSystemPath(shown), c.expected) << c.bytes;
  }
  // Qt could not remove these names with the temp folder.
  for (const std::string& name : {file, dir + "\x82x", dir + "\x83x"}) unlink(name.c_str());
  rmdir(folder.c_str());
}
