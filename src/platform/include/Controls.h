// The base of every visible control.
//
// A control keeps its state in plain fields and pushes it to its widget; it
// reads back from the widget only what the user did. Children are laid out by
// their Align: alTop and alBottom take strips of the parent's client area in
// creation order, alClient takes what is left.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes.h"
#include "Graphics.h"
#include "WinApi.h"

class TWinControl;
class TPopupMenu;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
enum TDragMode { dmManual, dmAutomatic };

struct TShiftState {
  bool Shift = false;
  bool Alt = false;
  bool Ctrl = false;
  bool Left = false;
  bool Right = false;
  bool Middle = false;
};

class TControl;
class TDragObject;

using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TStartDragEvent = std::function<void(TObject* Sender, TDragObject*& DragObject)>;
using TDragOverEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y,
                                          TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* parent);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  // A window's bounds are its outer rectangle on the screen, frame included.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int left);
  void SetTop(int top);
  // These leave the position as it is: a window whose position was never set
  // stays where the window manager puts it.
  void SetWidth(int width);
  void SetHeight(int height);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);
  TPopupMenu* PopupMenu() const { return popup_; }
  void SetPopupMenu(TPopupMenu* menu) { popup_ = menu; }
  TDragMode DragMode = dmManual;

  // The platform's side of the control: the widget that shows it and the one
  // that holds its children. Only the platform's code defines it
  // (impl/ControlWidgets.h).
  struct Impl;

 protected:
  friend class TWinControl;
  virtual void ApplyStyle();
  // Whether a change of bounds gives a position or keeps the one there is.
  enum class TBoundsChange { Size, PositionAndSize };
  // Stores the bounds and gives them to the widget. A control with a window
  // of its own (a form) places the window itself.
  virtual void ChangeBounds(int left, int top, int width, int height, TBoundsChange change);

  TWinControl* parent_ = nullptr;
  bool visible_ = true;
  bool enabled_ = true;
  TAlign align_ = alNone;
  TCursor cursor_ = crDefault;
  TColor color_ = clWindow;
  TFont font_;
  TPopupMenu* popup_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;

 private:
  std::unique_ptr<Impl> impl_;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  // A window handle for the message services; made on first use.
  HWND Handle();
  void SetFocus();
  bool Focused() const;
  // Whether the control holds its window's keyboard, as the form's active
  // control: it has the focus, or gets it back when its window is active
  // again (a box or a menu over the window has the focus for now).
  bool IsActiveControl() const;

  const std::vector<TControl*>& Controls() const { return children_; }

  // Lays the aligned children out inside the client widget.
  void AlignControls();

  // Messages sent to Handle(); the default answers 0.
  virtual LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  friend class TControl;
  std::vector<TControl*> children_;
  HWND handle_ = nullptr;
};
