// A one-line text entry that behaves like a Win32 single-line edit: it can
// never hold a line break. Text pasted, dropped or inserted into it is kept
// up to its first CR or LF, the rest of that insertion is dropped, and what
// was already in the entry stays as it was. The data files are line lists,
// so a name that held a break would split its record in two.
#pragma once

#include "Internal.h"

#include <QLineEdit>
#include <string>

class SingleLineEdit : public QLineEdit {
 public:
  explicit SingleLineEdit(const QString& text, QWidget* parent = nullptr);
};

// A single-line entry for a password: it shows, and tells a screen reader,
// one mask character for each character typed, so the listener knows how
// much is there and never what. The line edit reports each change of its
// text with the characters themselves, so the entry's own handling of the
// user's input (keys, input methods, its context menu, drops, the middle
// button's paste) runs while its text is withheld from accessibility, and
// the change is told afterwards in mask characters; so is the first text.
// Later changes made by the program (setText) are not masked.
class PasswordEntry : public SingleLineEdit {
 public:
  explicit PasswordEntry(const QString& text, QWidget* parent = nullptr);
  // False while the entry handles input: its text is not to be offered.
  bool Telling() const { return !handlingInput_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  template <typename Handle>
  void Withheld(Handle handle);
  bool handlingInput_ = false;
};

// The text up to its first CR or LF: what a single-line edit keeps of it.
QString SingleLine(const QString& text);
std::string SingleLine(const std::string& text);
