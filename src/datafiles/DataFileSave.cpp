#include "datafiles/DataFileSave.h"

#include "SysUtils.h"

void TDataFileSave::Stage(const std::string& path, const TStringList& lines) {
  if (which_ == ChangedFiles && record_.LastHeld(path, lines)) return;
  const int before = batch_.Staged();
  batch_.Stage(path, lines);
  // Only a file about to be replaced needs a look: one that holds the lines
  // already, whoever wrote them, loses nothing.
  if (batch_.Staged() > before && record_.ChangedBehind(path)) changedBehind_.push_back(path);
}

void TDataFileSave::Commit() {
  if (!changedBehind_.empty()) {
    const std::string folder = ExtractFilePath(changedBehind_.front());
    const std::string name = keptIn_.empty() ? NewBackupFolderName(folder) : keptIn_;
    if (!CreateDir(folder + name) && !DirectoryExists(folder + name)) throw EFCreateError("Cannot create the folder \"" + folder + name + "\".");
    for (const std::string& path : changedBehind_) {
      if (!CopyFileTo(path, folder + name + "/" + ExtractFileName(path)))
        throw EFCreateError("Cannot keep a copy of \"" + path + "\".");
      // The copy is safe: a save that fails now and is tried again keeps
      // no second one.
      record_.TakeAsKnown(path);
    }
    keptIn_ = name;
    changedBehind_.clear();
  }
  batch_.Commit();
}

std::string NewBackupFolderName(const std::string& folder) {
  const std::string base = "backup-" + FormatNow("yyyymmdd-hhnnss");
  std::string name = base;
  for (int k = 2; DirectoryExists(folder + name) || FileExists(folder + name); ++k) name = base + "-" + IntToStr(k);
  return name;
}

std::string KeptBehindMessage(const std::string& backupFolder) {
  return "データファイルがこのソフトの外で書き換えられていました。\n書き換えられたファイルを " + backupFolder +
         " に残してから保存しました。";
}
