// The find bar: Ctrl+F or F3 opens it over the tabs, each letter typed lists
// the icons of every page that match, Return opens the chosen one as Space
// would on its page, Alt+Return goes to it, Escape closes the bar.
#include "MainUnit.h"

#include <cstdint>
#include <unordered_map>

#include "ItemRecord.h"
#include "SearchText.h"
#include "SysUtils.h"
#include "find/FindIndex.h"

struct TFindState {
  TFindIndex Index;
  std::vector<TFindPage> Pages;
  std::vector<TFound> Found;
  // The pictures made for rows of pages whose own are not made, by page slot
  // and item (PictureKey), with the icon path each was made from: a record
  // whose icon path changed gets a new one.
  std::unordered_map<std::uint64_t, std::pair<std::string, TImage>> Pictures;
  static std::uint64_t PictureKey(int slot, int item) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(slot)) << 32 | static_cast<std::uint32_t>(item);
  }
};

namespace {
// The rows the list holds at most; all matches are counted.
constexpr std::size_t kShownRows = 200;
const char* const HiddenMark = "（非表示）";
}  // namespace

void TfrmMain::FindPageList(std::vector<TFindPage>& pages) const {
  pages.clear();
  const int current = TabControl1->TabIndex();
  for (int t = 0; t < TabControl1->Tabs().Count(); ++t) {
    TFindPage page;
    page.Slot = t;
    page.Name = TabControl1->Tabs().Get(t);
    if (page.Name == DesktopPageCaption) {
      page.Desktop = true;
      page.View = ListView2;
    } else if (t == current) {
      page.View = ListView1;
    } else if (PageLines[t]) {
      page.Lines = PageLines[t].get();
    } else {
      continue;
    }
    pages.push_back(std::move(page));
  }
  for (int k = 0; k + 1 < N17->Count() && HiddenSlotBase + k < PageSlotCount; ++k) {
    const int slot = HiddenSlotBase + k;
    if (!PageLines[slot]) continue;
    TFindPage page;
    page.Slot = slot;
    page.Name = N17->Items(k + 1)->Caption();
    page.Hidden = true;
    page.Lines = PageLines[slot].get();
    pages.push_back(std::move(page));
  }
}

void TfrmMain::FindBarOpen() {
  if (Locked) return;
  if (!Finding) Finding = std::make_shared<TFindState>();
  FindBar1->Show();
  FindBar1->FocusField();
  KeyGuard = TKeyGuard::KeyUpsIgnored;
  // The romaji dictionary is held only while the bar is open, and only the
  // words that the names could hold: the first keys typed wait for it here,
  // once, and not at a later letter.
  FindPageList(Finding->Pages);
  Finding->Index.Update(Finding->Pages);
  LoadSearchDictionary(Finding->Index.Characters());
  FindBarSearch();
}

void TfrmMain::FindBarHide() {
  FindBar1->Hide();
  ReleaseSearchDictionary();
}

void TfrmMain::FindBarClose() {
  FindBarHide();
  FocusPageView();
  // The release of the key that closed the bar is no command of the view:
  // an Escape would minimise the window.
  KeyGuard = TKeyGuard::SwallowNextKeyUp;
}

void TfrmMain::FindBar1Change(TObject*) {
  if (!Finding) return;
  FindBarSearch();
}

void TfrmMain::FindBar1AfterCommand(TObject*) {
  if (!Finding || !FindBar1->Visible()) return;
  std::vector<TFindPage> before = std::move(Finding->Pages);
  FindPageList(Finding->Pages);
  // A renamed page changes the rows but no item.
  bool renamed = before.size() != Finding->Pages.size();
  for (size_t p = 0; !renamed && p < before.size(); ++p) renamed = before[p].Name != Finding->Pages[p].Name;
  const bool changed = Finding->Index.Update(Finding->Pages);
  // A name with a character no name had may hold words the dictionary
  // left out: they are read in now, at the command, not at a keystroke.
  if (changed) LoadSearchDictionary(Finding->Index.Characters());
  if (changed || renamed) FindBarSearch();
}

void TfrmMain::FindBarSearch() {
  TFindState& f = *Finding;
  const int total = f.Index.Search(FindBar1->Text(), kShownRows, f.Found);
  std::vector<TFindRow> rows;
  rows.reserve(f.Found.size());
  for (const TFound& found : f.Found) {
    const TFindPage& page = f.Pages[static_cast<size_t>(found.Page)];
    TFindRow row;
    row.Name = std::string(page.ItemName(found.Item));
    row.Path = std::string(page.ItemPath(found.Item));
    row.Page = page.Hidden ? page.Name + HiddenMark : page.Name;
    row.PictureLater = !FindRowOwnPicture(page, found.Item, row.Picture);
    rows.push_back(std::move(row));
  }
  FindBar1->SetRows(std::move(rows), total);
}

// The page's own picture of an item, where the page has made its pictures:
// the page in view, the desktop icon page, a page shown in this run. False
// for a page whose pictures wait for its first showing.
bool TfrmMain::FindRowOwnPicture(const TFindPage& page, int item, TImage& picture) const {
  picture = TImage();
  int index = -1;
  const TImageList* images = nullptr;
  if (page.View) {
    images = page.View->LargeImages();
    index = page.View->Items().Item(item)->ImageIndex();
  } else {
    images = PageImages[page.Slot].get();
    if (!images || images->ImagesDeferred()) return false;
    TryStrToInt(page.Lines->Get(item * TItemRecord::LineCount + TItemRecord::LineOf(TItemRecord::ImageIndex)), index);
  }
  if (images && index >= 0 && index < images->Count()) picture = images->Image(index);
  return true;
}

// A row of a page not shown yet gets the picture that the page's first
// showing will give the item, made for this row alone: the page's pictures,
// records and image indexes stay as they are until then. The rows in view
// ask for theirs, a few at a time, and keep them for the run.
void TfrmMain::FindBar1RowPicture(TObject*, int row, TImage& picture) {
  if (!Finding || row < 0 || row >= static_cast<int>(Finding->Found.size())) return;
  const TFound& found = Finding->Found[static_cast<size_t>(row)];
  const TFindPage& page = Finding->Pages[static_cast<size_t>(found.Page)];
  if (FindRowOwnPicture(page, found.Item, picture)) return;
  const int line = found.Item * TItemRecord::LineCount + TItemRecord::LineOf(TItemRecord::IconPath);
  if (!page.Lines || line >= page.Lines->Count()) return;
  const std::string iconPath = page.Lines->Get(line);
  auto& made = Finding->Pictures[TFindState::PictureKey(page.Slot, found.Item)];
  if (!made.second || made.first != iconPath) made = {iconPath, RecordIconPicture(iconPath)};
  picture = made.second;
}

// The chosen row's page is made current and the icon the only one selected
// and focused, as a click on it would leave it. False for a hidden page's
// icon, whose page stays hidden.
bool TfrmMain::FindBarShowChosen(const TFound& found) {
  const TFindPage& page = Finding->Pages[static_cast<size_t>(found.Page)];
  if (page.Hidden) return false;
  const int current = TabControl1->TabIndex();
  if (page.Slot != current) {
    SavePageFromView(current);
    GoToPage(page.Slot);
  }
  TListView* view = page.Desktop ? ListView2 : ListView1;
  if (found.Item >= view->Items().Count()) return false;
  view->ClearSelection();
  TListItem* item = view->Items()[found.Item];
  item->SetSelected(true);
  item->SetFocused(true);
  item->MakeVisible();
  return true;
}

void TfrmMain::FindBar1OpenRow(TObject*) {
  const int chosen = FindBar1->ItemIndex();
  if (!Finding || chosen < 0 || chosen >= static_cast<int>(Finding->Found.size())) return;
  const TFound found = Finding->Found[static_cast<size_t>(chosen)];
  const TFindPage& page = Finding->Pages[static_cast<size_t>(found.Page)];
  const std::string path(page.ItemPath(found.Item));
  const bool desktop = page.Desktop;
  const bool shown = FindBarShowChosen(found);
  FindBarClose();
  if (desktop) {
    if (shown) ListView2DblClick(this);
  } else if (shown) {
    LaunchItem(SW_SHOW);
  } else {
    LaunchPath(path, SW_SHOW);
  }
}

void TfrmMain::FindBar1GoToRow(TObject*) {
  const int chosen = FindBar1->ItemIndex();
  if (!Finding || chosen < 0 || chosen >= static_cast<int>(Finding->Found.size())) return;
  const TFound found = Finding->Found[static_cast<size_t>(chosen)];
  const TFindPage& page = Finding->Pages[static_cast<size_t>(found.Page)];
  if (page.Hidden) {
    const std::string text = "このアイコンは隠れページ「" + page.Name + "」にあります。\nページを表示してから選んで下さい。";
    {
      const TDialogKeyScope dialog;
      ShowMessage(text);
    }
    // The keyboard goes back to the field, whose keys are no commands.
    FindBar1->FocusField();
    KeyGuard = TKeyGuard::KeyUpsIgnored;
    return;
  }
  FindBarShowChosen(found);
  FindBarClose();
}
