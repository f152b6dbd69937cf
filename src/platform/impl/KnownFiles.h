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

#include <cstdint>
#include <string>

class TStringList;

namespace knownfiles {

// Records that the file, in the state st, held bytes. Gives the record's
// number, never the same twice, or 0 when the record has none or the file is
// not recorded (it changed too recently to be trusted, or is no regular
// file).
std::uint32_t Remember(const std::string& path, const struct stat& st, std::string bytes);
// Whether the file is known, without reading it, to hold exactly the lines,
// each ended by CR LF. Lines untouched since they were read from the very
// record that still stands for the file need no comparing.
bool KnownToHold(const std::string& path, const TStringList& lines);
// The file was replaced or removed by this process.
void Forget(const std::string& path);

}  // namespace knownfiles
