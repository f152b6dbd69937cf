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

#include <memory>
#include <string>
#include <string_view>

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

// Loads the romaji dictionary (about 34 MiB, a tenth of a second) now,
// rather than at the first query that needs it; nothing when it is loaded
// or missing.
void LoadSearchDictionary();
// Lets go of the dictionary and gives its memory back to the system; the
// next query that needs it loads it again.
void ReleaseSearchDictionary();
