// The page file unfolded into the view: LoadPageToView on the fuzzer's
// lines as page 0, the view drawn, and the page stored back.
#include <QApplication>
#include <QWidget>
#include <cstdint>
#include <cstdlib>

#include "FuzzWorld.h"
#include "MainUnit.h"
#include "impl/ControlWidgets.h"

namespace {

std::vector<std::string> LinesOf(const TStringList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::MakeApplication();
  // One window for the whole run: making one costs far more than a page.
  static TfrmMain* form = [] {
    TfrmMain* f = fuzz::OpenMainWindow(fuzz::MakeFolder("program"));
    ControlWidgets::Of(f)->resize(400, 300);
    // Image indexes 0 and 1 name pictures; any other names none.
    f->LoadItemIcon("0");
    f->LoadItemIcon("1");
    return f;
  }();

  form->PageLines[0]->SetText(fuzz::Text(data, size));
  form->LoadPageToView(0);
  ControlWidgets::Of(form)->grab();
  form->SavePageFromView(0);

  // What was stored back unfolds and stores back unchanged.
  const std::vector<std::string> stored = LinesOf(*form->PageLines[0]);
  form->LoadPageToView(0);
  form->SavePageFromView(0);
  if (LinesOf(*form->PageLines[0]) != stored) std::abort();
  // Nothing of this input outlives it: libFuzzer takes memory that does
  // for a possible leak and looks.
  form->PageLines[0]->Clear();
  fuzz::ForgetDialogs();
  return 0;
}
