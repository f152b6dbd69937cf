// What a form's window reports to the form: its creation, a key's release,
// dropped files, its first showing and a change of its geometry. The form's
// public header keeps these to itself; the platform's own code, and the tests
// that play a window system, come in this way. Platform-internal.
#pragma once

#include "Internal.h"

#include <string>
#include <vector>

#include "Forms.h"

struct FormEvents {
  static void DoCreate(TForm* form) { form->DoCreate(); }
  static void DoKeyUp(TForm* form, WORD key, TShiftState shift) { form->DoKeyUp(key, shift); }
  // As if the files were dropped on the form's window.
  static void DoDropFiles(TForm* form, const std::vector<std::string>& paths) { form->DoDropFiles(paths); }
  static void DoFramed(TForm* form) { form->DoFramed(); }
  static void DoWindowGeometryChanged(TForm* form) { form->DoWindowGeometryChanged(); }
};
