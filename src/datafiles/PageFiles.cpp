// Page files: "F_Page<n>.inf" for the page at tab n, "H_Page<h>.inf" for
// hidden page h. Each holds its page's lines, seven per item.
#include <algorithm>

#include "ItemRecord.h"
#include "MainUnit.h"
#include "SysUtils.h"
#include "datafiles/DataFileSave.h"

// Builds the page's image list from the icon paths and renumbers the image
// index lines: the k-th record's image is image k. A visible page's tab is
// current, since its icons go to the current page's list.
//
// Pages share icon paths, and the files do not change while the load runs:
// an icon path resolved once during the load gives the same picture and the
// same icon path for every later item, which then costs only a copy.
void TfrmMain::ReloadPageIcons(int s) {
  TStringList& lines = *PageLines[s];
  TImageList* images = PageImages[s].get();
  const int count = lines.Count();
  constexpr int IconLine = TItemRecord::LineOf(TItemRecord::IconPath);
  constexpr int ImageLine = TItemRecord::LineOf(TItemRecord::ImageIndex);
  for (int k = 0, r = 0; r + IconLine < count; ++k, r += TItemRecord::LineCount) {
    const int i = r + IconLine;
    auto known = Kept.LoadIconMemo.find(lines.Get(i));
    if (known != Kept.LoadIconMemo.end() && images->AddImage(known->second.second) != -1) {
      if (known->second.first != lines.Get(i)) lines.Put(i, known->second.first);
    } else {
      const std::string p = lines.Get(i);
      std::string q = s >= HiddenSlotBase ? LoadItemIconToPage(p, s - HiddenSlotBase) : LoadItemIcon(p);
      // A picture source that is not there now (a stick pulled out, a share
      // not yet mounted, an opener's entry taken away for a while) shows the
      // question mark for this run but keeps its icon path, so that the
      // picture comes back with the file instead of being lost at the close.
      // A file that is there and gives no picture still becomes "1".
      const std::string c = p.substr(0, p.find('\r'));
      if (q == QuestionIconPath && NamesMissingFile(c)) q = c;
      Kept.LoadIconMemo[p] = {q, images->Image(images->Count() - 1)};
      if (q != p) lines.Put(i, q);
    }
    lines.Put(r + ImageLine, IntToStr(k));
  }
}

// A file that the load could not read is left as it is, whichever page now
// sits at its position (Kept.UnreadFiles). The pages after a shown desktop
// icon page are saved one position lower, as they are once it is removed.
void TfrmMain::StagePageFiles(TDataFileSave& save, const TStringList* viewLines) {
  const int desktop = DesktopPageIndex();
  const int current = TabControl1->TabIndex();
  for (int n = 0, m = 0; n < TabControl1->Tabs().Count(); ++n) {
    if (n == desktop) continue;
    const std::string file = ProgramDir + "F_Page" + IntToStr(m++) + ".inf";
    if (!WasUnread(file)) save.Stage(file, viewLines && n == current ? *viewLines : *PageLines[n]);
  }
}

void TfrmMain::StageHiddenPageFiles(TDataFileSave& save) {
  for (int h = 0; h < N17->Count() - 1; ++h) {
    const std::string file = ProgramDir + "H_Page" + IntToStr(h) + ".inf";
    if (!WasUnread(file)) save.Stage(file, *PageLines[HiddenSlotBase + h]);
  }
}

bool TfrmMain::WasUnread(const std::string& file) const {
  return std::find(Kept.UnreadFiles.begin(), Kept.UnreadFiles.end(), file) != Kept.UnreadFiles.end();
}
