// Finding text the way a Japanese user types it.
//
// Texts are compared in a folded form: Unicode NFKC with case folding (half-
// width ｶﾀｶﾅ is full-width カタカナ, ＡＢＣ is abc), then katakana as
// hiragana. A query of romaji letters also matches the kana and the kanji
// that it may be read as (sinbun and shinbun find 新聞): C/Migemo turns the
// romaji into a pattern over kana and kanji from its dictionary. A reading
// typed in kana matches the kanji read so too (しんぶん finds 新聞).
//
// Not supported: the kanji readings of one or two letters (a query such as
// "s" or "shi" reads only as kana, since thousands of kanji begin with that
// sound and their pattern alone would cost more than a keystroke may), and
// more than one word per query (a blank is a character like any other).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The folded form of a UTF-8 text; bytes that are no UTF-8 are kept as
// replacement characters.
std::string SearchFold(const std::string& text);

// Where a query was found in a folded text.
enum class TSearchHit {
  None,
  // At the text's start.
  Start,
  // At the start of a word inside it: after a blank or a sign, or where the
  // script changes (漢字 to kana, kana to Latin).
  WordStart,
  // Elsewhere inside it.
  Inside,
};

class TSearchPattern {
 public:
  // query is what the user typed, unfolded. An empty query finds nothing.
  explicit TSearchPattern(const std::string& query);
  ~TSearchPattern();
  TSearchPattern(const TSearchPattern&) = delete;
  TSearchPattern& operator=(const TSearchPattern&) = delete;

  bool Empty() const;
  // The best place of the query in folded (a SearchFold result).
  TSearchHit Find(std::string_view folded) const;
  // What one pass through a text keeps between calls of Next: a new one
  // for each text.
  struct TScan {
    std::size_t restFrom = std::string_view::npos, restAt = 0;
    std::size_t kanjiFrom = std::string_view::npos, kanjiAt = 0;
  };
  // The start of the first match in text at or after from, or npos. A match
  // never spans a line break, so one text can hold many folded texts, each
  // ended by "\n", and be searched in one pass, from left to right.
  std::size_t Next(std::string_view text, std::size_t from, TScan& scan) const;

 public:
  struct Compiled;

 private:
  std::string literal_;
  std::unique_ptr<Compiled> compiled_;
};

// The characters that the searched texts hold: a dictionary word with a
// character that none of them holds can match nothing, and is not loaded.
// It only grows; a text that went away leaves its characters in.
class TSearchCharacters {
 public:
  TSearchCharacters();
  // Adds the characters of a folded text; true when one was new.
  bool Add(std::string_view folded);
  bool Has(char32_t c) const;
  // Whether every character of other is here too.
  bool Covers(const TSearchCharacters& other) const;
  std::size_t MemoryBytes() const;

 private:
  std::vector<std::uint64_t> bits_;
};

// Loads the romaji dictionary now, rather than at the first query that needs
// it: only its words that names with the characters of present could hold
// (a few hundred KiB instead of about 34 MiB for the whole). Nothing when
// the words loaded already cover present or the dictionary is missing; the
// words are read again when present has characters they did not cover.
void LoadSearchDictionary(const TSearchCharacters& present);
// Lets go of the dictionary and gives its memory back to the system; the
// next query that needs it loads it again, whole unless loaded as above.
void ReleaseSearchDictionary();
