// The platform's mapping of VCL colours, fonts and cursors to Qt.
#pragma once

#include "Internal.h"

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QPalette>
#include <string>

#include "Graphics.h"

QColor ToQColor(TColor color, QPalette::ColorRole fallbackRole);
QFont ToQFont(const TFont& font);
QCursor ToQCursor(TCursor cursor);
// Maps the Windows Japanese face names to installed Japanese gothic fonts;
// runs once, before the first window is made.
void InstallFontSubstitutes();
// Makes the first proportional Japanese gothic face installed the
// application's font, for Qt's own boxes too; returns its family, or empty
// when none is installed (the desktop's font stays).
std::string ChooseJapaneseUiFont();
