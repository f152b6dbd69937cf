#include "KnownFiles.h"

#include <time.h>

#include <cstring>
#include <unordered_map>
#include <utility>

#include "Classes.h"

namespace {

struct Entry {
  dev_t device;
  ino_t inode;
  off_t size;
  struct timespec modified;
  struct timespec changed;
  std::string bytes;
  std::uint32_t id;
};

// A file changed less than this long before it was read may change again
// without its times showing it.
constexpr time_t SettledSeconds = 2;

std::unordered_map<std::string, Entry>& Entries() {
  static auto* entries = new std::unordered_map<std::string, Entry>;
  return *entries;
}

// Whether bytes are the lines with CR LF after each, compared in place:
// the close checks hundreds of pages of short lines, and most of them match.
bool HoldsLines(const std::string& bytes, const TStringList& lines) {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string& line = lines.Get(i);
    const size_t n = line.size();
    if (static_cast<size_t>(end - at) < n + 2 || std::memcmp(at, line.data(), n) != 0) return false;
    at += n;
    if (at[0] != '\r' || at[1] != '\n') return false;
    at += 2;
  }
  return at == end;
}

bool Same(const struct timespec& a, const struct timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool Settled(const struct stat& st) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const struct timespec& latest = st.st_ctim.tv_sec > st.st_mtim.tv_sec ? st.st_ctim : st.st_mtim;
  return latest.tv_sec + SettledSeconds < now.tv_sec;
}

}  // namespace

namespace knownfiles {

std::uint32_t Remember(const std::string& path, const struct stat& st, std::string bytes) {
  static std::uint32_t lastId = 0;
  if (!S_ISREG(st.st_mode) || !Settled(st)) {
    Forget(path);
    return 0;
  }
  // Numbers run out only after four billion reads; later records get none,
  // and their lines are compared.
  const std::uint32_t id = lastId == UINT32_MAX ? 0 : ++lastId;
  Entries()[path] = Entry{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, std::move(bytes), id};
  return id;
}

bool KnownToHold(const std::string& path, const TStringList& lines) {
  auto it = Entries().find(path);
  if (it == Entries().end()) return false;
  const Entry& e = it->second;
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || st.st_dev != e.device || st.st_ino != e.inode || st.st_size != e.size ||
      !Same(st.st_mtim, e.modified) || !Same(st.st_ctim, e.changed)) {
    Entries().erase(it);
    return false;
  }
  return (lines.readId_ != 0 && lines.readId_ == e.id) || HoldsLines(e.bytes, lines);
}

void Forget(const std::string& path) { Entries().erase(path); }

}  // namespace knownfiles
