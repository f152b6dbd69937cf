/*
 * Runs one in-place edit at a time: Open creates the entry and filters its events, and eventFilter
 * turns keys and focus loss into OnAccept or OnCancel. Neither handler's call closes the editor by
 * itself; Close does that and returns the text. Place and Close need an open editor.
 */
#include "CaptionEditor.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QRect>
#include <algorithm>

#include "ComCtrls.h"
#include "IconGeometry.h"
#include "SingleLineEdit.h"

CaptionEditor::~CaptionEditor() {
  // Destroying the entry moves the focus; that must not count as accepting.
  if (entry_) entry_->removeEventFilter(this);
}

void CaptionEditor::Open(TListItem* item, const QString& text, QWidget* parent, QPoint position, QPoint offset) {
  item_ = item;
  open_ = std::make_unique<quiet::EditScope>();
  entry_ = new SingleLineEdit(text, parent);
  entry_->selectAll();
  entry_->installEventFilter(this);
  Place(position, offset);
  entry_->show();
  entry_->setFocus(Qt::OtherFocusReason);
}

bool CaptionEditor::HasFocus() const { return entry_ && entry_->hasFocus(); }

void CaptionEditor::Place(QPoint position, QPoint offset) {
  const QFontMetrics metrics(entry_->font());
  // The upper bound is never below the box width, since std::clamp requires ordered bounds even
  // when the parent is narrower.
  const int width = std::clamp(metrics.horizontalAdvance(entry_->text()) + 12, int{TListView::ItemBoxWidth},
                               std::max(int{TListView::ItemBoxWidth}, entry_->parentWidget()->width()));
  QRect area(0, 0, width, entry_->sizeHint().height());
  // With a box 80 wide at x 100 and an entry 120 wide, the left edge is 100 + 40 - 60 = 80.
  area.moveLeft(position.x() + TListView::ItemBoxWidth / 2 - width / 2);
  area.moveTop(position.y() + IconGeometry::TextTop);
  entry_->setGeometry(area.translated(-offset));
}

QString CaptionEditor::Close(QWidget* focusBack) {
  // Cleared before the focus moves, so the resulting FocusOut cannot call OnAccept again.
  QLineEdit* entry = entry_;
  entry_ = nullptr;
  item_ = nullptr;
  open_.reset();
  entry->removeEventFilter(this);
  const QString text = SingleLine(entry->text());
  if (entry->hasFocus() && focusBack) focusBack->setFocus(Qt::OtherFocusReason);
  entry->hide();
  // Deletion is deferred because a handler may call Close while the entry is still delivering its
  // event.
  entry->deleteLater();
  return text;
}

bool CaptionEditor::eventFilter(QObject* watched, QEvent* event) {
  if (!entry_ || watched != entry_) return false;
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (OnAccept) OnAccept();
      return true;
    }
    if (key == Qt::Key_Escape) {
      if (OnCancel) OnCancel();
      return true;
    }
  } else if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
    // The entry's own context menu takes the focus for a moment; only a real
    // move elsewhere ends the edit.
    if (OnAccept) OnAccept();
  }
  return false;
}
