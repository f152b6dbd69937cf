// Results by file, each valid for one version of its file, in a cache of
// bounded size. Platform-internal.
#pragma once

#include "Internal.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// What identifies one version of a file within a run: besides its size and
// modification time, which a program may set back, its change time and its
// inode, so that a file written again in place or replaced by another of
// the same size and time is a new version.
struct FileStamp {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  std::int64_t size = 0;
  std::int64_t changedSeconds = 0;
  std::int64_t changedNanoseconds = 0;
  std::uint64_t inode = 0;
  std::uint64_t device = 0;
  bool operator==(const FileStamp&) const = default;

  static FileStamp Of(const struct stat& st) {
    return {st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_size, st.st_ctim.tv_sec, st.st_ctim.tv_nsec,
            st.st_ino, st.st_dev};
  }
};

// Results by path, each valid for one version of its file; a newer version
// replaces the entry, so the cache holds at most one result per path. When
// it holds more than maxEntries results or more than maxBytes (as bytesOf
// counts a result), the least recently used go first, and a result larger
// than maxBytes on its own is not kept at all.
template <typename Value>
class RecentCache {
 public:
  RecentCache(std::size_t maxEntries, std::size_t maxBytes, std::function<std::size_t(const Value&)> bytesOf)
      : maxEntries_(maxEntries), maxBytes_(maxBytes), bytesOf_(std::move(bytesOf)) {}

  // The result for this version of the file, which becomes the most
  // recently used; null when there is none. Valid until the next Put.
  const Value* Find(const std::string& path, const FileStamp& stamp) {
    auto it = byPath_.find(path);
    if (it == byPath_.end() || it->second->stamp != stamp) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return &it->second->value;
  }

  void Put(const std::string& path, const FileStamp& stamp, Value value) {
    Erase(path);
    const std::size_t bytes = bytesOf_(value);
    if (bytes > maxBytes_ || maxEntries_ == 0) return;
    order_.push_front({path, stamp, std::move(value), bytes});
    byPath_[path] = order_.begin();
    bytes_ += bytes;
    while (order_.size() > maxEntries_ || bytes_ > maxBytes_) {
      const std::string oldest = order_.back().path;
      Erase(oldest);
    }
  }

  void Clear() {
    order_.clear();
    byPath_.clear();
    bytes_ = 0;
  }

  std::size_t Count() const { return order_.size(); }
  std::size_t Bytes() const { return bytes_; }
  // The paths held, the most recently used first.
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const Entry& e : order_) paths.push_back(e.path);
    return paths;
  }

 private:
  struct Entry {
    std::string path;
    FileStamp stamp;
    Value value;
    std::size_t bytes;
  };

  void Erase(const std::string& path) {
    auto it = byPath_.find(path);
    if (it == byPath_.end()) return;
    bytes_ -= it->second->bytes;
    order_.erase(it->second);
    byPath_.erase(it);
  }

  std::size_t maxEntries_;
  std::size_t maxBytes_;
  std::function<std::size_t(const Value&)> bytesOf_;
  std::list<Entry> order_;  // the most recently used first
  std::unordered_map<std::string, typename std::list<Entry>::iterator> byPath_;
  std::size_t bytes_ = 0;
};
