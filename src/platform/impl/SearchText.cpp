// Folding with ICU, romaji with C/Migemo, patterns with PCRE2.
//
// Migemo's answer is a regular expression of alternatives and character
// classes; the characters in it come from our own encoder, which escapes
// every sign PCRE2 reads as an operator, so a dictionary word such as "c++"
// stays a word. PCRE2 runs it on the folded UTF-8 bytes themselves, compiled
// once per query with its JIT: the folded names are never converted again.
#include "SearchText.h"

#include <malloc.h>
#include <migemo.h>
#include <sys/mman.h>
#include <unistd.h>
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>
#include <mutex>
#include <unordered_map>

namespace {

// Debian's cmigemo-common: the dictionary in UTF-8 and, beside it, the
// tables from romaji to hiragana that it is read with.
constexpr const char* kDictionary = "/usr/share/cmigemo/utf-8/migemo-dict";
constexpr const char* kRomajiTable = "/usr/share/cmigemo/utf-8/roma2hira.dat";
constexpr const char* kKatakanaTable = "/usr/share/cmigemo/utf-8/hira2kata.dat";
constexpr const char* kFullWidthTable = "/usr/share/cmigemo/utf-8/han2zen.dat";
constexpr const char* kHalfWidthTable = "/usr/share/cmigemo/utf-8/zen2han.dat";

int Utf8ToCodePoint(const unsigned char* in, unsigned int* out) {
  int32_t i = 0;
  UChar32 c;
  const int32_t length = static_cast<int32_t>(strnlen(reinterpret_cast<const char*>(in), 4));
  if (length == 0) {
    if (out) *out = 0;
    return 0;
  }
  U8_NEXT(in, i, length, c);
  if (out) *out = c < 0 ? 0xFFFD : static_cast<unsigned int>(c);
  return i;
}

// Migemo writes every character of its pattern through here (out holds at
// least 16 bytes, or is null when only the length is asked).
int CodePointToPatternUtf8(unsigned int in, unsigned char* out) {
  unsigned char buffer[8];
  unsigned char* p = out ? out : buffer;
  int n = 0;
  if (in < 0x80 && std::strchr("\\.*+?^$|()[]{}/-", static_cast<int>(in)) && in != 0) p[n++] = '\\';
  if (in > 0x10FFFF) in = 0xFFFD;
  int32_t i = 0;
  bool error = false;
  U8_APPEND(p + n, i, 4, static_cast<UChar32>(in), error);
  return error ? n : n + i;
}

struct Migemos {
  std::mutex lock;
  migemo* kana = nullptr;  // romaji to kana only
  migemo* full = nullptr;  // with the dictionary
  bool fullTried = false;
  // The characters whose words full holds, when it holds only some.
  std::unique_ptr<TSearchCharacters> covered;
} migemos;

migemo* Prepared(migemo* m) {
  if (!m) return nullptr;
  migemo_setproc_char2int(m, Utf8ToCodePoint);
  migemo_setproc_int2char(m, CodePointToPatternUtf8);
  return m;
}

migemo* KanaMigemo() {
  if (!migemos.kana) {
    migemo* m = migemo_open(nullptr);
    if (m && migemo_load(m, MIGEMO_DICTID_ROMA2HIRA, kRomajiTable) == MIGEMO_DICTID_INVALID) {
      migemo_close(m);
      m = nullptr;
    }
    migemos.kana = Prepared(m);
  }
  return migemos.kana;
}

migemo* FullMigemo() {
  if (!migemos.full && !migemos.fullTried) {
    migemos.fullTried = true;
    migemo* m = migemo_open(kDictionary);
    if (m && !migemo_is_enable(m)) {
      migemo_close(m);
      m = nullptr;
    }
    migemos.full = Prepared(m);
  }
  return migemos.full;
}

// The lines of the dictionary ("reading\tword\tword...") cut to the words
// whose every character is present; a reading left with no word goes.
bool DictionaryFor(const TSearchCharacters& present, std::string& kept) {
  std::ifstream in(kDictionary, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || line[0] == ';') continue;
    std::string out = line.substr(0, tab);
    const size_t bare = out.size();
    for (size_t from = tab + 1; from <= line.size();) {
      size_t end = line.find('\t', from);
      if (end == std::string::npos) end = line.size();
      bool fits = end > from;
      const auto* bytes = reinterpret_cast<const uint8_t*>(line.data());
      for (int32_t i = static_cast<int32_t>(from), n = static_cast<int32_t>(end); fits && i < n;) {
        UChar32 c;
        U8_NEXT(bytes, i, n, c);
        fits = c >= 0 && present.Has(static_cast<char32_t>(c));
      }
      if (fits) out.append(line, from - 1, end - from + 1);
      from = end + 1;
    }
    if (out.size() == bare) continue;
    kept += out;
    kept += '\n';
  }
  return true;
}

// Migemo reads its dictionary from a file only: the cut one is a file in
// memory, gone with its descriptor, never on a disk. No words at all need
// no dictionary: romaji reads as kana, a reading as the kana typed.
migemo* SubsetMigemo(const TSearchCharacters& present, bool& failed) {
  std::string words;
  failed = true;
  if (!DictionaryFor(present, words)) return nullptr;
  failed = false;
  if (words.empty()) return nullptr;
  failed = true;
  const int fd = memfd_create("pelomira-dictionary", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  bool written = true;
  for (size_t done = 0; written && done < words.size();) {
    const ssize_t n = write(fd, words.data() + done, words.size() - done);
    written = n > 0;
    if (written) done += static_cast<size_t>(n);
  }
  migemo* m = written ? migemo_open(nullptr) : nullptr;
  if (m) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    const bool loaded = migemo_load(m, MIGEMO_DICTID_MIGEMO, path) != MIGEMO_DICTID_INVALID &&
                        migemo_load(m, MIGEMO_DICTID_ROMA2HIRA, kRomajiTable) != MIGEMO_DICTID_INVALID;
    // Without these the kana read as katakana and the widths are missed,
    // as by migemo without its files.
    migemo_load(m, MIGEMO_DICTID_HIRA2KATA, kKatakanaTable);
    migemo_load(m, MIGEMO_DICTID_HAN2ZEN, kFullWidthTable);
    migemo_load(m, MIGEMO_DICTID_ZEN2HAN, kHalfWidthTable);
    if (!loaded || !migemo_is_enable(m)) {
      migemo_close(m);
      m = nullptr;
    }
  }
  close(fd);
  failed = !m;
  return Prepared(m);
}

void CloseFullMigemo() {
  if (migemos.full) migemo_close(migemos.full);
  migemos.full = nullptr;
  migemos.fullTried = false;
  migemos.covered.reset();
}

// Romaji is what migemo reads: letters, digits, the apostrophe that parts
// "n" from a vowel, the hyphen that stands for a long vowel.
bool IsRomaji(const std::string& query) {
  bool letter = false;
  for (unsigned char c : query) {
    if (c >= 'a' && c <= 'z') {
      letter = true;
      continue;
    }
    if ((c >= '0' && c <= '9') || c == '\'' || c == '-') continue;
    return false;
  }
  return letter;
}

// A reading typed in kana (folded to hiragana) is looked up as it is, once
// it is more than one kana long.
bool IsReading(const std::string& folded) {
  int count = 0;
  for (int32_t i = 0, n = static_cast<int32_t>(folded.size()); i < n; ++count) {
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(folded.data()), i, n, c);
    if (!((c >= 0x3041 && c <= 0x3096) || c == 0x30FC)) return false;
  }
  return count >= 2;
}

// The dictionary answers a query only once it names more than one sound: a
// letter after the first vowel ("sin", "kan", "memo"). Before that the
// kanji read with that sound number in thousands.
bool NamesMoreThanOneSound(const std::string& query) {
  const size_t vowel = query.find_first_of("aeiou");
  return vowel != std::string::npos && query.find_first_not_of("'-", vowel + 1) != std::string::npos;
}

// The pattern of a romaji query or of a reading in hiragana; empty when
// migemo has none.
std::string MigemoPattern(const std::string& query) {
  std::lock_guard<std::mutex> hold(migemos.lock);
  const bool romaji = IsRomaji(query);
  migemo* m = !romaji || NamesMoreThanOneSound(query) ? FullMigemo() : nullptr;
  if (!m && romaji) m = KanaMigemo();
  if (!m) return "";
  unsigned char* answer = migemo_query(m, reinterpret_cast<const unsigned char*>(query.c_str()));
  if (!answer) return "";
  std::string pattern(reinterpret_cast<const char*>(answer));
  migemo_release(m, answer);
  return pattern;
}

UChar32 CodePointBefore(std::string_view text, size_t at) {
  int32_t i = static_cast<int32_t>(at);
  UChar32 c;
  U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), 0, i, c);
  return c;
}

UChar32 CodePointAt(std::string_view text, size_t at) {
  int32_t i = static_cast<int32_t>(at);
  UChar32 c;
  U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()), c);
  return c;
}

bool ScriptOwn(UScriptCode s) { return s != USCRIPT_COMMON && s != USCRIPT_INHERITED && s != USCRIPT_INVALID_CODE; }

bool IsWordStart(std::string_view text, size_t at) {
  if (at == 0) return true;
  const UChar32 before = CodePointBefore(text, at);
  if (before < 0 || !u_isalnum(before)) return true;
  UErrorCode error = U_ZERO_ERROR;
  const UScriptCode a = uscript_getScript(before, &error);
  const UScriptCode b = uscript_getScript(CodePointAt(text, at), &error);
  return U_SUCCESS(error) && ScriptOwn(a) && ScriptOwn(b) && a != b;
}

size_t NextCodePoint(std::string_view text, size_t at) {
  int32_t i = static_cast<int32_t>(at);
  U8_FWD_1(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()));
  return static_cast<size_t>(i);
}

// The places a query is tried at before a later one counts as inside: a
// name rarely holds more, and a keystroke must stay cheap.
constexpr int kMaxTries = 16;

}  // namespace

std::string SearchFold(const std::string& text) {
  UErrorCode error = U_ZERO_ERROR;
  const icu::Normalizer2* fold = icu::Normalizer2::getNFKCCasefoldInstance(error);
  if (U_FAILURE(error)) return text;
  icu::UnicodeString folded = fold->normalize(icu::UnicodeString::fromUTF8(text), error);
  if (U_FAILURE(error)) return text;
  for (int32_t i = 0; i < folded.length(); ++i) {
    const char16_t c = folded.charAt(i);
    // The katakana that have a hiragana lie 0x60 above it, the iteration
    // marks ヽヾ too; ー, ヷ to ヺ and the small ones of Ainu have none.
    if ((c >= 0x30A1 && c <= 0x30F6) || c == 0x30FD || c == 0x30FE) folded.setCharAt(i, static_cast<char16_t>(c - 0x60));
  }
  std::string out;
  folded.toUTF8String(out);
  return out;
}

// Migemo's pattern for a short query holds hundreds of alternatives that
// begin with a kanji: the kanji read with that sound, as one class, and the
// words in kanji that begin with it. PCRE2 would try each of them at every
// kanji of the text, which costs more than a keystroke may. So those
// alternatives leave the expression: a table of code points says, for each
// kanji, whether it matches by itself (a member of a class) or may begin a
// word, whose own expression is then tried there, anchored. The expression
// keeps the alternatives in kana and Latin, which PCRE2 finds fast: a text's
// kanji cannot begin them.
struct TSearchPattern::Compiled {
  static constexpr UChar32 kTableEnd = 0x10000;
  // A kanji's entry in the table: kNone, kMatches, or kBeginsWord plus the
  // index of its words.
  enum : uint16_t { kNone, kMatches, kBeginsWord };
  struct Code {
    pcre2_code* code = nullptr;
    pcre2_match_data* match = nullptr;
    ~Code() {
      if (match) pcre2_match_data_free(match);
      if (code) pcre2_code_free(code);
    }
    // The expression of the words of one kanji is tried only where that
    // kanji stands, once in a while: compiling it for the JIT would cost
    // more than it saves, at hundreds of kanji per keystroke.
    bool Compile(const std::string& pattern, uint32_t options, bool jit = true) {
      int error = 0;
      PCRE2_SIZE offset = 0;
      code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                           options | PCRE2_UTF | PCRE2_NO_UTF_CHECK, &error, &offset, nullptr);
      if (!code) return false;
      if (jit) pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
      match = pcre2_match_data_create_from_pattern(code, nullptr);
      return true;
    }
    size_t Search(std::string_view text, size_t from, uint32_t options = 0) const {
      if (!code) return std::string_view::npos;
      const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from,
                                 options | PCRE2_NO_UTF_CHECK, match, nullptr);
      return rc < 0 ? std::string_view::npos : pcre2_get_ovector_pointer(match)[0];
    }
  };
  Code rest;
  // By code point; empty when no alternative left the expression.
  std::vector<uint16_t> table;
  // One bit a code point: whether its entry in table is not kNone. The
  // scan reads a kanji's bit (8 KiB in all, near the processor) before its
  // entry: most kanji of a text have none.
  std::vector<uint64_t> marked;
  void Mark() {
    marked.assign(kTableEnd / 64, 0);
    for (size_t c = 0; c < table.size(); ++c)
      if (table[c] != kNone) marked[c / 64] |= uint64_t{1} << (c % 64);
  }
  // The words that begin with each kanji, as one anchored expression, and
  // the code points that may follow that kanji in them (sorted): most kanji
  // of a text that begin a word are not followed so, and need no match.
  struct Words {
    Code code;
    std::vector<UChar32> seconds;
  };
  std::vector<std::unique_ptr<Words>> words;

  // The scan reads three-byte characters (all of the common kanji) without
  // a full decode; a kanji beyond the first plane is never in the table.
  size_t KanjiSearch(std::string_view text, size_t from) const {
    if (table.empty()) return std::string_view::npos;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    const uint16_t* kinds = table.data();
    const uint64_t* bits = marked.data();
    for (size_t i = from; i < n;) {
      // Names in Latin letters and file names are runs of ASCII, passed
      // eight bytes at a time.
      if (i + 8 <= n) {
        uint64_t eight;
        std::memcpy(&eight, bytes + i, 8);
        if (!(eight & 0x8080808080808080ULL)) {
          i += 8;
          continue;
        }
      }
      const uint8_t b = bytes[i];
      if (b < 0xE0) {
        i += b < 0x80 ? 1 : 2;
        continue;
      }
      if (b >= 0xF0 || i + 2 >= n) {
        i += b >= 0xF0 ? 4 : 3;
        continue;
      }
      const UChar32 c = ((b & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F);
      if (!(bits[c / 64] >> (c % 64) & 1)) {
        i += 3;
        continue;
      }
      const uint16_t kind = kinds[c];
      if (kind == kMatches) return i;
      if (kind >= kBeginsWord && i + 3 < n) {
        const Words& w = *words[kind - kBeginsWord];
        int32_t j = static_cast<int32_t>(i + 3);
        UChar32 next;
        U8_NEXT(bytes, j, static_cast<int32_t>(n), next);
        if (std::binary_search(w.seconds.begin(), w.seconds.end(), next) &&
            w.code.Search(text, i, PCRE2_ANCHORED) == i)
          return i;
      }
      i += 3;
    }
    return std::string_view::npos;
  }

  // The last match of each part is kept in scan, for a search that goes on
  // from further in the same text: neither part scans a stretch twice. A
  // match found from an earlier place, at or after from, is the first from
  // here too.
  size_t Search(std::string_view text, size_t from, TScan& scan) const {
    if (!(scan.restFrom <= from && (scan.restAt == std::string_view::npos || scan.restAt >= from))) {
      scan.restFrom = from;
      scan.restAt = rest.Search(text, from);
    }
    if (!(scan.kanjiFrom <= from && (scan.kanjiAt == std::string_view::npos || scan.kanjiAt >= from))) {
      scan.kanjiFrom = from;
      scan.kanjiAt = KanjiSearch(text, from);
    }
    return std::min(scan.restAt, scan.kanjiAt);
  }

  size_t SearchOnce(std::string_view text, size_t from) const {
    return std::min(rest.Search(text, from), KanjiSearch(text, from));
  }
};

namespace {

// The members of a class "[...]" as migemo wrote it through our encoder:
// UTF-8 characters, ASCII ones escaped; false when it is no such class.
bool ClassMembers(std::string_view alternative, std::vector<UChar32>& members) {
  if (alternative.size() < 2 || alternative.front() != '[' || alternative.back() != ']') return false;
  const std::string_view inner = alternative.substr(1, alternative.size() - 2);
  const auto* bytes = reinterpret_cast<const uint8_t*>(inner.data());
  const int32_t n = static_cast<int32_t>(inner.size());
  for (int32_t i = 0; i < n;) {
    if (bytes[i] == '\\' && i + 1 < n) {
      members.push_back(bytes[i + 1]);
      i += 2;
      continue;
    }
    if (bytes[i] == '[' || bytes[i] == ']') return false;
    UChar32 c;
    U8_NEXT(bytes, i, n, c);
    if (c < 0) return false;
    members.push_back(c);
  }
  return true;
}

// The most first kanji of words that stay in the expression.
constexpr size_t kFewWords = 8;

// What the table's scan reads: a character of three UTF-8 bytes.
bool IsThreeBytes(UChar32 c) { return c >= 0x800 && c < 0x10000; }

bool IsKanji(UChar32 c) {
  UErrorCode error = U_ZERO_ERROR;
  return IsThreeBytes(c) && uscript_getScript(c, &error) == USCRIPT_HAN;
}

// The kanji an alternative begins with, or -1.
UChar32 FirstKanji(std::string_view alternative) {
  if (alternative.empty() || static_cast<unsigned char>(alternative[0]) < 0x80) return -1;
  int32_t i = 0;
  UChar32 c;
  U8_NEXT(reinterpret_cast<const uint8_t*>(alternative.data()), i, static_cast<int32_t>(alternative.size()), c);
  return IsKanji(c) ? c : -1;
}

// The alternatives of the outer group of "(a|b|c)", or none when the
// pattern is not one group.
std::vector<std::string_view> OuterAlternatives(std::string_view pattern) {
  std::vector<std::string_view> out;
  if (pattern.size() < 2 || pattern.front() != '(' || pattern.back() != ')') return out;
  int depth = 0;
  bool inClass = false;
  size_t start = 1;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\') {
      ++i;
      continue;
    }
    if (inClass) {
      inClass = c != ']';
      continue;
    }
    if (c == '[') inClass = true;
    else if (c == '(') ++depth;
    else if (c == ')') {
      if (--depth == 0 && i != pattern.size() - 1) return {};  // more than one group
    } else if (c == '|' && depth == 1) {
      out.push_back(pattern.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(pattern.substr(start, pattern.size() - 1 - start));
  return out;
}

// The code points that part of a pattern may begin with: its first
// character, the members of its first class, or those of each alternative
// of its first group; false when that is not known (it is empty, or an
// alternative of the group begins with a group or is empty).
bool FirstMembers(std::string_view part, std::vector<UChar32>& members) {
  if (part.empty()) return false;
  if (part.front() == '(') {
    size_t end = 0;
    int depth = 0;
    bool inClass = false;
    for (size_t i = 0; i < part.size() && !end; ++i) {
      const char c = part[i];
      if (c == '\\') ++i;
      else if (inClass) inClass = c != ']';
      else if (c == '[') inClass = true;
      else if (c == '(') ++depth;
      else if (c == ')' && --depth == 0) end = i;
    }
    if (!end) return false;
    for (std::string_view alternative : OuterAlternatives(part.substr(0, end + 1))) {
      if (alternative.empty() || alternative.front() == '(' || !FirstMembers(alternative, members)) return false;
    }
    return true;
  }
  if (part.front() == '[') {
    const size_t end = part.find(']', 1);
    return end != std::string_view::npos && ClassMembers(part.substr(0, end + 1), members);
  }
  if (part.front() == '\\') {
    if (part.size() < 2) return false;
    members.push_back(static_cast<unsigned char>(part[1]));
    return true;
  }
  int32_t i = 0;
  UChar32 c;
  U8_NEXT(reinterpret_cast<const uint8_t*>(part.data()), i, static_cast<int32_t>(part.size()), c);
  if (c < 0) return false;
  members.push_back(c);
  return true;
}

}  // namespace

TSearchPattern::TSearchPattern(const std::string& query) : literal_(SearchFold(query)) {
  if (!IsRomaji(literal_) && !IsReading(literal_)) return;
  const std::string pattern = MigemoPattern(literal_);
  if (pattern.empty()) return;
  auto compiled = std::make_unique<Compiled>();
  const std::vector<std::string_view> alternatives = OuterAlternatives(pattern);
  std::string rest;
  std::unordered_map<UChar32, std::string> words;
  for (std::string_view alternative : alternatives) {
    std::vector<UChar32> members;
    if (ClassMembers(alternative, members) && std::all_of(members.begin(), members.end(), IsThreeBytes) &&
        std::any_of(members.begin(), members.end(), IsKanji)) {
      if (compiled->table.empty()) compiled->table.assign(Compiled::kTableEnd, Compiled::kNone);
      for (UChar32 c : members) compiled->table[static_cast<size_t>(c)] = Compiled::kMatches;
      continue;
    }
    if (const UChar32 first = FirstKanji(alternative); first >= 0) {
      std::string& group = words[first];
      group += group.empty() ? "(" : "|";
      group.append(alternative);
      continue;
    }
    rest += rest.empty() ? "(" : "|";
    rest.append(alternative);
  }
  // A few words in kanji cost the expression little, less than the scan of
  // every kanji of the text that the table needs.
  if (compiled->table.empty() && words.size() <= kFewWords) {
    for (const auto& [first, group] : words) {
      rest += rest.empty() ? "(" : "|";
      rest.append(group.substr(1));
    }
    words.clear();
  }
  if (alternatives.empty()) rest = pattern;
  else if (!rest.empty()) rest += ")";
  // A pattern PCRE2 cannot read leaves the query as the letters typed.
  if (!rest.empty() && !compiled->rest.Compile(rest, 0)) return;
  for (auto& [first, group] : words) {
    group += ")";
    auto code = std::make_unique<Compiled::Words>();
    if (!code->code.Compile(group, PCRE2_ANCHORED, false)) return;
    // What follows the kanji in each word; a word of the kanji alone, or
    // one whose next part is not plain, makes the kanji match by itself.
    bool known = true;
    for (std::string_view word : OuterAlternatives(group)) {
      std::vector<UChar32> firsts;
      int32_t i = 0;
      UChar32 c;
      U8_NEXT(reinterpret_cast<const uint8_t*>(word.data()), i, static_cast<int32_t>(word.size()), c);
      known = known && FirstMembers(word.substr(static_cast<size_t>(i)), firsts);
      code->seconds.insert(code->seconds.end(), firsts.begin(), firsts.end());
    }
    std::sort(code->seconds.begin(), code->seconds.end());
    if (compiled->table.empty()) compiled->table.assign(Compiled::kTableEnd, Compiled::kNone);
    // A kanji that matches alone needs no word.
    uint16_t& kind = compiled->table[static_cast<size_t>(first)];
    if (kind == Compiled::kMatches) continue;
    if (!known || compiled->words.size() + Compiled::kBeginsWord > 0xFFFF) {
      kind = Compiled::kMatches;
      continue;
    }
    kind = static_cast<uint16_t>(Compiled::kBeginsWord + compiled->words.size());
    compiled->words.push_back(std::move(code));
  }
  if (!compiled->table.empty()) compiled->Mark();
  compiled_ = std::move(compiled);
}

TSearchPattern::~TSearchPattern() = default;

bool TSearchPattern::Empty() const { return literal_.empty(); }

TSearchHit TSearchPattern::Find(std::string_view folded) const {
  if (literal_.empty()) return TSearchHit::None;
  const auto next = [&](size_t from) {
    return compiled_ ? compiled_->SearchOnce(folded, from) : folded.find(literal_, from);
  };
  size_t at = next(0);
  if (at == std::string::npos) return TSearchHit::None;
  for (int tries = 0; at != std::string::npos && tries < kMaxTries; ++tries) {
    if (at == 0) return TSearchHit::Start;
    if (IsWordStart(folded, at)) return TSearchHit::WordStart;
    const size_t after = NextCodePoint(folded, at);
    if (after >= folded.size()) break;
    at = next(after);
  }
  return TSearchHit::Inside;
}

std::size_t TSearchPattern::Next(std::string_view text, std::size_t from, TScan& scan) const {
  if (literal_.empty() || from >= text.size()) return std::string_view::npos;
  return compiled_ ? compiled_->Search(text, from, scan) : text.find(literal_, from);
}

TSearchCharacters::TSearchCharacters() : bits_((0x110000 + 63) / 64, 0) {}

bool TSearchCharacters::Add(std::string_view folded) {
  bool grew = false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(folded.data());
  for (int32_t i = 0, n = static_cast<int32_t>(folded.size()); i < n;) {
    UChar32 c;
    U8_NEXT(bytes, i, n, c);
    if (c < 0) continue;
    std::uint64_t& word = bits_[static_cast<size_t>(c) / 64];
    const std::uint64_t bit = std::uint64_t{1} << (c % 64);
    grew = grew || !(word & bit);
    word |= bit;
  }
  return grew;
}

bool TSearchCharacters::Has(char32_t c) const {
  return c < 0x110000 && (bits_[c / 64] >> (c % 64) & 1);
}

bool TSearchCharacters::Covers(const TSearchCharacters& other) const {
  for (size_t i = 0; i < bits_.size(); ++i)
    if (other.bits_[i] & ~bits_[i]) return false;
  return true;
}

std::size_t TSearchCharacters::MemoryBytes() const { return bits_.capacity() * sizeof(std::uint64_t); }

void LoadSearchDictionary(const TSearchCharacters& present) {
  std::lock_guard<std::mutex> hold(migemos.lock);
  if (migemos.covered && migemos.covered->Covers(present)) return;
  bool failed = false;
  migemo* m = SubsetMigemo(present, failed);
  if (failed) {
    // The whole dictionary, as the first query would load it.
    if (!migemos.full || migemos.covered) {
      CloseFullMigemo();
      FullMigemo();
    }
    return;
  }
  CloseFullMigemo();
  migemos.full = m;
  migemos.fullTried = true;
  migemos.covered = std::make_unique<TSearchCharacters>(present);
  malloc_trim(0);
}

void ReleaseSearchDictionary() {
  std::lock_guard<std::mutex> hold(migemos.lock);
  const bool held = migemos.full;
  CloseFullMigemo();
  // The dictionary is a great many small blocks: freed, they stay with the
  // process unless it is told to hand them back.
  if (held) malloc_trim(0);
}
