/*
 * Puts message boxes, confirmations and one-line text questions before the user with Qt widgets.
 * Each public function describes its dialog in a record and hands that to the current host's Run,
 * together with a closure that shows the real dialog. The Qt host just calls the closure, while an
 * installed host may answer without it, so return values are worked out from the answer alone. The
 * closures capture their surroundings by reference and are meant to run before Run returns.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "ControlWidgets.h"
#include "DialogHost.h"
#include "FormEvents.h"
#include "Forms.h"
#include "QtDialogs.h"
#include "QtText.h"
#include "SingleLineEdit.h"

namespace {

using dialogs::Answer;
using dialogs::DialogAnswer;

// The program's host: every dialog is put before the user.
class QtDialogHost final : public dialogs::DialogHost {
 public:
  DialogAnswer Run(const dialogs::DialogRecord&, Answer, const std::function<DialogAnswer()>& show) override {
    return show();
  }
};

// Not owned here; null means that the Qt host serves.
dialogs::DialogHost* gInstalled = nullptr;

QString Caption(const std::string& caption) {
  return qs(caption.empty() ? Application->Title : caption);
}

// The user's answer to the input dialog: OK with the text typed, or Cancel.
DialogAnswer RunInputDialog(const std::string& caption, const std::string& prompt, const std::string& value,
                            TInputEcho echo) {
  std::unique_ptr<QDialog> dialog = dialogs::MakeInputDialog(caption, prompt, value, echo);
  // Escape and closing the window reject the dialog too, so whatever was typed is dropped.
  if (dialog->exec() != QDialog::Accepted) return DialogAnswer::Cancel();
  // The search by type relies on the dialog holding a single line edit.
  return DialogAnswer::Typed(ss(SingleLine(dialog->findChild<QLineEdit*>()->text())));
}

// Shows a message box with the buttons and the icon that flags ask for and
// gives the code of the button that closed it.
int ShowMessageBox(const std::string& text, const std::string& caption, UINT flags) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // The icon sits in the second hex digit of flags and the button set in the lowest: MB_YESNO |
  // MB_ICONWARNING is 0x34, where 0x30 picks the warning icon and 0x04 the yes and no buttons.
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
      // The "no" button is kept in cancel so that Escape presses it; the result below tests yes
      // first and so still gives IDNO, not IDCANCEL.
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
  // With OK and Cancel, everything but a click on OK counts as Cancel. A box with OK alone gives
  // IDOK however it was closed.
  if (cancel && clicked != ok) return IDCANCEL;
  return IDOK;
}

}  // namespace

namespace dialogs {

// The child widgets belong to the dialog and go with it. The dialog itself has a parent window as
// well as the returned pointer; destroying it through the pointer takes it off the parent's list,
// so it is not deleted twice.
std::unique_ptr<QDialog> MakeInputDialog(const std::string& caption, const std::string& prompt,
                                         const std::string& value, TInputEcho echo) {
  auto dialog = std::make_unique<QDialog>(dialogs::DialogParent());
  dialog->setWindowTitle(Caption(caption));
  auto* layout = new QVBoxLayout(dialog.get());
  auto* label = new QLabel(qs(prompt), dialog.get());
  label->setWordWrap(true);
  QLineEdit* edit = echo == iePassword ? new PasswordEntry(qs(value), dialog.get())
                                        : new SingleLineEdit(qs(value), dialog.get());
  // Cuts a longer starting value to 255 characters, which also clears a selection, so selectAll
  // has to come later.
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

// The Qt host is made on the first call and lives until the program ends. The installed host is
// looked up on every call, so a change takes effect with the next dialog.
DialogHost& Host() {
  static QtDialogHost qt;
  return gInstalled ? *gInstalled : qt;
}

// Gives back the host that was installed before, or null, so that the caller can restore it. The
// caller keeps ownership and must keep the host alive while it is installed.
DialogHost* InstallDialogHost(DialogHost* host) { return std::exchange(gInstalled, host); }

// An open modal dialog comes first, so that a box raised from it lies above it. The main form is
// brought up only when no window is active; with no main form either, the result is null and the
// dialog has no parent.
QWidget* DialogParent() {
  if (QWidget* active = QApplication::activeModalWidget()) return active;
  if (QWidget* active = QApplication::activeWindow()) return active;
  FormEvents::ShowMainFormForBox();
  return Application->MainForm() ? ControlWidgets::Of(Application->MainForm()) : nullptr;
}

}  // namespace dialogs

// There is nothing to choose, so the answer is ignored.
void ShowMessage(const std::string& text) {
  dialogs::Host().Run({"message", Application->Title, "", text}, Answer::NotNeeded, [&] {
    QMessageBox box(QMessageBox::NoIcon, Caption(""), qs(text), QMessageBox::Ok, dialogs::DialogParent());
    box.exec();
    return DialogAnswer::Ok();
  });
}

bool ConfirmationDlg(const std::string& caption, const std::string& text, const std::string& confirm,
                     const std::string& cancel) {
  const DialogAnswer answer = dialogs::Host().Run(
      {"confirmation", caption, "", text, MB_OKCANCEL | MB_ICONWARNING, false, {confirm, cancel}}, Answer::Needed,
      [&] {
        QMessageBox box(QMessageBox::Warning, Caption(caption), qs(text), QMessageBox::NoButton,
                        dialogs::DialogParent());
        QPushButton* yes = box.addButton(qs(confirm), QMessageBox::AcceptRole);
        QPushButton* no = box.addButton(qs(cancel), QMessageBox::RejectRole);
        // Enter and Escape both land on the refusing button; agreeing takes a deliberate choice.
        box.setDefaultButton(no);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? DialogAnswer::Ok() : DialogAnswer::Cancel();
      });
  // An answer carrying text names the pressed button by its label and overrides ok: where confirm
  // is "Delete", the text "Delete" gives true and any other text false. Without text, ok decides.
  return answer.text.empty() ? answer.ok : answer.text == confirm;
}

// On Cancel value keeps what the caller put in; on OK it is overwritten, even by an empty text.
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value, TInputEcho echo) {
  const DialogAnswer answer =
      dialogs::Host().Run({"inputquery", caption, prompt, value, 0, echo == iePassword}, Answer::Needed,
                          [&] { return RunInputDialog(caption, prompt, value, echo); });
  // An answer stands for what was typed into the one-line entry.
  if (answer.ok) value = SingleLine(answer.text);
  return answer.ok;
}

// Cancel yields defaultValue, so unlike with InputQuery the caller cannot tell it from an accepted
// default.
std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue,
                     TInputEcho echo) {
  const DialogAnswer answer =
      dialogs::Host().Run({"inputbox", caption, prompt, defaultValue, 0, echo == iePassword}, Answer::Needed,
                          [&] { return RunInputDialog(caption, prompt, defaultValue, echo); });
  return answer.ok ? SingleLine(answer.text) : defaultValue;
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, UINT flags) {
  // The icon bits are masked off first, so MB_OK | MB_ICONERROR still counts as OK only. Such a
  // box gives IDOK whatever the host answered.
  const bool okOnly = (flags & 0x0F) == MB_OK;
  const DialogAnswer answer =
      dialogs::Host().Run({"messagebox", caption, "", text, flags}, okOnly ? Answer::NotNeeded : Answer::Needed,
                          [&] { return DialogAnswer::Button(ShowMessageBox(text, caption, flags)); });
  return okOnly ? IDOK : answer.result;
}
