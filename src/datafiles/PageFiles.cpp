// Page files: "F_Page<n>.inf" for the page at tab n, "H_Page<h>.inf" for
// hidden page h. Each holds its page's lines, seven per item.
#include <algorithm>

#include "ItemRecord.h"
#include "MainUnit.h"
#include "SysUtils.h"
#include "datafiles/DataFileSave.h"

// Renumbers the image index lines, so that the k-th record's image is image
// k, and leaves the page's pictures to be made when they are first needed:
// a user with many pages looks at a few of them in a run, and reading the
// picture of every item of every page made the start wait on thousands of
// files. An icon path that is a built-in image's code is cut at its carriage
// return here already, as its picture would cut it, so that a page never
// shown is written back as the load would replace it; an icon path that
// names a file is kept as read until its page is shown.
void TfrmMain::ReloadPageIcons(int s) {
  TStringList& lines = *PageLines[s];
  const int count = lines.Count();
  constexpr int IconLine = TItemRecord::LineOf(TItemRecord::IconPath);
  constexpr int ImageLine = TItemRecord::LineOf(TItemRecord::ImageIndex);
  for (int k = 0, r = 0; r + IconLine < count; ++k, r += TItemRecord::LineCount) {
    // A view, so that the lines stay as the file's bytes where nothing changes.
    const std::string_view p = lines.View(r + IconLine);
    const size_t cr = p.find('\r');
    if (cr != std::string::npos && (p.starts_with(FolderIconPath) || p.starts_with(QuestionIconPath)))
      lines.Put(r + IconLine, std::string(p.substr(0, cr)));
    lines.Put(r + ImageLine, IntToStr(k));
  }
  PageImages[s]->DeferImages([this, s] { MakePageImages(s); });
}

// Appends one picture per record of slot s, in record order, to its empty
// image list, and writes back the icon paths that the pictures replace.
//
// Pages share icon paths: one resolved once in this run gives the same
// picture and the same icon path for every later item, which then costs only
// a copy. That is what a start that read every page at once would have shown.
void TfrmMain::MakePageImages(int s) {
  TStringList& lines = *PageLines[s];
  TImageList* images = PageImages[s].get();
  const int count = lines.Count();
  constexpr int IconLine = TItemRecord::LineOf(TItemRecord::IconPath);
  for (int r = 0; r + IconLine < count; r += TItemRecord::LineCount) {
    const int i = r + IconLine;
    const std::string p = lines.Get(i);
    const std::string q = LoadRecordIcon(p, images);
    if (q != p) lines.Put(i, q);
  }
}

// A file that the load could not read is left as it is, whichever page now
// sits at its position (UnreadFiles). The pages after a shown desktop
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
  return std::find(UnreadFiles.begin(), UnreadFiles.end(), file) != UnreadFiles.end();
}
