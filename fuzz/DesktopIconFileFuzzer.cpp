// The desktop icon file: LoadDesktopIconFile over an F_DTI.inf of the
// fuzzer's bytes, then the start-up refresh that applies its rows to the
// desktop's icons by file name and caption (their icon paths and places).
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "FuzzWorld.h"
#include "MainUnit.h"
#include "desktop/DesktopRows.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::MakeApplication();
  static const std::string dir = fuzz::MakeFolder("program");
  // One window for the whole run over a desktop of six icons, whose
  // captions and file names the seeds name; three of them show one caption.
  static TfrmMain* form = [] {
    const std::string desktop = fuzz::MakeFolder("home/Desktop");
    fuzz::WriteFile(desktop + "notes.txt", "notes\n");
    fuzz::WriteFile(desktop + "viewer.desktop",
                    "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true\nIcon=folder\n");
    fuzz::MakeFolder("home/Desktop/Projects");
    fuzz::WriteFile(desktop + "two lines.txt", "");
    fuzz::WriteFile(desktop + "two\nlines.txt", "");
    fuzz::WriteFile(desktop + "two\rlines.txt", "");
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
  // Every file name a row holds goes into a line of the file and back whole.
  for (int i = 0; i < form->ListView2->Items().Count(); ++i) {
    const std::string& name = form->ListView2->Items()[i]->SubItems().Get(DesktopFileNameSubItem);
    const std::string line = FileNameLine(name);
    if (FileNameFromLine(line) != name || line.find_first_of("\r\n") != std::string::npos) std::abort();
  }
  // Nothing of this input outlives it: libFuzzer takes memory that does
  // for a possible leak and looks.
  form->ListView2->Items().Clear();
  fuzz::ForgetDialogs();
  return 0;
}
