// Every modal dialog of the platform passes through the installed dialog
// host: the program's shows it, a test's answers it from a script and
// records what was shown (see TestSeams.h). Platform-internal.
#pragma once

#include "../impl/Internal.h"

#include <functional>
#include <string>
#include <vector>

#include "Forms.h"

namespace dialogs {

// What a modal dialog shows.
struct DialogRecord {
  // "message", "messagebox", "confirmation", "inputquery", "inputbox",
  // "help", "notice", "opendialog", "browsefolder", or "menu" (the desktop
  // stand-in's shell menu of an icon)
  std::string kind;
  std::string caption;  // the window caption; a menu's icon text
  std::string prompt;   // the prompt of an input dialog; an open dialog's filter
  // a message's text, an input's initial value, the help file, a file
  // dialog's first folder; a menu's entries, one a line ("\n" between them)
  std::string text;
  unsigned flags = 0;   // MessageBox flags
  bool masked = false;  // an input dialog that hides what is typed
  // A confirmation's buttons, first to last; the last is the default.
  std::vector<std::string> buttons;
};

// What the user answered a dialog.
struct DialogAnswer {
  bool ok = true;       // OK / Yes / the dialog's confirming button; false dismisses a menu
  int result = IDOK;    // MessageBox: the button's code (IDOK, IDCANCEL, ...); a menu: the entry, from 1
  // an input dialog's text; a menu's entry or a confirmation's button, by
  // its caption (picks before result and ok)
  std::string text;
  std::vector<std::string> files;  // a file dialog's or folder browser's choice

  // The confirming button, with nothing typed or chosen.
  static DialogAnswer Ok() { return {}; }
  // Cancel, No for a confirmation, Escape on a menu.
  static DialogAnswer Cancel() { return {false, IDCANCEL, "", {}}; }
  // A message box's button by its code (IDYES, IDNO, IDCANCEL, ...).
  static DialogAnswer Button(int code) { return {code != IDCANCEL && code != IDNO, code, "", {}}; }
  // OK after typing text into an input dialog.
  static DialogAnswer Typed(std::string text) { return {true, IDOK, std::move(text), {}}; }
  // A menu's entry or a confirmation's button by its caption.
  static DialogAnswer Pick(std::string caption) { return {true, IDOK, std::move(caption), {}}; }
  // A menu's entry by its place, from 1.
  static DialogAnswer Entry(int n) { return {true, n, "", {}}; }
  // The files or the folder chosen in a file dialog or a folder browser.
  static DialogAnswer Chosen(std::vector<std::string> files) { return {true, IDOK, "", std::move(files)}; }
};

// Whether the caller reads the answer: a dialog that shows one button (a
// message, a help window, a box with OK only) needs none.
enum class Answer { Needed, NotNeeded };

class DialogHost {
 public:
  virtual ~DialogHost() = default;
  // Puts up the dialog that record describes. show puts up the real dialog,
  // waits for the user and gives the answer; a host that answers by itself
  // does not call it.
  virtual DialogAnswer Run(const DialogRecord& record, Answer answer, const std::function<DialogAnswer()>& show) = 0;
};

// The installed host; the one that shows Qt dialogs until another is
// installed.
DialogHost& Host();
// Installs a host (nullptr: the one that shows Qt dialogs) and gives the one
// it replaces.
DialogHost* InstallDialogHost(DialogHost* host);

}  // namespace dialogs
