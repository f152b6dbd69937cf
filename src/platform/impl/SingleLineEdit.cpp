#include "SingleLineEdit.h"

#include <QValidator>
#include <algorithm>

namespace {

qsizetype FirstBreak(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text[i] == QLatin1Char('\n') || text[i] == QLatin1Char('\r')) return i;
  return -1;
}

// Every change of the entry's text passes the validator with the cursor
// right after what was inserted. The entry held no break before the change,
// so the first break lies in the insertion: cut from there to the cursor.
class NoLineBreaks : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override {
    const qsizetype cut = FirstBreak(input);
    if (cut < 0) return Acceptable;
    const qsizetype end = std::max<qsizetype>(pos, cut);
    input = input.left(cut) + SingleLine(input.mid(end));
    pos = static_cast<int>(cut);
    return Acceptable;
  }
};

}  // namespace

SingleLineEdit::SingleLineEdit(const QString& text, QWidget* parent) : QLineEdit(parent) {
  setValidator(new NoLineBreaks(this));
  setText(SingleLine(text));
}

QString SingleLine(const QString& text) {
  const qsizetype cut = FirstBreak(text);
  return cut < 0 ? text : text.left(cut);
}

std::string SingleLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }
