// The desktop icon file "F_DTI.inf": the mirror's rows from one run to the
// next, so that the icon file chosen for each desktop icon and the place of
// its row survive. One record of seven lines per row, in row order, with no
// header: caption, click point, icon path, x, y, standard image index and an
// empty line.
//
// The start-up refresh takes the rows read here as the stored state and
// applies them to the desktop by file name and caption. The standard image
// index is read again from the desktop, so the file's value is not taken
// over. The last line of a record holds the file name of the row's desktop
// icon (DesktopRows.h); files that leave it empty load as before and match
// by caption alone, and readers that skip it read these files as theirs.
#include "ItemRecord.h"
#include "MainUnit.h"
#include "SysUtils.h"
#include "datafiles/DataFileSave.h"
#include "desktop/DesktopRows.h"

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
    lines.LoadFromFile(path, DataFilesRead);
  } catch (const EFOpenError&) {
    return;
  }
  const int count = lines.Count();
  TListItems& rows = ListView2->Items();
  rows.BeginUpdate();
  rows.Clear();
  try {
    for (int r = 0; r < count; r += TItemRecord::LineCount) {
      TItemRecord record = TItemRecord::ReadFrom(lines, r);
      // The standard image is read again from the desktop.
      record.Fields[TItemRecord::ImageIndex].assign(1, '0');
      TListItem* row = rows.Add();
      record.ShowIn(row);
      row->SubItems().Add(FileNameFromLine(lines.Get(r + TItemRecord::LineCount - 1)));
      row->SetLeft(StrToInt(record.Fields[TItemRecord::X]));
      row->SetTop(StrToInt(record.Fields[TItemRecord::Y]));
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
std::string TfrmMain::SaveDesktopIconFile(bool onlyChanged) {
  TDataFileSave save(DataFilesRead, onlyChanged ? TDataFileSave::ChangedFiles : TDataFileSave::EveryFile);
  try {
    // The close may use the work buffer; a save while the program runs may
    // not, since it holds the item clipboard.
    TStringList own;
    TStringList& lines = onlyChanged ? own : WM0->Lines();
    lines.Clear();
    for (int i = 0; i < ListView2->Items().Count(); ++i) {
      const TListItem* row = ListView2->Items()[i];
      lines.Add(row->Caption());
      for (int k = 0; k < TItemRecord::FieldCount; ++k) lines.Add(row->SubItems().Get(k));
      lines.Add(FileNameLine(row->SubItems().Get(DesktopFileNameSubItem)));
    }
    save.Stage(ProgramDir + DesktopIconFile, lines);
    // After a damaged load every data file is kept before the first is
    // replaced (the close has done so before it comes here).
    if (!save.Empty()) BackUpDataFiles();
    save.Commit();
  } catch (const std::exception&) {
    // The close goes on without a message.
  }
  return save.KeptIn();
}
