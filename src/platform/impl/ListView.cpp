// The icon list view's model: items at free positions on an icon grid.
//
// Positions are the top-left corners of the item boxes in content
// coordinates. The grid serves two purposes only: a new item takes the first
// free cell, and align-left arrangement puts items on cells. Not supported:
// the other arrangements (arAlignTop, arAlignBottom, arAlignRight, arDefault
// and arSnapToGrid leave the items where they are), views other than vsIcon
// (every style draws icons), small images, and columns (kept, never drawn).
#include <algorithm>

#include "ControlWidgets.h"
#include "ComCtrls.h"
#include "IconGrid.h"
#include "IconView.h"
#include "ListViewImpl.h"

// Keeps the items of an icon view, with their positions, selection and focus, and passes changes
// on to the widget that draws them. Setters on an item write its own field first and then call its
// owning list view, which updates the shared grid occupancy, selection count and focused item
// before it notifies the view. Two kinds of notice go out: a general one through Changed, held
// back between BeginUpdate and EndUpdate, and specific ones about single items, sent at once even
// during an update. The grid is told of a position when an item takes it and again, with the same
// coordinates, when the item leaves it.
int TListItem::Left() const { return left_; }
int TListItem::Top() const { return top_; }

void TListItem::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (owner_->impl_->view) owner_->impl_->view->CaptionChanged(this);
  owner_->Changed();
  if (owner_->impl_->view) owner_->impl_->view->ItemRenamed(this);
}

// Setting left and then top makes two moves: from (0, 0) to (80, 90) the item briefly occupies
// (80, 0) in the grid.
void TListItem::SetLeft(int x) { SetPosition(x, top_); }
void TListItem::SetTop(int y) { SetPosition(left_, y); }

void TListItem::SetPosition(int x, int y) {
  if (x == left_ && y == top_) return;
  int oldLeft = left_, oldTop = top_;
  left_ = x;
  top_ = y;
  owner_->ItemMoved(this, oldLeft, oldTop);
}

void TListItem::SetImageIndex(int index) {
  imageIndex_ = index;
  owner_->Changed();
}

void TListItem::SetSelected(bool selected) {
  if (selected_ == selected) return;
  // The flag must change before the call, since SelectionChanged reads it to decide whether to
  // count up or down; the early return above keeps a repeated value from being counted twice.
  selected_ = selected;
  owner_->SelectionChanged(this);
}

void TListItem::SetDimmed(bool dimmed) {
  if (dimmed_ == dimmed) return;
  dimmed_ = dimmed;
  owner_->Changed();
  if (owner_->impl_->view) owner_->impl_->view->ItemDescriptionChanged(this);
}

void TListItem::SetFocused(bool focused) {
  if (focused_ == focused) return;
  focused_ = focused;
  // A reference to the owner's pointer, so that the assignments below change the list view's own
  // record of the focused item.
  TListItem*& current = owner_->focusedItem_;
  if (focused) {
    // The former holder's flag is cleared directly, so the view gets an ItemFocusChanged only for
    // the item that gains the focus.
    if (current) current->focused_ = false;
    current = this;
  } else if (current == this) {
    current = nullptr;
  }
  owner_->Changed();
  if (focused && owner_->impl_->view) owner_->impl_->view->ItemFocusChanged(this);
}

TListItem* TListItems::Add() {
  auto item = std::unique_ptr<TListItem>(new TListItem(owner_));
  // Taken before the item is appended, so the count is exactly the place it will have.
  item->index_ = Count();
  TPoint cell = owner_->impl_->grid.NextFreeCell();
  item->left_ = cell.x;
  item->top_ = cell.y;
  owner_->impl_->grid.Occupy(cell.x, cell.y, +1);
  items_.push_back(std::move(item));
  owner_->Changed();
  if (owner_->impl_->view) owner_->impl_->view->ItemAdded(items_.back().get());
  // The pointer survives later additions, because a growing vector moves the owning pointers and
  // not the items; it ends with Delete or Clear.
  return items_.back().get();
}

void TListItems::Delete(int i) {
  if (i < 0 || i >= Count()) return;
  TListItem* item = Item(i);
  // The view hears of the removal while the item still exists; the erase below frees it.
  if (owner_->impl_->view) owner_->impl_->view->ItemRemoved(item);
  owner_->impl_->grid.Occupy(item->left_, item->top_, -1);
  if (item->selected_) --owner_->selCount_;
  if (owner_->focusedItem_ == item) owner_->focusedItem_ = nullptr;
  items_.erase(items_.begin() + i);
  // Items behind the gap move up: after deleting index 1 of four, the former 2 and 3 become 1 and
  // 2.
  owner_->Renumber(i);
  owner_->Changed();
}

void TListItems::Clear() {
  if (owner_->impl_->view) owner_->impl_->view->AllItemsRemoved();
  items_.clear();
  owner_->impl_->grid.Clear();
  owner_->selCount_ = 0;
  owner_->focusedItem_ = nullptr;
  owner_->Changed();
}

void TListItems::BeginUpdate() { ++owner_->updating_; }

void TListItems::EndUpdate() {
  // Calls nest, and only the outermost end notifies: a count of 2 drops to 1 silently, then to 0
  // with one notice. A surplus call is ignored.
  if (owner_->updating_ > 0 && --owner_->updating_ == 0) owner_->Changed();
}

static_assert(TListView::GridWidth == IconGrid::CellWidth && TListView::GridHeight == IconGrid::CellHeight);

TListView::TListView(TComponent* owner) : TWinControl(owner), items_(this), impl_(std::make_unique<Impl>()) {
  impl_->grid.SetColumns(IconGrid::ColumnsFor(areaWidth_));
  impl_->view = new IconView(this);
  ControlWidgets::Attach(this, impl_->view);
}

TListView::~TListView() {
  // The widget outlives this object by a moment (the base class deletes it);
  // it must not call back into a half-destroyed model.
  if (impl_->view) impl_->view->Detach();
  // The subscription's callbacks capture this object, so they must not outlive it.
  if (largeImages_) largeImages_->Unsubscribe(this);
}

// With several items selected, this gives the one with the lowest index.
TListItem* TListView::Selected() const {
  if (selCount_ == 0) return nullptr;
  for (const auto& item : items_.items_)
    if (item->selected_) return item.get();
  return nullptr;
}

int TListView::SelCount() const { return selCount_; }

void TListView::ClearSelection() {
  if (selCount_ == 0) return;
  // Gathered first and reported last, so that the view sees all flags and the count already
  // cleared at the first notice.
  std::vector<TListItem*> deselected;
  for (const auto& item : items_.items_) {
    if (item->selected_) deselected.push_back(item.get());
    item->selected_ = false;
  }
  selCount_ = 0;
  Changed();
  if (impl_->view)
    for (TListItem* item : deselected) impl_->view->ItemSelectionChanged(item);
}

TListItem* TListView::ItemFocused() const { return focusedItem_; }

void TListView::SetLargeImages(TImageList* images) {
  if (images == largeImages_) return;
  if (largeImages_) largeImages_->Unsubscribe(this);
  largeImages_ = images;
  if (largeImages_) {
    largeImages_->Subscribe(
        this, [this] { Changed(); },
        [this] {
          // With the pointer dropped, neither the destructor nor a later SetLargeImages calls
          // Unsubscribe on that list.
          largeImages_ = nullptr;
          Changed();
        });
  }
  Changed();
}

void TListView::Arrange(TListArrangement code) {
  if (code != arAlignLeft) return;
  const int rows = IconGrid::RowsFor(areaHeight_);
  // Emptied first because every item is entered anew below. Positions are then written directly,
  // which avoids releasing cells already cleared and gives one notice for the whole arrangement.
  impl_->grid.Clear();
  for (const auto& item : items_.items_) {
    const TPoint cell = IconGrid::ColumnMajorCell(item->index_, rows);
    item->left_ = cell.x;
    item->top_ = cell.y;
    impl_->grid.Occupy(item->left_, item->top_, +1);
  }
  Changed();
}

void TListView::EditCaption(TListItem* item) {
  if (impl_->view && item) impl_->view->BeginEdit(item);
}

bool TListView::IsEditing() const { return impl_->view && impl_->view->IsEditing(); }

LRESULT TListView::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case LVM_ARRANGE:
      if (wParam != LVA_ALIGNLEFT) return FALSE;
      Arrange(arAlignLeft);
      return TRUE;
    case LVM_GETITEMCOUNT:
      return items_.Count();
    case WM_CONTEXTMENU:
      if (!impl_->view) return 0;
      // Win32 sends -1 in place of a position when the menu was asked for by keyboard.
      if (lParam == -1) {
        impl_->view->ShowMenuFromKeyboard();
      } else {
        // The casts keep the sign of coordinates left of or above the origin: a low word of 0xfff6
        // becomes -10.
        const auto x = static_cast<SHORT>(lParam & 0xffff), y = static_cast<SHORT>((lParam >> 16) & 0xffff);
        impl_->view->ShowMenuAt(x, y);
      }
      return 0;
    case LVM_SETIMAGELIST: {
      if (wParam != LVSIL_NORMAL) return 0;
      // Read before the switch below, as the message answers with the handle of the list being
      // replaced, or null when there was none.
      HIMAGELIST previous = largeImages_ ? largeImages_->Handle() : nullptr;
      SetLargeImages(TImageList::FromHandle(reinterpret_cast<HIMAGELIST>(lParam)));
      return reinterpret_cast<LRESULT>(previous);
    }
    default:
      return TWinControl::WndProc(msg, wParam, lParam);
  }
}

// Items stay where they are; the new size counts for later free cells and the next Arrange.
void TListView::SetGridArea(int width, int height) {
  areaWidth_ = width;
  areaHeight_ = height;
  impl_->grid.SetColumns(IconGrid::ColumnsFor(width));
}

void TListView::ItemMoved(TListItem* item, int oldLeft, int oldTop) {
  impl_->grid.Occupy(oldLeft, oldTop, -1);
  impl_->grid.Occupy(item->left_, item->top_, +1);
  Changed();
}

// Expects the item's flag to have just flipped.
void TListView::SelectionChanged(TListItem* item) {
  TListItem* dropped = nullptr;
  if (item->selected_) {
    ++selCount_;
    // A single-selection view keeps one selected item: the newest.
    if (!MultiSelect && selCount_ > 1) {
      for (const auto& other : items_.items_) {
        if (other.get() != item && other->selected_) {
          // Written directly, since SetSelected would come back here and lower the count.
          // Selecting B while A is selected raises the count to 2, clears A and sets it to 1; the
          // view then hears of A before B.
          other->selected_ = false;
          dropped = other.get();
        }
      }
      selCount_ = 1;
    }
  } else {
    --selCount_;
  }
  Changed();
  if (!impl_->view) return;
  if (dropped) impl_->view->ItemSelectionChanged(dropped);
  impl_->view->ItemSelectionChanged(item);
}

// A notice during an update is dropped rather than stored; EndUpdate makes up for it with one of
// its own.
void TListView::Changed() {
  if (impl_->view && updating_ == 0) impl_->view->ModelChanged();
}

// Restores the rule that an item's index equals its place in the list, on which Arrange relies.
void TListView::Renumber(int from) {
  for (int i = from; i < items_.Count(); ++i) items_.items_[static_cast<size_t>(i)]->index_ = i;
}
