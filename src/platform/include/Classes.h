// Base classes shared by every control, and the line list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TObject;
using TNotifyEvent = std::function<void(TObject* Sender)>;

class TObject {
 public:
  virtual ~TObject() = default;
  int Tag = 0;
};

// A component that owns the components made with it as their owner; they are
// destroyed with it, newest first.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  std::string Name;

 protected:
  // Destroys the owned components now, newest first.
  void DestroyComponents();

 private:
  void RemoveOwned(TComponent* c);
  TComponent* owner_;
  std::vector<TComponent*> owned_;
};

class TFileRecord;

// An ordered list of whole text lines (no line holds a line break).
//
// Reading at or beyond the end gives the empty text and replacing there does
// nothing, so callers that walk records of fixed length need no bounds checks.
// LoadFromFile splits at CR LF, a lone CR or a lone LF, with no extra line for
// a final break; SaveToFile writes every line followed by CR LF. Bytes pass
// through unchanged in both directions.
//
// Lines loaded from a file written as SaveToFile writes it stay in the
// file's own bytes, shared with the record of files read, until a call needs
// them as strings: a start loads hundreds of thousands of lines that mostly
// are never shown, and a string each cost several times the file's size.
// Count, View, Text, Assign and a Put of a line's own text keep them so.
class TStringList : public TObject {
 public:
  int Count() const { return static_cast<int>(packedText_ ? packedStarts_.size() : lines_.size()); }
  // Line i without making the lines strings; valid until the list changes.
  std::string_view View(int i) const;
  const std::string& Get(int i) const;
  std::string operator[](int i) const { return Get(i); }
  void Put(int i, const std::string& s);
  int Add(const std::string& s);
  void Insert(int i, const std::string& s);
  void Delete(int i);
  void Clear() {
    lines_.clear();
    DropPacked();
    Changed();
  }
  void Assign(const TStringList& other);

  // The whole list as one text, every line followed by CR LF.
  std::string Text() const;
  // Replaces the content by the lines of text, split as LoadFromFile does.
  void SetText(const std::string& text);

  // The most a data file may hold, and the longest line in it. The program
  // writes nothing near either: a file beyond them is damaged, and reading
  // it would cost seconds and gigabytes at every start.
  static constexpr std::size_t MaxFileBytes = std::size_t{64} << 20;
  static constexpr std::size_t MaxLineBytes = std::size_t{64} << 10;

  // Raises EFOpenError when the file cannot be read, is no regular file (a
  // pipe, socket or device is never opened), holds more than MaxFileBytes
  // (seen from its size before anything is read) or has a line longer than
  // MaxLineBytes; the list is then unchanged.
  void LoadFromFile(const std::string& path);
  // Loads as above and notes in record what the file held.
  void LoadFromFile(const std::string& path, TFileRecord& record);
  // Raises EFCreateError when the file cannot be written.
  void SaveToFile(const std::string& path) const;

  // Whether Text() would give exactly text, found without making it. Lines
  // still in the bytes of the file they were read from, and text those very
  // bytes (as a TFileRecord keeps them), are found equal at once: a close
  // asks so of hundreds of pages that nobody changed.
  bool HasText(const std::string& text) const;

  bool operator==(const TStringList& other) const;

  // A number that every change of the lines renews, never the same for two
  // different contents of any lists in this run (0 for every new, empty
  // list; Assign hands it over with the lines). Who keeps something made
  // from the lines knows by it, without reading them, that they are as
  // they were.
  std::uint64_t Version() const { return version_; }

 private:
  void Changed();
  void Unpack() const;
  void DropPacked() const;
  // Either the lines as strings, or (packedText_ set) the bytes of a file of
  // CR LF ended lines and where each line starts in them.
  mutable std::vector<std::string> lines_;
  mutable std::shared_ptr<const std::string> packedText_;
  mutable std::vector<std::uint32_t> packedStarts_;
  std::uint64_t version_ = 0;
};
