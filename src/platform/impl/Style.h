// The platform's mapping of VCL colours, fonts and cursors to Qt.
#pragma once

#include "Internal.h"

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QPalette>

#include "Graphics.h"

QColor ToQColor(TColor color, QPalette::ColorRole fallbackRole);
QFont ToQFont(const TFont& font);
QCursor ToQCursor(TCursor cursor);
// Maps the Windows Japanese face names to installed Japanese gothic fonts;
// runs once, before the first window is made.
void InstallFontSubstitutes();
