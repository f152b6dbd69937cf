#include "find/FindIndex.h"

#include <algorithm>
#include <functional>

#include "ItemRecord.h"
#include "SearchText.h"
#include "desktop/DesktopRows.h"

namespace {

std::string_view SubItem(const TListItem* row, int i) {
  const TStringList& sub = row->SubItems();
  return i < sub.Count() ? sub.View(i) : std::string_view();
}

// The last part of a path, a folder's too ("/home/a/メモ/" gives "メモ").
std::string_view FileNameOf(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::uint64_t Mix(std::uint64_t stamp, std::uint64_t value) {
  return (stamp ^ value) * 0x100000001b3ULL + (stamp >> 29);
}

}  // namespace

int TFindPage::ItemCount() const {
  if (View) return View->Items().Count();
  return Lines ? Lines->Count() / TItemRecord::LineCount : 0;
}

std::string_view TFindPage::ItemName(int i) const {
  if (View) return View->Items().Item(i)->Caption();
  return Lines->View(i * TItemRecord::LineCount);
}

std::string_view TFindPage::ItemPath(int i) const {
  if (View) return SubItem(View->Items().Item(i), Desktop ? DesktopFileNameSubItem : TItemRecord::Path);
  return Lines->View(i * TItemRecord::LineCount + TItemRecord::LineOf(TItemRecord::Path));
}

// Lines carry a version that no other content shares: they need no look at
// what they hold. A view's rows are read (a page holds a few hundred).
std::uint64_t TFindIndex::StampOf(const TFindPage& page) {
  std::uint64_t stamp = Mix(static_cast<std::uint64_t>(page.ItemCount()), page.Desktop);
  if (page.Lines && !page.View) return Mix(Mix(stamp, page.Lines->Version()), 2);
  const std::hash<std::string_view> hash;
  for (int i = 0, n = page.ItemCount(); i < n; ++i) {
    stamp = Mix(stamp, hash(page.ItemName(i)));
    stamp = Mix(stamp, hash(page.ItemPath(i)));
  }
  return Mix(stamp, 1);
}

void TFindIndex::Fold(const TFindPage& page, Folded& into) {
  into.text.clear();
  into.starts.clear();
  const int n = page.ItemCount();
  into.starts.reserve(static_cast<size_t>(n) * 2 + 1);
  for (int i = 0; i < n; ++i) {
    into.starts.push_back(static_cast<std::uint32_t>(into.text.size()));
    into.text += SearchFold(std::string(page.ItemName(i)));
    into.text += '\n';
    into.starts.push_back(static_cast<std::uint32_t>(into.text.size()));
    into.text += SearchFold(std::string(FileNameOf(page.ItemPath(i))));
    into.text += '\n';
  }
  into.starts.push_back(static_cast<std::uint32_t>(into.text.size()));
  characters_.Add(into.text);
  into.text.shrink_to_fit();
  into.starts.shrink_to_fit();
}

bool TFindIndex::Update(const std::vector<TFindPage>& pages) {
  bool changed = pages.size() != pages_.size();
  std::vector<Folded> next(pages.size());
  for (size_t p = 0; p < pages.size(); ++p) {
    const TFindPage& page = pages[p];
    Folded& f = next[p];
    f.source = page.View ? static_cast<const void*>(page.View) : static_cast<const void*>(page.Lines);
    f.stamp = StampOf(page);
    // The page that was here, or the same items elsewhere (a page moved).
    Folded* old = nullptr;
    if (p < pages_.size() && pages_[p].source == f.source && pages_[p].stamp == f.stamp) old = &pages_[p];
    for (size_t q = 0; !old && q < pages_.size(); ++q)
      if (pages_[q].stamp == f.stamp && pages_[q].source == f.source) old = &pages_[q];
    if (old) {
      f.text = std::move(old->text);
      f.starts = std::move(old->starts);
      old->stamp = 0;
      old->source = nullptr;
      changed = changed || old != &pages_[p];
    } else {
      Fold(page, f);
      changed = true;
    }
  }
  pages_ = std::move(next);
  return changed;
}

int TFindIndex::Search(const std::string& query, std::size_t limit, std::vector<TFound>& found) const {
  found.clear();
  const TSearchPattern pattern(query);
  if (pattern.Empty()) return 0;
  std::vector<TFound> ranks[frRankCount];
  int counts[frRankCount] = {};
  int countedOnly = 0;
  for (size_t p = 0; p < pages_.size(); ++p) {
    const Folded& f = pages_[p];
    const std::string_view text(f.text);
    const auto field = [&](size_t k) { return text.substr(f.starts[k], f.starts[k + 1] - 1 - f.starts[k]); };
    // The first match of each item that has one: in its name, or else in
    // its file name. The search goes on at the next item.
    TSearchPattern::TScan scan;
    for (size_t at = pattern.Next(text, 0, scan); at != std::string_view::npos;) {
      const size_t k = static_cast<size_t>(std::upper_bound(f.starts.begin(), f.starts.end(), at) - f.starts.begin()) - 1;
      if (k + 1 >= f.starts.size()) break;
      const int item = static_cast<int>(k / 2);
      // Once the limit holds names that start with the query, nothing
      // found later is shown, whatever its rank: it is only counted.
      if (ranks[frNameStart].size() >= limit) {
        ++countedOnly;
      } else {
        TFindRank rank = frFileName;
        if (k % 2 == 0) {
          switch (pattern.Find(field(k))) {
            case TSearchHit::Start: rank = frNameStart; break;
            case TSearchHit::WordStart: rank = frWordStart; break;
            default: rank = frNameInside; break;
          }
        }
        // However the better ranks fill the list, no more of one rank than
        // the limit can be shown.
        ++counts[rank];
        if (ranks[rank].size() < limit) ranks[rank].push_back({static_cast<int>(p), item, rank});
      }
      const size_t next = static_cast<size_t>(item) * 2 + 2;
      at = next + 1 < f.starts.size() ? pattern.Next(text, f.starts[next], scan) : std::string_view::npos;
    }
  }
  int total = countedOnly;
  for (int r = 0; r < frRankCount; ++r) {
    total += counts[r];
    for (const TFound& one : ranks[r]) {
      if (found.size() >= limit) break;
      found.push_back(one);
    }
  }
  return total;
}

std::size_t TFindIndex::MemoryBytes() const {
  std::size_t bytes = pages_.capacity() * sizeof(Folded);
  for (const Folded& f : pages_) bytes += f.text.capacity() + f.starts.capacity() * sizeof(std::uint32_t);
  return bytes + characters_.MemoryBytes();
}
