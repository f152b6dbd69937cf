#include "TextFiles.h"

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "Classes.h"
#include "Files.h"
#include "RegularFiles.h"

namespace {

// Line breaks are looked for a word at a time: page files hold thousands of
// lines of a dozen bytes, too short for a memchr call per line to pay off.
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

std::uint64_t Word(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Nonzero when some byte of w is zero (used only as a yes or no).
std::uint64_t AnyZeroByte(std::uint64_t w) { return (w - kOnes) & ~w & kHighs; }

// The high bit of each byte of w that is zero, and of no other byte.
std::uint64_t ZeroBytes(std::uint64_t w) {
  const std::uint64_t low7 = ~kHighs;
  return ~(((w & low7) + low7) | w | low7);
}

size_t CountLineFeeds(const char* p, const char* end) {
  size_t count = 0;
  // Each LF leaves a 1 in its byte; the multiplication adds the bytes up
  // into the top one.
  for (; end - p >= 8; p += 8) count += static_cast<size_t>(((ZeroBytes(Word(p) ^ ('\n' * kOnes)) >> 7) * kOnes) >> 56);
  for (; p < end; ++p) count += *p == '\n';
  return count;
}

// The first CR or LF in [p, end), or end.
const char* NextBreak(const char* p, const char* end) {
  for (; end - p >= 8; p += 8) {
    const std::uint64_t w = Word(p);
    if (AnyZeroByte(w ^ ('\r' * kOnes)) | AnyZeroByte(w ^ ('\n' * kOnes))) break;
  }
  while (p < end && *p != '\r' && *p != '\n') ++p;
  return p;
}

}  // namespace

namespace textfiles {

bool SplitLines(const std::string& text, std::vector<std::string>& lines) {
  bool tooLong = false;
  return SplitLines(text, lines, static_cast<std::size_t>(-1), tooLong);
}

bool SplitLines(const std::string& text, std::vector<std::string>& lines, std::size_t lineLimit, bool& tooLong) {
  tooLong = false;
  lines.clear();
  const char* start = text.data();
  const char* const end = start + text.size();
  // Allocated once for the LF-ended lines.
  lines.reserve(CountLineFeeds(start, end) + 1);
  bool crLfEnded = true;
  while (start < end) {
    const char* stop = NextBreak(start, end);
    if (static_cast<std::size_t>(stop - start) > lineLimit) {
      tooLong = true;
      return false;
    }
    lines.emplace_back(start, stop);
    if (stop == end) return false;
    // A CR ends a line of its own, unless an LF follows it (CR LF).
    const bool crLf = *stop == '\r' && stop + 1 < end && stop[1] == '\n';
    crLfEnded = crLfEnded && crLf;
    start = stop + (crLf ? 2 : 1);
  }
  return crLfEnded;
}

bool LineStarts(const std::string& text, std::vector<std::uint32_t>& starts, std::size_t lineLimit, bool& tooLong) {
  tooLong = false;
  starts.clear();
  const char* const begin = text.data();
  const char* start = begin;
  const char* const end = start + text.size();
  starts.reserve(CountLineFeeds(start, end));
  while (start < end) {
    const char* stop = NextBreak(start, end);
    if (static_cast<std::size_t>(stop - start) > lineLimit) tooLong = true;
    if (tooLong || stop == end || *stop != '\r' || stop + 1 == end || stop[1] != '\n') {
      std::vector<std::uint32_t>().swap(starts);
      return false;
    }
    starts.push_back(static_cast<std::uint32_t>(start - begin));
    start = stop + 2;
  }
  return true;
}

ReadLines Read(const std::string& path, Split split) {
  ReadLines read;
  const files::RegularFile file(path);
  if (!file.IsOpen()) return read;
  read.opened = true;
  read.status = file.Status();
  constexpr std::size_t kMaxBytes = TStringList::MaxFileBytes;
  if (read.status.st_size > static_cast<off_t>(kMaxBytes)) {
    read.beyondLimits = true;
    return read;
  }
  // One byte more than the limit tells a file that grew past it meanwhile.
  read.readAll = file.Read(0, kMaxBytes + 1, read.bytes);
  if (read.readAll && read.bytes.size() > kMaxBytes) read.beyondLimits = true;
  if (read.readAll && !read.beyondLimits) {
    bool tooLong = false;
    if (split == Split::Starts && read.bytes.size() <= UINT32_MAX)
      read.asWritten = LineStarts(read.bytes, read.starts, TStringList::MaxLineBytes, tooLong);
    if (!read.asWritten && !tooLong)
      read.asWritten = SplitLines(read.bytes, read.lines, TStringList::MaxLineBytes, tooLong);
    read.beyondLimits = tooLong;
  }
  if (read.beyondLimits) {
    read.readAll = false;
    read.asWritten = false;
    std::string().swap(read.bytes);
    std::vector<std::string>().swap(read.lines);
    std::vector<std::uint32_t>().swap(read.starts);
  }
  return read;
}

TFileRecord::TStamp StampOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size),      static_cast<std::int64_t>(st.st_mtim.tv_sec),
          st.st_mtim.tv_nsec,                          static_cast<std::int64_t>(st.st_ctim.tv_sec),
          st.st_ctim.tv_nsec};
}

}  // namespace textfiles

// The loading thread goes through the files from the first, the thread of
// the read-ahead from the last: a file that the read-ahead has not come to
// is read by the loading thread itself, so neither waits for the other but
// at the one file where they meet. The thread loads each file into lines of
// its own and notes it in a record of its own; the loading thread takes both
// over.
struct TPageFileReader::State {
  enum class Stage { Unread, Reading, Read, Taken };
  struct Entry {
    Stage stage = Stage::Unread;
    bool loaded = false;
    TStringList lines;
    TFileRecord record;
  };
  std::thread::id loadingThread = std::this_thread::get_id();
  std::vector<std::string> paths;
  std::vector<Entry> entries;
  std::unordered_map<std::string, size_t> index;
  std::mutex mutex;
  std::condition_variable readOne;
  bool stop = false;
  std::thread worker;

  void Run() {
    for (size_t i = paths.size(); i-- > 0;) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (stop) return;
        if (entries[i].stage != Stage::Unread) continue;
        entries[i].stage = Stage::Reading;
      }
      Entry& entry = entries[i];
      try {
        entry.lines.LoadFromFile(paths[i], entry.record);
        entry.loaded = true;
      } catch (...) {
        // Left to the loading thread, which reads the file again and reports.
      }
      std::lock_guard<std::mutex> lock(mutex);
      entry.stage = Stage::Read;
      readOne.notify_all();
    }
  }

  // The entry of path that was read ahead, taken out (waiting for it when
  // it is under way); null when none lists path, it was not begun, or it
  // was taken already.
  Entry* Take(const std::string& path) {
    auto it = index.find(path);
    if (it == index.end()) return nullptr;
    Entry& entry = entries[it->second];
    std::unique_lock<std::mutex> lock(mutex);
    switch (entry.stage) {
      case Stage::Unread:
        // Not begun: the caller reads it, and the read-ahead passes it over.
        entry.stage = Stage::Taken;
        return nullptr;
      case Stage::Taken:
        return nullptr;
      case Stage::Reading:
        readOne.wait(lock, [&] { return entry.stage == Stage::Read; });
        [[fallthrough]];
      case Stage::Read:
        entry.stage = Stage::Taken;
        return &entry;
    }
    return nullptr;
  }
};

TPageFileReader::TPageFileReader(std::vector<std::string> paths, TFileRecord& record)
    : state_(std::make_unique<State>()), record_(record) {
  // A few files are read sooner than a thread starts.
  constexpr size_t kFewFiles = 16;
  if (paths.size() < kFewFiles) return;
  State& s = *state_;
  s.paths = std::move(paths);
  s.entries.resize(s.paths.size());
  for (size_t i = 0; i < s.paths.size(); ++i) s.index.emplace(s.paths[i], i);
  try {
    s.worker = std::thread([&s] { s.Run(); });
  } catch (const std::system_error&) {
    // No thread: every file is read when it is loaded.
    s.index.clear();
  }
}

TPageFileReader::~TPageFileReader() {
  State& s = *state_;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.stop = true;
  }
  if (s.worker.joinable()) s.worker.join();
}

void TPageFileReader::Load(const std::string& path, TStringList& lines) {
  State& s = *state_;
  // The record belongs to the loading thread as much as the reads made ahead.
  if (std::this_thread::get_id() != s.loadingThread) {
    lines.LoadFromFile(path);
    return;
  }
  State::Entry* entry = s.Take(path);
  // A read made ahead that failed is tried again here, as the file may have
  // changed since.
  if (!entry || !entry->loaded) {
    lines.LoadFromFile(path, record_);
    return;
  }
  lines = std::move(entry->lines);
  record_.Forget(path);
  record_.Take(std::move(entry->record));
}
