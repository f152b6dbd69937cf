// Reading a text file into lines, the one way every load does it.
// Platform-internal.
#pragma once

#include "Internal.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "Classes.h"

namespace textfiles {

struct ReadLines {
  bool opened = false;  // false: missing, unreadable, or no regular file
  bool readAll = false; // every read succeeded, up to the end of the file
  struct stat status {};  // the file's status as it was opened
  std::string bytes;    // the file's bytes as read
  bool asWritten = false; // the bytes are the lines, each followed by CR LF
  std::vector<std::string> lines;
};

// Splits text at CR LF, a lone CR or a lone LF, with no extra line for a
// final break. True when text is exactly the lines, each followed by CR LF,
// as TStringList writes them.
bool SplitLines(const std::string& text, std::vector<std::string>& lines);

// Opens path as files::OpenRegularFile does, reads it to its end and splits
// it. Lines are split only when the whole file was read.
ReadLines Read(const std::string& path);

// The file's identity and times, as a record of files read keeps them.
TFileRecord::TStamp StampOf(const struct stat& st);

}  // namespace textfiles
