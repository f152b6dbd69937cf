/*
 * Remembers for each path the bytes last read or written, along with the file's stamp, so that
 * later questions about the file can often be settled without reading it. A note's stands flag
 * tells whether an equal stamp proves equal contents; where it does not, ChangedBehind falls back
 * on the size and then the bytes.
 */
#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "Files.h"
#include "RegularFiles.h"
#include "TextFiles.h"
#include "World.h"

namespace {

std::int64_t NowSeconds() {
  return platform::TheWorld().Now();
}

// A file changed less than SettledSeconds before it was read may change
// again without its times showing it.
bool Settled(const TFileRecord::TStamp& stamp) {
  const std::int64_t latest = std::max(stamp.ChangedSeconds, stamp.ModifiedSeconds);
  // With a SettledSeconds of 2, a file last changed at 100 counts as settled from 103 on.
  return latest + TFileRecord::SettledSeconds < NowSeconds();
}

}  // namespace

// The time of making is the yardstick for paths that have no note.
TFileRecord::TFileRecord() : madeAt_(NowSeconds()) {}

void TFileRecord::Remember(const std::string& path, const TStamp& stamp, std::string bytes) {
  Remember(path, stamp, std::make_shared<const std::string>(std::move(bytes)));
}

void TFileRecord::Remember(const std::string& path, const TStamp& stamp, std::shared_ptr<const std::string> bytes) {
  Note& note = notes_[path];
  note.stamp = stamp;
  note.bytes = std::move(bytes);
  note.stands = Settled(stamp);
}

// False means only "not known", not "different". The file is never read here, and a stamp that
// differs once disqualifies the note until the path is remembered anew.
bool TFileRecord::KnownToHold(const std::string& path, const TStringList& lines) {
  auto it = notes_.find(path);
  if (it == notes_.end() || !it->second.stands) return false;
  Note& note = it->second;
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !(textfiles::StampOf(st) == note.stamp)) {
    note.stands = false;
    return false;
  }
  return lines.HasText(*note.bytes);
}

// Answers from the note alone, without looking at the disk.
bool TFileRecord::LastHeld(const std::string& path, const TStringList& lines) const {
  auto it = notes_.find(path);
  if (it == notes_.end()) return false;
  const Note& note = it->second;
  return lines.HasText(*note.bytes);
}

// A missing file, or one that is not regular, does not count as changed. The cheap tests come
// first; a file rewritten with the same bytes passes them all and is found unchanged.
bool TFileRecord::ChangedBehind(const std::string& path) const {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  auto it = notes_.find(path);
  if (it == notes_.end()) return st.st_mtim.tv_sec > madeAt_;
  const Note& note = it->second;
  if (note.stands && textfiles::StampOf(st) == note.stamp) return false;
  if (static_cast<size_t>(st.st_size) != note.bytes->size()) return true;
  std::string bytes;
  // One byte more than expected tells a file that grew meanwhile.
  if (!files::ReadRegularFile(path, bytes, note.bytes->size() + 1)) return true;
  return bytes != *note.bytes;
}

// A failed read drops the old note too, so no outdated bytes linger.
void TFileRecord::TakeAsKnown(const std::string& path) {
  std::string bytes;
  struct stat st;
  if (!files::ReadRegularFile(path, bytes, TStringList::MaxFileBytes, &st)) {
    Forget(path);
    return;
  }
  Remember(path, textfiles::StampOf(st), std::move(bytes));
}

void TFileRecord::Wrote(const std::string& path, std::string bytes) {
  Note& note = notes_[path];
  // A file just written is not settled: its stamp stands for nothing yet.
  note.stands = false;
  note.bytes = std::make_shared<const std::string>(std::move(bytes));
}

void TFileRecord::Forget(const std::string& path) { notes_.erase(path); }

// The notes move over whole, path and bytes, without being copied.
void TFileRecord::Take(TFileRecord&& other) {
  while (!other.notes_.empty()) {
    auto note = other.notes_.extract(other.notes_.begin());
    // Inserting a node whose key is already there would leave the old note in place; erasing first
    // lets the incoming one win.
    notes_.erase(note.key());
    notes_.insert(std::move(note));
  }
}
