// Modal dialogs. Each runs a nested message loop; tests answer them from a
// script (see TestSeams.h).
#pragma once

#include <set>
#include <string>

#include "Classes.h"

void ShowMessage(const std::string& text);

// Asks for a text; true when confirmed with OK, and value then holds the text.
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);
std::string InputBox(const std::string& caption, const std::string& prompt,
                     const std::string& defaultValue);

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
