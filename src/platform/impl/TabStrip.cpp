/*
 * Draws a tab control's strip and turns mouse, wheel and keyboard input into scrolling or a user's
 * pick of a tab. Relayout measures the captions and stores the boxes in rows_; painting and hit
 * testing both go through TabRect, so what is drawn and what can be clicked agree. The captions
 * and the current index stay in the control, which calls TabsChanged, SettingsChanged or
 * CurrentChanged after altering them. A pick goes to the control through UserSelect and comes back
 * as CurrentChanged. A strip too wide for one row scrolls by firstVisible_, and one with too many
 * rows by rowOffset_.
 */
#include "TabStrip.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWheelEvent>
#include <qdrawutil.h>
#include <algorithm>

#include "Accessibility.h"
#include "ComCtrls.h"
#include "QtText.h"
#include "TabControlEvents.h"

namespace {
// A caption has this much room on either side, as on a Windows tab.
constexpr int kPadding = 6;
constexpr int kMinTabWidth = 24;
// The current tab of tsTabs stands out by this much on three sides so that it
// covers the frame line below it and looks joined to the page.
constexpr int kRaise = 2;
// The page frame of tsTabs; the client widget lies inside it.
constexpr int kFrame = 2;
}  // namespace

TabStrip::TabStrip(TTabControl* control) : control_(control), client_(new QWidget(this)) {
  // Clicking a tab must not take the keyboard from the page's list view; Tab
  // brings the keyboard here.
  setFocusPolicy(Qt::TabFocus);
  // Without tracking, Qt sends move events only while a button is held, and hot tracking would not
  // follow the pointer.
  setMouseTracking(true);
  Relayout();
  accessibility::Install();
}

int TabStrip::Count() const { return control_ ? control_->Tabs().Count() : 0; }

// Between a change to the captions and the next Relayout, as during a batched update, the
// control's index may lie past the boxes laid out so far. Such an index counts as no current tab,
// so callers may use a non-negative result to index rows_.boxes.
int TabStrip::Current() const {
  int current = control_ ? control_->TabIndex() : -1;
  return current < static_cast<int>(rows_.boxes.size()) ? current : -1;
}

bool TabStrip::ButtonStyle() const { return control_ && control_->Style() != tsTabs; }

bool TabStrip::AtBottom() const { return control_ && control_->TabPosition() == tpBottom; }

// Measured widths are kept by caption alone, without the font, so changeEvent has to empty the
// cache when the font or style changes.
int TabStrip::CaptionWidth(const QString& caption) const {
  auto it = captionWidths_.constFind(caption);
  if (it != captionWidths_.constEnd()) return *it;
  int width = fontMetrics().horizontalAdvance(caption);
  captionWidths_.insert(caption, width);
  return width;
}

int TabStrip::RowHeight() const { return fontMetrics().height() + (ButtonStyle() ? 9 : 7); }

// The distance from one row's top to the next: buttons have 3 pixels between rows, while the rows
// of tsTabs touch.
int TabStrip::RowPitch() const { return RowHeight() + (ButtonStyle() ? 3 : 0); }

int TabStrip::TabGap() const {
  if (!control_) return 0;
  switch (control_->Style()) {
    case tsButtons: return 3;
    case tsFlatButtons: return 7;  // room for the separator
    default: return 0;
  }
}

// Leaves room for the current tab of tsTabs to reach kRaise pixels past the first or last tab's
// box.
int TabStrip::SideMargin() const { return ButtonStyle() ? 0 : kRaise; }

int TabStrip::FarMargin() const { return kRaise; }

// The order matters: VisibleSlots and Scrollable read rows_, so the new layout comes first, then
// the scroll positions are brought back into its range, and only then can the current tab be
// scrolled into view. Call this after anything that alters captions, font, size or style.
void TabStrip::Relayout() {
  std::vector<int> widths(static_cast<size_t>(Count()));
  for (int i = 0; i < Count(); ++i)
    widths[static_cast<size_t>(i)] = std::max(kMinTabWidth, CaptionWidth(qs(control_->Tabs().Get(i))) + 2 * kPadding);
  // A widget that has no width yet still passes at least 1, so that a tab is never cut to zero or
  // a negative width.
  rows_ = TabRows::Lay(widths, std::max(1, width() - 2 * SideMargin()), TabGap(), control_ && control_->MultiLine());
  rowOffset_ = std::clamp(rowOffset_, 0, std::max(0, rows_.rowCount - VisibleSlots()));
  firstVisible_ = std::clamp(firstVisible_, 0, std::max(0, Count() - 1));
  if (!Scrollable()) firstVisible_ = 0;
  EnsureCurrentVisible();
  PlaceClient();
  update();
}

void TabStrip::TabsChanged() {
  // After an insertion or deletion the old index may name another tab or none; the next mouse move
  // finds the hot one again.
  hot_ = -1;
  Relayout();
  accessibility::TabsChanged(this);
  accessibility::TabCaptionsChanged(this);
}

void TabStrip::SettingsChanged() {
  if (!control_ || !control_->HotTrack()) hot_ = -1;
  rowOffset_ = 0;
  Relayout();
}

// No new layout is needed, since the boxes don't depend on which tab is current; only the slots in
// which the rows show do.
void TabStrip::CurrentChanged() {
  // The current row moves next to the client area; show it.
  rowOffset_ = 0;
  EnsureCurrentVisible();
  update();
  accessibility::CurrentTabChanged(this, Current());
}

int TabStrip::RowCount() const { return rows_.rowCount; }

int TabStrip::StripHeight() const {
  if (rows_.rowCount == 0) return 0;
  int needed = FarMargin() + rows_.rowCount * RowPitch();
  int oneRow = FarMargin() + RowPitch();
  // The client area keeps MinClientHeight as long as it can, and the strip gives up rows for it,
  // but one row stays even in a very low widget. Rows that find no room are reached with the
  // wheel.
  return std::min(needed, std::max(oneRow, height() - MinClientHeight));
}

int TabStrip::VisibleSlots() const {
  if (rows_.rowCount == 0) return 0;
  // With a row pitch of 22 and a strip 50 pixels high, (50 - 2) / 22 gives 2 whole rows; a row
  // that fits only in part is not shown.
  return std::clamp((StripHeight() - FarMargin()) / RowPitch(), 1, rows_.rowCount);
}

int TabStrip::CurrentRow() const {
  const int current = Current();
  return current >= 0 ? rows_.boxes[static_cast<size_t>(current)].row : 0;
}

int TabStrip::SlotOf(int row) const { return rows_.SlotOf(row, CurrentRow(), rowOffset_); }

// Slot 0 lies next to the client area and higher slots farther out: upwards with the tabs on top,
// downwards with the tabs at the bottom. The space between rows is on the side towards the client
// area and belongs to no slot.
QRect TabStrip::SlotRect(int slot) const {
  int pitch = RowPitch(), h = RowHeight();
  int y = AtBottom() ? height() - StripHeight() + slot * pitch + (pitch - h)
                     : StripHeight() - (slot + 1) * pitch;
  return QRect(0, y, width(), h);
}

QRect TabStrip::ClientArea() const {
  int strip = StripHeight();
  QRect all = rect();
  return AtBottom() ? all.adjusted(0, 0, 0, -strip) : all.adjusted(0, strip, 0, 0);
}

void TabStrip::PlaceClient() {
  QRect area = ClientArea();
  if (!ButtonStyle()) area.adjust(kFrame, kFrame, -kFrame, -kFrame);
  // The client widget's resize event lays the child controls out again.
  if (client_->geometry() != area) client_->setGeometry(area);
}

// Arrows are for a single row only; with MultiLine, tabs that don't fit wrap instead.
bool TabStrip::Scrollable() const {
  return control_ && !control_->MultiLine() && rows_.rowWidth > width() - 2 * SideMargin();
}

QRect TabStrip::RightArrowRect() const {
  if (!Scrollable()) return QRect();
  QRect row = SlotRect(0);
  return QRect(width() - ArrowWidth, row.top(), ArrowWidth, row.height());
}

// When nothing scrolls, both arrow rectangles are empty, moved or not, and contain no point. The
// mouse code can therefore test them without asking Scrollable first.
QRect TabStrip::LeftArrowRect() const { return RightArrowRect().translated(-ArrowWidth, 0); }

void TabStrip::ScrollBy(int steps) {
  if (!Scrollable()) return;
  // The last useful position shows the last tab whole at the arrows' left.
  int room = width() - 2 * ArrowWidth - SideMargin();
  // Finds the smallest first tab from which the rest fits. With five tabs of 50 pixels, no gaps
  // and a room of 120, the tabs from index 3 take 100 and fit, those from index 2 take 150 and
  // don't, so maxFirst is 3.
  int maxFirst = Count() - 1;
  while (maxFirst > 0 && rows_.rowWidth - rows_.boxes[static_cast<size_t>(maxFirst - 1)].x <= room) --maxFirst;
  firstVisible_ = std::clamp(firstVisible_ + steps, 0, maxFirst);
  hot_ = -1;
  update();
}

// Scrolls no farther than needed: back until the current tab is the first shown, or on until its
// right edge fits before the arrows. The loop stops at the current tab itself, so one wider than
// the room shows from its left edge.
void TabStrip::EnsureCurrentVisible() {
  int current = Current();
  if (!Scrollable() || current < 0) return;
  int room = width() - 2 * ArrowWidth - SideMargin();
  if (current < firstVisible_) firstVisible_ = current;
  const TabBox& b = rows_.boxes[static_cast<size_t>(current)];
  while (firstVisible_ < current && b.x + b.width - rows_.boxes[static_cast<size_t>(firstVisible_)].x > room)
    ++firstVisible_;
}

// Gives the part of a tab's box that shows, in widget coordinates, or an empty rectangle for an
// index without a box and for a tab scrolled out of sight. Painting relies on this to pass over
// hidden tabs, and so does the paint of a current tab of -1.
QRect TabStrip::TabRect(int i) const {
  if (i < 0 || i >= static_cast<int>(rows_.boxes.size())) return QRect();
  const TabBox& b = rows_.boxes[static_cast<size_t>(i)];
  int slot = SlotOf(b.row);
  if (slot < 0 || slot >= VisibleSlots()) return QRect();
  int x = SideMargin() + b.x;
  if (Scrollable()) {
    if (i < firstVisible_) return QRect();
    x -= rows_.boxes[static_cast<size_t>(firstVisible_)].x;
    // A tab cut by the arrows counts only with its part that shows.
    int width = std::min(b.width, LeftArrowRect().left() - x);
    if (width <= 0) return QRect();
    QRect row = SlotRect(slot);
    return QRect(x, row.top(), width, row.height());
  }
  QRect row = SlotRect(slot);
  return QRect(x, row.top(), b.width, row.height());
}

int TabStrip::TabAt(QPoint pos) const {
  if (rows_.rowCount == 0 || ClientArea().contains(pos)) return -1;
  // Tabs may run on beneath the arrows; a point there or to their right belongs to no tab.
  if (Scrollable() && pos.x() >= LeftArrowRect().left()) return -1;
  // Find the slot under pos, then the tab within that slot's row.
  int shown = VisibleSlots();
  for (int slot = 0; slot < shown; ++slot) {
    if (!SlotRect(slot).contains(pos)) continue;
    const int row = rows_.RowInSlot(slot, CurrentRow(), rowOffset_);
    const std::vector<TabBox>& boxes = rows_.boxes;
    // Boxes are stored in tab order and their row numbers never fall, which is what the binary
    // search needs.
    auto first = std::lower_bound(boxes.begin(), boxes.end(), row, [](const TabBox& b, int r) { return b.row < r; });
    for (auto it = first; it != boxes.end() && it->row == row; ++it) {
      int i = static_cast<int>(it - boxes.begin());
      if (TabRect(i).contains(pos)) return i;
    }
    return -1;
  }
  return -1;
}

QSize TabStrip::sizeHint() const { return QSize(200, FarMargin() + RowPitch() + MinClientHeight); }

// Room for both arrows and the narrowest tab, in one row.
QSize TabStrip::minimumSizeHint() const {
  return QSize(2 * ArrowWidth + kMinTabWidth, FarMargin() + RowPitch());
}

void TabStrip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
}

void TabStrip::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    // Must come before Relayout, which would otherwise lay the tabs out with widths of the old
    // font.
    captionWidths_.clear();
    Relayout();
  }
}

void TabStrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !control_) return QWidget::mousePressEvent(event);
  QPoint pos = event->position().toPoint();
  if (LeftArrowRect().contains(pos)) return ScrollBy(-1);
  if (RightArrowRect().contains(pos)) return ScrollBy(1);
  int index = TabAt(pos);
  // The handlers may change the tabs; nothing here touches the strip after.
  if (index >= 0) TabControlEvents::UserSelect(control_, index);
}

void TabStrip::SetHot(int index) {
  if (index == hot_) return;
  hot_ = index;
  update();
}

// The hot tab is repainted only when SetHot sees a different index, so moving within one tab costs
// no paint.
void TabStrip::mouseMoveEvent(QMouseEvent* event) {
  if (control_ && control_->HotTrack()) SetHot(TabAt(event->position().toPoint()));
  QWidget::mouseMoveEvent(event);
}

void TabStrip::leaveEvent(QEvent* event) {
  SetHot(-1);
  QWidget::leaveEvent(event);
}

void TabStrip::wheelEvent(QWheelEvent* event) {
  QPoint pos = event->position().toPoint();
  // A usual wheel notch is 120. Smaller deltas round to 0 and go to the base class, as do turns
  // over the client area.
  int steps = event->angleDelta().y() / 120;
  if (ClientArea().contains(pos) || steps == 0) return QWidget::wheelEvent(event);
  if (Scrollable()) {
    // Turning the wheel up, a positive step, goes back to earlier tabs.
    ScrollBy(-steps);
  } else {
    // Turning the wheel away from the page brings in the farther rows.
    int away = AtBottom() ? -steps : steps;
    rowOffset_ = std::clamp(rowOffset_ + away, 0, std::max(0, rows_.rowCount - VisibleSlots()));
    hot_ = -1;
    update();
  }
  event->accept();
}

// Without a current tab, a step forward picks the first tab and a step back the last. The pick
// goes through UserSelect, so OnChanging can refuse it just as it can refuse a click.
void TabStrip::Step(int steps, Wrap wrap) {
  const int count = Count();
  if (!control_ || count == 0) return;
  const int current = control_->TabIndex();
  int index = current < 0 ? (steps > 0 ? 0 : count - 1) : current + steps;
  // The second remainder handles a step back from the first tab: with 4 tabs, -1 becomes (-1 + 4)
  // % 4 = 3. Without wrapping, a step past either end does nothing.
  if (wrap == Wrap::Around) index = ((index % count) + count) % count;
  if (index < 0 || index >= count) return;
  TabControlEvents::UserSelect(control_, index);
}

void TabStrip::keyPressEvent(QKeyEvent* event) {
  // Keeps just these four, so that other flags Qt may set, such as the keypad one on arrow keys,
  // don't spoil the exact comparisons below.
  const Qt::KeyboardModifiers modifiers =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const int key = event->key();
  // The Ctrl combinations work without the focus being on the strip, so a key event that reaches
  // it from a child widget switches tabs too. The plain arrow keys need the focus, as the page may
  // have its own use for them.
  if (modifiers == Qt::ControlModifier && (key == Qt::Key_Tab || key == Qt::Key_PageDown)) {
    Step(1, Wrap::Around);
  } else if ((modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && (key == Qt::Key_Backtab || key == Qt::Key_Tab)) ||
             (modifiers == Qt::ControlModifier && key == Qt::Key_PageUp)) {
    Step(-1, Wrap::Around);
  } else if (hasFocus() && modifiers == Qt::NoModifier && (key == Qt::Key_Left || key == Qt::Key_Right)) {
    Step(key == Qt::Key_Left ? -1 : 1, Wrap::AtEnds);
  } else {
    return QWidget::keyPressEvent(event);
  }
  event->accept();
}

void TabStrip::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
  accessibility::TabStripFocused(this);
}

void TabStrip::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void TabStrip::paintEvent(QPaintEvent*) {
  if (!control_) return;
  QPainter p(this);
  int current = Current();
  // The page frame of tsTabs is a raised panel; the current tab, painted
  // after it, covers the frame's edge where they join.
  if (!ButtonStyle()) qDrawWinPanel(&p, ClientArea(), palette(), false);
  p.save();
  // Keeps raised edges and separators out of the arrows' area; restore lifts the clip before the
  // arrows are painted.
  if (Scrollable()) p.setClipRect(QRect(0, 0, LeftArrowRect().left(), height()));
  // The current tab goes last: in tsTabs it overlaps its neighbours.
  for (int i = 0; i < Count(); ++i) {
    if (i == current) continue;
    QRect r = TabRect(i);
    if (!r.isEmpty()) PaintTab(p, i, r);
  }
  if (control_->Style() == tsFlatButtons) PaintSeparators(p);
  if (QRect r = TabRect(current); !r.isEmpty()) PaintTab(p, current, r);
  p.restore();
  PaintArrows(p);
}

void TabStrip::PaintTab(QPainter& p, int i, const QRect& box) const {
  const bool current = i == Current();
  const bool hot = i == hot_ && control_->HotTrack();
  QRect r = box;
  QRect text = box;
  if (control_->Style() == tsTabs) {
    if (current) {
      // Two pixels wider and taller, and reaching over the frame's edge.
      r = AtBottom() ? box.adjusted(-kRaise, -kFrame, kRaise, kRaise)
                     : box.adjusted(-kRaise, -kRaise, kRaise, kFrame);
      text = box.translated(0, AtBottom() ? 1 : -1);
    }
    PaintClassicTab(p, r);
  } else {
    QStyleOptionButton button;
    button.initFrom(this);
    button.rect = r;
    // initFrom takes the state of the whole strip. Pointer and focus are cleared here and hover is
    // set again for the hot tab alone, or every button would light up together.
    button.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
    if (hot) button.state |= QStyle::State_MouseOver;
    if (current) {
      button.state |= QStyle::State_Sunken | QStyle::State_On;
      text = box.translated(1, 1);
    } else {
      button.state |= QStyle::State_Raised;
    }
    if (control_->Style() == tsButtons) {
      style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, &p, this);
    } else if (current) {
      p.fillRect(r, palette().midlight());
      qDrawShadePanel(&p, r, palette(), true, 1);
    } else if (hot) {
      qDrawShadePanel(&p, r, palette(), false, 1);
    }
  }
  p.setPen(hot && control_->Style() == tsTabs ? palette().color(QPalette::Highlight)
                                               : palette().color(QPalette::ButtonText));
  QString caption = qs(control_->Tabs().Get(i));
  // Most captions fit their tab, which was sized to them: those are drawn
  // without laying them out once more to cut them.
  const int room = text.width() - 2 * kPadding + 2;
  if (CaptionWidth(caption) >= room) caption = fontMetrics().elidedText(caption, Qt::ElideRight, room);
  p.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, caption);
  if (current && hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.state |= QStyle::State_KeyboardFocusChange;  // shown however the focus came
    focus.rect = text.adjusted(3, 3, -3, -3);
    focus.backgroundColor = palette().color(QPalette::Button);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
  }
}

void TabStrip::PaintClassicTab(QPainter& p, const QRect& r) const {
  // A Windows tab: light on the left and on the far edge with cut corners,
  // dark and black on the right, open towards the page.
  const int l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
  // Leaves the outermost pixels on the sides and the far edge unfilled, so the cut corners show
  // what lies behind, but fills right up to the side that joins the page.
  p.fillRect(r.adjusted(1, AtBottom() ? 0 : 1, -1, AtBottom() ? -1 : 0), palette().button());
  const QColor light = palette().color(QPalette::Light);
  const QColor dark = palette().color(QPalette::Dark);
  const QColor shadow = palette().color(QPalette::Shadow);
  // The two branches are not mirror images: light falls from the top left, so with the tabs at the
  // bottom the far edge is drawn in shadow and dark instead of light.
  if (!AtBottom()) {
    p.setPen(light);
    p.drawLine(l, b, l, t + 2);
    p.drawPoint(l + 1, t + 1);
    p.drawLine(l + 2, t, rt - 2, t);
    p.setPen(shadow);
    p.drawPoint(rt - 1, t + 1);
    p.drawLine(rt, t + 2, rt, b);
    p.setPen(dark);
    p.drawLine(rt - 1, t + 2, rt - 1, b);
  } else {
    p.setPen(light);
    p.drawLine(l, t, l, b - 2);
    p.setPen(shadow);
    p.drawPoint(l + 1, b - 1);
    p.drawLine(l + 2, b, rt - 2, b);
    p.drawPoint(rt - 1, b - 1);
    p.drawLine(rt, t, rt, b - 2);
    p.setPen(dark);
    p.drawLine(l + 2, b - 1, rt - 2, b - 1);
    p.drawLine(rt - 1, t, rt - 1, b - 2);
  }
}

void TabStrip::PaintSeparators(QPainter& p) const {
  // An etched line halfway into the gap after each tab that has a neighbour
  // to its right in the same row.
  const int gap = TabGap();
  for (int i = 0; i + 1 < Count(); ++i) {
    if (rows_.boxes[static_cast<size_t>(i)].row != rows_.boxes[static_cast<size_t>(i + 1)].row) continue;
    QRect r = TabRect(i);
    if (r.isEmpty()) continue;
    // With the flat buttons' gap of 7, the two lines take the third and fourth pixels after the
    // tab.
    int x = r.right() + gap / 2;
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(x, r.top() + 2, x, r.bottom() - 2);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(x + 1, r.top() + 2, x + 1, r.bottom() - 2);
  }
}

void TabStrip::PaintArrows(QPainter& p) const {
  if (!Scrollable()) return;
  const QRect arrows[] = {LeftArrowRect(), RightArrowRect()};
  const QStyle::PrimitiveElement kinds[] = {QStyle::PE_IndicatorArrowLeft, QStyle::PE_IndicatorArrowRight};
  for (int k = 0; k < 2; ++k) {
    QStyleOptionButton button;
    button.initFrom(this);
    button.rect = arrows[k];
    button.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
    button.state |= QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, &p, this);
    // Copies just the common part of the button's option, enough for a plain arrow, and shrinks it
    // to sit inside the button's border.
    QStyleOption arrow = button;
    arrow.rect = arrows[k].adjusted(3, 3, -3, -3);
    style()->drawPrimitive(kinds[k], &arrow, &p, this);
  }
}
