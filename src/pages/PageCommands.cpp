// Adding, renaming and deleting pages. A page's data follows its tab
// position: slot i holds tab i.
#include "MainUnit.h"
#include "SysUtils.h"

const char* const PageOverflow = "ページ管理領域が溢れました。\nこのソフトを再起動してみて下さい";

bool TfrmMain::HasDesktopPage() const {
  for (int i = 0; i < TabControl1->Tabs().Count(); ++i)
    if (TabControl1->Tabs().Get(i) == DesktopPageCaption) return true;
  return false;
}

// Takes the page of slot first out of the run first..last: every later page
// moves one slot down (its images are shared, not copied) and last is freed.
void TfrmMain::RemovePageSlot(int first, int last) {
  for (int j = first; j < last; ++j) CopyPageSlot(j + 1, j);
  ReleasePageSlot(last);
}

// Shows the new current tab after its page or tab changed; a pending page
// move is dropped.
void TfrmMain::ShowCurrentPage() {
  MoveSourcePage = -1;
  TabControl1Change(this);
}

// Stores the page left, appends a tab with an empty page as the current one
// and shows the page view; returns the new tab's index.
int TfrmMain::AppendPageTab(const std::string& name) {
  if (TabControl1->TabIndex() >= 0) SavePageFromView(TabControl1->TabIndex());
  const int n = TabControl1->Tabs().Add(name);
  TabControl1->SetTabIndex(n);
  CreatePageSlot(n);
  ListView1->SetLargeImages(PageImages[n].get());
  if (ListView2->Visible()) {
    ListView1->Show();
    ListView2->Hide();
  }
  return n;
}

void TfrmMain::AddPageClick(TObject*) {
  if (TabControl1->Tabs().Count() >= MaxTabs) {
    ShowMessage(PageOverflow);
    return;
  }
  AppendPageTab("新しいページ");
  // The new page is shown empty: the count says so, instead of keeping the
  // figure of the page left.
  StatusBar1->Panel(IconCountPanel)->SetText(IntToStr(ListView1->Items().Count()));
  RenamePageClick(this);
  CommandEnded();
}

void TfrmMain::RenamePageClick(TObject*) {
  const int current = TabControl1->TabIndex();
  if (current < 0) {
    ShowMessage("名前を変更するページを選択して下さい。");
    return;
  }
  if (DesktopPageIsCurrent()) {
    ShowMessage("このページの名称変更は出来ません");
    return;
  }
  const TDialogKeyScope dialog;
  std::string name;
  if (!InputQuery("ページ名入力", "ページ名を入力して下さい。", name)) return;
  // The page list marks the end of the visible pages with a line of its
  // own: a page of that name would end them early at the next start.
  if (name == DesktopPageCaption || name == HiddenPagesMarker) {
    ShowMessage("この名称は使用出来ません");
  } else {
    TabControl1->Tabs().Put(current, name);
  }
}

void TfrmMain::deletePageClick(TObject*) {
  const int t = TabControl1->TabIndex();
  const int n = TabControl1->Tabs().Count();
  if (t < 0) {
    ShowMessage("削除するページを選択して下さい。");
    return;
  }
  if (n == (HasDesktopPage() ? 2 : 1)) {
    ShowMessage("これ以上の削除は出来ません。");
    return;
  }
  if (DesktopPageIsCurrent()) {
    ShowMessage("このページは削除出来ません");
    return;
  }
  if (Application->MessageBox("現在表示されているページを削除します。\nよろしいですか？", "ページ削除", MB_OKCANCEL) ==
      IDCANCEL)
    return;
  ListView1->Items().Clear();
  RemovePageSlot(t, n - 1);
  TabControl1->Tabs().Delete(t);
  TabControl1->SetTabIndex(t > 0 ? t - 1 : 0);
  ShowCurrentPage();
  CommandEnded();
}
