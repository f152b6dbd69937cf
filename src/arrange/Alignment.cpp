// Aligning icons by hand: one common x or y, or even spacing between the
// outermost two, in the page view and in the desktop icon mirror; the undo of
// the page view's last alignment; and the automatic arrangement.
//
// Every command ends by writing each item's position into its x and y sub
// items, because the page store and the desktop icon file keep those and not
// the live positions.
#include <new>

#include "Dialogs.h"
#include "MainUnit.h"
#include "SysUtils.h"
#include "arrange/Spacing.h"

namespace {

enum class Axis { X, Y };

int Coordinate(const TListItem* item, Axis axis) { return axis == Axis::X ? item->Left() : item->Top(); }

void MoveTo(TListItem* item, Axis axis, int value) {
  if (axis == Axis::X)
    item->SetLeft(value);
  else
    item->SetTop(value);
}

void WritePositions(TListView* view) {
  TListItems& items = view->Items();
  for (int i = 0; i < items.Count(); ++i) TfrmMain::WritePosition(items[i]);
}

std::vector<TListItem*> SelectedItems(TListView* view) {
  std::vector<TListItem*> selected;
  TListItems& items = view->Items();
  for (int i = 0; i < items.Count(); ++i)
    if (items[i]->Selected()) selected.push_back(items[i]);
  return selected;
}

}  // namespace

void TfrmMain::LeftFitClick(TObject* Sender) {
  const int tag = Sender ? Sender->Tag : TagAlignLeft;
  TListView* view = tag < DesktopAlignTags ? ListView1 : ListView2;
  const int n = view->SelCount();
  if (n == 0) return;
  const int kind = tag % DesktopAlignTags;
  const Axis axis = kind == TagAlignLeft || kind == TagSpaceHorizontally ? Axis::X : Axis::Y;

  TListItem* reference = view->Selected();
  const int referenceValue = Coordinate(reference, axis);

  // Only the page view can be undone: an alignment of the mirror discards
  // any pending undo, so that "やり直し" never moves page items by the
  // indexes of desktop rows.
  UndoPositions.reset();
  std::unique_ptr<std::vector<TUndoPosition>> undo;
  try {
    undo = std::make_unique<std::vector<TUndoPosition>>();
    undo->reserve(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    undo.reset();
    ShowMessage("メモリー不足の為 [やり直し] ができません");
  }
  auto record = [&undo](const TListItem* item) {
    if (undo) undo->push_back({item->Index(), item->Left(), item->Top()});
  };

  std::vector<TListItem*> selected = SelectedItems(view);
  if (kind == TagAlignLeft || kind == TagAlignTop) {
    for (TListItem* item : selected) {
      record(item);
      MoveTo(item, axis, referenceValue);
    }
  } else {
    // The first entry keeps its place; moving it to where it is changes
    // nothing, so every entry is recorded and moved alike.
    std::vector<int> coordinates;
    for (const TListItem* item : selected) coordinates.push_back(Coordinate(item, axis));
    for (const TSpacedEntry& spaced : EvenSpacing(coordinates)) {
      record(selected[spaced.Entry]);
      MoveTo(selected[spaced.Entry], axis, spaced.Value);
    }
  }

  WritePositions(view);
  if (view == ListView1) UndoPositions = std::move(undo);
  Repeat1->SetEnabled(UndoPositions != nullptr);
}

void TfrmMain::Repeat1Click(TObject*) {
  if (UndoPositions) {
    TListItems& items = ListView1->Items();
    const size_t m = std::min(static_cast<size_t>(ListView1->SelCount()), UndoPositions->size());
    for (size_t r = 0; r < m; ++r) {
      const TUndoPosition& saved = (*UndoPositions)[r];
      if (saved.Index < 0 || saved.Index >= items.Count()) continue;
      TListItem* item = items[saved.Index];
      item->SetTop(saved.Top);
      item->SetLeft(saved.Left);
      WritePosition(item);
    }
  }
  DiscardUndoPositions();
}

void TfrmMain::N23Click(TObject*) {
  ListView1->Arrange(arAlignLeft);
  WritePositions(ListView1);
}

// The undo records name items of the page view by index; once the view is
// emptied for another page (or the same page rebuilt), those indexes name
// other items.
void TfrmMain::DiscardUndoPositions() {
  UndoPositions.reset();
  if (Repeat1) Repeat1->SetEnabled(false);
}
