// One save of data files, all or nothing, that keeps what it would lose.
#pragma once

#include <string>
#include <vector>

#include "Classes.h"
#include "Files.h"

// Stages data files into one TAtomicSaveBatch and commits them. A file that
// the save replaces and whose bytes on disk are no longer what this run read
// from it or last wrote to it (a hand edit while the program runs, another
// copy of the program on a shared folder) is first copied into a new backup
// folder beside it: nothing is merged, and nothing is lost.
//
// A save of the changes only (made at a quiet moment) passes over every file
// whose lines are still what this run last read from it or wrote to it,
// without looking at the disk: a change to nothing writes nothing, and the
// cost of a save is that of comparing lines in memory. The close saves every
// file that differs from what is on disk.
class TDataFileSave {
 public:
  enum TWhich { EveryFile, ChangedFiles };
  // record must outlive the save.
  TDataFileSave(TFileRecord& record, TWhich which) : record_(record), which_(which), batch_(record) {}

  // Raises EFCreateError as TAtomicSaveBatch::Stage does.
  void Stage(const std::string& path, const TStringList& lines);
  // Keeps the files changed behind the program's back, then commits. Raises
  // EFCreateError when a file cannot be kept (nothing is replaced then) or
  // the batch cannot be committed.
  void Commit();

  // Whether the save has anything to replace.
  bool Empty() const { return batch_.Staged() == 0; }
  // The name of the backup folder that received the files changed behind
  // the program's back, once Commit has kept them; empty when there were none.
  const std::string& KeptIn() const { return keptIn_; }
  // Keeps them in this backup folder, made by an earlier save of the same
  // moment, rather than in a new one.
  void KeepIn(const std::string& backupFolder) { keptIn_ = backupFolder; }

 private:
  TFileRecord& record_;
  TWhich which_;
  TAtomicSaveBatch batch_;
  std::vector<std::string> changedBehind_;
  std::string keptIn_;
};

// The name of a backup folder in folder that is not there yet:
// "backup-yyyymmdd-hhnnss", or with "-2", "-3"... after it when a folder of
// that name is there already.
std::string NewBackupFolderName(const std::string& folder);

// The message that tells the user where the files changed behind the
// program's back were kept.
std::string KeptBehindMessage(const std::string& backupFolder);
