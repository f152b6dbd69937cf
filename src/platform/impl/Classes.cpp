#include "Classes.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "Files.h"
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

// Every line of packed text ends in CR LF, so a line runs to the first CR.
std::string_view TStringList::View(int i) const {
  if (i < 0 || i >= Count()) return {};
  if (!packedText_) return lines_[static_cast<size_t>(i)];
  const std::string& text = *packedText_;
  const size_t start = packedStarts_[static_cast<size_t>(i)];
  return std::string_view(text.data() + start, text.find('\r', start) - start);
}

void TStringList::Unpack() const {
  if (!packedText_) return;
  std::vector<std::string> lines;
  lines.reserve(packedStarts_.size());
  for (int i = 0; i < Count(); ++i) lines.emplace_back(View(i));
  lines_ = std::move(lines);
  DropPacked();
}

void TStringList::DropPacked() const {
  packedText_.reset();
  std::vector<std::uint32_t>().swap(packedStarts_);
}

const std::string& TStringList::Get(int i) const {
  static const std::string empty;
  if (i < 0 || i >= Count()) return empty;
  Unpack();
  return lines_[static_cast<size_t>(i)];
}

void TStringList::Changed() {
  static std::atomic<std::uint64_t> versions{0};
  version_ = ++versions;
}

void TStringList::Put(int i, const std::string& s) {
  if (i < 0 || i >= Count()) return;
  // Putting back the same text leaves the list as read.
  if (View(i) == s) return;
  Unpack();
  lines_[static_cast<size_t>(i)] = s;
  Changed();
}

int TStringList::Add(const std::string& s) {
  Unpack();
  lines_.push_back(s);
  Changed();
  return Count() - 1;
}

void TStringList::Insert(int i, const std::string& s) {
  Unpack();
  i = std::clamp(i, 0, Count());
  lines_.insert(lines_.begin() + i, s);
  Changed();
}

void TStringList::Delete(int i) {
  if (i < 0 || i >= Count()) return;
  Unpack();
  lines_.erase(lines_.begin() + i);
  Changed();
}

void TStringList::Assign(const TStringList& other) {
  if (&other == this) return;
  lines_ = other.lines_;
  packedText_ = other.packedText_;
  packedStarts_ = other.packedStarts_;
  version_ = other.version_;
}

bool TStringList::HasText(const std::string& text) const {
  if (packedText_) return packedText_.get() == &text || *packedText_ == text;
  // Compared in place: most pages at a close match their files.
  const char* at = text.data();
  const char* const end = at + text.size();
  for (const std::string& line : lines_) {
    const size_t n = line.size();
    if (static_cast<size_t>(end - at) < n + 2 || std::memcmp(at, line.data(), n) != 0) return false;
    at += n;
    if (at[0] != '\r' || at[1] != '\n') return false;
    at += 2;
  }
  return at == end;
}

bool TStringList::operator==(const TStringList& other) const {
  if (Count() != other.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (View(i) != other.View(i)) return false;
  return true;
}

std::string TStringList::Text() const {
  // Packed lines are the text already.
  if (packedText_) return *packedText_;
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
  DropPacked();
  textfiles::SplitLines(text, lines_);
  Changed();
}

namespace {

// The file's lines, or EFOpenError.
textfiles::ReadLines ReadOrRaise(const std::string& path, textfiles::Split split = textfiles::Split::Lines) {
  textfiles::ReadLines lines = textfiles::Read(path, split);
  if (!lines.opened) throw EFOpenError("Cannot open file \"" + path + "\".");
  if (lines.beyondLimits) throw EFOpenError("File \"" + path + "\" is too large or has too long a line.");
  if (!lines.readAll) throw EFOpenError("Cannot read file \"" + path + "\".");
  return lines;
}

}  // namespace

void TStringList::LoadFromFile(const std::string& path) {
  lines_ = std::move(ReadOrRaise(path).lines);
  DropPacked();
  Changed();
}

void TStringList::LoadFromFile(const std::string& path, TFileRecord& record) {
  textfiles::ReadLines lines = ReadOrRaise(path, textfiles::Split::Starts);
  auto bytes = std::make_shared<const std::string>(std::move(lines.bytes));
  lines_ = std::move(lines.lines);
  DropPacked();
  if (lines.asWritten) {
    std::vector<std::string>().swap(lines_);
    packedText_ = bytes;
    packedStarts_ = std::move(lines.starts);
  }
  Changed();
  // Lines of a file written as this list writes it keep the very bytes the
  // record notes, and are found equal to them at once while untouched.
  if (static_cast<off_t>(bytes->size()) == lines.status.st_size)
    record.Remember(path, textfiles::StampOf(lines.status), bytes);
}

// No record of files read (TFileRecord) is told: it notes only files left
// alone for seconds, so a write here changes the times that its note holds.
void TStringList::SaveToFile(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw EFCreateError("Cannot create file \"" + path + "\".");
  std::string text = Text();
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  if (!out) throw EFCreateError("Cannot write file \"" + path + "\".");
}
