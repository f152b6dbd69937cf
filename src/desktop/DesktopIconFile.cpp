// The desktop icon file "F_DTI.inf": the mirror's rows from one run to the
// next, so that the icon file chosen for each desktop icon and the place of
// its row survive. One record of seven lines per row, in row order, with no
// header: caption, click point, icon path, x, y, standard image index and an
// empty line.
//
// The start-up refresh takes the rows read here as the stored state and
// applies them to the desktop by caption. The standard image index is read
// again from the desktop, so the file's value is not taken over.
#include "MainUnit.h"
#include "SysUtils.h"

namespace {
const char* const DesktopIconFile = "F_DTI.inf";
}  // namespace

// A record whose x or y is not a number ends the loading: the rows before
// it stay, that row keeps what it got, and the records after it are dropped
// (the close then writes only the rows the view holds).
void TfrmMain::LoadDesktopIconFile() {
  const std::string path = ProgramDir + DesktopIconFile;
  if (!FileExists(path)) return;
  TStringList& lines = WM0->Lines();
  try {
    lines.LoadFromFile(path);
  } catch (const EFOpenError&) {
    return;
  }
  const int count = lines.Count();
  TListItems& rows = ListView2->Items();
  rows.BeginUpdate();
  rows.Clear();
  try {
    for (int r = 0; r < count; r += 7) {
      TListItem* row = rows.Add();
      row->SetCaption(lines.Get(r));
      for (int k = 1; k <= 4; ++k) row->SubItems().Add(lines.Get(r + k));
      row->SubItems().Add("0");
      row->SetLeft(StrToInt(lines.Get(r + 3)));
      row->SetTop(StrToInt(lines.Get(r + 4)));
      row->SetImageIndex(0);
    }
  } catch (const EConvertError&) {
    // The rows loaded so far stay.
  }
  rows.EndUpdate();
}

// Written before the closing refresh replaces the rows. The file is
// replaced atomically like the other data files; a failure is ignored and
// the close goes on.
void TfrmMain::SaveDesktopIconFile() {
  try {
    TStringList& lines = WM0->Lines();
    lines.Clear();
    for (int i = 0; i < ListView2->Items().Count(); ++i) {
      const TListItem* row = ListView2->Items()[i];
      lines.Add(row->Caption());
      for (int k = 0; k < 5; ++k) lines.Add(row->SubItems().Get(k));
      lines.Add("");
    }
    TAtomicSaveBatch batch;
    batch.Stage(ProgramDir + DesktopIconFile, lines);
    batch.Commit();
  } catch (const std::exception&) {
    // The close goes on without a message.
  }
}
