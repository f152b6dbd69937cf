// What this process last read from a file, so that a later save of the same
// bytes can be recognised without reading the file again.
//
// An entry is trusted only while the file's identity and times are exactly
// those seen at the read, and only when the file had been left alone for a
// while before it was read: a change made within the same timestamp tick as
// the read could otherwise keep the times unchanged.
#pragma once

#include "Internal.h"

#include <sys/stat.h>

#include <string>

class TStringList;

namespace knownfiles {

// Records that the file, in the state st, held bytes.
void Remember(const std::string& path, const struct stat& st, const std::string& bytes);
// Whether the file is known, without reading it, to hold exactly the lines,
// each ended by CR LF.
bool KnownToHold(const std::string& path, const TStringList& lines);
// The file was replaced or removed by this process.
void Forget(const std::string& path);

}  // namespace knownfiles
