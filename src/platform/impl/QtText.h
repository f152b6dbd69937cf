// Conversions between the system's text (UTF-8 bytes) and Qt's.
#pragma once

#include "Internal.h"

#include <QString>
#include <string>

inline QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string ss(const QString& s) { return s.toUtf8().toStdString(); }
