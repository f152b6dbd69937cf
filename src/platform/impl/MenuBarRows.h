// A window's main menu that wraps into as many rows as its width needs, as
// a Windows menu bar does, instead of hiding what does not fit behind an
// overflow button. Platform-internal.
//
// The menus are the widget's own actions (addAction); each row is a
// QMenuBar holding a run of them, so every menu keeps its mnemonic (Alt and
// the underlined letter) and Qt's keyboard handling within a row. Left and
// Right go on across the ends of a row to the next or previous row, and from
// the last row back to the first. Only the first row takes the Alt key alone.
#pragma once

#include "Internal.h"

#include <QWidget>
#include <vector>

class QMenuBar;
class QVBoxLayout;

class MenuBarRows : public QWidget {
 public:
  explicit MenuBarRows(QWidget* parent);
  ~MenuBarRows() override;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // The rows as they are laid out now, top first.
  const std::vector<QMenuBar*>& Rows() const { return rows_; }

 protected:
  void actionEvent(QActionEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The visible menus split into rows that each fit width.
  std::vector<std::vector<QAction*>> Split(int width) const;
  int RowHeight() const;
  void Relayout();
  // The menus change one by one while a window is made: the rows are laid
  // out once, when the event loop next runs (or at a resize before that).
  void RelayoutSoon();
  QMenuBar* RowOf(const QAction* action) const;
  // Moves from the end of a row to the neighbouring row; true when it did.
  bool Step(QMenuBar* row, QAction* current, int direction);

  // Never shown: measures how wide a row of given menus would be.
  QMenuBar* probe_;
  QAction* measure_;
  QVBoxLayout* layout_;
  std::vector<QMenuBar*> rows_;
  bool relayoutPending_ = false;
  // heightForWidth is asked again and again for the same width.
  mutable int measuredWidth_ = -1;
  mutable int measuredHeight_ = 0;
};
