/*
 * Keeps a tree of controls in step with the Qt widgets that show them. The fields hold what was
 * asked for, so a control can be set up before it has a widget; Attach then applies them, and
 * later setters write both. Changes of parent, visibility or alignment end in the parent's
 * AlignControls, which also runs when the parent's client widget is resized or shown. Either side
 * may go first: a deleted widget clears its pointer, and a deleted control leaves its parent's
 * list.
 */
#include "Controls.h"

#include <QColor>
#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QPalette>
#include <QVariant>
#include <QWidget>
#include <algorithm>

#include "ControlWidgets.h"
#include "QtText.h"
#include "Style.h"
#include "WindowRegistry.h"

namespace {

// Lays out a control's aligned children whenever its client widget resizes.
class AlignOnResize : public QObject {
 public:
  // Being a child of the client widget, the filter is deleted along with it by Qt.
  explicit AlignOnResize(TWinControl* control) : QObject(ControlWidgets::ClientOf(control)), control_(control) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) control_->AlignControls();
    // False lets the event go on to the widget, which still has to handle its own resize.
    return false;
  }

 private:
  TWinControl* control_;
};
}

TControl::TControl(TComponent* owner) : TComponent(owner), impl_(std::make_unique<Impl>()) {}

TControl::~TControl() {
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  // Deleting the widget fires the handler connected in Attach, which writes to impl_; that still
  // exists while this body runs. Qt deletes the child widgets too, and their handlers clear the
  // pointers of the child controls, so those delete null later.
  delete impl_->widget;
}

void TControl::Impl::Attach(TControl* control, QWidget* widget) {
  Impl& impl = *control->impl_;
  impl.widget = widget;
  impl.client = widget;
  // A parent widget may take this one with it; never delete it twice.
  QObject::connect(widget, &QObject::destroyed, [&impl] { impl.widget = nullptr; });
  // The parent is set before the visibility, as Qt hides a widget when its parent changes.
  if (control->parent_) widget->setParent(ClientOf(control->parent_));
  if (!widget->isWindow()) widget->setVisible(control->visible_ && control->parent_);
  widget->setEnabled(control->enabled_);
  control->ApplyStyle();
}

void TControl::SetParent(TWinControl* parent) {
  if (parent_ == parent) return;
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // The old parent closes the gap only after this control has left its list, or it would still
    // be given a strip.
    parent_->AlignControls();
  }
  parent_ = parent;
  if (parent_) {
    if (parent_->children_.empty() && ControlWidgets::ClientOf(parent_))
      ControlWidgets::ClientOf(parent_)->installEventFilter(new AlignOnResize(parent_));
    parent_->children_.push_back(this);
  }
  if (impl_->widget) {
    impl_->widget->setParent(parent_ ? ControlWidgets::ClientOf(parent_) : nullptr);
    // Without a parent the widget has become a top-level one and would pop up as a window, so it
    // is kept hidden until it gets a parent again.
    impl_->widget->setVisible(visible_ && parent_);
  }
  if (parent_) parent_->AlignControls();
}

void TControl::SetVisible(bool visible) {
  visible_ = visible;
  if (impl_->widget && (parent_ || impl_->widget->isWindow())) impl_->widget->setVisible(visible);
  if (parent_) parent_->AlignControls();
}

void TControl::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (impl_->widget) impl_->widget->setEnabled(enabled);
}

void TControl::SetAlign(TAlign align) {
  align_ = align;
  if (parent_) parent_->AlignControls();
}

// A child reports where its parent's layout put it; a control without a
// widget, and a window, answer from the fields (a form keeps them up to date
// with what the window manager did).
int TControl::Left() const { return impl_->widget && !impl_->widget->isWindow() ? impl_->widget->x() : left_; }
int TControl::Top() const { return impl_->widget && !impl_->widget->isWindow() ? impl_->widget->y() : top_; }
int TControl::Width() const { return impl_->widget && !impl_->widget->isWindow() ? impl_->widget->width() : width_; }
int TControl::Height() const { return impl_->widget && !impl_->widget->isWindow() ? impl_->widget->height() : height_; }

void TControl::SetBounds(int left, int top, int width, int height) {
  ChangeBounds(left, top, width, height, TBoundsChange::PositionAndSize);
}
// The other three values come from the getters, not the fields, so a place given by the layout is
// kept. For a child laid out at x 10 whose left_ is still 0, SetWidth(50) passes 10 on and left_
// becomes 10.
void TControl::SetLeft(int left) { ChangeBounds(left, Top(), Width(), Height(), TBoundsChange::PositionAndSize); }
void TControl::SetTop(int top) { ChangeBounds(Left(), top, Width(), Height(), TBoundsChange::PositionAndSize); }
void TControl::SetWidth(int width) { ChangeBounds(Left(), Top(), width, Height(), TBoundsChange::Size); }
void TControl::SetHeight(int height) { ChangeBounds(Left(), Top(), Width(), height, TBoundsChange::Size); }

void TControl::ChangeBounds(int left, int top, int width, int height, TBoundsChange) {
  left_ = left, top_ = top, width_ = width, height_ = height;
  if (impl_->widget) impl_->widget->setGeometry(left, top, width, height);
}

void TControl::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  ApplyStyle();
}

void TControl::SetColor(TColor color) {
  color_ = color;
  ApplyStyle();
}

void TControl::SetFont(const TFont& font) {
  font_ = font;
  ApplyStyle();
}

// Does nothing before there is a widget; Attach calls it again once there is one.
void TControl::ApplyStyle() {
  if (!impl_->widget) return;
  impl_->widget->setCursor(ToQCursor(cursor_));
  if (!font_.Name.empty() || font_.Height > 0) impl_->widget->setFont(ToQFont(font_));
  // Starting from the widget's own palette keeps the colour roles that are not set here.
  QPalette palette = impl_->widget->palette();
  palette.setColor(QPalette::Base, ToQColor(color_, QPalette::Base));
  palette.setColor(QPalette::Text, ToQColor(font_.Color, QPalette::Text));
  impl_->widget->setPalette(palette);
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  // The children are not deleted here. Clearing their parent_ keeps their destructors from
  // reaching into a list that is gone.
  for (TControl* child : children_) child->parent_ = nullptr;
  if (handle_) win::UnregisterWindow(handle_);
}

HWND TWinControl::Handle() {
  // Registered on first use and then kept, so later calls give the same handle. The window
  // procedure captures this, which is why the destructor has to unregister it.
  if (!handle_) {
    handle_ = win::RegisterWindow({.className = "TWinControl",
                                   .wndProc = [this](UINT msg, WPARAM w, LPARAM l) { return WndProc(msg, w, l); },
                                   .widget = impl_->widget});
  }
  return handle_;
}

void TWinControl::SetFocus() {
  if (impl_->widget) impl_->widget->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const { return impl_->widget && impl_->widget->hasFocus(); }

// A window remembers its focus widget while another window is active, so this can be true when
// Focused is false.
bool TWinControl::IsActiveControl() const {
  QWidget* widget = impl_->widget;
  return widget && widget->window()->focusWidget() == widget;
}

LRESULT TWinControl::WndProc(UINT, WPARAM, LPARAM) { return 0; }

// Top and bottom children cut strips off the area in list order, and the alClient children get the
// rest in a second pass, wherever they stand in the list. In an area 200 wide and 100 high, a top
// child of 20 and a bottom child of 30 leave rows 20 to 69. Several alClient children all get that
// same rectangle.
void TWinControl::AlignControls() {
  QWidget* client = ControlWidgets::ClientOf(this);
  if (!client) return;
  QRect area = client->contentsRect();
  for (TControl* child : children_) {
    if (!child->Visible() || !child->impl_->widget) continue;
    QWidget* w = child->impl_->widget;
    switch (child->Align()) {
      case alTop: {
        // A widget without a size hint reports -1, so the height asked for wins; otherwise that
        // height is only a minimum.
        int h = std::max(w->sizeHint().height(), child->height_);
        w->setGeometry(area.left(), area.top(), area.width(), h);
        area.setTop(area.top() + h);
        break;
      }
      case alBottom: {
        int h = std::max(w->sizeHint().height(), child->height_);
        // QRect's bottom is the last row inside it, hence the + 1: with bottom 99 and h 30 the
        // strip starts at 70.
        w->setGeometry(area.left(), area.bottom() - h + 1, area.width(), h);
        area.setBottom(area.bottom() - h);
        break;
      }
      default:
        break;
    }
  }
  for (TControl* child : children_) {
    if (child->Visible() && child->impl_->widget && child->Align() == alClient)
      child->impl_->widget->setGeometry(area);
  }
}
