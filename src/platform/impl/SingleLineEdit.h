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

// The text up to its first CR or LF: what a single-line edit keeps of it.
QString SingleLine(const QString& text);
std::string SingleLine(const std::string& text);
