// The mirror of the shell's desktop icons in ListView2, and the images the
// desktop icons show.
//
// The desktop list view lives in the shell's process: every record and
// buffer a message points to lies in a named shared block ("e" for the item
// record, "e2" for its text, "e3" for a position), which the shell sees at the
// same address. Each operation makes the blocks it needs once, when it
// begins, and releases them when it ends: a block costs a round of system
// calls, and a reading of a desktop of thousands of icons would spend most of
// its time making and releasing one per icon. A row's index in ListView2 is
// the desktop item's index. Rows are matched between two readings by their
// desktop icon's file name where both readings know it and by their caption
// otherwise, one to one (DesktopRows.h), so that no stored row ever applies
// to two desktop icons; every lookup is by hash, so a refresh takes time in
// proportion to the number of icons.
#include <algorithm>
#include <optional>
#include <vector>

#include "CommCtrl.h"
#include "ItemRecord.h"
#include "MainUnit.h"
#include "ShellApi.h"
#include "SysUtils.h"
#include "desktop/ClickPoint.h"
#include "desktop/DesktopRows.h"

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

TDesktopRowKey KeyOf(const std::string& caption, const TStringList& subItems) {
  return {caption, subItems.Get(DesktopFileNameSubItem)};
}

std::vector<TDesktopRowKey> KeysOf(const TListView* view) {
  std::vector<TDesktopRowKey> keys;
  keys.reserve(static_cast<std::size_t>(view->Items().Count()));
  for (int i = 0; i < view->Items().Count(); ++i)
    keys.push_back(KeyOf(view->Items()[i]->Caption(), view->Items()[i]->SubItems()));
  return keys;
}

// The caption (sub item 0) or the file name (sub item 1) of desktop item i,
// read into the text block.
std::string DesktopText(HWND desktop, const SharedBlock& e, const SharedBlock& e2, int i, int subItem) {
  LVITEMA* record = e.As<LVITEMA>();
  record->pszText = e2.As<char>();
  record->mask = LVIF_TEXT;
  record->cchTextMax = TextMax;
  record->iSubItem = subItem;
  record->pszText[0] = '\0';
  SendMessageA(desktop, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), e.Address());
  record->iSubItem = 0;
  return TextIn(e2);
}

// Changes between the two are laid out once, even when a conversion error
// ends the operation in between.
class TRowsUpdate {
 public:
  explicit TRowsUpdate(TListItems& rows) : rows_(rows) { rows_.BeginUpdate(); }
  ~TRowsUpdate() { rows_.EndUpdate(); }
  TRowsUpdate(const TRowsUpdate&) = delete;
  TRowsUpdate& operator=(const TRowsUpdate&) = delete;

 private:
  TListItems& rows_;
};

}  // namespace

void TfrmMain::ReadDesktopItems() {
  const int n = static_cast<int>(SendMessageA(DesktopWnd, LVM_GETITEMCOUNT, 0, 0));
  TListItems& rows = ListView2->Items();
  const TRowsUpdate update(rows);
  rows.Clear();
  SharedBlock e("e", 8192);
  SharedBlock e2("e2", 256);
  SharedBlock e3("e3", 8);
  if (!e.Mapped() || !e2.Mapped() || !e3.Mapped()) return;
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
    const std::string caption = DesktopText(DesktopWnd, e, e2, i, 0);
    const std::string fileName = DesktopText(DesktopWnd, e, e2, i, 1);

    SendMessageA(DesktopWnd, LVM_GETITEMPOSITION, static_cast<WPARAM>(i), e3.Address());
    const POINT position = *e3.As<POINT>();

    TListItem* row = rows.Add();
    row->SetImageIndex(image);
    TItemRecord fresh;
    fresh.Name = caption;
    fresh.Fields[TItemRecord::ClickPoint] = IntToStr(ClickPoint(position.x, position.y));
    fresh.Fields[TItemRecord::IconPath] = "Default";
    fresh.Fields[TItemRecord::X] = IntToStr(row->Left());
    fresh.Fields[TItemRecord::Y] = IntToStr(row->Top());
    fresh.Fields[TItemRecord::ImageIndex] = IntToStr(row->ImageIndex());
    fresh.ShowIn(row);
    row->SubItems().Add(fileName);
  }
  e3.Release();
  e2.Release();
  e.Release();
}

namespace {

// SetDesktopIconImage inside an operation that holds the item record's block
// "e" already. The whole path is extracted from, however long: a path of 255
// bytes is only some 80 Japanese characters. The returned path is what the
// user chose, which the desktop icon file records.
std::string ShowDesktopIconImage(TfrmMain& form, const SharedBlock& e, const std::string& fileName, int row) {
  const std::string buffer = fileName.substr(0, fileName.find('\r'));
  const HICON icon = ExtractIconA(HInstance, buffer.c_str(), 0);

  std::string result;
  int image;
  const bool added = ImageList_ReplaceIcon(form.DesktopLargeImages, -1, icon) != -1;
  if (added) ImageList_ReplaceIcon(form.DesktopSmallImages, -1, icon);
  // The image lists keep their own copies.
  if (icon && icon != NoIconKind()) DestroyIcon(icon);
  if (added) {
    result = fileName;
    image = ImageList_GetImageCount(form.DesktopLargeImages) - 1;
  } else {
    result = DefaultImage;
    image = StrToInt(form.ListView2->Items()[row]->SubItems().Get(TItemRecord::ImageIndex));
  }

  LVITEMA* record = e.As<LVITEMA>();
  record->mask = LVIF_IMAGE;
  record->iItem = row;
  record->iSubItem = 0;
  record->iImage = image;
  SendMessageA(form.DesktopWnd, LVM_SETITEMA, 0, e.Address());
  SendMessageA(form.DesktopWnd, LVM_UPDATE, static_cast<WPARAM>(row), 0);
  form.ListView2->Items()[row]->SetImageIndex(image);
  return result;
}

}  // namespace

std::string TfrmMain::SetDesktopIconImage(const std::string& fileName, int row) {
  SharedBlock e("e", 8192);
  if (!e.Mapped()) return fileName;
  const std::string result = ShowDesktopIconImage(*this, e, fileName, row);
  e.Release();
  return result;
}

// The start-up refresh finds the desktop icons with their standard images
// and applies the stored icon paths and positions; the user's refresh puts
// the standard images back first; the closing refresh only puts them back.
void TfrmMain::Refresh1Click(TObject*) {
  if (!IsWin9x) return;

  std::vector<SnapshotRow> snapshot;
  snapshot.reserve(static_cast<std::size_t>(ListView2->Items().Count()));
  for (int i = 0; i < ListView2->Items().Count(); ++i) {
    const TListItem* row = ListView2->Items()[i];
    snapshot.push_back({row->Caption(), row->SubItems()});
  }

  // The reset holds its blocks until the end of the refresh, and the apply
  // step uses its item record.
  std::optional<SharedBlock> e, e2;
  if (!FirstRefresh) {
    const int n = static_cast<int>(SendMessageA(DesktopWnd, LVM_GETITEMCOUNT, 0, 0));
    e.emplace("e", 8192);
    e2.emplace("e2", 256);
    if (e->Mapped() && e2->Mapped()) {
      std::vector<TDesktopRowKey> icons;
      icons.reserve(static_cast<std::size_t>(std::max(n, 0)));
      for (int k = 0; k < n; ++k)
        icons.push_back({DesktopText(DesktopWnd, *e, *e2, k, 0), DesktopText(DesktopWnd, *e, *e2, k, 1)});
      // Each desktop icon gets back the standard image of its own row.
      const std::vector<int> own = MatchDesktopRows(KeysOf(ListView2), icons);
      LVITEMA* record = e->As<LVITEMA>();
      for (int k = 0; k < n; ++k) {
        if (own[static_cast<std::size_t>(k)] < 0) continue;
        const TListItem* row = ListView2->Items()[own[static_cast<std::size_t>(k)]];
        record->mask = LVIF_IMAGE;
        record->iItem = k;
        record->iSubItem = 0;
        record->iImage = StrToInt(row->SubItems().Get(TItemRecord::ImageIndex));
        SendMessageA(DesktopWnd, LVM_SETITEMA, 0, e->Address());
      }
    }
  }

  ReadDesktopItems();

  if (!ClosingRefresh) {
    std::vector<TDesktopRowKey> stored;
    stored.reserve(snapshot.size());
    for (const SnapshotRow& row : snapshot) stored.push_back(KeyOf(row.caption, row.subItems));
    const std::vector<int> match = MatchDesktopRows(stored, KeysOf(ListView2));
    if (!e) e.emplace("e", 8192);
    if (e->Mapped()) {
      TListItems& rows = ListView2->Items();
      const TRowsUpdate update(rows);
      for (int i = 0; i < rows.Count(); ++i) {
        if (match[static_cast<std::size_t>(i)] < 0) continue;
        const SnapshotRow& from = snapshot[static_cast<std::size_t>(match[static_cast<std::size_t>(i)])];
        TListItem* row = rows[i];
        row->SubItems().Put(TItemRecord::IconPath,
                            ShowDesktopIconImage(*this, *e, from.subItems.Get(TItemRecord::IconPath), i));
        row->SetLeft(StrToInt(from.subItems.Get(TItemRecord::X)));
        row->SetTop(StrToInt(from.subItems.Get(TItemRecord::Y)));
        WritePosition(row);
      }
    }
  }

  if (e) e->Release();
  if (e2) e2->Release();
}
