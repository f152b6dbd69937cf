// Turning an icon path into the image an item shows.
//
// Every call appends exactly one image to a page's image list, whatever the
// outcome, so the k-th item loaded into an empty list gets image k. The
// weakest outcome is the built-in question mark (QuestionIconPath); an
// unusable icon source is never an error. The start-up load keeps the icon
// path of a source that is missing (PageFiles.cpp), and the page takes its
// picture when it is shown again after the file has come back.
#include "ItemRecord.h"
#include "MainUnit.h"
#include "ShellApi.h"
#include "SysUtils.h"

namespace {

// Only a file that starts with "BM" and whose name holds ".BMP" is taken, and
// only at exactly 32 x 32: the list refuses smaller pictures, larger ones are
// turned away here.
std::string AddBitmapTo(TImageList* images, const std::string& path) {
  try {
    int file = FileOpen(path, fmOpenRead);
    if (file < 0) return NotBmpFile;
    char magic[2] = {0, 0};
    int n = FileRead(file, magic, 2);
    FileClose(file);
    if (n < 2 || magic[0] != 'B' || magic[1] != 'M' || UpperCase(path).find(".BMP") == std::string::npos)
      return NotBmpFile;
    TBitmap bitmap;
    bitmap.LoadFromFile(path);
    if (bitmap.Height() > 32 || bitmap.Width() > 32) return NotBmpFile;
    if (!images || images->Add(&bitmap, nullptr) == -1) return NotBmpFile;
    return path;
  } catch (const std::exception&) {
    return NotBmpFile;
  }
}

bool AddFileIcon(TImageList* images, const std::string& file) {
  TIcon icon;
  icon.SetHandle(ExtractIconA(HInstance, file.c_str(), 0));
  return images && images->AddIcon(&icon) != -1;
}

}  // namespace

TImageList* TfrmMain::CurrentPageImages() const {
  int current = TabControl1->TabIndex();
  return current >= 0 && current < PageSlotCount ? PageImages[current].get() : nullptr;
}

std::string TfrmMain::AddBitmapImage(const std::string& path) { return AddBitmapTo(CurrentPageImages(), path); }

std::string TfrmMain::AddBitmapImageToPage(const std::string& path, int hidden) {
  return AddBitmapTo(PageImages[HiddenSlotBase + hidden].get(), path);
}

std::string TfrmMain::LoadItemIcon(const std::string& iconPath) {
  return ResolveItemIcon(iconPath, CurrentPageImages(), [this](const std::string& p) { return AddBitmapImage(p); });
}

std::string TfrmMain::LoadItemIconToPage(const std::string& iconPath, int hidden) {
  return ResolveItemIcon(iconPath, PageImages[HiddenSlotBase + hidden].get(),
                         [this, hidden](const std::string& p) { return AddBitmapImageToPage(p, hidden); });
}

std::string TfrmMain::LoadItemIconToSlot(const std::string& iconPath, int s) {
  TImageList* images = s >= 0 && s < PageSlotCount ? PageImages[s].get() : nullptr;
  return ResolveItemIcon(iconPath, images, [images](const std::string& p) { return AddBitmapTo(images, p); });
}

// One record's picture as its page's first showing makes it (MakePageImages).
std::string TfrmMain::LoadRecordIcon(const std::string& p, TImageList* images) {
  auto known = LoadIconMemo.find(p);
  if (known != LoadIconMemo.end() && images->AddImage(known->second.second) != -1) return known->second.first;
  std::string q = ResolveItemIcon(p, images, [images](const std::string& path) { return AddBitmapTo(images, path); });
  // A picture source that is not there now (a stick pulled out, a share
  // not yet mounted, an opener's entry taken away for a while) shows the
  // question mark for this run but keeps its icon path, so that the
  // picture comes back with the file instead of being lost at the close.
  // A file that is there and gives no picture still becomes "1".
  const std::string c = p.substr(0, p.find('\r'));
  if (q == QuestionIconPath && NamesMissingFile(c)) q = c;
  LoadIconMemo[p] = {q, images->Image(images->Count() - 1)};
  return q;
}

// The picture alone: made in a list of its own, so that no page's images or
// records change, and remembered as the page's showing would remember it.
TImage TfrmMain::RecordIconPicture(const std::string& iconPath) {
  TImageList scratch(nullptr, 32, 32);
  LoadRecordIcon(iconPath, &scratch);
  return scratch.Count() > 0 ? scratch.Image(scratch.Count() - 1) : TImage();
}

std::string TfrmMain::ResolveItemIcon(const std::string& iconPath, TImageList* images,
                                      const std::function<std::string(const std::string&)>& bitmapStep) {
  const std::string& p = iconPath;
  const std::string c = p.substr(0, p.find('\r'));
  auto addBuiltIn = [&](int index) {
    TIcon icon;
    ImageList1->GetIcon(index, &icon);
    if (images) images->AddIcon(&icon);
  };

  if (c.starts_with(FolderIconPath)) {
    addBuiltIn(FolderImage);
    return c;
  }
  if (c.starts_with(QuestionIconPath)) {
    addBuiltIn(QuestionImage);
    return c;
  }
  if (bitmapStep(p) != NotBmpFile) return c;
  if (AddFileIcon(images, c)) return c;

  DWORD attributes = GetFileAttributesA(p.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    addBuiltIn(FolderImage);
    return FolderIconPath;
  }
  char program[MAX_PATH] = "";
  FindExecutableA(p.c_str(), nullptr, program);
  if (AddFileIcon(images, program)) return program;
  addBuiltIn(QuestionImage);
  return QuestionIconPath;
}

// A row that shows the question mark while its icon path names a file keeps
// that path because the file was missing when its icon was loaded. Once the
// file is back, the row takes its picture: the image is appended, as every
// image is, and the row's image index follows it. One stat for such a row,
// nothing for the others.
void TfrmMain::ReloadIconThatCameBack(int slot, TListItem* row) {
  TImageList* images = PageImages[slot].get();
  TStringList& fields = row->SubItems();
  const std::string iconPath = fields.Get(TItemRecord::IconPath);
  if (!images || !iconPath.starts_with('/')) return;
  if (images->Image(row->ImageIndex()) != ImageList1->Image(QuestionImage) || PathIsMissing(iconPath)) return;
  const std::string used = LoadItemIconToSlot(iconPath, slot);
  const int image = images->Count() - 1;
  fields.Put(TItemRecord::IconPath, used);
  fields.Put(TItemRecord::ImageIndex, IntToStr(image));
  row->SetImageIndex(image);
}
