// The find bar: a field for what to find and, under it, the list of what was
// found, one row per icon with its picture, name, page and path.
//
// The bar keeps its rows and the chosen row in plain fields; the system
// fills them when OnChange tells it the text changed. While the field has
// the keyboard, Up and Down choose a row (the list's own keys work while it
// has the keyboard), Return and a click or double click on a row raise
// OnOpenRow, Alt+Return OnGoToRow, Escape and Ctrl+F OnCloseKey. These act
// on the key's press; its release still reaches the form.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Controls.h"

struct TFindRow {
  std::string Name;
  std::string Page;
  std::string Path;
  TImage Picture;  // may be empty
  // The picture is asked of OnRowPicture when the row first comes into
  // view: most rows of a long list are never looked at.
  bool PictureLater = false;
};

using TFindRowPictureEvent = std::function<void(TObject* Sender, int Row, TImage& Picture)>;

class TFindBar : public TWinControl {
 public:
  explicit TFindBar(TComponent* owner);
  ~TFindBar() override;

  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);

  const std::vector<TFindRow>& Rows() const { return rows_; }
  // Replaces the rows; total is the number of all matches, of which rows
  // may show only the first. The first row is chosen (none when empty), and
  // a screen reader is told the count.
  void SetRows(std::vector<TFindRow> rows, int total);
  int Total() const { return total_; }
  // The chosen row, or -1.
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);

  // Gives the keyboard to the field, its text all marked.
  void FocusField();
  // Whether the field or the list holds the window's keyboard.
  bool HasKeyboard() const;

  TNotifyEvent OnChange;
  TNotifyEvent OnOpenRow;
  TNotifyEvent OnGoToRow;
  TNotifyEvent OnCloseKey;
  // The keyboard came into the bar, or went to another control of the
  // window (not to a box, a menu or another window).
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  // A handler of the program other than the bar's own has ended while the
  // bar is shown: what it lists may have changed. Runs once the events
  // waiting are handled.
  TNotifyEvent OnAfterCommand;
  // The picture of a row that has none yet, asked once per row for the rows
  // in view after the rows are set and as the list scrolls.
  TFindRowPictureEvent OnRowPicture;

  // The platform's side of the bar: its widgets. Only the platform's code
  // defines it.
  struct Impl;

 private:
  std::string text_;
  std::vector<TFindRow> rows_;
  int total_ = 0;
  int itemIndex_ = -1;
  std::unique_ptr<Impl> impl_;
};
