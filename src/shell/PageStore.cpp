// The page store: every page keeps its items as lines in its slot, and only
// the current page is unfolded into ListView1.
//
// An item's record (ItemRecord.h) is what goes back into the lines: the row's
// caption and five sub items. Its position and image index are derived from
// the record's x, y and image index when the page is unfolded.
#include "ItemRecord.h"
#include "MainUnit.h"
#include "SysUtils.h"

namespace {
bool IsSlot(int s) { return s >= 0 && s < PageSlotCount; }
}  // namespace

bool TfrmMain::DesktopPageIsCurrent() const {
  int current = TabControl1->TabIndex();
  return current >= 0 && TabControl1->Tabs().Get(current) == DesktopPageCaption;
}

void TfrmMain::CreatePageSlot(int s) {
  if (!IsSlot(s)) return;
  PageLines[s] = std::make_unique<TStringList>();
  PageImages[s] = std::make_unique<TImageList>(nullptr, 32, 32);
  PageImages[s]->AllocBy = 6;
  PageImages[s]->DrawingStyle = dsNormal;
}

// The two slots stay separate objects; the images themselves are shared
// until one side changes them, so copying a page costs no pixels. A page
// whose pictures are not made yet is copied with its lines only, and the
// copy makes its own when it is first needed.
void TfrmMain::CopyPageSlot(int from, int to) {
  if (!IsSlot(from) || !IsSlot(to) || !PageLines[from] || !PageLines[to]) return;
  PageLines[to]->Assign(*PageLines[from]);
  if (PageImages[from]->ImagesDeferred())
    PageImages[to]->DeferImages([this, to] { MakePageImages(to); });
  else
    PageImages[to]->Assign(*PageImages[from]);
}

void TfrmMain::ReleasePageSlot(int s) {
  if (!IsSlot(s)) return;
  PageLines[s].reset();
  PageImages[s].reset();
}

void TfrmMain::LoadPageToView(int slot) {
  DiscardUndoPositions();
  // A page shown for the first time gets its pictures now; they may replace
  // icon paths, so before its lines are read.
  if (IsSlot(slot) && PageImages[slot]) PageImages[slot]->MakeDeferred();
  const TStringList* lines = IsSlot(slot) ? PageLines[slot].get() : nullptr;
  const int n = lines ? lines->Count() - 1 : -1;
  TListItems& items = ListView1->Items();
  items.BeginUpdate();
  items.Clear();
  ListView1->SetLargeImages(IsSlot(slot) ? PageImages[slot].get() : nullptr);
  UnshownLines.Clear();
  int r = 0;
  try {
    for (; r < n; r += TItemRecord::LineCount) {
      TListItem* item = items.Add();
      TItemRecord::ShowLinesIn(*lines, r, item);
      // An item whose file or folder is not there (a stick pulled out) is
      // drawn dimmed, so the user sees why it will not open.
      item->SetDimmed(NamesMissingFile(item->SubItems().Get(TItemRecord::Path)));
      // The row holds the fields as read, a damaged number included.
      const TStringList& fields = item->SubItems();
      item->SetLeft(StrToInt(fields.Get(TItemRecord::X)));
      item->SetTop(StrToInt(fields.Get(TItemRecord::Y)));
      item->SetImageIndex(StrToInt(fields.Get(TItemRecord::ImageIndex)));
      ReloadIconThatCameBack(slot, item);
    }
  } catch (const EConvertError&) {
    // A malformed record ends the page silently; what was loaded stays.
    // The damaged row keeps its fields as read, so storing it gives its
    // record back; the records after it are kept aside unchanged.
    for (int k = r + TItemRecord::LineCount; k < lines->Count(); ++k) UnshownLines.Add(lines->Get(k));
  }
  items.EndUpdate();
}

void TfrmMain::SavePageFromView(int slot) {
  TStringList* lines = IsSlot(slot) ? PageLines[slot].get() : nullptr;
  if (!lines) return;
  DiscardUndoPositions();
  ViewLines(*lines);
  UnshownLines.Clear();
  ListView1->Items().Clear();
}

void TfrmMain::ViewLines(TStringList& lines) const {
  lines.Clear();
  const TListItems& items = ListView1->Items();
  for (int i = 0; i < items.Count(); ++i) TItemRecord::AppendRowTo(items[i], lines);
  for (int k = 0; k < UnshownLines.Count(); ++k) lines.Add(UnshownLines.Get(k));
}

void TfrmMain::TabControl1Changing(TObject*, bool& AllowChange) {
  AllowChange = true;
  if (GetKeyState(VK_SHIFT) < 0) {
    MoveSourcePage = TabControl1->TabIndex();
  } else {
    SavePageFromView(TabControl1->TabIndex());
    MoveSourcePage = -1;
  }
}

void TfrmMain::TabControl1Change(TObject*) {
  const TPageFocusScope focus(this);
  if (MoveSourcePage != -1) {
    MovePage(TabControl1->TabIndex());
    return;
  }
  const int current = TabControl1->TabIndex();
  if (DesktopPageIsCurrent()) {
    ListView2->Show();
    ListView1->Hide();
    StatusBar1->Panel(IconCountPanel)->SetText(IntToStr(ListView2->Items().Count()));
    return;
  }
  if (!ListView1->Visible()) {
    ListView1->Show();
    ListView2->Hide();
  }
  LoadPageToView(current);
  StatusBar1->Panel(IconCountPanel)->SetText(IntToStr(ListView1->Items().Count()));
  StatusBar1->Panel(HiddenPageCountPanel)->SetText(IntToStr(N17->Count() - 1));
  if (ListView1->Items().Count() > 0) {
    TListItem* first = ListView1->Items()[0];
    first->SetFocused(true);
    first->SetSelected(true);
  }
}

void TfrmMain::MovePage(int dest) {
  const int s = MoveSourcePage;
  if (!IsSlot(s) || !IsSlot(dest) || !PageLines[s] || !PageLines[dest]) return;
  // The kept lines and images must belong together.
  PageImages[s]->MakeDeferred();
  TStringList keptLines;
  keptLines.Assign(*PageLines[s]);
  TImageList keptImages(nullptr, 32, 32);
  keptImages.Assign(*PageImages[s]);
  const std::string keptCaption = TabControl1->Tabs().Get(s);

  TTabs& tabs = TabControl1->Tabs();
  if (s < dest) {
    for (int a = s; a <= dest - 1; ++a) {
      CopyPageSlot(a + 1, a);
      tabs.Put(a, tabs.Get(a + 1));
    }
  } else {
    for (int a = s; a >= dest + 1; --a) {
      CopyPageSlot(a - 1, a);
      tabs.Put(a, tabs.Get(a - 1));
    }
  }
  tabs.Put(dest, keptCaption);
  PageLines[dest]->Assign(keptLines);
  PageImages[dest]->Assign(keptImages);

  ListView1->SetLargeImages(PageImages[dest].get());
  CommandEnded();
}
