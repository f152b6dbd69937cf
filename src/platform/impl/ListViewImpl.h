// The platform's side of a TListView: the widget that draws its items and
// the icon grid its new items are placed on. The model tells the widget what
// changed, and the widget tells a screen reader; the widget reports the size
// of its viewport back. Platform-internal.
#pragma once

#include "Internal.h"

#include "ComCtrls.h"
#include "IconGrid.h"

class IconView;

struct TListView::Impl {
  // Null before the widget is made and once it is going away.
  IconView* view = nullptr;
  IconGrid grid;  // where new items go

  // The viewport now shows width x height pixels: the area the next free
  // cell is sought in.
  static void SetGridArea(TListView* list, int width, int height) { list->SetGridArea(width, height); }
  // The widget is being destroyed: the model stops telling it anything.
  static void ViewGone(TListView* list) { list->impl_->view = nullptr; }
};
