#include "SingleLineEdit.h"

#include <QValidator>

#include "Accessibility.h"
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

PasswordEntry::PasswordEntry(const QString& text, QWidget* parent) : SingleLineEdit(QString(), parent) {
  // The first text goes in once the entry is masked, as any other change.
  setEchoMode(QLineEdit::Password);
  accessibility::HideTypedText(this);
  Withheld([&] { setText(SingleLine(text)); });
}

template <typename Handle>
void PasswordEntry::Withheld(Handle handle) {
  const QString before = text();
  handlingInput_ = true;
  handle();
  handlingInput_ = false;
  accessibility::MaskedTextChanged(this, before);
}

void PasswordEntry::keyPressEvent(QKeyEvent* event) {
  Withheld([&] { SingleLineEdit::keyPressEvent(event); });
}
void PasswordEntry::inputMethodEvent(QInputMethodEvent* event) {
  Withheld([&] { SingleLineEdit::inputMethodEvent(event); });
}
void PasswordEntry::contextMenuEvent(QContextMenuEvent* event) {
  Withheld([&] { SingleLineEdit::contextMenuEvent(event); });
}
void PasswordEntry::dropEvent(QDropEvent* event) {
  Withheld([&] { SingleLineEdit::dropEvent(event); });
}
void PasswordEntry::mouseReleaseEvent(QMouseEvent* event) {
  Withheld([&] { SingleLineEdit::mouseReleaseEvent(event); });
}

QString SingleLine(const QString& text) {
  const qsizetype cut = FirstBreak(text);
  return cut < 0 ? text : text.left(cut);
}

std::string SingleLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }
