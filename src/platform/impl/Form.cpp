#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "ControlWidgets.h"
#include "Activation.h"
#include "Drops.h"
#include "FormEvents.h"
#include "FormWindow.h"
#include "KeyTaken.h"
#include "MenuBarRows.h"
#include "MenuWidgets.h"
#include "Forms.h"
#include "QuietTimer.h"
#include "QtText.h"
#include "ScaleMemory.h"
#include "ScreenFit.h"
#include "WindowRegistry.h"

FormWindow::FormWindow(TForm* form) : form_(form), client_(new QWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(client_, 1);
  qApp->installEventFilter(this);
}

FormWindow::~FormWindow() { qApp->removeEventFilter(this); }

MenuBarRows* FormWindow::MenuBar() {
  if (!menuBar_) {
    menuBar_ = new MenuBarRows(this);
    static_cast<QVBoxLayout*>(layout())->setMenuBar(menuBar_);
  }
  return menuBar_;
}

void FormWindow::closeEvent(QCloseEvent* event) {
  // The form decides, and hides itself when it closes.
  event->ignore();
  form_->Close();
}

void FormWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  FormEvents::DoWindowGeometryChanged(form_);
}

void FormWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormEvents::DoWindowGeometryChanged(form_);
}

void FormWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (drops::IsAccepting(form_->Handle()) && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void FormWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (drops::IsAccepting(form_->Handle()) && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// The drop is taken and ended here; the files are registered afterwards,
// from the event loop, as a dropped-files message comes once the drag is
// over. Registering asks a name for each file: a file manager waiting for
// the end of its drag meanwhile would give up on it.
void FormWindow::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  // A URI carries a file name's bytes percent-encoded, those of a name that
  // is not valid UTF-8 too: they are taken as they are, not as text.
  for (const QUrl& url : event->mimeData()->urls()) {
    if (!url.isLocalFile()) continue;
    const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
    paths.push_back(QByteArray::fromPercentEncoding(encoded).toStdString());
  }
  if (paths.empty()) return;
  event->acceptProposedAction();
  QMetaObject::invokeMethod(this, [this, paths] { FormEvents::DoDropFiles(form_, paths); }, Qt::QueuedConnection);
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
  // The filter sees the events of every object, the exposure of this
  // window's own platform window among them: the first one is the moment the
  // window is on the screen with its frame.
  if (event->type() == QEvent::Expose && watched == windowHandle()) {
    if (windowHandle()->isExposed()) FormEvents::DoFramed(form_);
    return false;
  }
  if (event->type() == QEvent::WindowDeactivate && watched == this) keysDown_.clear();
  if (enteringMenuBar_) return false;
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier && !key->isAutoRepeat() &&
        EnterMenuBar(watched))
      return true;
    NoteKeyDown(watched, key);
    return false;
  }
  // Key preview: the form sees each key-up of its window once, before the
  // focused control does. An unhandled key event travels up through the
  // parents as the same object, and the application's filter sees every step:
  // a step to an ancestor of the widget last seen with it is not a new key.
  if (event->type() != QEvent::KeyRelease || !form_->KeyPreview) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->isAutoRepeat()) return false;
  const bool propagating = key == lastKey_ && lastKeyWidget_ && widget != lastKeyWidget_ &&
                           widget->isAncestorOf(lastKeyWidget_);
  lastKey_ = key;
  lastKeyWidget_ = widget;
  if (propagating) return false;
  TShiftState shift;
  shift.Shift = key->modifiers() & Qt::ShiftModifier;
  shift.Ctrl = key->modifiers() & Qt::ControlModifier;
  shift.Alt = key->modifiers() & Qt::AltModifier;
  const bool wentDownHere = keysDown_.erase(KeyIdOf(key)) != 0;
  const int vk = VirtualKeyOf(key);
  if (!vk) return false;
  // The release of a key that went down elsewhere (the Escape that closed a
  // menu or a box, the Return that confirmed a dialog, a key pressed in
  // another program) is no command of this window: it comes as a key-up of
  // no key (code 0), which still counts as the key-up after a dialog.
  FormEvents::DoKeyUp(form_, static_cast<WORD>(wentDownHere ? vk : 0), shift);
  return false;
}

// F10 does what Alt pressed and released alone does, as in a Windows
// window: the menu bar takes the keyboard with its first menu marked, or
// gives it back. The pair goes to the widget F10 went to, where the menu bar
// watches for Alt; the form sees neither, and F10's own release is no key.
bool FormWindow::EnterMenuBar(QObject* watched) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this || !menuBar_ || menuBar_->Rows().empty()) return false;
  enteringMenuBar_ = true;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QApplication::sendEvent(widget, &release);
  enteringMenuBar_ = false;
  return true;
}

bool FormWindow::event(QEvent* event) {
  if (event->type() != KeyTakenEvent::Kind()) return QWidget::event(event);
  keysDown_.erase(KeyIdOf(static_cast<KeyTakenEvent*>(event)->Press()));
  return true;
}

void FormWindow::NoteKeyDown(QObject* watched, const QKeyEvent* key) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || key->isAutoRepeat()) return;
  // The menu bar in keyboard mode (after Alt or F10) is part of this window
  // but takes its keys for itself: the Escape that leaves it, or the Return
  // that opens a menu, is no command of the window when it comes up.
  if (widget->window() == this && !qobject_cast<QMenuBar*>(widget))
    keysDown_.insert(KeyIdOf(key));
  else
    keysDown_.erase(KeyIdOf(key));
}

// The same key's press and release share the scan code; the Qt key may not
// (Shift pressed in between changes it), so it serves only where the
// platform gives no scan code.
int FormWindow::KeyIdOf(const QKeyEvent* key) {
  return key->nativeScanCode() != 0 ? static_cast<int>(key->nativeScanCode()) : -key->key();
}

int VirtualKeyOf(const QKeyEvent* event) {
  const int key = event->key();
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return (keypad ? 96 : '0') + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Period: return keypad ? VK_DECIMAL : 190;
    case Qt::Key_Comma: return keypad ? VK_DECIMAL : 188;
    case Qt::Key_Asterisk: return keypad ? 106 : 0;
    case Qt::Key_Plus: return keypad ? 107 : 187;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Slash: return keypad ? 111 : 191;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
  }
}

TForm::TForm(TComponent* owner) : TWinControl(owner), impl_(std::make_unique<Impl>()) {
  visible_ = false;
  color_ = clBtnFace;
  impl_->window = new FormWindow(this);
  ControlWidgets::Attach(this, impl_->window);
  ControlWidgets::SetClient(this, impl_->window->Client());
}

TForm::~TForm() {
  // The controls and menu items go before the window that shows them.
  DestroyComponents();
  if (Application->MainForm() == this) Application->FormDestroyed(this);
}

void TForm::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (impl_->window) impl_->window->setWindowTitle(qs(caption));
}

void TForm::SetMenu(TMainMenu* menu) {
  menu_ = menu;
  if (impl_->window && menu) MenuWidgets::ShowChildrenIn(menu->Items(), impl_->window->MenuBar());
}

void TForm::ChangeBounds(int left, int top, int width, int height, TBoundsChange change) {
  left_ = left, top_ = top, width_ = width, height_ = height;
  boundsSet_ = true;
  if (change == TBoundsChange::PositionAndSize) positionSet_ = true;
  PlaceWindow();
}

namespace {

// The screens' available areas in the units of a form's bounds (Qt's
// device-independent pixels), the primary screen's first.
std::vector<ScreenRect> AvailableAreas() {
  std::vector<ScreenRect> areas;
  QScreen* primary = QGuiApplication::primaryScreen();
  QList<QScreen*> screens = QGuiApplication::screens();
  std::stable_partition(screens.begin(), screens.end(), [&](QScreen* s) { return s == primary; });
  for (QScreen* screen : screens) {
    const QRect a = screen->availableGeometry();
    areas.push_back({a.x(), a.y(), a.width(), a.height()});
  }
  return areas;
}

// Bounds set before the window is first on the screen are, as a rule, saved
// bounds being restored: the screen they were saved on may be gone, smaller
// or scaled since. The window goes where they say only if its title bar can
// be grabbed there and it is no larger than the screen; otherwise it comes
// up on the nearest screen, shrunk to it, and the fields take the mended
// rectangle when it is first shown (until then they keep each setter's value,
// since a caller sets one coordinate after the other). Bounds saved at
// another display scale than now's must lie wholly on a screen to be kept.
// Bounds set later are used as given.
//
// Where the compositor alone places windows (Wayland), a position is neither
// set nor read: the fields keep the position they were given, so a position
// saved in another session survives one under Wayland, and only the size is
// fitted.
ScreenRect FirstPlace(const ScreenRect& given, bool positionSet) {
  if (!positionSet) return given;
  const ScreenRect fitted = FitOntoScreens(
      given, AvailableAreas(), scale_memory::SameAsLastStart() ? FitRule::KeepReachable : FitRule::WhollyInside);
  if (!activation::OnWayland()) return fitted;
  return {given.left, given.top, fitted.width, fitted.height};
}

}  // namespace

// The window system sizes a window without its frame, and the frame is known
// only once the window manager has put the window on the screen. Until then
// the window gets the outer size as its own, and a set position as the place
// of its frame's corner (Qt asks the window manager for that when a window is
// moved before it is first shown); once framed, the window is given exactly
// the outer rectangle. A window whose position was never set is not moved,
// which leaves its place to the window manager.
void TForm::PlaceWindow() {
  if (!impl_->window || !boundsSet_) return;
  placing_ = true;
  const bool placeable = positionSet_ && !activation::OnWayland();
  if (!framed_) {
    const ScreenRect first = FirstPlace({left_, top_, width_, height_}, positionSet_);
    if (placeable) impl_->window->move(first.left, first.top);
    impl_->window->resize(std::max(1, first.width), std::max(1, first.height));
  } else {
    const QMargins frame = impl_->window->windowHandle()->frameMargins();
    const QSize size(std::max(1, width_ - frame.left() - frame.right()),
                     std::max(1, height_ - frame.top() - frame.bottom()));
    if (placeable)
      impl_->window->setGeometry(QRect(QPoint(left_ + frame.left(), top_ + frame.top()), size));
    else
      impl_->window->resize(size);
  }
  placing_ = false;
}

void TForm::DoFramed() {
  if (framed_ || !impl_->window) return;
  if (boundsSet_) {
    const ScreenRect first = FirstPlace({left_, top_, width_, height_}, positionSet_);
    left_ = first.left, top_ = first.top, width_ = first.width, height_ = first.height;
  }
  framed_ = true;
  PlaceWindow();
  // Where the window manager put a window that was not placed, and how large
  // a window is that was never sized.
  DoWindowGeometryChanged();
}

void TForm::DoWindowGeometryChanged() {
  // The page list keeps the window's bounds: a move is a change to save.
  quiet::NoteActivity();
  if (!framed_ || placing_ || !impl_->window || !impl_->window->windowHandle()) return;
  const QMargins frame = impl_->window->windowHandle()->frameMargins();
  const QRect inner = impl_->window->geometry();
  // A Wayland client learns nothing of where its window is (Qt answers 0, 0),
  // so the position stays what it was given.
  if (!activation::OnWayland()) {
    left_ = inner.x() - frame.left();
    top_ = inner.y() - frame.top();
  }
  width_ = inner.width() + frame.left() + frame.right();
  height_ = inner.height() + frame.top() + frame.bottom();
}

void TForm::ApplyStyle() {
  TControl::ApplyStyle();
  if (impl_->window) impl_->window->setPalette(QApplication::palette());
}

void TForm::Close() {
  if (closing_) return;
  closing_ = true;
  TCloseAction action = caHide;
  if (OnClose) Application->Guard([&] { OnClose(this, action); });
  closing_ = false;
  if (action == caNone) return;
  if (impl_->window) {
    if (action == caMinimize) {
      impl_->window->showMinimized();
      return;
    }
    impl_->window->hide();
  }
  visible_ = false;
  if (Application->MainForm() == this) Application->Terminate();
}

void TForm::BringToFront() {
  if (!impl_->window) return;
  impl_->window->raise();
  impl_->window->activateWindow();
}

bool TForm::IsMinimized() const { return impl_->window && impl_->window->isMinimized(); }

void TForm::Announce(const std::string& text) {
  // Qt tells a description change only when the text is new: the same
  // notice twice in a row is told again.
  FormWindow* window = impl_->window;
  if (!window) return;
  if (window->accessibleDescription() == qs(text)) window->setAccessibleDescription(QString());
  window->setAccessibleDescription(qs(text));
}

void TForm::Dispatch(TMessage&) {}

LRESULT TForm::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage message{msg, wParam, lParam, 0};
  Dispatch(message);
  return message.Result;
}

void TForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TForm::DoKeyUp(WORD key, TShiftState shift) {
  if (OnKeyUp) Application->Guard([&] { OnKeyUp(this, key, shift); });
}

void TForm::DoDropFiles(const std::vector<std::string>& paths) {
  HDROP drop = drops::MakeDrop(paths);
  Application->Guard([&] { SendMessageA(Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0); });
}

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  drops::SetAccepting(hwnd, accept);
  if (QWidget* w = win::WidgetOf(hwnd)) w->window()->setAcceptDrops(accept);
}
