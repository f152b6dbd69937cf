/*
 * Turns the entries of a save batch into text and reads that text back strictly. Format joins its
 * entries without checking them, while Parse checks each field. Parse works on a view that shrinks
 * from the front: Take and TakeNumber cut off what they accept and leave the view alone on a
 * mismatch, and the first mismatch ends the parse with no entries at all.
 */
#include "CommitRecord.h"

#include <set>

namespace commit_record {

namespace {

constexpr std::string_view kHeader = "Pelomira commit 1\n";

bool IsAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A decimal number without sign or leading zero, at most max; the digits are
// taken from the front of text.
std::optional<std::size_t> TakeNumber(std::string_view& text, std::size_t max) {
  std::size_t n = 0, digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    n = n * 10 + static_cast<std::size_t>(text[digits] - '0');
    // Testing after each digit stops a long run of digits before n can overflow, given the small
    // limits that Parse passes.
    if (n > max) return std::nullopt;
    ++digits;
  }
  if (digits == 0 || (digits > 1 && text[0] == '0')) return std::nullopt;
  text.remove_prefix(digits);
  return n;
}

bool Take(std::string_view& text, std::string_view expected) {
  if (text.substr(0, expected.size()) != expected) return false;
  text.remove_prefix(expected.size());
  return true;
}

}  // namespace

bool IsRandomPart(std::string_view text) {
  if (text.size() != kRandomPartBytes) return false;
  for (char c : text)
    if (!IsAsciiAlnum(c)) return false;
  return true;
}

bool IsTarget(std::string_view target) {
  if (target.empty() || target.size() > kMaxTargetBytes || target.find('\0') != std::string_view::npos) return false;
  if (target[0] != '/') return target.find('/') == std::string_view::npos && target != "." && target != "..";
  // Every part after a "/" is a name.
  for (std::size_t at = 1; at <= target.size();) {
    std::size_t end = target.find('/', at);
    if (end == std::string_view::npos) end = target.size();
    const std::string_view part = target.substr(at, end - at);
    if (part.empty() || part == "." || part == "..") return false;
    // For "/a/" this sets at to 3, the size of the text; the loop condition allows that, so one
    // more pass sees an empty part and refuses the trailing slash. "/" alone fails the same way.
    at = end + 1;
  }
  return true;
}

std::string Format(const std::vector<Entry>& entries) {
  std::string bytes(kHeader);
  for (const Entry& e : entries)
    bytes += e.randomPart + " " + std::to_string(e.target.size()) + " " + e.target + "\n";
  bytes += "end " + std::to_string(entries.size()) + "\n";
  return bytes;
}

std::optional<std::vector<Entry>> Parse(std::string_view bytes) {
  if (bytes.size() > kMaxRecordBytes || !Take(bytes, kHeader)) return std::nullopt;
  std::vector<Entry> entries;
  // The views point into the caller's bytes, not into entries, whose strings may move as the
  // vector grows.
  std::set<std::string_view> targets;
  // No entry can be taken for the end line, since a random part has no blank among its six
  // characters and "end " has one in fourth place.
  while (!Take(bytes, "end ")) {
    // The size is tested first because remove_prefix must not go past the end of the view.
    if (entries.size() == kMaxEntries || bytes.size() < kRandomPartBytes + 1) return std::nullopt;
    Entry e;
    e.randomPart = std::string(bytes.substr(0, kRandomPartBytes));
    bytes.remove_prefix(kRandomPartBytes);
    if (!IsRandomPart(e.randomPart) || !Take(bytes, " ")) return std::nullopt;
    const std::optional<std::size_t> length = TakeNumber(bytes, kMaxTargetBytes);
    if (!length || !Take(bytes, " ") || bytes.size() < *length) return std::nullopt;
    const std::string_view target = bytes.substr(0, *length);
    bytes.remove_prefix(*length);
    if (!IsTarget(target) || !Take(bytes, "\n") || !targets.insert(target).second) return std::nullopt;
    e.target = std::string(target);
    entries.push_back(std::move(e));
  }
  const std::optional<std::size_t> count = TakeNumber(bytes, kMaxEntries);
  if (!count || *count != entries.size() || entries.empty() || bytes != "\n") return std::nullopt;
  return entries;
}

}  // namespace commit_record
