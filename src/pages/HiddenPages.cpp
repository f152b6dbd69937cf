// Hidden pages: hidden page k lives in slot 255 + k and as item k + 1 of the
// hidden page menu N17, whose Tag is k.
#include "MainUnit.h"
#include "SysUtils.h"


TMenuItem* TfrmMain::AddHiddenPageItem(const std::string& name, int k) {
  auto* item = new TMenuItem(this);
  item->SetCaption(name);
  // The caption is the page's name as the user typed it, "&" and all.
  item->SetCaptionHasMnemonic(false);
  item->Tag = k;
  item->OnClick = [this](TObject* s) { SubPage0Click(s); };
  N17->Add(item);
  return item;
}

void TfrmMain::N18Click(TObject*) {
  const int t = TabControl1->TabIndex();
  const int n = TabControl1->Tabs().Count();
  const int k = N17->Count() - 1;
  if (t < 0) {
    ShowMessage("隠すページを選択して下さい。");
    return;
  }
  // The only ordinary page stays, and there is room for 255 hidden pages.
  if (n == (HasDesktopPage() ? 2 : 1) || k >= PageSlotCount - HiddenSlotBase) {
    ShowMessage("これ以上は隠せません。");
    return;
  }
  SavePageFromView(t);
  AddHiddenPageItem(TabControl1->Tabs().Get(t), k);
  CreatePageSlot(HiddenSlotBase + k);
  CopyPageSlot(t, HiddenSlotBase + k);
  RemovePageSlot(t, n - 1);
  TabControl1->Tabs().Delete(t);
  TabControl1->SetTabIndex(t > 0 ? t - 1 : 0);
  ShowCurrentPage();
}

void TfrmMain::SubPage0Click(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item || item->Tag == -1) return;
  const int k = item->Tag;
  const int last = N17->Count() - 2;
  if (k < 0 || k > last) return;
  if (TabControl1->Tabs().Count() >= MaxTabs) {
    ShowMessage(PageOverflow);
    return;
  }
  const int n = AppendPageTab(item->Caption());
  CopyPageSlot(HiddenSlotBase + k, n);
  ShowCurrentPage();

  for (int j = k; j < last; ++j) N17->Items(j + 1)->SetCaption(N17->Items(j + 2)->Caption());
  TMenuItem* removed = N17->Items(last + 1);
  N17->Delete(last + 1);
  delete removed;
  RemovePageSlot(HiddenSlotBase + k, HiddenSlotBase + last);
  StatusBar1->Panel(HiddenPageCountPanel)->SetText(IntToStr(N17->Count() - 1));
}
