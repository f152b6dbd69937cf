/*
 * Checks the Win32-style mapping calls against what really appears in /dev/shm, listing that
 * directory between the calls. One test takes a named block through creation, a second opening by
 * name, release and reuse of the name, each step building on the state the last one left. The
 * other passes sizes, offsets and handles that must be turned down. Block names carry the process
 * id, so test processes running side by side do not meet in the machine-wide directory.
 */
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "WinApi.h"

namespace {

// The shared memory objects of this machine whose names end with suffix.
std::vector<std::string> ObjectsEndingWith(const std::string& suffix) {
  // A directory that cannot be opened gives an empty list, the same answer as no match.
  std::vector<std::string> found;
  if (DIR* dir = opendir("/dev/shm")) {
    while (const struct dirent* d = readdir(dir)) {
      const std::string name = d->d_name;
      // The size test has to come first: the subtraction is unsigned and would wrap round for a
      // name shorter than the suffix.
      if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        found.push_back(name);
    }
    closedir(dir);
  }
  return found;
}

// A non-null handle does not tell a new block from an existing one, so callers read GetLastError
// right after this call, before another API call can replace it.
HANDLE Create(const std::string& name, DWORD size) {
  return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name.c_str());
}

TEST(SharedMemory, ABlockIsSharedByNameUntilItsLastHandleAndViewAreGone) {
  const std::string name = "block-" + std::to_string(getpid());
  HANDLE first = Create(name, 8192);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  auto* view = static_cast<char*>(MapViewOfFile(first, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  // The view was asked for with length 0, which maps the whole block, so 8191 is the last byte of
  // the 8192.
  EXPECT_EQ(view[8191], 0) << "a new block holds zeros";
  // Written at 4096 on purpose: the second opening below asks for only 100 bytes, and finding this
  // text there proves it got the full block.
  std::strcpy(view + 4096, "shared");

  // One object per user, private to its owner.
  const std::vector<std::string> objects = ObjectsEndingWith("-" + name);
  ASSERT_EQ(objects.size(), 1u);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(objects[0].rfind("pelomira-" + std::to_string(getuid()) + "-", 0), 0u) << objects[0];
  struct stat st {};
  ASSERT_EQ(stat(("/dev/shm/" + objects[0]).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_uid, getuid());

  // Opening the name again finds the same block, at its own size.
  HANDLE second = Create(name, 100);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  auto* again = static_cast<char*>(MapViewOfFile(second, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(again, nullptr);
  // Two different addresses make the next checks meaningful: a byte written through one view and
  // read through the other must travel through shared memory.
  EXPECT_NE(again, view);
  EXPECT_STREQ(again + 4096, "shared");
  again[0] = 'x';
  EXPECT_EQ(view[0], 'x');

  EXPECT_TRUE(UnmapViewOfFile(again));
  EXPECT_TRUE(CloseHandle(second));
  // Both handles are now closed while the first view is still mapped, so that view alone keeps the
  // block and its name.
  EXPECT_TRUE(CloseHandle(first));
  EXPECT_EQ(ObjectsEndingWith("-" + name).size(), 1u) << "a view keeps the block";
  EXPECT_STREQ(view + 4096, "shared");
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_TRUE(ObjectsEndingWith("-" + name).empty()) << "the name is removed with the last use";

  // The name is free again: a new block, with zeros.
  HANDLE fresh = Create(name, 8192);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  auto* clean = static_cast<char*>(MapViewOfFile(fresh, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(clean, nullptr);
  // Offset 4096 is where the old block held its text, so a zero here shows that the old memory did
  // not come back.
  EXPECT_EQ(clean[4096], 0);
  EXPECT_TRUE(UnmapViewOfFile(clean));
  EXPECT_TRUE(CloseHandle(fresh));
  EXPECT_TRUE(ObjectsEndingWith("-" + name).empty());
}

TEST(SharedMemory, WrongRequestsAreRefused) {
  const std::string name = "refused-" + std::to_string(getpid());
  HANDLE file = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(3));
  EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 8, name.c_str()), nullptr) << "no file mappings";
  EXPECT_EQ(Create(name, 0), nullptr) << "a block has a size";
  EXPECT_TRUE(ObjectsEndingWith("-" + name).empty());

  HANDLE block = Create(name, 256);
  ASSERT_NE(block, nullptr);
  // 257 is one byte more than the block's 256, the smallest length that is too long.
  EXPECT_EQ(MapViewOfFile(block, FILE_MAP_WRITE, 0, 0, 257), nullptr) << "a view lies inside its block";
  EXPECT_EQ(MapViewOfFile(block, FILE_MAP_WRITE, 0, 4096, 0), nullptr) << "offsets are multiples of 64 KiB";
  char local = 0;
  EXPECT_FALSE(UnmapViewOfFile(&local));
  EXPECT_TRUE(CloseHandle(block));
  EXPECT_FALSE(CloseHandle(block)) << "a handle closes once";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // The closed handle's value is used again on purpose: it must be recognised as stale by this
  // call too.
  EXPECT_EQ(MapViewOfFile(block, FILE_MAP_WRITE, 0, 0, 0), nullptr);

  // A mutex is no block, and a block no mutex.
  HANDLE mutex = CreateMutexA(nullptr, TRUE, ("mutex-" + name).c_str());
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(MapViewOfFile(mutex, FILE_MAP_WRITE, 0, 0, 0), nullptr);
  HANDLE unnamed = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, nullptr);
  ASSERT_NE(unnamed, nullptr);
  EXPECT_FALSE(ReleaseMutex(unnamed));
  // The mutex was created with TRUE for initial ownership, so this thread holds it and can release
  // it once.
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(CloseHandle(mutex));
  EXPECT_TRUE(CloseHandle(unnamed));
}

}  // namespace
