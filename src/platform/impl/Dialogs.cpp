#include "Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <deque>

#include "ControlWidgets.h"
#include "DialogHost.h"
#include "FormEvents.h"
#include "Forms.h"
#include "QtText.h"
#include "SingleLineEdit.h"

namespace {

struct Script {
  bool scripted = false;
  std::deque<seams::DialogAnswer> answers;
  std::vector<seams::DialogRecord> shown;
  std::vector<std::string> problems;
  std::function<void(const seams::DialogRecord&)> observer;
};

Script& TheScript() {
  static Script script;
  return script;
}

QString Caption(const std::string& caption) {
  return qs(caption.empty() ? Application->Title : caption);
}

bool RunInputDialog(const std::string& caption, const std::string& prompt, std::string& value, TInputEcho echo) {
  std::unique_ptr<QDialog> dialog = dialogs::MakeInputDialog(caption, prompt, value, echo);
  if (dialog->exec() != QDialog::Accepted) return false;
  value = ss(SingleLine(dialog->findChild<QLineEdit*>()->text()));
  return true;
}

}  // namespace

namespace dialogs {

std::unique_ptr<QDialog> MakeInputDialog(const std::string& caption, const std::string& prompt,
                                         const std::string& value, TInputEcho echo) {
  auto dialog = std::make_unique<QDialog>(dialogs::DialogParent());
  dialog->setWindowTitle(Caption(caption));
  auto* layout = new QVBoxLayout(dialog.get());
  auto* label = new QLabel(qs(prompt), dialog.get());
  label->setWordWrap(true);
  QLineEdit* edit = echo == iePassword ? new PasswordEntry(qs(value), dialog.get())
                                        : new SingleLineEdit(qs(value), dialog.get());
  edit->setMaxLength(255);
  // A screen reader names the entry by its prompt.
  label->setBuddy(edit);
  edit->selectAll();
  auto* buttons = new QDialogButtonBox(dialog.get());
  buttons->addButton("OK", QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QString::fromUtf8("キャンセル"), QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
  layout->addWidget(label);
  layout->addWidget(edit);
  layout->addWidget(buttons);
  dialog->setMinimumWidth(320);
  return dialog;
}

std::optional<seams::DialogAnswer> Intercept(const seams::DialogRecord& record, bool needsAnswer) {
  Script& s = TheScript();
  if (!s.scripted) return std::nullopt;
  s.shown.push_back(record);
  if (s.observer) s.observer(record);
  if (!needsAnswer) return seams::DialogAnswer{};
  if (s.answers.empty()) {
    s.problems.push_back("unexpected " + record.kind + ": " + record.caption + " / " + record.prompt +
                         record.text);
    return seams::DialogAnswer{false, IDCANCEL, "", {}};
  }
  seams::DialogAnswer answer = s.answers.front();
  s.answers.pop_front();
  return answer;
}

QWidget* DialogParent() {
  if (QWidget* active = QApplication::activeModalWidget()) return active;
  if (QWidget* active = QApplication::activeWindow()) return active;
  FormEvents::ShowMainFormForBox();
  return Application->MainForm() ? ControlWidgets::Of(Application->MainForm()) : nullptr;
}

}  // namespace dialogs

namespace seams {

void UseScriptedDialogs() { TheScript().scripted = true; }

void ScriptAnswer(const DialogAnswer& answer) { TheScript().answers.push_back(answer); }

std::vector<DialogRecord> TakeShownDialogs() {
  std::vector<DialogRecord> shown;
  shown.swap(TheScript().shown);
  return shown;
}

std::vector<std::string> ScriptProblems() {
  std::vector<std::string> problems = TheScript().problems;
  for (const auto& a : TheScript().answers) problems.push_back("unused answer: " + a.text);
  return problems;
}

void ResetDialogScript() {
  Script& s = TheScript();
  s.answers.clear();
  s.shown.clear();
  s.problems.clear();
}

void OnDialogShown(std::function<void(const DialogRecord&)> observer) {
  TheScript().observer = std::move(observer);
}

}  // namespace seams

void ShowMessage(const std::string& text) {
  if (dialogs::Intercept({"message", Application->Title, "", text}, false)) return;
  QMessageBox box(QMessageBox::NoIcon, Caption(""), qs(text), QMessageBox::Ok, dialogs::DialogParent());
  box.exec();
}

bool ConfirmationDlg(const std::string& caption, const std::string& text, const std::string& confirm,
                     const std::string& cancel) {
  if (auto answer = dialogs::Intercept(
          {"confirmation", caption, "", text, MB_OKCANCEL | MB_ICONWARNING, false, {confirm, cancel}}, true))
    return answer->text.empty() ? answer->ok : answer->text == confirm;
  QMessageBox box(QMessageBox::Warning, Caption(caption), qs(text), QMessageBox::NoButton, dialogs::DialogParent());
  QPushButton* yes = box.addButton(qs(confirm), QMessageBox::AcceptRole);
  QPushButton* no = box.addButton(qs(cancel), QMessageBox::RejectRole);
  box.setDefaultButton(no);
  box.setEscapeButton(no);
  box.exec();
  return box.clickedButton() == yes;
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value, TInputEcho echo) {
  if (auto answer = dialogs::Intercept({"inputquery", caption, prompt, value, 0, echo == iePassword}, true)) {
    // A scripted answer stands for what was typed into the one-line entry.
    if (answer->ok) value = SingleLine(answer->text);
    return answer->ok;
  }
  return RunInputDialog(caption, prompt, value, echo);
}

std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue,
                     TInputEcho echo) {
  std::string value = defaultValue;
  if (auto answer = dialogs::Intercept({"inputbox", caption, prompt, defaultValue, 0, echo == iePassword}, true))
    return answer->ok ? SingleLine(answer->text) : defaultValue;
  return RunInputDialog(caption, prompt, value, echo) ? value : defaultValue;
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, UINT flags) {
  if (auto answer = dialogs::Intercept({"messagebox", caption, "", text, flags}, (flags & 0x0F) != MB_OK))
    return (flags & 0x0F) == MB_OK ? IDOK : answer->result;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (flags & 0xF0) {
    case MB_ICONERROR: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONWARNING: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
  }
  QMessageBox box(icon, Caption(caption), qs(text), QMessageBox::NoButton, dialogs::DialogParent());
  QPushButton* ok = nullptr;
  QPushButton* cancel = nullptr;
  QPushButton* yes = nullptr;
  switch (flags & 0x0F) {
    case MB_OKCANCEL:
      ok = box.addButton("OK", QMessageBox::AcceptRole);
      cancel = box.addButton(QString::fromUtf8("キャンセル"), QMessageBox::RejectRole);
      break;
    case MB_YESNO:
      yes = box.addButton(QString::fromUtf8("はい(&Y)"), QMessageBox::YesRole);
      cancel = box.addButton(QString::fromUtf8("いいえ(&N)"), QMessageBox::NoRole);
      break;
    default:
      ok = box.addButton("OK", QMessageBox::AcceptRole);
      break;
  }
  if (ok) box.setDefaultButton(ok);
  if (yes) box.setDefaultButton(yes);
  if (cancel) box.setEscapeButton(cancel);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  if (yes) return clicked == yes ? IDYES : IDNO;
  if (cancel && clicked != ok) return IDCANCEL;
  return IDOK;
}
