/*
 * Works out where the items of an icon view lie and which item and part is under a point. A
 * clamped position fixes an item's box and icon, while its caption is laid out relative to that
 * position, so moving an item leaves the layout valid. Layouts are made on first use and cached by
 * item index, so changed captions and removed items must be reported here.
 */
#include "IconGeometry.h"

#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

#include "QtText.h"

QPoint IconGeometry::DrawnPosition(int left, int top) {
  return QPoint(std::clamp(left, -Farthest, Farthest), std::clamp(top, -Farthest, Farthest));
}

QRect IconGeometry::IconRect(QPoint position) {
  return QRect(position.x() + (TListView::ItemBoxWidth - IconSize) / 2, position.y() + TListView::IconTop, IconSize,
               IconSize);
}

IconGeometry::IconGeometry(const QFont& font) : font_(font), metrics_(font) { SetFont(font); }

void IconGeometry::SetFont(const QFont& font) {
  font_ = font;
  metrics_ = QFontMetrics(font);
  // Leaves room for two caption lines whatever the caption holds, so the box height depends on the
  // font alone.
  boxHeight_ = TextTop + 2 * metrics_.height() + 2 * TextPadding;
  // Cached layouts were measured in the old font.
  captions_.clear();
}

QRect IconGeometry::BoxRect(QPoint position) const {
  return QRect(position, QSize(TListView::ItemBoxWidth, boxHeight_));
}

IconGeometry::CaptionLayout IconGeometry::LayoutCaption(const QString& caption) const {
  CaptionLayout out;
  const int centre = TListView::ItemBoxWidth / 2;
  QString text = caption;
  text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (text.isEmpty()) {
    out.rect = QRect(centre, TextTop, 0, 0);
    return out;
  }
  const int width = TListView::ItemBoxWidth - 2 * TextPadding;
  QTextLayout layout(text, font_);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine first = layout.createLine();
  first.setLineWidth(width);
  // Invalid when the whole caption fitted on the first line.
  QTextLine second = layout.createLine();
  if (second.isValid()) second.setLineWidth(width);
  layout.endLayout();

  out.lines[0] = text.mid(first.textStart(), first.textLength()).trimmed();
  out.count = 1;
  if (second.isValid()) {
    // Whatever does not fit the second line is cut with an ellipsis.
    out.lines[1] = metrics_.elidedText(text.mid(second.textStart()).trimmed(), Qt::ElideRight, width);
    out.count = 2;
  }
  int textWidth = 0;
  for (int i = 0; i < out.count; ++i) textWidth = std::max(textWidth, metrics_.horizontalAdvance(out.lines[i]));
  const int boxWidth = std::min(TListView::ItemBoxWidth, textWidth + 2 * TextPadding);
  // Halving rounds down, so a box 41 wide starts 20 left of the centre and reaches 21 right of it.
  out.rect = QRect(centre - boxWidth / 2, TextTop, boxWidth, out.count * metrics_.height() + TextPadding);
  return out;
}

// The icon wins where it overlaps the caption, and the empty space around both counts as no part.
IconGeometry::Part IconGeometry::PartAt(QPoint position, const CaptionLayout& caption, QPoint point) const {
  if (!BoxRect(position).contains(point)) return Part::None;
  if (IconRect(position).contains(point)) return Part::Icon;
  if (caption.rect.translated(position).contains(point)) return Part::Caption;
  return Part::None;
}

// Use the reference before asking for another item's caption, since growing the cache can move its
// entries.
const IconGeometry::CaptionLayout& IconGeometry::CaptionOf(const TListItem& item) const {
  const auto index = static_cast<size_t>(item.Index());
  if (index >= captions_.size()) captions_.resize(index + 1);
  CachedCaption& cached = captions_[index];
  if (!cached.valid) {
    cached.layout = LayoutCaption(qs(item.Caption()));
    cached.valid = true;
  }
  return cached.layout;
}

QRect IconGeometry::CaptionRect(const TListItem& item) const {
  return CaptionOf(item).rect.translated(DrawnPosition(item));
}

IconGeometry::Hit IconGeometry::HitTest(const TListItems& items, QPoint point) const {
  // Later items are drawn over earlier ones, so they are hit first. The box
  // test comes first so that only the captions near the point are laid out.
  for (int i = items.Count() - 1; i >= 0; --i) {
    TListItem* item = items[i];
    const QPoint position = DrawnPosition(*item);
    if (!BoxRect(position).contains(point)) continue;
    const Part part = PartAt(position, CaptionOf(*item), point);
    // A point in the empty space of this box may still hit an item beneath it.
    if (part != Part::None) return Hit{item, part};
  }
  return Hit{};
}

void IconGeometry::CaptionChanged(int index) {
  if (index >= 0 && static_cast<size_t>(index) < captions_.size()) captions_[static_cast<size_t>(index)].valid = false;
}

// Erasing shifts the later layouts down with their items: after index 2 goes, the layout from 3
// serves the item now at 2. An index beyond the cache has no layout to drop.
void IconGeometry::ItemRemoved(int index) {
  if (index >= 0 && static_cast<size_t>(index) < captions_.size()) captions_.erase(captions_.begin() + index);
}

void IconGeometry::AllItemsRemoved() { captions_.clear(); }
