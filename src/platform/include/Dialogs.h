// Modal dialogs. Each runs a nested message loop; tests answer them from a
// script (see TestSeams.h).
#pragma once

#include <set>
#include <string>

#include "Classes.h"

void ShowMessage(const std::string& text);

// Asks a question that the user answers with one of two buttons of the
// caller's words: true when the first (confirming) one was chosen. The
// second is the default button, and Escape and the window's close button
// choose it too, so that a hasty key never says yes. Shown with the warning
// icon.
bool ConfirmationDlg(const std::string& caption, const std::string& text, const std::string& confirm,
                     const std::string& cancel);

// How an input dialog shows what is typed: as it is, or as the platform's
// mask character (for passwords).
enum TInputEcho { ieNormal, iePassword };

// Asks for a text; true when confirmed with OK, and value then holds the text.
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value,
                TInputEcho echo = ieNormal);
// Asks for a text; the text, or defaultValue when cancelled.
std::string InputBox(const std::string& caption, const std::string& prompt,
                     const std::string& defaultValue, TInputEcho echo = ieNormal);

enum TOpenOption {
  ofReadOnly,
  ofOverwritePrompt,
  ofHideReadOnly,
  ofAllowMultiSelect,
  ofPathMustExist,
  ofFileMustExist,
  ofEnableSizing,
};

// The file open dialog. Filter is "description|pattern|description|pattern...";
// FilterIndex counts from 1. After Execute returns true, FileName is the first
// chosen file and Files all of them, in the dialog's order.
class TOpenDialog : public TComponent {
 public:
  using TComponent::TComponent;
  std::string Title;
  std::string Filter;
  int FilterIndex = 1;
  std::string InitialDir;
  std::string FileName;
  std::set<TOpenOption> Options = {ofHideReadOnly, ofEnableSizing};
  TStringList& Files() { return files_; }
  bool Execute();

 private:
  TStringList files_;
};
