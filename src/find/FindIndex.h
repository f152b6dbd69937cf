// What the find bar searches: the folded name and file name of every item of
// every page, kept between keystrokes and folded again only for a page whose
// items changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Classes.h"
#include "ComCtrls.h"
#include "SearchText.h"

// A page as the find bar sees it. Its items are either the records of its
// lines or the rows of a view (the page in view, the desktop icon mirror).
struct TFindPage {
  // The page slot of an ordinary page; for the desktop icon page its tab.
  int Slot = 0;
  std::string Name;
  bool Hidden = false;
  bool Desktop = false;
  const TStringList* Lines = nullptr;
  const TListView* View = nullptr;

  int ItemCount() const;
  std::string_view ItemName(int i) const;
  // The path of a page item; the desktop file of a desktop icon row.
  std::string_view ItemPath(int i) const;
};

// How well an item matched, best first.
enum TFindRank { frNameStart, frWordStart, frNameInside, frFileName, frRankCount };

struct TFound {
  int Page;  // index into the pages given to Update
  int Item;
  TFindRank Rank;
};

class TFindIndex {
 public:
  // Brings the folded texts up to date with pages, in their order; a page
  // whose items are what they were when last folded is not folded again.
  // False when nothing changed since the last update.
  bool Update(const std::vector<TFindPage>& pages);
  // The matches of query: all of a rank before any of the next, each rank
  // in page order and item order. found receives the first limit of them;
  // the number of all is returned.
  int Search(const std::string& query, std::size_t limit, std::vector<TFound>& found) const;
  // What the folded texts take, roughly, in bytes.
  std::size_t MemoryBytes() const;
  // Every character that the folded texts hold or held.
  const TSearchCharacters& Characters() const { return characters_; }

 private:
  struct Folded {
    const void* source = nullptr;
    std::uint64_t stamp = 0;
    // Each item's folded name then folded file name, each ended by "\n",
    // one after the other: field k (item k / 2's name when k is even, its
    // file name when odd) starts at starts[k] and ends before the "\n" at
    // starts[k + 1] - 1. One pass of the pattern searches a whole page.
    std::string text;
    std::vector<std::uint32_t> starts;
  };
  static std::uint64_t StampOf(const TFindPage& page);
  void Fold(const TFindPage& page, Folded& into);
  std::vector<Folded> pages_;
  TSearchCharacters characters_;
};
