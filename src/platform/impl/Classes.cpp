#include "Classes.h"

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "KnownFiles.h"
#include "RegularFiles.h"
#include "SysUtils.h"

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_) owner_->owned_.push_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (owner_) owner_->RemoveOwned(this);
}

void TComponent::DestroyComponents() {
  // Newest first, so a component never outlives one made after it with the
  // same owner (menu items before their menus, controls before the form).
  while (!owned_.empty()) {
    TComponent* c = owned_.back();
    owned_.pop_back();
    c->owner_ = nullptr;
    delete c;
  }
}

void TComponent::RemoveOwned(TComponent* c) {
  auto it = std::find(owned_.begin(), owned_.end(), c);
  if (it != owned_.end()) owned_.erase(it);
}

const std::string& TStringList::Get(int i) const {
  static const std::string empty;
  if (i < 0 || i >= Count()) return empty;
  return lines_[static_cast<size_t>(i)];
}

void TStringList::Put(int i, const std::string& s) {
  if (i < 0 || i >= Count()) return;
  lines_[static_cast<size_t>(i)] = s;
}

int TStringList::Add(const std::string& s) {
  lines_.push_back(s);
  return Count() - 1;
}

void TStringList::Insert(int i, const std::string& s) {
  i = std::clamp(i, 0, Count());
  lines_.insert(lines_.begin() + i, s);
}

void TStringList::Delete(int i) {
  if (i < 0 || i >= Count()) return;
  lines_.erase(lines_.begin() + i);
}

std::string TStringList::Text() const {
  std::string text;
  size_t size = 0;
  for (const auto& line : lines_) size += line.size() + 2;
  text.reserve(size);
  for (const auto& line : lines_) {
    text += line;
    text += "\r\n";
  }
  return text;
}

void TStringList::SetText(const std::string& text) {
  lines_.clear();
  const char* start = text.data();
  const char* const end = start + text.size();
  // Page files hold thousands of short lines: the breaks are found with
  // memchr, and the list is allocated once for the LF-ended lines.
  auto find = [](const char* from, const char* to, char c) {
    return static_cast<const char*>(std::memchr(from, c, static_cast<size_t>(to - from)));
  };
  size_t lineFeeds = 0;
  for (const char* p = start; (p = find(p, end, '\n')); ++p) ++lineFeeds;
  lines_.reserve(lineFeeds + 1);
  while (start < end) {
    const char* lf = find(start, end, '\n');
    const char* stop = lf ? lf : end;
    // A CR ends a line of its own, unless an LF follows it (CR LF).
    bool endedByCrLf = false;
    for (const char* cr; !endedByCrLf && (cr = find(start, stop, '\r'));) {
      lines_.emplace_back(start, cr);
      start = cr + 1;
      endedByCrLf = start == lf;
    }
    if (endedByCrLf) {
      start = lf + 1;
    } else if (lf) {
      lines_.emplace_back(start, lf);
      start = lf + 1;
    } else {
      if (start < end) lines_.emplace_back(start, end);
      break;
    }
  }
}

void TStringList::LoadFromFile(const std::string& path) {
  struct stat st;
  int fd = files::OpenRegularFile(path, &st);
  if (fd < 0) throw EFOpenError("Cannot open file \"" + path + "\".");
  bool ok = true;
  std::string bytes;
  bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  while (ok) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  if (!ok) throw EFOpenError("Cannot read file \"" + path + "\".");
  // Every line list read from a file leaves a copy of the file's bytes with
  // knownfiles, beside the file's identity and times, for the life of the
  // process or until this process writes the file: the close then knows a
  // data file that still holds what it would write from one stat, without
  // reading it again. The copy costs as much memory as the data files (a
  // few megabytes for the largest layouts). It is taken only when the size
  // read is the size the file had when opened, so the bytes are the file's
  // whole content in that state.
  if (static_cast<off_t>(bytes.size()) == st.st_size) knownfiles::Remember(path, st, bytes);
  SetText(bytes);
}

void TStringList::SaveToFile(const std::string& path) const {
  knownfiles::Forget(path);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw EFCreateError("Cannot create file \"" + path + "\".");
  std::string text = Text();
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  if (!out) throw EFCreateError("Cannot write file \"" + path + "\".");
}
