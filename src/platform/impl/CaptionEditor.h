// The in-place editor of an icon's caption: a single-line entry over the
// caption, which ends on Return, Enter, Escape or a move of the focus
// elsewhere. It knows nothing of the view's events; the view asks the
// handlers before it opens the editor and after it closes. Platform-internal.
#pragma once

#include "Internal.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

#include "QuietTimer.h"

class QLineEdit;
class QWidget;
class TListItem;

class CaptionEditor : public QObject {
 public:
  CaptionEditor() = default;
  // Drops an open editor without telling anyone: its parent deletes it.
  ~CaptionEditor() override;

  // Return or Enter, or the focus moved elsewhere (not to the editor's own
  // context menu): the edit is to be kept.
  std::function<void()> OnAccept;
  // Escape: the edit is to be dropped.
  std::function<void()> OnCancel;

  // Shows an entry holding text, all of it selected, on parent (the view's
  // viewport), placed as Place does, and gives it the focus. The editor
  // must be closed.
  void Open(TListItem* item, const QString& text, QWidget* parent, QPoint position, QPoint offset);
  bool IsOpen() const { return entry_ != nullptr; }
  TListItem* Item() const { return item_; }
  bool HasFocus() const;

  // One line over the caption of the item whose box lies at position, in
  // content coordinates, seen from the scroll offset: wide enough for the
  // text where the parent allows, centred under the icon.
  void Place(QPoint position, QPoint offset);

  // Removes the editor and gives its text as one line. When the editor has
  // the focus it goes to focusBack first (none for null), so that the
  // entry's disappearance does not hand it to a neighbour.
  QString Close(QWidget* focusBack);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* entry_ = nullptr;
  TListItem* item_ = nullptr;
  // No quiet moment (a save) comes while the edit is open.
  std::unique_ptr<quiet::EditScope> open_;
};
