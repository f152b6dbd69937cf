// The widget of a TListView: draws the items and turns what the user does
// into model changes and the view's events. Platform-internal.
//
// Coordinates: item positions are content coordinates; the viewport shows
// the content from the scroll bars' values on, so a viewport point p is the
// content point p + Offset(). The events report viewport coordinates.
#pragma once

#include "Internal.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>
#include <vector>

#include "CaptionEditor.h"
#include "ComCtrls.h"
#include "IconGeometry.h"

class QRubberBand;

class IconView : public QAbstractScrollArea {
 public:
  explicit IconView(TListView* model);
  ~IconView() override;

  // The model is going away: forget it and drop any edit without events.
  void Detach();
  // Something visible changed: repaint, and find the content's extent again
  // before the next scroll bar update.
  void ModelChanged();
  // The item is about to be deleted (all of them for AllItemsRemoved): drop
  // every reference to it and its caption's layout; an edit of it is
  // cancelled.
  void ItemRemoved(TListItem* item);
  void AllItemsRemoved();

  // Asks OnEditing and, when allowed, shows the caption editor over item.
  void BeginEdit(TListItem* item);
  bool IsEditing() const { return editor_.IsOpen(); }

  // Where the items' parts lie, with their captions laid out.
  const IconGeometry& Geometry() const { return geometry_; }
  // The topmost item whose icon or caption holds the content point, or null;
  // onCaption tells which of the two it was.
  TListItem* ItemAt(QPoint content, bool* onCaption = nullptr) const;
  // The item's caption has changed: it is laid out again when next asked for.
  void CaptionChanged(TListItem* item);
  // The model's changes that a screen reader is told of, once the model
  // holds them.
  void ItemAdded(TListItem* item);
  void ItemRenamed(TListItem* item);
  void ItemSelectionChanged(TListItem* item);
  void ItemFocusChanged(TListItem* item);
  void ItemDescriptionChanged(TListItem* item);

  // For assistive technology: the model (null once detached), an item's box
  // in global screen coordinates, the item at a global point, and the three
  // things a user can do to one item. Open acts as a double click on it
  // does, Focus gives it and the view the focus, ShowMenu opens the context
  // menu at its icon.
  TListView* Model() const { return model_; }
  QRect GlobalRect(const TListItem& item) const;
  TListItem* ItemAtGlobal(QPoint global) const;
  void Open(TListItem* item);
  void Focus(TListItem* item);
  void ShowMenu(TListItem* item);
  // The context menu as WM_CONTEXTMENU asks for it: from the keyboard, at the
  // focused icon (the view's top-left corner without one), or at a global
  // screen point.
  void ShowMenuFromKeyboard();
  void ShowMenuAt(int globalX, int globalY);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  enum class Gesture { None, Pressed, Dragging, Banding, Cancelled };

  QPoint Offset() const;
  void UpdateExtent();
  void UpdateScrollBars();
  void DrawItem(QPainter& painter, const TListItem& item, bool showSelection) const;

  void PressItem(TListItem* item, Qt::KeyboardModifiers modifiers, bool onCaption);
  void SelectOnly(TListItem* item);
  void SelectRange(TListItem* from, TListItem* to);
  void UpdateBand(QPoint viewportPos);
  void StartDrag(QPoint viewportPos);
  void DragOver(QPoint viewportPos);
  void EndDrag(QPoint viewportPos);
  void CancelDrag();
  void RaiseMouseDown(QMouseEvent* event);
  void ShowPopup(QPoint viewportPos);
  // The context menu from the keyboard: at the focused icon, or at the
  // view's top-left corner when no icon has the focus.
  void ShowPopupFromKeyboard();

  // The keyboard of an icon view; false for a key it does not take.
  bool NavigationKey(QKeyEvent* event);
  // The item an arrow, Home or End key goes to, or null.
  TListItem* KeyTarget(int key) const;
  // Moves the focus to item as a key with these modifiers does: alone it
  // selects only item, with Shift it selects from the anchor to item, with
  // Ctrl it moves the focus only.
  void GoTo(TListItem* item, Qt::KeyboardModifiers modifiers);
  void EnsureVisible(const TListItem& item);

  void StartPendingEdit();
  void PlaceEditor();
  QString TakeEditor();
  void AcceptEdit();
  void CancelEdit();

  TListView* model_;
  IconGeometry geometry_;
  bool extentDirty_ = false;
  QRect extent_;

  Gesture gesture_ = Gesture::None;
  QPoint pressPos_;          // viewport coordinates
  QPoint bandOrigin_;        // content coordinates
  TListItem* pressItem_ = nullptr;
  TListItem* anchor_ = nullptr;  // where a Shift+click or Shift+arrow range starts
  // A keyboard context-menu event opened the menu; the Menu key's own press,
  // which the window system sends after it, then opens nothing more.
  bool keyboardMenuShown_ = false;
  bool selectOnRelease_ = false;  // a plain press on a selected item
  bool editOnRelease_ = false;    // ... on its caption, while it had the focus
  bool dropAccepted_ = false;
  std::vector<bool> bandBase_;  // the selection a Ctrl+rubber band adds to
  QRubberBand* band_ = nullptr;

  QTimer editTimer_;
  TListItem* pendingEdit_ = nullptr;
  CaptionEditor editor_;
  TListItem* finishing_ = nullptr;  // the item OnEdited runs for
};
