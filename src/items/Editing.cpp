// Editing items: another image, another name, deletion, and moving by drag
// in both views. Every move writes the new position into sub items 2 and 3,
// because the page store saves those and not the live positions.
#include <algorithm>

#include "ItemRecord.h"
#include "MainUnit.h"
#include "ShellApi.h"
#include "SysUtils.h"

void TfrmMain::WritePosition(TListItem* item) {
  item->SubItems().Put(TItemRecord::X, IntToStr(item->Left()));
  item->SubItems().Put(TItemRecord::Y, IntToStr(item->Top()));
}

// A copy that keeps its data beside itself (a build tree, an unpacked
// folder of the user's) is where its own pictures lie; an installed one's
// folder holds programs only, so the chooser starts where the user's
// pictures are.
std::string TfrmMain::IconDialogFolder() {
  const std::string programFolder = ExtractFilePath(Application->ExeName());
  return ProgramDir == programFolder ? programFolder : UserPicturesDir();
}

void TfrmMain::IconChangeClick(TObject*) {
  TListItem* selected = ListView1->Selected();
  if (!selected) {
    ShowMessage("イメチェンするアイコンを選択して下さい。");
    return;
  }
  const TDialogKeyScope dialog;
  OpenDialog2->InitialDir = IconDialogFolder();
  const bool chosen = OpenDialog2->Execute();
  const std::string file = OpenDialog2->FileName;
  // Only the name up to a CR is ever recorded; the rest must be storable.
  const std::string cut = file.substr(0, file.find('\r'));
  if (chosen && StorablePath(cut)) {
    TImageList* images = CurrentPageImages();
    // No folder test and no opening program here: a file that yields no
    // picture gets the question mark.
    const std::string iconPath = [&]() -> std::string {
      if (AddBitmapImage(file) != NotBmpFile) return cut;
      TIcon icon;
      icon.SetHandle(ExtractIconA(HInstance, cut.c_str(), 0));
      if (images && images->AddIcon(&icon) != -1) return cut;
      TIcon question;
      ImageList1->GetIcon(QuestionImage, &question);
      if (images) images->AddIcon(&question);
      return QuestionIconPath;
    }();
    int image = images ? images->Count() - 1 : -1;
    selected->SubItems().Put(TItemRecord::IconPath, iconPath);
    selected->SetImageIndex(image);
    selected->SubItems().Put(TItemRecord::ImageIndex, IntToStr(image));
  }
}

void TfrmMain::Edit1Click(TObject*) {
  TListItem* selected = ListView1->Selected();
  if (!selected) {
    ShowMessage("名前を変更するアイコンを選択して下さい。");
    return;
  }
  const TDialogKeyScope dialog;
  std::string name;
  if (InputQuery("登録名を入力", "吹き出しメニューに表示される名前を入力して下さい。", name))
    selected->SetCaption(name);
}

void TfrmMain::ListView1Editing(TObject*, TListItem*, bool& AllowEdit) {
  // An edit begun again ends the one before first.
  captionEditKeys_.reset();
  captionEditKeys_ = std::make_unique<TDialogKeyScope>();
  AllowEdit = true;
}

void TfrmMain::ListView1Edited(TObject*, TListItem*, std::string&) { EndCaptionEditKeys(); }

// The Escape that cancelled the edit must neither minimise the window nor
// leave the shortcuts dead.
void TfrmMain::ListView1CancelEdit(TObject*) { EndCaptionEditKeys(); }

// An edit that ends without having begun here ends as a command does.
void TfrmMain::EndCaptionEditKeys() {
  if (captionEditKeys_)
    captionEditKeys_.reset();
  else
    CommandEnded();
}

void TfrmMain::IconDelClick(TObject*) {
  if (!ListView1->Selected()) {
    ShowMessage("削除するアイコンを選択して下さい。");
    return;
  }
  if (DesktopPageIsCurrent()) {
    ShowMessage("このページのアイコン削除は出来ません");
    return;
  }
  if (Application->MessageBox("本当に削除してよろしいですね？", "最後の確認", MB_OKCANCEL | MB_ICONWARNING) == IDCANCEL)
    return;
  TListItems& items = ListView1->Items();
  int first = -1;
  for (int i = items.Count() - 1; i >= 0; --i)
    if (items[i]->Selected()) {
      items.Delete(i);
      first = i;
    }
  // The count in the status bar is brought up to date at once, not only at
  // the next page change, so that it never names icons that are gone.
  StatusBar1->Panel(IconCountPanel)->SetText(IntToStr(items.Count()));
  // The icon that followed the first one deleted (or the last, when the
  // deleted ones ended the page) is marked, so that the keyboard goes on
  // from where the deleted icons were.
  if (items.Count() == 0) return;
  TListItem* next = items[std::min(first, items.Count() - 1)];
  next->SetSelected(true);
  next->SetFocused(true);
}

void TfrmMain::ListView1StartDrag(TObject*, TDragObject*&) { GetCursorPos(&DragStartPoint); }

void TfrmMain::ListView1DragOver(TObject*, TObject*, int, int, TDragState, bool& Accept) { Accept = true; }

// The move is the cursor's way from the start of the drag. In the page view
// the group keeps its shape but is pushed back so that no icon goes left of
// or above the view; the desktop icon view has no such bound.
void TfrmMain::ListView1DragDrop(TObject* Sender, TObject*, int, int) {
  auto* view = dynamic_cast<TListView*>(Sender);
  if (!view) return;
  POINT now;
  GetCursorPos(&now);
  const int dx = now.x - DragStartPoint.x;
  const int dy = now.y - DragStartPoint.y;
  TListItems& items = view->Items();
  int mx = 0, my = 0;
  if (view->Tag == 0) {
    for (int i = 0; i < items.Count(); ++i) {
      if (!items[i]->Selected()) continue;
      mx = std::min(mx, items[i]->Left() + dx);
      my = std::min(my, items[i]->Top() + dy);
    }
  }
  for (int i = 0; i < items.Count(); ++i) {
    TListItem* item = items[i];
    if (!item->Selected()) continue;
    item->SetTop(item->Top() + dy - my);
    item->SetLeft(item->Left() + dx - mx);
    WritePosition(item);
  }
}

void TfrmMain::PopupMenu1Popup(TObject*) {
  const int selected = ListView1->SelCount();
  if (selected <= 1) {
    fixed->SetEnabled(false);
  } else if (selected == 2) {
    fixed->SetEnabled(true);
    LR_Even->SetEnabled(false);
    UD_Even->SetEnabled(false);
  } else {
    fixed->SetEnabled(true);
    LR_Even->SetEnabled(true);
    UD_Even->SetEnabled(true);
  }
}
