// The widget of a TTabControl: a strip of tabs it draws itself and, below or
// above it, the client widget that holds the tab control's child controls.
//
// Coordinates are the strip widget's own pixels. Rows are counted from the
// client area outwards: the row of the current tab always lies next to the
// client area (slot 0), the other rows follow in their cyclic order, as a
// Windows tab control rotates its rows. When the rows need more height than
// the widget can give while keeping MinClientHeight for the client area, the
// rows farthest from the client are hidden and the mouse wheel over the strip
// brings them in. Without MultiLine all tabs share one row; when they do not
// fit, two arrow buttons at the row's right end scroll it.
//
// The keyboard: Ctrl+Tab and Ctrl+Page Down go to the next tab, Ctrl+Shift+Tab
// and Ctrl+Page Up to the previous one, wrapping around, while the focus is
// anywhere in the tab control (they come up from the child that has it).
// The strip itself takes the focus only by Tab, not by a click, so that a
// click on a tab leaves the keyboard with the page; focused, it marks the
// current tab and Left and Right pick the neighbouring tab. Each pick goes
// the way of a click.
//
// Not supported: tabs on the left or right, images on tabs, owner drawing,
// Up, Down, Home and End on the focused strip.
#pragma once

#include "Internal.h"

#include <QHash>
#include <QRect>
#include <QWidget>
#include <vector>

#include "TabRows.h"

class QPainter;
class TTabControl;

class TabStrip : public QWidget {
 public:
  static constexpr int MinClientHeight = 40;
  static constexpr int ArrowWidth = 16;

  explicit TabStrip(TTabControl* control);

  // The widget that holds the child controls; owned by the strip.
  QWidget* Client() const { return client_; }

  // The box of tab i in its row, cut to the part that shows; an empty rect
  // when the tab is out of range or scrolled out of sight. The current tab of
  // tsTabs is drawn two pixels larger around this box, but hit testing uses
  // the box alone, so neighbouring boxes never overlap.
  QRect TabRect(int i) const;
  // The tab whose visible box holds pos, or -1.
  int TabAt(QPoint pos) const;
  // The number of rows the tabs take, and the height the strip takes from
  // the widget (the rows that fit, plus the gaps around them).
  int RowCount() const;
  int StripHeight() const;
  // The tab under the mouse while HotTrack is on, or -1.
  int HotIndex() const { return hot_; }

  // The control reports what changed. Tab changes and settings move tabs and
  // may change the strip's height; a new current tab only reorders the rows.
  void TabsChanged();
  void SettingsChanged();
  void CurrentChanged();
  // The control is going away; the strip stops calling it.
  void Detach() { control_ = nullptr; }
  // The control the strip draws, or null once detached.
  TTabControl* Control() const { return control_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Recomputes where every tab lies and places the client widget; runs on
  // every change, so queries and painting only read the result.
  void Relayout();
  void PlaceClient();
  int CaptionWidth(const QString& caption) const;
  int TabGap() const;
  int FarMargin() const;
  int RowHeight() const;
  int RowPitch() const;
  int SideMargin() const;
  int VisibleSlots() const;
  int SlotOf(int row) const;
  int CurrentRow() const;
  QRect SlotRect(int slot) const;
  QRect ClientArea() const;
  bool Scrollable() const;
  QRect LeftArrowRect() const;
  QRect RightArrowRect() const;
  void ScrollBy(int steps);
  void EnsureCurrentVisible();
  int Current() const;
  int Count() const;
  bool ButtonStyle() const;
  bool AtBottom() const;
  void SetHot(int index);
  void PaintTab(QPainter& p, int i, const QRect& r) const;
  void PaintClassicTab(QPainter& p, const QRect& r) const;
  void PaintSeparators(QPainter& p) const;
  void PaintArrows(QPainter& p) const;
  // Picks the tab steps away from the current one as a click would;
  // wrapping goes around the ends, otherwise the ends stop it.
  enum class Wrap { Around, AtEnds };
  void Step(int steps, Wrap wrap);

  TTabControl* control_;
  QWidget* client_;
  int hot_ = -1;
  int rowOffset_ = 0;    // rows scrolled away when not all of them fit
  int firstVisible_ = 0; // without MultiLine: the first tab shown in the row

  TabRows rows_;  // where every tab lies, laid out on every change
  // Caption widths in the current font: a batch of Add calls measures each
  // caption once, not once per later change.
  mutable QHash<QString, int> captionWidths_;
};
