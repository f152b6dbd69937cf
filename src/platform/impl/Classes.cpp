#include "Classes.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <utility>

#include "KnownFiles.h"
#include "SysUtils.h"
#include "TextFiles.h"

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
  std::string& line = lines_[static_cast<size_t>(i)];
  // Putting back the same text leaves the list as read.
  if (line == s) return;
  line = s;
  readId_ = 0;
}

int TStringList::Add(const std::string& s) {
  lines_.push_back(s);
  readId_ = 0;
  return Count() - 1;
}

void TStringList::Insert(int i, const std::string& s) {
  i = std::clamp(i, 0, Count());
  lines_.insert(lines_.begin() + i, s);
  readId_ = 0;
}

void TStringList::Delete(int i) {
  if (i < 0 || i >= Count()) return;
  lines_.erase(lines_.begin() + i);
  readId_ = 0;
}

void TStringList::Assign(const TStringList& other) {
  lines_ = other.lines_;
  readId_ = other.readId_;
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
  textfiles::SplitLines(text, lines_);
  readId_ = 0;
}

void TStringList::LoadFromFile(const std::string& path) {
  textfiles::ReadLines lines;
  // A read made ahead that failed is tried again here, as the file may have
  // changed since.
  if (!textfiles::TakeReadAhead(path, lines) || !lines.readAll) lines = textfiles::Read(path);
  if (!lines.opened) throw EFOpenError("Cannot open file \"" + path + "\".");
  if (!lines.readAll) throw EFOpenError("Cannot read file \"" + path + "\".");
  lines_ = std::move(lines.lines);
  readId_ = 0;
  // Every line list read from a file leaves the file's bytes with
  // knownfiles, beside the file's identity and times, for the life of the
  // process or until this process writes the file: the close then knows a
  // data file that still holds what it would write from one stat, without
  // reading it again. The copy costs as much memory as the data files (a
  // few megabytes for the largest layouts). It is taken only when the size
  // read is the size the file had when opened, so the bytes are the file's
  // whole content in that state.
  //
  // Lines of a file written as this list writes it are, while untouched,
  // known to match it by their read alone; those of a file with other line
  // breaks are compared, so that a save writes such a file anew.
  if (static_cast<off_t>(lines.bytes.size()) == lines.status.st_size) {
    const std::uint32_t id = knownfiles::Remember(path, lines.status, std::move(lines.bytes));
    if (lines.asWritten) readId_ = id;
  }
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
