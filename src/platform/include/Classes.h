// Base classes shared by every control, and the line list.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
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

class TStringList;

// The close's check for unchanged files, which reads a list's read number.
namespace knownfiles {
bool KnownToHold(const std::string& path, const TStringList& lines);
}

// An ordered list of whole text lines (no line holds a line break).
//
// Reading at or beyond the end gives the empty text and replacing there does
// nothing, so callers that walk records of fixed length need no bounds checks.
// LoadFromFile splits at CR LF, a lone CR or a lone LF, with no extra line for
// a final break; SaveToFile writes every line followed by CR LF. Bytes pass
// through unchanged in both directions.
class TStringList : public TObject {
 public:
  int Count() const { return static_cast<int>(lines_.size()); }
  const std::string& Get(int i) const;
  std::string operator[](int i) const { return Get(i); }
  void Put(int i, const std::string& s);
  int Add(const std::string& s);
  void Insert(int i, const std::string& s);
  void Delete(int i);
  void Clear() {
    lines_.clear();
    readId_ = 0;
  }
  void Assign(const TStringList& other);

  // The whole list as one text, every line followed by CR LF.
  std::string Text() const;
  // Replaces the content by the lines of text, split as LoadFromFile does.
  void SetText(const std::string& text);

  // Raises EFOpenError when the file cannot be read or is no regular file (a
  // pipe, socket or device is never opened); the list is then unchanged.
  void LoadFromFile(const std::string& path);
  // Raises EFCreateError when the file cannot be written.
  void SaveToFile(const std::string& path) const;

  bool operator==(const TStringList& other) const { return lines_ == other.lines_; }

 private:
  friend bool knownfiles::KnownToHold(const std::string& path, const TStringList& lines);
  // The read of a file that the lines are, untouched since; 0 once anything
  // changed them. Lets a save of an unchanged page skip comparing its lines.
  // (Declared first, it fills the base's padding: the list keeps its size.)
  std::uint32_t readId_ = 0;
  std::vector<std::string> lines_;
};

// Reads the files named on a thread of its own while it lives, from the last
// one backwards: a TStringList::LoadFromFile of one of them on the loading
// thread takes the lines already read, waits for them when that file is being
// read just then, and otherwise reads the file itself. A start that loads
// hundreds of page files in order so gets the later ones split on the other
// processor. A read ahead that failed is made again by the load. A short list
// is not read ahead. Only one runs at a time; another one made meanwhile
// reads nothing ahead. The destructor stops the thread and waits for it.
class TFileReadAhead {
 public:
  explicit TFileReadAhead(std::vector<std::string> paths);
  ~TFileReadAhead();
  TFileReadAhead(const TFileReadAhead&) = delete;
  TFileReadAhead& operator=(const TFileReadAhead&) = delete;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// Replaces files so that a crash, a kill or a power cut leaves each either
// whole and old or whole and new. Stage writes each file's lines (as
// TStringList::SaveToFile would) to a temporary file beside it, unless the
// file holds exactly those bytes already; Commit
// flushes every staged file to disk at once, renames them over their
// targets in the order staged, and flushes the folders. Both raise
// EFCreateError on failure; files renamed before a failure stay replaced.
// Temporary files that were never committed are removed.
// A replaced file keeps its mode bits; a new one gets 0644. A file that is
// read-only (no write bit, or one we may not write) is not replaced: Stage
// passes it over, and Commit replaces the others and then raises
// EFCreateError naming it.
class TAtomicSaveBatch {
 public:
  TAtomicSaveBatch() = default;
  ~TAtomicSaveBatch();
  TAtomicSaveBatch(const TAtomicSaveBatch&) = delete;
  TAtomicSaveBatch& operator=(const TAtomicSaveBatch&) = delete;

  void Stage(const std::string& path, const TStringList& lines);
  void Commit();
  int Staged() const { return static_cast<int>(files_.size()); }
  // The targets staged so far, in order.
  std::vector<std::string> Targets() const;
  // Removes the temporary files that a batch interrupted by a crash or a
  // kill left in folder, for targets whose names end in suffix.
  static void RemoveLeftovers(const std::string& folder, const std::string& suffix);

 private:
  struct File {
    std::string target;
    std::string temporary;
  };
  std::vector<File> files_;
  std::vector<std::string> readOnly_;
};
