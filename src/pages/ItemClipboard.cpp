// Copying and moving icons between pages. The clipboard is WM0: line 0 the
// source slot, then one 7-line item record per item, last selected first.
// The clipboard also keeps the items' images as they were at the copy, so a
// paste never depends on what became of the source page since.
#include "ItemRecord.h"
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
    const TItemRecord record = TItemRecord::OfRow(item);
    record.AppendTo(clipboard);
    int index = 0;
    ClipboardImageOf.push_back(images && TryStrToInt(record.Fields[TItemRecord::ImageIndex], index)
                                   ? images->Image(index)
                                   : nullptr);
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
    for (int off = 1, i = 0; off < count - 1; off += TItemRecord::LineCount, ++i) {
      TItemRecord record = TItemRecord::ReadFrom(clipboard, off);
      StrToInt(record.Fields[TItemRecord::ImageIndex]);
      const std::vector<TImage>& taken = ClipboardImageOf;
      holder.SetImage(static_cast<size_t>(i) < taken.size() ? taken[static_cast<size_t>(i)] : nullptr);
      if (images) images->AddIcon(&holder);
      const int p = images ? images->Count() - 1 : -1;
      TListItem* item = ListView1->Items().Add();
      record.Fields[TItemRecord::ImageIndex] = IntToStr(p);
      record.ShowIn(item);
      item->SetDimmed(NamesMissingFile(record.Fields[TItemRecord::Path]));
      item->SetLeft(StrToInt(record.Fields[TItemRecord::X]));
      item->SetTop(StrToInt(record.Fields[TItemRecord::Y]));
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
