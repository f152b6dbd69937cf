/*
 * Packs an icon position into one int and parses such an int back from decimal text.
 */
#include "desktop/ClickPoint.h"

#include <cstdint>

// Unsigned arithmetic gives the wrap-around without overflow; the
// conversion back to int keeps the bits.
int ClickPoint(int x, int y) {
  const std::uint32_t low = static_cast<std::uint32_t>(x) + 16u;
  const std::uint32_t high = static_cast<std::uint32_t>(y) + 16u;
  // Adding, not OR-ing, lets a negative x borrow from the y half: (-20, 0) gives 0x000FFFFC.
  return static_cast<int>((high << 16) + low);
}

int ReadClickPoint(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
  // Negating while unsigned brings "-2147483648" back exactly, though its magnitude fits no int.
  return static_cast<int>(negative ? 0u - value : value);
}
