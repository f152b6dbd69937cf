// Where the parts of an icon view's items lie: the box, the icon and the
// caption, and which of them a point hits. Plain geometry with no widget; the
// caption's lines come from the view's font. Platform-internal.
//
// Conventions: a position is the top-left corner of an item's box in the
// view's content coordinates, as TListItem::Left and Top are, clamped to
// +-Farthest (DrawnPosition). Every rectangle handed out is in content
// coordinates, except CaptionLayout::rect, which is relative to the box's
// corner so that moving an item does not lay its caption out again. The box
// is TListView::ItemBoxWidth wide and BoxHeight() high; the 32 x 32 icon lies
// centred at TListView::IconTop; the caption starts at TextTop, centred, in at
// most two lines wrapped to the box's width less the padding, and whatever
// does not fit the second line is elided.
//
// The layout of each item's caption is kept until something it depends on
// changes: the caption's text and the font. (The wrap width is the fixed box
// width.) The owner reports each such change: CaptionChanged after a rename,
// ItemRemoved and AllItemsRemoved before items go (the layouts of later items
// move down one index with them), SetFont for another font. Items are only
// ever appended, and an appended item is laid out when first asked for.
#pragma once

#include "Internal.h"

#include <QFont>
#include <QFontMetrics>
#include <QPoint>
#include <QRect>
#include <QString>
#include <vector>

#include "ComCtrls.h"

class IconGeometry {
 public:
  static constexpr int IconSize = 32;
  static constexpr int TextTop = TListView::IconTop + IconSize + 2;  // the caption's top in the box
  static constexpr int TextPadding = 2;                              // around the caption's lines

  // Positions come from data files and may lie anywhere in int's range. An
  // item is drawn no farther out than this, so that its rectangles, the
  // content's extent and the scroll ranges stay inside int; the item keeps
  // its own position, and nothing this far out can be scrolled to anyway.
  static constexpr int Farthest = 1 << 29;

  // The lines a caption shows (count of them, at most two; none for an empty
  // caption) and the rectangle they take relative to the box's corner. An
  // empty caption has an empty rectangle at the centre of the caption's top.
  struct CaptionLayout {
    QString lines[2];
    int count = 0;
    QRect rect;
  };

  enum class Part { None, Icon, Caption };
  struct Hit {
    TListItem* item = nullptr;
    Part part = Part::None;
  };

  static QPoint DrawnPosition(int left, int top);
  static QPoint DrawnPosition(const TListItem& item) { return DrawnPosition(item.Left(), item.Top()); }
  static QRect IconRect(QPoint position);
  static QRect IconRect(const TListItem& item) { return IconRect(DrawnPosition(item)); }

  explicit IconGeometry(const QFont& font);
  // Forgets every caption's layout.
  void SetFont(const QFont& font);

  // Room for two caption lines, whatever the caption: the box does not
  // depend on text layout, it is asked for every item in every pass.
  int BoxHeight() const { return boxHeight_; }
  QRect BoxRect(QPoint position) const;
  QRect BoxRect(const TListItem& item) const { return BoxRect(DrawnPosition(item)); }

  // Lays the text out afresh; line breaks in it show as spaces.
  CaptionLayout LayoutCaption(const QString& text) const;
  // The part of the box at position that holds the content point, with the
  // icon over the caption and Part::None for the gaps between them.
  Part PartAt(QPoint position, const CaptionLayout& caption, QPoint point) const;

  // The item's caption as it was last laid out, laid out now if it has not
  // been since the last change reported for it.
  const CaptionLayout& CaptionOf(const TListItem& item) const;
  QRect CaptionRect(const TListItem& item) const;
  // The topmost of the items (the last one drawn) whose icon or caption
  // holds the content point; no item when none does.
  Hit HitTest(const TListItems& items, QPoint point) const;

  void CaptionChanged(int index);
  void ItemRemoved(int index);
  void AllItemsRemoved();

 private:
  struct CachedCaption {
    bool valid = false;
    CaptionLayout layout;
  };

  QFont font_;
  QFontMetrics metrics_;
  int boxHeight_ = 0;
  mutable std::vector<CachedCaption> captions_;  // by item index
};
