// Reading and replacing the program's data files: the record of what files
// held, the reader of a start's page files and the all-or-nothing save batch.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Classes.h"

// What files held when this process read them or last wrote them.
//
// A save of the same bytes is recognised from one stat, without reading the
// file again: TStringList::LoadFromFile and TPageFileReader note their reads
// here, and a TAtomicSaveBatch made with the record asks it. A note costs as
// much memory as the file (a few megabytes for the largest layouts).
//
// A note is taken only when the size read is the size the file had when
// opened, so the bytes are the file's whole content in that state. It
// stands for the file without a look at it only while the file's identity
// and times are exactly those seen at the read, and only when the file had
// been left alone for more than SettledSeconds before it was read: a change
// made within the same timestamp tick as the read could otherwise keep the
// times unchanged. The bytes themselves are kept whatever happens to the
// file, as what this process last knew it to hold, until it writes the file
// again: they tell a file that was changed behind its back.
class TFileRecord {
 public:
  TFileRecord();

  // A file's identity and times as stat tells them when it is opened.
  struct TStamp {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedSeconds = 0;
    long ModifiedNanoseconds = 0;
    std::int64_t ChangedSeconds = 0;
    long ChangedNanoseconds = 0;
    bool operator==(const TStamp&) const = default;
  };
  static constexpr int SettledSeconds = 2;

  // Notes that the regular file at path, in the state stamp, held bytes. A
  // file changed too recently to be trusted without a look is noted too, as
  // what it held, but the note does not stand for it.
  void Remember(const std::string& path, const TStamp& stamp, std::string bytes);
  void Remember(const std::string& path, const TStamp& stamp, std::shared_ptr<const std::string> bytes);
  // Whether the file is known, without reading it, to hold exactly the
  // lines, each followed by CR LF: the note stands for the file and holds
  // those bytes. A note whose file changed since no longer stands for it.
  bool KnownToHold(const std::string& path, const TStringList& lines);
  // Whether the lines, each followed by CR LF, are exactly what the file
  // held when this process last read it or wrote it; the file is not looked
  // at. False for a file it never read nor wrote.
  bool LastHeld(const std::string& path, const TStringList& lines) const;
  // Whether the file now holds other bytes than this process last read from
  // it or wrote to it: it was changed behind its back. A file that is not
  // there (or no regular file) holds nothing to lose: false. Of a file it
  // never read nor wrote, whether it was changed since the record was made.
  bool ChangedBehind(const std::string& path) const;
  // Takes what the file holds now as what this process knows it to hold (a
  // copy of it was kept elsewhere).
  void TakeAsKnown(const std::string& path);
  // This process wrote bytes to the file (it replaced it whole).
  void Wrote(const std::string& path, std::string bytes);
  // This process replaced or removed the file, with bytes it does not know.
  void Forget(const std::string& path);
  // Takes over every note of other; they replace those of the same files.
  void Take(TFileRecord&& other);
  int Count() const { return static_cast<int>(notes_.size()); }

 private:
  struct Note {
    TStamp stamp;
    bool stands = false;  // the stamp tells whether the file still holds the bytes
    std::shared_ptr<const std::string> bytes;  // never null
  };
  std::unordered_map<std::string, Note> notes_;
  std::int64_t madeAt_;  // seconds since the epoch
};

// Loads the page files of a start, reading them ahead on a thread of its own
// while it lives, from the last one backwards: a Load of one of them takes
// the lines already read, waits for them when that file is being read just
// then, and otherwise reads the file itself. A start that loads hundreds of
// page files in order so gets the later ones split on the other processor.
// A read ahead that failed is made again by the Load. A short list is not
// read ahead. The destructor stops the thread and waits for it.
class TPageFileReader {
 public:
  // Every Load notes what its file held in record, which must outlive the
  // reader.
  TPageFileReader(std::vector<std::string> paths, TFileRecord& record);
  ~TPageFileReader();
  TPageFileReader(const TPageFileReader&) = delete;
  TPageFileReader& operator=(const TPageFileReader&) = delete;

  // Loads path into lines as TStringList::LoadFromFile(path, record) does,
  // raising EFOpenError likewise. Only the thread that made the reader takes
  // what was read ahead and notes in record; on any other thread Load reads
  // the file itself as TStringList::LoadFromFile(path) does.
  void Load(const std::string& path, TStringList& lines);

 private:
  struct State;
  std::unique_ptr<State> state_;
  TFileRecord& record_;
};

// Replaces a set of files all or nothing: a failure, a crash, a kill or a
// power cut leaves either every file of the set as it was or every file as
// the batch meant to write it.
//
// Stage writes a file's lines (as TStringList::SaveToFile would) to a
// temporary file beside it, unless the file holds exactly those bytes
// already (known from the record of files read, when the batch was made
// with one, or else read). A symbolic link stays a link: the temporary lies
// beside the link's final target and replaces that. Stage raises
// EFCreateError, and the file is not staged, when it cannot be replaced: a
// read-only file (no write bit, or one we may not write), a folder or
// another file that is not a regular one, a link that leads nowhere or to
// no regular file, or a temporary that cannot be written. Every file of a
// batch lies in one folder (links may lead elsewhere).
//
// Commit flushes every staged file to disk at once, puts a commit record in
// the folder (when more than one file is staged), renames the temporaries
// over their targets in the order staged, flushes the folders and removes
// the record. Once the record is in place the batch is committed: a start
// after a crash finishes it with FinishCommitted. Commit raises
// EFCreateError when it fails; before the record is in place nothing is
// replaced, after it the record stays for the next start to finish.
//
// A batch destroyed uncommitted removes its temporaries, so a failed Stage
// followed by the end of the batch replaces nothing. A replaced file keeps
// its mode bits; a new one gets 0644.
class TAtomicSaveBatch {
 public:
  TAtomicSaveBatch() = default;
  // Asks record whether a file holds the lines already, and tells it of
  // every file that Commit replaces. record must outlive the batch.
  explicit TAtomicSaveBatch(TFileRecord& record) : record_(&record) {}
  ~TAtomicSaveBatch();
  TAtomicSaveBatch(const TAtomicSaveBatch&) = delete;
  TAtomicSaveBatch& operator=(const TAtomicSaveBatch&) = delete;

  void Stage(const std::string& path, const TStringList& lines);
  void Commit();
  int Staged() const { return static_cast<int>(files_.size()); }
  // The files staged so far, in order, as they were given to Stage.
  std::vector<std::string> Targets() const;

  // At start-up, before RemoveLeftovers: finishes the batch whose commit
  // record a crash or a kill left in folder, renaming each temporary file
  // that is still there over its target, and removes the record. A record
  // that is not exactly as a batch writes it, or that names a target which
  // is neither a file of folder whose name ends in suffix nor the final
  // target of such a link, is removed without any rename; RemoveLeftovers
  // then removes its temporaries.
  static void FinishCommitted(const std::string& folder, const std::string& suffix);
  // Removes the temporary files that a batch interrupted by a crash or a
  // kill before its commit left in folder, for targets whose names end in
  // suffix, and beside the final targets of the links among them.
  static void RemoveLeftovers(const std::string& folder, const std::string& suffix);

 private:
  struct File {
    std::string path;       // as staged
    std::string target;     // what the temporary replaces: path, or a link's final target
    std::string temporary;  // beside target
    std::string bytes;      // what the temporary holds
  };
  TFileRecord* record_ = nullptr;
  std::vector<File> files_;
};
