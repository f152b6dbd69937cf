// The click point of a desktop icon: where the mouse messages that open it or
// bring up its shell menu are aimed, kept as the row's first sub item.
#pragma once

#include <string>

// The point 16 pixels right of and below the icon's position (x, y) in the
// desktop list view, packed as a mouse message's lParam: ((y + 16) << 16) +
// (x + 16) in 32-bit two's complement with wrap-around. For coordinates from
// 0 to 65519 it is the point (x + 16, y + 16).
int ClickPoint(int x, int y);

// Reads a click point back from its text: blanks skipped, an optional sign,
// then the digits up to the first other character, wrapping around in
// 32 bits. A text without digits reads as 0; nothing raises.
int ReadClickPoint(const std::string& text);
