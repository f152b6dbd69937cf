// The mirror of the shell's desktop icons in ListView2, and the images the
// desktop icons show.
//
// The desktop list view lives in the shell's process: every record and
// buffer a message points to lies in a named shared block ("e" for the item
// record, "e2" for its text, "e3" for a position), which the shell sees at the
// same address. Each block is made when an operation begins and released when
// it ends. A row's index in ListView2 is the desktop item's index, and rows
// are matched between two readings by their caption alone.
#include <algorithm>
#include <optional>
#include <vector>

#include "CommCtrl.h"
#include "ItemRecord.h"
#include "MainUnit.h"
#include "ShellApi.h"
#include "SysUtils.h"
#include "desktop/ClickPoint.h"

namespace {

// The text buffer "e2" holds 255 bytes and a zero; a longer caption comes
// back cut before a whole character.
constexpr int TextMax = 255;

// A named block of shared memory, mapped whole. Release unmaps the view and
// then closes the handle; the destructor does it for a block still held when
// an error ends the operation. A block that cannot be made maps nothing, and
// the operation that needs it ends quietly.
class SharedBlock {
 public:
  SharedBlock(const char* name, DWORD size) {
    handle_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
    if (handle_) view_ = MapViewOfFile(handle_, FILE_MAP_WRITE, 0, 0, 0);
  }
  ~SharedBlock() { Release(); }
  SharedBlock(const SharedBlock&) = delete;
  SharedBlock& operator=(const SharedBlock&) = delete;

  void Release() {
    if (view_) UnmapViewOfFile(view_);
    if (handle_) CloseHandle(handle_);
    view_ = nullptr;
    handle_ = nullptr;
  }
  bool Mapped() const { return view_ != nullptr; }
  template <typename T>
  T* As() const {
    return static_cast<T*>(view_);
  }
  LPARAM Address() const { return reinterpret_cast<LPARAM>(view_); }

 private:
  HANDLE handle_ = nullptr;
  void* view_ = nullptr;
};

// The text the shell left in the text block, up to its zero.
std::string TextIn(const SharedBlock& block) {
  const char* text = block.As<char>();
  return std::string(text, std::find(text, text + TextMax + 1, '\0'));
}

struct SnapshotRow {
  std::string caption;
  TStringList subItems;
};

}  // namespace

void TfrmMain::ReadDesktopItems() {
  const int n = static_cast<int>(SendMessageA(DesktopWnd, LVM_GETITEMCOUNT, 0, 0));
  ListView2->Items().Clear();
  SharedBlock e("e", 8192);
  if (!e.Mapped()) return;
  LVITEMA* record = e.As<LVITEMA>();
  for (int i = 0; i < n; ++i) {
    record->mask = LVIF_IMAGE;
    record->iItem = i;
    record->iSubItem = 0;
    if (SendMessageA(DesktopWnd, LVM_GETITEMA, 0, e.Address()) == 0) {
      ShowMessage("false of GetItem");
      break;
    }
    const int image = record->iImage;

    SharedBlock e2("e2", 256);
    if (!e2.Mapped()) break;
    record->pszText = e2.As<char>();
    record->mask = LVIF_TEXT;
    record->cchTextMax = TextMax;
    SendMessageA(DesktopWnd, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), e.Address());

    SharedBlock e3("e3", 8);
    if (!e3.Mapped()) break;
    SendMessageA(DesktopWnd, LVM_GETITEMPOSITION, static_cast<WPARAM>(i), e3.Address());
    const POINT position = *e3.As<POINT>();

    TListItem* row = ListView2->Items().Add();
    row->SetImageIndex(image);
    TItemRecord fresh;
    fresh.Name = TextIn(e2);
    fresh.Fields[TItemRecord::ClickPoint] = IntToStr(ClickPoint(position.x, position.y));
    fresh.Fields[TItemRecord::IconPath] = "Default";
    fresh.Fields[TItemRecord::X] = IntToStr(row->Left());
    fresh.Fields[TItemRecord::Y] = IntToStr(row->Top());
    fresh.Fields[TItemRecord::ImageIndex] = IntToStr(row->ImageIndex());
    fresh.ShowIn(row);
    e2.Release();
    e3.Release();
  }
  e.Release();
}

// The whole path is extracted from, however long: a path of 255 bytes is
// only some 80 Japanese characters. The returned path is what the user
// chose, which the desktop icon file records.
std::string TfrmMain::SetDesktopIconImage(const std::string& fileName, int row) {
  SharedBlock e("e", 8192);
  if (!e.Mapped()) return fileName;

  const std::string buffer = fileName.substr(0, fileName.find('\r'));
  const HICON icon = ExtractIconA(HInstance, buffer.c_str(), 0);

  std::string result;
  int image;
  const bool added = ImageList_ReplaceIcon(DesktopLargeImages, -1, icon) != -1;
  if (added) ImageList_ReplaceIcon(DesktopSmallImages, -1, icon);
  // The image lists keep their own copies.
  if (icon && icon != NoIconKind()) DestroyIcon(icon);
  if (added) {
    result = fileName;
    image = ImageList_GetImageCount(DesktopLargeImages) - 1;
  } else {
    result = DefaultImage;
    image = StrToInt(ListView2->Items()[row]->SubItems().Get(TItemRecord::ImageIndex));
  }

  LVITEMA* record = e.As<LVITEMA>();
  record->mask = LVIF_IMAGE;
  record->iItem = row;
  record->iSubItem = 0;
  record->iImage = image;
  SendMessageA(DesktopWnd, LVM_SETITEMA, 0, e.Address());
  SendMessageA(DesktopWnd, LVM_UPDATE, static_cast<WPARAM>(row), 0);
  ListView2->Items()[row]->SetImageIndex(image);
  e.Release();
  return result;
}

// The start-up refresh finds the desktop icons with their standard images
// and applies the stored icon paths and positions; the user's refresh puts
// the standard images back first; the closing refresh only puts them back.
void TfrmMain::Refresh1Click(TObject*) {
  if (!IsWin9x) return;

  std::vector<SnapshotRow> snapshot;
  for (int i = 0; i < ListView2->Items().Count(); ++i) {
    const TListItem* row = ListView2->Items()[i];
    snapshot.push_back({row->Caption(), row->SubItems()});
  }

  // The reset holds its blocks until the end of the refresh.
  std::optional<SharedBlock> e, e2;
  if (!FirstRefresh) {
    const int n = static_cast<int>(SendMessageA(DesktopWnd, LVM_GETITEMCOUNT, 0, 0));
    e.emplace("e", 8192);
    e2.emplace("e2", 256);
    if (e->Mapped() && e2->Mapped()) {
      LVITEMA* record = e->As<LVITEMA>();
      record->pszText = e2->As<char>();
      for (int k = 0; k < n; ++k) {
        record->mask = LVIF_TEXT;
        record->cchTextMax = TextMax;
        record->iSubItem = 0;
        SendMessageA(DesktopWnd, LVM_GETITEMTEXTA, static_cast<WPARAM>(k), e->Address());
        const std::string text = TextIn(*e2);
        for (int i = 0; i < ListView2->Items().Count(); ++i) {
          const TListItem* row = ListView2->Items()[i];
          if (row->Caption() != text) continue;
          record->mask = LVIF_IMAGE;
          record->iItem = k;
          record->iSubItem = 0;
          record->iImage = StrToInt(row->SubItems().Get(TItemRecord::ImageIndex));
          SendMessageA(DesktopWnd, LVM_SETITEMA, 0, e->Address());
          break;
        }
      }
    }
  }

  ReadDesktopItems();

  if (!ClosingRefresh) {
    // Every stored row of the same caption is applied in turn: the last one
    // decides the row's icon path and position.
    for (int i = 0; i < ListView2->Items().Count(); ++i) {
      TListItem* row = ListView2->Items()[i];
      for (const SnapshotRow& stored : snapshot) {
        if (stored.caption != row->Caption()) continue;
        row->SubItems().Put(TItemRecord::IconPath,
                            SetDesktopIconImage(stored.subItems.Get(TItemRecord::IconPath), i));
        row->SetLeft(StrToInt(stored.subItems.Get(2)));
        row->SetTop(StrToInt(stored.subItems.Get(3)));
        WritePosition(row);
      }
    }
  }

  if (e) e->Release();
  if (e2) e2->Release();
}
