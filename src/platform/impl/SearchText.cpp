// Folding with ICU, romaji with C/Migemo, patterns with PCRE2.
//
// Migemo's answer is a regular expression of alternatives and character
// classes; the characters in it come from our own encoder, which escapes
// every sign PCRE2 reads as an operator, so a dictionary word such as "c++"
// stays a word. PCRE2 runs it on the folded UTF-8 bytes themselves, compiled
// once per query with its JIT: the folded names are never converted again.
#include "SearchText.h"

#include <migemo.h>
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <cstring>
#include <mutex>

namespace {

// Debian's cmigemo-common: the dictionary in UTF-8 and, beside it, the
// tables from romaji to hiragana that it is read with.
constexpr const char* kDictionary = "/usr/share/cmigemo/utf-8/migemo-dict";
constexpr const char* kRomajiTable = "/usr/share/cmigemo/utf-8/roma2hira.dat";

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

struct TSearchPattern::Compiled {
  pcre2_code* code = nullptr;
  pcre2_match_data* match = nullptr;
  ~Compiled() {
    if (match) pcre2_match_data_free(match);
    if (code) pcre2_code_free(code);
  }
  // The start of the first match at or after from, or npos.
  size_t Search(std::string_view text, size_t from, uint32_t options = 0) const {
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from,
                               options | PCRE2_NO_UTF_CHECK, match, nullptr);
    if (rc < 0) return std::string::npos;
    return pcre2_get_ovector_pointer(match)[0];
  }
};

TSearchPattern::TSearchPattern(const std::string& query) : literal_(SearchFold(query)) {
  if (!IsRomaji(literal_) && !IsReading(literal_)) return;
  const std::string pattern = MigemoPattern(literal_);
  if (pattern.empty()) return;
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   PCRE2_UTF | PCRE2_NO_UTF_CHECK, &error, &offset, nullptr);
  // A pattern PCRE2 cannot read leaves the query as the letters typed.
  if (!code) return;
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  compiled_ = std::make_unique<Compiled>();
  compiled_->code = code;
  compiled_->match = pcre2_match_data_create_from_pattern(code, nullptr);
}

TSearchPattern::~TSearchPattern() = default;

bool TSearchPattern::Empty() const { return literal_.empty(); }

TSearchHit TSearchPattern::Find(std::string_view folded) const {
  if (literal_.empty()) return TSearchHit::None;
  size_t at;
  if (compiled_) {
    at = compiled_->Search(folded, 0);
  } else {
    at = folded.find(literal_);
  }
  if (at == std::string::npos) return TSearchHit::None;
  for (int tries = 0; at != std::string::npos && tries < kMaxTries; ++tries) {
    if (at == 0) return TSearchHit::Start;
    if (IsWordStart(folded, at)) return TSearchHit::WordStart;
    const size_t next = NextCodePoint(folded, at);
    if (next >= folded.size()) break;
    at = compiled_ ? compiled_->Search(folded, next) : folded.find(literal_, next);
  }
  return TSearchHit::Inside;
}

void ReleaseSearchDictionary() {
  std::lock_guard<std::mutex> hold(migemos.lock);
  if (migemos.full) migemo_close(migemos.full);
  migemos.full = nullptr;
  migemos.fullTried = false;
}
