// The desktop icon file: LoadDesktopIconFile over an F_DTI.inf of the
// fuzzer's bytes, then the start-up refresh that applies its rows to the
// desktop's icons by caption (their icon paths and places).
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "FuzzWorld.h"
#include "MainUnit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::MakeApplication();
  static const std::string dir = fuzz::MakeFolder("program");
  // One window for the whole run over a desktop of three icons, whose
  // captions the seeds name.
  static TfrmMain* form = [] {
    const std::string desktop = fuzz::MakeFolder("home/Desktop");
    fuzz::WriteFile(desktop + "notes.txt", "notes\n");
    fuzz::WriteFile(desktop + "viewer.desktop",
                    "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true\nIcon=folder\n");
    fuzz::MakeFolder("home/Desktop/Projects");
    return fuzz::OpenMainWindow(dir);
  }();

  fuzz::WriteFile(dir + "F_DTI.inf", fuzz::Text(data, size));
  form->LoadDesktopIconFile();
  form->FirstRefresh = true;
  try {
    form->Refresh1Click(form);
  } catch (const std::exception&) {
    // A damaged number ends the refresh, as at the start.
  }
  // Nothing of this input outlives it: libFuzzer takes memory that does
  // for a possible leak and looks.
  form->ListView2->Items().Clear();
  fuzz::ForgetDialogs();
  return 0;
}
