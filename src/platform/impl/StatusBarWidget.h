// The widget of a TStatusBar: it paints the panels left to right at their
// widths, each in a sunken frame; the last panel takes the rest of the bar.
// Coordinates are the widget's own pixels. Not supported: a size grip,
// owner-drawn panels, the single-text (SimplePanel) mode.
#pragma once

#include "Internal.h"

#include <QRect>
#include <QWidget>

class TStatusBar;

class StatusBarWidget : public QWidget {
 public:
  explicit StatusBarWidget(TStatusBar* bar);

  // Panel i's whole rect (its frame lies inside it), or an empty rect when i
  // is out of range. A panel starts at the sum of the widths before it.
  QRect PanelRect(int i) const;
  // The bar is going away; the widget stops reading its panels.
  void Detach() { bar_ = nullptr; }
  // Panel i's text changed: a screen reader hears the new text.
  void PanelTextChanged(int i);
  // The bar whose panels the widget shows, or null once detached.
  TStatusBar* Bar() const { return bar_; }

  // The height follows the font: a line of text in a sunken frame.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TStatusBar* bar_;
};
