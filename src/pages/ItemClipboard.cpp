// Copying and moving icons between pages. The clipboard is WM0: line 0 the
// source slot, then one 7-line item record per item, last selected first.
// The clipboard also keeps the items' images as they were at the copy, so a
// paste never depends on what became of the source page since.
#include "MainUnit.h"
#include "SysUtils.h"

void TfrmMain::icopyClick(TObject* Sender) {
  if (ListView1->SelCount() == 0) {
    ShowMessage("コピー、移動するアイコンを選択して下さい");
    return;
  }
  const bool move = Sender && Sender->Tag == 1;
  iPaste->SetEnabled(true);
  TStringList& clipboard = WM0->Lines();
  clipboard.Clear();
  const int source = TabControl1->TabIndex();
  clipboard.Add(IntToStr(source));
  ClipboardImageOf.clear();
  TImageList* images = source >= 0 && source < PageSlotCount ? PageImages[source].get() : nullptr;
  TListItems& items = ListView1->Items();
  for (int i = items.Count() - 1; i >= 0; --i) {
    TListItem* item = items[i];
    if (!item->Selected()) continue;
    clipboard.Add(item->Caption());
    for (int k = 0; k < 5; ++k) clipboard.Add(item->SubItems().Get(k));
    clipboard.Add("");
    int index = 0;
    ClipboardImageOf.push_back(images && TryStrToInt(item->SubItems().Get(4), index) ? images->Image(index) : nullptr);
    if (move) items.Delete(i);
  }
  StatusBar1->Panel(IconCountPanel)->SetText(IntToStr(items.Count()));
}

void TfrmMain::iPasteClick(TObject*) {
  TStringList& clipboard = WM0->Lines();
  const int count = clipboard.Count();
  TImageList* images = CurrentPageImages();
  TIcon holder;
  try {
    for (int off = 1, i = 0; off < count - 1; off += 7, ++i) {
      StrToInt(clipboard[off + 5]);
      holder.SetImage(static_cast<size_t>(i) < ClipboardImageOf.size() ? ClipboardImageOf[static_cast<size_t>(i)]
                                                                       : nullptr);
      if (images) images->AddIcon(&holder);
      const int p = images ? images->Count() - 1 : -1;
      TListItem* item = ListView1->Items().Add();
      item->SetCaption(clipboard[off]);
      for (int k = 1; k <= 5; ++k) item->SubItems().Add(clipboard[off + k]);
      item->SubItems().Put(4, IntToStr(p));
      item->SetLeft(StrToInt(clipboard[off + 3]));
      item->SetTop(StrToInt(clipboard[off + 4]));
      item->SetImageIndex(p);
    }
  } catch (const EConvertError&) {
    // A malformed record ends the paste silently; what was added stays.
    iPaste->SetEnabled(false);
    return;
  }
  iPaste->SetEnabled(false);
  StatusBar1->Panel(IconCountPanel)->SetText(IntToStr(ListView1->Items().Count()));
}
