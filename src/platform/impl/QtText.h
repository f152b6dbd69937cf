// Conversions between the system's text (UTF-8 bytes) and Qt's.
#pragma once

#include "Internal.h"

#include <QString>
#include <string>

inline QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string ss(const QString& s) { return s.toUtf8().toStdString(); }

// The file a path that Qt shows names, as bytes. Qt reads a file name that is
// not valid UTF-8 with U+FFFD in place of its bytes, and the path it gives
// back names no file; each such part of an absolute path is matched against
// the names of its folder read the same way, and the one name that reads so
// gives its bytes. A part that no name or several names read as stays as Qt
// gave it.
std::string FileSystemPath(const QString& shown);
