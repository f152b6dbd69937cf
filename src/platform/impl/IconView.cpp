// Drawing and user input of the icon list view.
//
// What it copies of the classic icon view: click, Ctrl+click and Shift+click
// selection, a rubber band from empty space, a drag that only reports (the
// handlers move the items), slow-click and F2 caption editing, a context menu
// on right click and, at the focused icon, from the Menu key and Shift+F10
// (which the program's global hot key takes first where it has one; its
// handler then asks for the same menu by WM_CONTEXTMENU); the keyboard:
// arrow keys to the nearest icon that way, Shift to extend from the anchor,
// Ctrl to move the focus only, Ctrl+Space to toggle, Home, End, Ctrl+A, with
// the focused icon marked. Left out: type-ahead search by caption, Page Up
// and Page Down between icons (they scroll), hot tracking, auto-scrolling while
// dragging, and drags to or from other windows (the view keeps the drag to
// itself, so files dropped from outside reach the form).
#include "IconView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>
#include <utility>

#include "Accessibility.h"
#include "Forms.h"
#include "IconNavigation.h"
#include "KeyTaken.h"
#include "ListViewImpl.h"
#include "Images.h"
#include "QtText.h"

namespace {

// Runs a handler of the system through the application's guard; false when
// it let an exception escape (it has been reported), so that the caller can
// drop what the handler did not finish. The handler is copied first: it may
// replace itself while it runs.
template <typename Event, typename... Args>
bool Raise(const Event& event, Args&&... args) {
  if (!event) return true;
  Event handler = event;
  bool finished = false;
  Application->Guard([&] {
    handler(std::forward<Args>(args)...);
    finished = true;
  });
  return finished;
}

// How much of a dimmed item's picture is drawn.
constexpr qreal kDimmedOpacity = 0.4;

// The picture in the highlight colour where it is opaque, half blended.
QImage Tinted(const QImage& image, QColor highlight) {
  QImage tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&tinted);
  painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  highlight.setAlpha(128);
  painter.fillRect(tinted.rect(), highlight);
  return tinted;
}

TShiftState ShiftOf(const QMouseEvent* event) {
  TShiftState shift;
  shift.Shift = event->modifiers() & Qt::ShiftModifier;
  shift.Ctrl = event->modifiers() & Qt::ControlModifier;
  shift.Alt = event->modifiers() & Qt::AltModifier;
  shift.Left = event->buttons() & Qt::LeftButton;
  shift.Right = event->buttons() & Qt::RightButton;
  shift.Middle = event->buttons() & Qt::MiddleButton;
  return shift;
}

}  // namespace

IconView::IconView(TListView* model) : model_(model), geometry_(font()) {
  accessibility::Install();
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  horizontalScrollBar()->setSingleStep(TListView::GridWidth / 3);
  verticalScrollBar()->setSingleStep(TListView::GridHeight / 3);
  editTimer_.setSingleShot(true);
  connect(&editTimer_, &QTimer::timeout, this, [this] { StartPendingEdit(); });
  editor_.OnAccept = [this] { AcceptEdit(); };
  editor_.OnCancel = [this] {
    CancelEdit();
    if (model_) Raise(model_->OnCancelEdit, model_);
  };
}

IconView::~IconView() {
  if (model_) TListView::Impl::ViewGone(model_);
}

void IconView::Detach() {
  CancelEdit();
  AllItemsRemoved();
  model_ = nullptr;
}

void IconView::ModelChanged() {
  if (!model_) return;
  if (!extentDirty_) {
    // One extent pass per batch of changes, however many items changed.
    extentDirty_ = true;
    QTimer::singleShot(0, this, [this] {
      if (extentDirty_) UpdateExtent();
    });
  }
  viewport()->update();
  if (editor_.IsOpen()) PlaceEditor();  // the edited item may have moved
}

void IconView::ItemRemoved(TListItem* item) {
  accessibility::ItemRemoving(this, item);
  if (editor_.Item() == item) CancelEdit();
  if (pendingEdit_ == item) {
    pendingEdit_ = nullptr;
    editTimer_.stop();
  }
  if (finishing_ == item) finishing_ = nullptr;
  if (pressItem_ == item) pressItem_ = nullptr;
  if (anchor_ == item) anchor_ = nullptr;
  if (gesture_ == Gesture::Banding && model_ && item->Index() < static_cast<int>(bandBase_.size()))
    bandBase_.erase(bandBase_.begin() + item->Index());
  geometry_.ItemRemoved(item->Index());
}

void IconView::AllItemsRemoved() {
  accessibility::AllItemsRemoving(this);
  CancelEdit();
  editTimer_.stop();
  pendingEdit_ = finishing_ = pressItem_ = anchor_ = nullptr;
  bandBase_.clear();
  geometry_.AllItemsRemoved();
}

QPoint IconView::Offset() const { return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()); }

void IconView::CaptionChanged(TListItem* item) { geometry_.CaptionChanged(item->Index()); }

void IconView::ItemAdded(TListItem* item) { accessibility::ItemAdded(this, item); }
void IconView::ItemRenamed(TListItem* item) { accessibility::ItemRenamed(this, item); }
void IconView::ItemSelectionChanged(TListItem* item) { accessibility::ItemSelectionChanged(this, item); }
void IconView::ItemFocusChanged(TListItem* item) { accessibility::ItemFocusChanged(this, item); }
void IconView::ItemDescriptionChanged(TListItem* item) { accessibility::ItemDescriptionChanged(this, item); }

void IconView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    geometry_.SetFont(font());
    ModelChanged();
  }
}

TListItem* IconView::ItemAt(QPoint content, bool* onCaption) const {
  if (!model_) return nullptr;
  const IconGeometry::Hit hit = geometry_.HitTest(model_->Items(), content);
  if (hit.item && onCaption) *onCaption = hit.part == IconGeometry::Part::Caption;
  return hit.item;
}

void IconView::UpdateExtent() {
  extentDirty_ = false;
  if (!model_) return;
  QRect extent;
  for (int i = 0; i < model_->Items().Count(); ++i) extent |= geometry_.BoxRect(*model_->Items()[i]);
  extent_ = extent;
  UpdateScrollBars();
}

void IconView::UpdateScrollBars() {
  // Content left of or above the origin widens the range below zero; the
  // view still starts at the origin.
  const QSize size = viewport()->size();
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  const int minX = std::min(0, extent_.left()), minY = std::min(0, extent_.top());
  h->setRange(minX, std::max(minX, extent_.right() + 1 - size.width()));
  v->setRange(minY, std::max(minY, extent_.bottom() + 1 - size.height()));
  h->setPageStep(size.width());
  v->setPageStep(size.height());
}

void IconView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  if (!model_) return;
  const QPoint offset = Offset();
  const QRect exposed = event->rect().translated(offset);
  painter.translate(-offset);
  const bool active = hasFocus() || editor_.HasFocus();
  const bool showSelection = active || !model_->HideSelection;
  const auto& items = model_->Items();
  for (int i = 0; i < items.Count(); ++i) {
    const TListItem& item = *items[i];
    if (geometry_.BoxRect(item).intersects(exposed)) DrawItem(painter, item, showSelection);
  }
  // A page without icons has no icon to mark: the style's focus frame goes
  // round the view, so that the keyboard is still seen to be here.
  if (hasFocus() && items.Count() == 0) {
    painter.resetTransform();
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.state |= QStyle::State_KeyboardFocusChange;
    option.rect = viewport()->rect().adjusted(1, 1, -1, -1);
    option.backgroundColor = palette().color(QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
}

void IconView::DrawItem(QPainter& painter, const TListItem& item, bool showSelection) const {
  const QPalette& colours = palette();
  const bool selected = item.Selected() && showSelection;
  if (TImageList* images = model_->LargeImages()) {
    const TImage& image = images->Image(item.ImageIndex());
    if (image && !image->image.isNull()) {
      // Pictures carry the display's pixel ratio, so one of 64 x 64 pixels
      // at 200 % covers the 32 x 32 slot pixel for pixel; on a screen of a
      // lower ratio it is reduced smoothly.
      const QRect icon = IconGeometry::IconRect(item);
      const QSize size = LogicalSize(image->image);
      const QPoint at(icon.left() + (icon.width() - size.width()) / 2, icon.top());
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      // A dimmed item's picture shows through faintly, as a disabled icon
      // does, so that its shape stays recognisable.
      if (item.Dimmed()) painter.setOpacity(kDimmedOpacity);
      painter.drawImage(at, selected ? Tinted(image->image, colours.color(QPalette::Highlight)) : image->image);
      painter.setOpacity(1.0);
    }
  }
  const IconGeometry::CaptionLayout& caption = geometry_.CaptionOf(item);
  const QRect captionRect = caption.rect.translated(IconGeometry::DrawnPosition(item));
  if (caption.count > 0) {
    if (selected) painter.fillRect(captionRect, colours.color(QPalette::Highlight));
    const QPalette::ColorGroup group = item.Dimmed() ? QPalette::Disabled : colours.currentColorGroup();
    painter.setPen(colours.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    const int lineHeight = painter.fontMetrics().height();
    for (int i = 0; i < caption.count; ++i) {
      QRect line(captionRect.left(), captionRect.top() + IconGeometry::TextPadding / 2 + i * lineHeight,
                 captionRect.width(), lineHeight);
      painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop, caption.lines[i]);
    }
  }
  if (item.Focused() && hasFocus()) {
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // Marked whether the keyboard or a click brought the focus here: styles
    // that draw the mark only after a Tab would hide where the arrows are.
    option.state |= QStyle::State_KeyboardFocusChange;
    option.rect = caption.count > 0 ? captionRect : IconGeometry::IconRect(item);
    option.backgroundColor = colours.color(selected ? QPalette::Highlight : QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
}

void IconView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  if (!model_) return;
  TListView::Impl::SetGridArea(model_, viewport()->width(), viewport()->height());
  UpdateScrollBars();
  if (editor_.IsOpen()) PlaceEditor();
}

void IconView::scrollContentsBy(int, int) {
  viewport()->update();
  if (editor_.IsOpen()) PlaceEditor();
}

void IconView::mousePressEvent(QMouseEvent* event) {
  if (!model_) return;
  // Taking the focus ends a running edit, as any focus loss does.
  setFocus(Qt::MouseFocusReason);
  editTimer_.stop();
  pendingEdit_ = nullptr;
  const QPoint pos = event->position().toPoint();
  bool onCaption = false;
  TListItem* item = ItemAt(pos + Offset(), &onCaption);
  if (event->button() == Qt::LeftButton) {
    gesture_ = Gesture::None;
    pressPos_ = pos;
    pressItem_ = item;
    if (item) {
      PressItem(item, event->modifiers(), onCaption);
      gesture_ = Gesture::Pressed;
    } else {
      const bool ctrl = event->modifiers() & Qt::ControlModifier;
      if (!ctrl) model_->ClearSelection();
      if (model_->MultiSelect) {
        gesture_ = Gesture::Banding;
        bandOrigin_ = pos + Offset();
        bandBase_.assign(static_cast<size_t>(model_->Items().Count()), false);
        if (ctrl) {
          const auto& items = model_->Items();
          for (int i = 0; i < items.Count(); ++i) bandBase_[static_cast<size_t>(i)] = items[i]->Selected();
        }
      }
    }
  } else if (event->button() == Qt::RightButton) {
    if (item) {
      if (!item->Selected()) SelectOnly(item);
      item->SetFocused(true);
    } else {
      model_->ClearSelection();
    }
  }
  RaiseMouseDown(event);
}

void IconView::PressItem(TListItem* item, Qt::KeyboardModifiers modifiers, bool onCaption) {
  const bool ctrl = model_->MultiSelect && (modifiers & Qt::ControlModifier);
  const bool shift = model_->MultiSelect && (modifiers & Qt::ShiftModifier);
  selectOnRelease_ = editOnRelease_ = false;
  if (shift) {
    TListItem* from = anchor_ ? anchor_ : model_->ItemFocused();
    if (!from) from = item;
    if (!ctrl) model_->ClearSelection();
    SelectRange(from, item);
    anchor_ = from;
  } else if (ctrl) {
    item->SetSelected(!item->Selected());
    anchor_ = item;
  } else if (item->Selected()) {
    // The selection stays until the release, so that a drag takes all the
    // selected items along; a release without a drag selects only this one.
    selectOnRelease_ = true;
    editOnRelease_ = onCaption;
    anchor_ = item;
  } else {
    SelectOnly(item);
    anchor_ = item;
  }
  item->SetFocused(true);
}

void IconView::SelectOnly(TListItem* item) {
  const auto& items = model_->Items();
  for (int i = 0; i < items.Count(); ++i) items[i]->SetSelected(items[i] == item);
}

void IconView::SelectRange(TListItem* from, TListItem* to) {
  const int low = std::min(from->Index(), to->Index()), high = std::max(from->Index(), to->Index());
  for (int i = low; i <= high; ++i) model_->Items()[i]->SetSelected(true);
}

void IconView::mouseMoveEvent(QMouseEvent* event) {
  if (!model_ || !(event->buttons() & Qt::LeftButton)) return;
  const QPoint pos = event->position().toPoint();
  switch (gesture_) {
    case Gesture::Pressed:
      if (model_->DragMode == dmAutomatic && pressItem_ &&
          (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance())
        StartDrag(pos);
      break;
    case Gesture::Dragging:
      DragOver(pos);
      break;
    case Gesture::Banding:
      UpdateBand(pos);
      break;
    default:
      break;
  }
}

void IconView::UpdateBand(QPoint viewportPos) {
  const QRect area = QRect(bandOrigin_, viewportPos + Offset()).normalized();
  if (!band_) band_ = new QRubberBand(QRubberBand::Rectangle, viewport());
  band_->setGeometry(area.translated(-Offset()));
  band_->show();
  const auto& items = model_->Items();
  for (int i = 0; i < items.Count(); ++i) {
    const bool before = static_cast<size_t>(i) < bandBase_.size() && bandBase_[static_cast<size_t>(i)];
    const bool want = before || geometry_.BoxRect(*items[i]).intersects(area);
    if (items[i]->Selected() != want) items[i]->SetSelected(want);
  }
}

void IconView::StartDrag(QPoint viewportPos) {
  selectOnRelease_ = editOnRelease_ = false;
  gesture_ = Gesture::Dragging;
  dropAccepted_ = false;
  TDragObject* dragObject = nullptr;
  Raise(model_->OnStartDrag, model_, dragObject);
  if (model_ && gesture_ == Gesture::Dragging) DragOver(viewportPos);
}

void IconView::DragOver(QPoint viewportPos) {
  bool accept = false;
  if (viewport()->rect().contains(viewportPos)) {
    if (!Raise(model_->OnDragOver, model_, model_, viewportPos.x(), viewportPos.y(), dsDragMove, accept))
      accept = false;
  }
  if (gesture_ != Gesture::Dragging) return;  // the handler ended the drag
  dropAccepted_ = accept;
  viewport()->setCursor(accept ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void IconView::EndDrag(QPoint viewportPos) {
  const bool drop = dropAccepted_ && viewport()->rect().contains(viewportPos);
  dropAccepted_ = false;
  viewport()->unsetCursor();
  if (drop) Raise(model_->OnDragDrop, model_, model_, viewportPos.x(), viewportPos.y());
}

void IconView::CancelDrag() {
  gesture_ = Gesture::Cancelled;
  dropAccepted_ = false;
  viewport()->unsetCursor();
}

void IconView::mouseReleaseEvent(QMouseEvent* event) {
  if (!model_) return;
  const QPoint pos = event->position().toPoint();
  if (event->button() == Qt::RightButton) {
    ShowPopup(pos);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  const Gesture gesture = gesture_;
  gesture_ = Gesture::None;
  switch (gesture) {
    case Gesture::Dragging:
      EndDrag(pos);
      break;
    case Gesture::Banding:
      if (band_) band_->hide();
      bandBase_.clear();
      break;
    case Gesture::Pressed:
      if (pressItem_ && selectOnRelease_) {
        SelectOnly(pressItem_);
        if (editOnRelease_ && !model_->ReadOnly) {
          // A double click may still follow; it opens the item instead.
          pendingEdit_ = pressItem_;
          editTimer_.start(QApplication::doubleClickInterval());
        }
      }
      break;
    default:
      break;
  }
  pressItem_ = nullptr;
  selectOnRelease_ = editOnRelease_ = false;
}

void IconView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!model_) return;
  editTimer_.stop();
  pendingEdit_ = nullptr;
  gesture_ = Gesture::None;
  pressItem_ = nullptr;
  RaiseMouseDown(event);
  if (model_ && event->button() == Qt::LeftButton) Raise(model_->OnDblClick, model_);
}

void IconView::RaiseMouseDown(QMouseEvent* event) {
  TMouseButton button;
  switch (event->button()) {
    case Qt::LeftButton: button = mbLeft; break;
    case Qt::RightButton: button = mbRight; break;
    case Qt::MiddleButton: button = mbMiddle; break;
    default: return;
  }
  const QPoint pos = event->position().toPoint();
  Raise(model_->OnMouseDown, model_, button, ShiftOf(event), pos.x(), pos.y());
}

void IconView::ShowPopup(QPoint viewportPos) {
  TPopupMenu* menu = model_->PopupMenu();
  if (!menu) return;
  const QPoint global = viewport()->mapToGlobal(viewportPos);
  Application->Guard([&] { menu->Popup(global.x(), global.y()); });
}

void IconView::ShowPopupFromKeyboard() {
  TListItem* focused = model_->ItemFocused();
  QPoint at(0, 0);
  if (focused) {
    EnsureVisible(*focused);
    at = IconGeometry::IconRect(*focused).center() - Offset();
  }
  ShowPopup(at);
}

void IconView::contextMenuEvent(QContextMenuEvent* event) {
  // A right click has opened the menu at its release already.
  if (!model_ || event->reason() != QContextMenuEvent::Keyboard) return QAbstractScrollArea::contextMenuEvent(event);
  event->accept();
  keyboardMenuShown_ = true;
  ShowPopupFromKeyboard();
}

QRect IconView::GlobalRect(const TListItem& item) const {
  const QRect box = geometry_.BoxRect(item).translated(-Offset());
  return QRect(viewport()->mapToGlobal(box.topLeft()), box.size());
}

TListItem* IconView::ItemAtGlobal(QPoint global) const {
  if (!model_) return nullptr;
  const QPoint local = viewport()->mapFromGlobal(global);
  if (!viewport()->rect().contains(local)) return nullptr;
  return ItemAt(local + Offset());
}

void IconView::Open(TListItem* item) {
  if (!model_ || !item || !isEnabled()) return;
  // A double click first presses the item: an unselected one becomes the
  // only selected item, a selected one keeps the selection it is part of.
  if (!item->Selected()) SelectOnly(item);
  item->SetFocused(true);
  anchor_ = item;
  Raise(model_->OnDblClick, model_);
}

void IconView::Focus(TListItem* item) {
  if (!model_ || !item || !isEnabled()) return;
  setFocus(Qt::OtherFocusReason);
  item->SetFocused(true);
}

void IconView::ShowMenu(TListItem* item) {
  if (!model_ || !item || !isEnabled()) return;
  ShowPopup(IconGeometry::IconRect(*item).center() - Offset());
}

void IconView::ShowMenuFromKeyboard() {
  if (model_ && isEnabled()) ShowPopupFromKeyboard();
}

void IconView::ShowMenuAt(int globalX, int globalY) {
  if (model_ && isEnabled()) ShowPopup(viewport()->mapFromGlobal(QPoint(globalX, globalY)));
}

void IconView::keyPressEvent(QKeyEvent* event) {
  if (model_) {
    editTimer_.stop();
    pendingEdit_ = nullptr;
    if (event->key() == Qt::Key_Escape && gesture_ == Gesture::Dragging) {
      CancelDrag();
      event->accept();
      return;
    }
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
      TListItem* focused = model_->ItemFocused();
      TListItem* item = focused && focused->Selected() ? focused : model_->Selected();
      if (item) {
        BeginEdit(item);
        event->accept();
        return;
      }
    }
    if (NavigationKey(event)) {
      event->accept();
      return;
    }
  }
  QAbstractScrollArea::keyPressEvent(event);
}

bool IconView::NavigationKey(QKeyEvent* event) {
  const bool menuShown = std::exchange(keyboardMenuShown_, false);
  const int key = event->key();
  const Qt::KeyboardModifiers modifiers =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  // Shift+F10 reaches the view only where no global hot key took it first.
  const bool menuKey = (key == Qt::Key_Menu && !(modifiers & (Qt::AltModifier | Qt::MetaModifier))) ||
                       (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
  if (menuKey) {
    if (!menuShown) ShowPopupFromKeyboard();
    return true;
  }
  if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) return false;
  const auto& items = model_->Items();
  if (key == Qt::Key_A && modifiers == Qt::ControlModifier) {
    if (model_->MultiSelect)
      for (int i = 0; i < items.Count() && model_; ++i) items[i]->SetSelected(true);
    return true;
  }
  if (key == Qt::Key_Space && modifiers == Qt::ControlModifier) {
    // The release of this Space must not also open the selection, as Space
    // alone does at the window.
    KeyTakenEvent taken(event);
    QCoreApplication::sendEvent(window(), &taken);
    if (TListItem* focused = model_->ItemFocused()) {
      focused->SetSelected(!focused->Selected());
      anchor_ = focused;
    }
    return true;
  }
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
      if (TListItem* target = KeyTarget(key)) GoTo(target, modifiers);
      return true;
    default:
      return false;
  }
}

TListItem* IconView::KeyTarget(int key) const {
  const auto& items = model_->Items();
  if (items.Count() == 0) return nullptr;
  if (key == Qt::Key_Home) return items[0];
  if (key == Qt::Key_End) return items[items.Count() - 1];
  TListItem* focused = model_->ItemFocused();
  // Without a focused icon an arrow key first takes the first selected one,
  // or the first of all.
  if (!focused) return model_->Selected() ? model_->Selected() : items[0];
  std::vector<TPoint> centres;
  centres.reserve(static_cast<size_t>(items.Count()));
  for (int i = 0; i < items.Count(); ++i) {
    const QPoint c = IconGeometry::IconRect(*items[i]).center();
    centres.push_back(TPoint{c.x(), c.y()});
  }
  IconDirection direction = IconDirection::Down;
  switch (key) {
    case Qt::Key_Left: direction = IconDirection::Left; break;
    case Qt::Key_Right: direction = IconDirection::Right; break;
    case Qt::Key_Up: direction = IconDirection::Up; break;
    default: break;
  }
  const int next = NearestIconInDirection(centres, focused->Index(), direction);
  return next >= 0 ? items[next] : nullptr;
}

void IconView::GoTo(TListItem* item, Qt::KeyboardModifiers modifiers) {
  const bool ctrl = model_->MultiSelect && (modifiers & Qt::ControlModifier);
  const bool shift = model_->MultiSelect && (modifiers & Qt::ShiftModifier);
  if (shift) {
    TListItem* from = anchor_ ? anchor_ : model_->ItemFocused();
    if (!from) from = item;
    if (!ctrl) SelectOnly(nullptr);
    SelectRange(from, item);
    anchor_ = from;
  } else if (!ctrl) {
    SelectOnly(item);
    anchor_ = item;
  }
  item->SetFocused(true);
  EnsureVisible(*item);
}

void IconView::EnsureVisible(const TListItem& item) {
  if (extentDirty_) UpdateExtent();
  const QRect box = geometry_.BoxRect(item);
  const QSize size = viewport()->size();
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  if (box.left() < h->value()) h->setValue(box.left());
  else if (box.right() + 1 > h->value() + size.width()) h->setValue(box.right() + 1 - size.width());
  if (box.top() < v->value()) v->setValue(box.top());
  else if (box.bottom() + 1 > v->value() + size.height()) v->setValue(box.bottom() + 1 - size.height());
}

// The keyboard arriving by any way but a click (a page shown, a box closed,
// Tab) lands on an icon, so that the mark shows where the arrows start: the
// first selected icon, else the first. A click focuses the icon it hits.
void IconView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  if (model_ && event->reason() != Qt::MouseFocusReason) {
    if (!model_->ItemFocused() && model_->Items().Count() > 0)
      (model_->Selected() ? model_->Selected() : model_->Items()[0])->SetFocused(true);
    // As the item views do, the keyboard arriving is told on the icon it
    // lands on, so that a screen reader reads that icon, not a nameless
    // list (a click tells the icon it presses).
    else if (model_->ItemFocused())
      accessibility::ItemFocusChanged(this, model_->ItemFocused());
  }
  viewport()->update();
}

void IconView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

void IconView::StartPendingEdit() {
  TListItem* item = pendingEdit_;
  pendingEdit_ = nullptr;
  if (item && item->Selected()) BeginEdit(item);
}

void IconView::BeginEdit(TListItem* item) {
  if (!model_ || !item || model_->ReadOnly) return;
  if (editor_.IsOpen()) {
    if (editor_.Item() == item) return;
    AcceptEdit();
    if (!model_) return;
  }
  editTimer_.stop();
  // pendingEdit_ tells whether the handler deleted the item.
  pendingEdit_ = item;
  bool allowEdit = true;
  if (!Raise(model_->OnEditing, model_, item, allowEdit)) allowEdit = false;
  if (!model_ || pendingEdit_ != item) return;
  pendingEdit_ = nullptr;
  if (!allowEdit) return;
  editor_.Open(item, qs(item->Caption()), viewport(), IconGeometry::DrawnPosition(*item), Offset());
}

void IconView::PlaceEditor() { editor_.Place(IconGeometry::DrawnPosition(*editor_.Item()), Offset()); }

QString IconView::TakeEditor() {
  const QString text = editor_.Close(model_ ? this : nullptr);
  viewport()->update();
  return text;
}

void IconView::AcceptEdit() {
  if (!editor_.IsOpen()) return;
  TListItem* item = editor_.Item();
  std::string caption = ss(TakeEditor());
  if (!model_) return;
  finishing_ = item;
  const bool finished = Raise(model_->OnEdited, model_, item, caption);
  if (finished && model_ && finishing_ == item) item->SetCaption(caption);
  finishing_ = nullptr;
  if (model_) accessibility::EditEnded(this, item);
}

void IconView::CancelEdit() {
  if (!editor_.IsOpen()) return;
  TListItem* item = editor_.Item();
  TakeEditor();
  accessibility::EditEnded(this, item);
}
