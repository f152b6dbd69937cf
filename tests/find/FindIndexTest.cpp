// What the find bar lists for a query over a small layout of Japanese,
// English and mixed names on visible and hidden pages, and in what order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SearchText.h"
#include "find/FindIndex.h"

namespace {

struct Item {
  const char* name;
  const char* path;
};

TStringList PageOf(const std::vector<Item>& items) {
  TStringList lines;
  for (const Item& item : items) {
    for (const char* line : {item.name, item.path, "0", "0", "0", "0", ""}) lines.Add(line);
  }
  return lines;
}

class FindLayout {
 public:
  FindLayout() {
    lines_.push_back(PageOf({
        {"新聞", "/usr/bin/news"},
        {"メモ帳", "/usr/bin/gedit"},
        {"電卓", "/usr/bin/gnome-calculator"},
        {"きっぷ予約", "/home/u/kippu.html"},
        {"ﾃﾞｽｸﾄｯﾌﾟ", "/home/u/Desktop/"},
        {"ＦｉｒｅＦｏｘ", "/usr/bin/firefox"},
        {"My Memo", "/home/u/notes.txt"},
        {"東京ラーメン", "/home/u/ramen.pdf"},
    }));
    lines_.push_back(PageOf({
        {"議事録", "/home/u/docs/gijiroku.odt"},
        {"禁煙ルール", "/home/u/rules.pdf"},
        {"記念写真", "/home/u/photo.jpg"},
        {"Shinbun Archive", "/home/u/archive"},
    }));
    lines_.push_back(PageOf({
        {"新聞の切り抜き", "/home/u/clip"},
        {"ひみつメモ", "/home/u/secret.txt"},
    }));
    const char* names[] = {"よく使う", "仕事", "秘密"};
    for (size_t i = 0; i < lines_.size(); ++i) {
      TFindPage page;
      page.Slot = i < 2 ? static_cast<int>(i) : 255;
      page.Name = names[i];
      page.Hidden = i == 2;
      page.Lines = &lines_[i];
      pages_.push_back(page);
    }
    index_.Update(pages_);
  }

  std::vector<std::string> Find(const std::string& query, int* total = nullptr) {
    std::vector<TFound> found;
    const int all = index_.Search(query, 100, found);
    if (total) *total = all;
    std::vector<std::string> names;
    for (const TFound& f : found) names.emplace_back(pages_[f.Page].ItemName(f.Item));
    return names;
  }

  TFindIndex& Index() { return index_; }
  std::vector<TFindPage>& Pages() { return pages_; }
  TStringList& Lines(int i) { return lines_[static_cast<size_t>(i)]; }

 private:
  std::vector<TStringList> lines_;
  std::vector<TFindPage> pages_;
  TFindIndex index_;
};

using Names = std::vector<std::string>;

struct QueryCase {
  const char* what;
  const char* query;
  Names expected;
};

const QueryCase kQueryCases[] = {
      // Romaji in both spellings reads as kanji; a visible page comes
      // before a hidden one, an English name that holds the letters counts.
      {"Kunrei romaji", "sinbun", {"新聞", "新聞の切り抜き"}},
      // One sound reads as each kanji read so, also inside a name; two as
      // the words that begin so.
      {"one sound", "sin", {"新聞", "新聞の切り抜き", "記念写真"}},
      {"the words of a sound", "sinb", {"新聞", "新聞の切り抜き"}},
      {"Hepburn romaji", "shinbun", {"新聞", "Shinbun Archive", "新聞の切り抜き"}},
      // A name that starts with it, then a word that does, then inside.
      {"katakana by romaji", "memo", {"メモ帳", "My Memo", "ひみつメモ"}},
      {"kanji by romaji", "dentaku", {"電卓"}},
      {"small tsu", "kippu", {"きっぷ予約"}},
      {"long vowel, after kanji", "ra-men", {"東京ラーメン"}},
      {"n before a vowel, parted", "kin'en", {"禁煙ルール"}},
      {"n before a vowel, joined", "kinen", {"記念写真"}},
      {"half-width katakana name", "デスク", {"ﾃﾞｽｸﾄｯﾌﾟ"}},
      {"half-width katakana by romaji", "desuku", {"ﾃﾞｽｸﾄｯﾌﾟ"}},
      {"half-width katakana query", "ﾒﾓ", {"メモ帳", "ひみつメモ"}},
      {"hiragana for katakana", "めも", {"メモ帳", "ひみつメモ"}},
      {"full-width name, upper case query", "FIREFOX", {"ＦｉｒｅＦｏｘ"}},
      {"full-width query", "ｆｉｒｅ", {"ＦｉｒｅＦｏｘ"}},
      {"kanji typed", "議事", {"議事録"}},
      {"a reading in kana", "でんたく", {"電卓"}},
      {"a reading in katakana", "シンブン", {"新聞", "新聞の切り抜き"}},
      {"only the file name", "calculator", {"電卓"}},
      {"name before file name", "gijiroku", {"議事録"}},
      {"nothing", "zzqx", {}},
      {"empty", "", {}},
};

TEST(FindIndex, ListsTheMatchesOfAQueryBestFirstInPageOrder) {
  const auto& cases = kQueryCases;
  FindLayout layout;
  for (const QueryCase& c : cases) EXPECT_EQ(layout.Find(c.query), c.expected) << c.what << ": " << c.query;
}

// The bar loads only the dictionary's words that the names could hold: the
// words left out are none that the names match, and the kana come from the
// romaji, not from words.
TEST(FindIndex, FindsTheSameWithOnlyTheWordsTheNamesCouldHold) {
  FindLayout layout;
  LoadSearchDictionary(layout.Index().Characters());
  for (const QueryCase& c : kQueryCases) EXPECT_EQ(layout.Find(c.query), c.expected) << c.what << ": " << c.query;
  // A name that brings a kanji no name had is found by its reading once
  // the words are read again for it.
  EXPECT_EQ(layout.Find("kaigi"), Names{});
  layout.Lines(1).Put(0, "会議");
  ASSERT_TRUE(layout.Index().Update(layout.Pages()));
  LoadSearchDictionary(layout.Index().Characters());
  EXPECT_EQ(layout.Find("kaigi"), Names{"会議"});
  EXPECT_EQ(layout.Find("sinbun"), (Names{"新聞", "新聞の切り抜き"}));
  ReleaseSearchDictionary();

  // Names that no word of the dictionary fits: romaji still reads as kana.
  TStringList lines = PageOf({{"ひみつメモ", "/s"}, {"My Memo", "/m"}});
  TFindPage page;
  page.Lines = &lines;
  TFindIndex index;
  index.Update({page});
  LoadSearchDictionary(index.Characters());
  for (const auto& [query, count] : {std::pair{"memo", 2}, {"めも", 1}, {"himitu", 1}, {"sin", 0}}) {
    std::vector<TFound> found;
    EXPECT_EQ(index.Search(query, 10, found), count) << query;
  }
  ReleaseSearchDictionary();
}

TEST(FindIndex, CountsAllMatchesButListsOnlyTheLimit) {
  TStringList lines;
  for (int i = 0; i < 50; ++i)
    for (const std::string& line : std::vector<std::string>{"memo " + std::to_string(i), "/p", "0", "0", "0", "0", ""})
      lines.Add(line);
  TFindPage page;
  page.Name = "p";
  page.Lines = &lines;
  TFindIndex index;
  index.Update({page});
  std::vector<TFound> found;
  EXPECT_EQ(index.Search("memo", 10, found), 50);
  ASSERT_EQ(found.size(), 10u);
  EXPECT_EQ(found[9].Item, 9);
}

TEST(FindIndex, FoldsAgainOnlyWhatChanged) {
  FindLayout layout;
  EXPECT_FALSE(layout.Index().Update(layout.Pages()));
  // A rename on a page, as storing the view would write it.
  layout.Lines(1).Put(0, "会議メモ");
  EXPECT_TRUE(layout.Index().Update(layout.Pages()));
  EXPECT_EQ(layout.Find("gijiroku"), Names{"会議メモ"});  // by its file name now
  EXPECT_EQ(layout.Find("memo"), (Names{"メモ帳", "My Memo", "会議メモ", "ひみつメモ"}));
  // A page that moves keeps its folded names.
  std::swap(layout.Pages()[0], layout.Pages()[1]);
  EXPECT_TRUE(layout.Index().Update(layout.Pages()));
  EXPECT_EQ(layout.Find("shinbun"), (Names{"Shinbun Archive", "新聞", "新聞の切り抜き"}));
}

TEST(SearchFold, FoldsWidthCaseAndKana) {
  const std::pair<const char*, const char*> cases[] = {
      {"ｶﾀｶﾅ", "かたかな"}, {"ＡＢＣ", "abc"}, {"ガッコウ", "がっこう"}, {"ヴァ", "ゔぁ"},
      {"ラーメン", "らーめん"}, {"漢字", "漢字"}, {"Straße", "strasse"}, {"ﾊﾟｰﾄ", "ぱーと"},
  };
  for (const auto& [text, folded] : cases) EXPECT_EQ(SearchFold(text), folded) << text;
}

}  // namespace
