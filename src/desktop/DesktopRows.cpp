#include "desktop/DesktopRows.h"

#include <cstddef>
#include <unordered_map>

namespace {

// The rows of one caption or file name in their order, and how many at the
// front of them are known to be taken.
struct Candidates {
  std::vector<int> rows;
  std::size_t taken = 0;
};

// The first row of the list that is not yet taken, marked taken now; -1 when
// none is left. Rows taken through the other index are skipped here once and
// for all, so each list is walked once however often it is asked.
int TakeFirst(Candidates& candidates, std::vector<bool>& taken) {
  while (candidates.taken < candidates.rows.size()) {
    const int row = candidates.rows[candidates.taken++];
    if (!taken[static_cast<std::size_t>(row)]) {
      taken[static_cast<std::size_t>(row)] = true;
      return row;
    }
  }
  return -1;
}

// The length of the UTF-8 sequence that starts text at i, or 0 when the
// bytes there are no whole, shortest-form character.
std::size_t Utf8Length(const std::string& text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    minimum = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  unsigned value = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::vector<int> MatchDesktopRows(const std::vector<TDesktopRowKey>& stored, const std::vector<TDesktopRowKey>& fresh) {
  std::unordered_map<std::string, Candidates> byName, byCaption;
  for (int j = 0; j < static_cast<int>(stored.size()); ++j) {
    const TDesktopRowKey& key = stored[static_cast<std::size_t>(j)];
    if (!key.fileName.empty()) byName[key.fileName].rows.push_back(j);
    byCaption[key.caption].rows.push_back(j);
  }
  std::vector<bool> taken(stored.size(), false);
  std::vector<int> match(fresh.size(), -1);
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    if (fresh[i].fileName.empty()) continue;
    if (auto it = byName.find(fresh[i].fileName); it != byName.end()) match[i] = TakeFirst(it->second, taken);
  }
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    if (match[i] >= 0) continue;
    if (auto it = byCaption.find(fresh[i].caption); it != byCaption.end()) match[i] = TakeFirst(it->second, taken);
  }
  return match;
}

std::string FileNameLine(const std::string& fileName) {
  static const char hex[] = "0123456789ABCDEF";
  std::string line;
  line.reserve(fileName.size());
  for (std::size_t i = 0; i < fileName.size();) {
    const char c = fileName[i];
    if (c == '\\' || c == '\r' || c == '\n') {
      line += '\\';
      line += c == '\\' ? '\\' : c == '\r' ? 'r' : 'n';
      ++i;
      continue;
    }
    if (const std::size_t length = Utf8Length(fileName, i)) {
      line.append(fileName, i, length);
      i += length;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    line += "\\x";
    line += hex[byte >> 4];
    line += hex[byte & 0xF];
    ++i;
  }
  return line;
}

std::string FileNameFromLine(const std::string& line) {
  std::string name;
  name.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 == line.size()) {
      name += line[i];
      continue;
    }
    const char next = line[i + 1];
    if (next == '\\' || next == 'r' || next == 'n') {
      name += next == '\\' ? '\\' : next == 'r' ? '\r' : '\n';
      ++i;
    } else if (next == 'x' && i + 3 < line.size() && HexDigit(line[i + 2]) >= 0 && HexDigit(line[i + 3]) >= 0) {
      name += static_cast<char>(HexDigit(line[i + 2]) * 16 + HexDigit(line[i + 3]));
      i += 3;
    } else {
      name += line[i];
    }
  }
  return name;
}
