// The commit record of a save batch: the list of temporary files that are to
// replace their targets, written before the first of them is renamed.
// Platform-internal.
//
// Once the record is in place the batch is committed: a start that finds it
// after a crash renames what is left to rename, and one that finds none
// removes the temporary files instead. Its bytes are read back only at
// start-up, and anyone who can write the data folder can put other bytes
// there, so the reader takes exactly the form the writer makes and nothing
// else:
//
//   "Pelomira commit 1\n"
//   one line per file: six letters or digits (the temporary's random part),
//     a space, the target's length in bytes in decimal, a space, the target,
//     "\n"
//   "end " + the number of files in decimal + "\n"
//
// A target is either a plain file name (in the record's own folder) or an
// absolute path without empty, "." or ".." parts (the final target of a
// symbolic link). The target's length makes any byte but NUL safe in it.
#pragma once

#include "Internal.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace commit_record {

// The record's name in the data folder: not "*.inf", and not the form of a
// temporary file, so neither the sweep of leftovers nor the backup or the
// take-over of data files looks at it.
inline constexpr const char* kName = ".F_Commit";
// The record is written under this name first and renamed to kName: a record
// that is in place under kName is whole.
inline constexpr const char* kNewName = ".F_Commit.new";

// Bounds: a data set has at most 511 files; a path is at most PATH_MAX bytes
// with its terminating NUL.
inline constexpr std::size_t kMaxEntries = 1024;
inline constexpr std::size_t kMaxTargetBytes = 4095;
inline constexpr std::size_t kMaxRecordBytes = 64 + kMaxEntries * (kMaxTargetBytes + 16);
inline constexpr std::size_t kRandomPartBytes = 6;

struct Entry {
  std::string randomPart;  // the six letters or digits after the target's name
  std::string target;      // a plain name or an absolute path
  bool operator==(const Entry&) const = default;
};

// Whether text is a temporary file's random part: six ASCII letters or digits.
bool IsRandomPart(std::string_view text);
// Whether target may stand in a record: a plain name, or an absolute path
// without empty, "." or ".." parts; no NUL, at most kMaxTargetBytes.
bool IsTarget(std::string_view target);

// The record's bytes. Every entry must pass IsRandomPart and IsTarget, there
// are at most kMaxEntries and no target twice.
std::string Format(const std::vector<Entry>& entries);
// The entries of a record, or nothing when bytes are not exactly a record
// as Format makes it (for at least one entry).
std::optional<std::vector<Entry>> Parse(std::string_view bytes);

}  // namespace commit_record
