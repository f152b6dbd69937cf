// The platform's side of a TForm: its window, and what the window reports
// to the form: its creation, a key's release, dropped files, its first
// showing and a change of its geometry; and a box that wants the main form
// on the screen. The platform's own code, and the tests that play a window
// system, come in this way. Platform-internal.
#pragma once

#include "Internal.h"

#include <string>
#include <vector>

#include "Forms.h"

class FormWindow;

struct TForm::Impl {
  // The form's window, made with the form.
  FormWindow* window = nullptr;

  static void DoCreate(TForm* form) { form->DoCreate(); }
  static void DoKeyUp(TForm* form, WORD key, TShiftState shift) { form->DoKeyUp(key, shift); }
  // As if the files were dropped on the form's window.
  static void DoDropFiles(TForm* form, const std::vector<std::string>& paths) { form->DoDropFiles(paths); }
  static void DoFramed(TForm* form) { form->DoFramed(); }
  static void DoWindowGeometryChanged(TForm* form) { form->DoWindowGeometryChanged(); }
  // A modal box is about to show: the main form, when it is still being
  // made, is shown first so that the box has a window to stand over.
  static void ShowMainFormForBox() { Application->ShowMainFormForBox(); }
};

using FormEvents = TForm::Impl;
