// Reading a text file into lines, the one way every load does it.
// Platform-internal.
#pragma once

#include "Internal.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Classes.h"
#include "Files.h"

namespace textfiles {

struct ReadLines {
  bool opened = false;  // false: missing, unreadable, or no regular file
  bool readAll = false; // every read succeeded, up to the end of the file
  // The file holds more than TStringList::MaxFileBytes or a line longer
  // than TStringList::MaxLineBytes: nothing is split, readAll is false.
  bool beyondLimits = false;
  struct stat status {};  // the file's status as it was opened
  std::string bytes;    // the file's bytes as read
  bool asWritten = false; // the bytes are the lines, each followed by CR LF
  std::vector<std::string> lines;
  // With Split::Starts, for a file as written: where each line starts in
  // bytes (lines stays empty). A file of other line breaks is split into lines.
  std::vector<std::uint32_t> starts;
};

enum class Split { Lines, Starts };

// Splits text at CR LF, a lone CR or a lone LF, with no extra line for a
// final break. True when text is exactly the lines, each followed by CR LF,
// as TStringList writes them.
bool SplitLines(const std::string& text, std::vector<std::string>& lines);
// As above, but stops at the first line longer than lineLimit bytes: then
// tooLong is set and the result is false. lines holds what was split so far.
bool SplitLines(const std::string& text, std::vector<std::string>& lines, std::size_t lineLimit, bool& tooLong);

// Opens path as files::OpenRegularFile does, reads it to its end and splits
// it. Lines are split only when the whole file was read. A file larger than
// TStringList::MaxFileBytes by its size when opened is not read at all; one
// that grew past it since is read no further than one byte beyond it.
// Where each line of text starts, for a text of lines each followed by CR
// LF: the lines SplitLines gives are then [start, the next CR). False, with
// starts empty, for any other text or a line longer than lineLimit (tooLong).
bool LineStarts(const std::string& text, std::vector<std::uint32_t>& starts, std::size_t lineLimit, bool& tooLong);

ReadLines Read(const std::string& path, Split split = Split::Lines);

// The file's identity and times, as a record of files read keeps them.
TFileRecord::TStamp StampOf(const struct stat& st);

}  // namespace textfiles
