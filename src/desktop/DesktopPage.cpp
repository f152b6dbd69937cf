// The desktop icon page: a tab on which the mirror ListView2 takes the place
// of ListView1. Its own slot stays empty; its content is the mirror's rows.
// From the mirror the user opens a desktop icon, brings up its shell menu
// and changes or restores its image.
#include "ItemRecord.h"
#include "MainUnit.h"
#include "SysUtils.h"
#include "desktop/ClickPoint.h"

// When several tabs bear the caption, the first one is the desktop icon page.
int TfrmMain::DesktopPageIndex() const {
  for (int k = 0; k < TabControl1->Tabs().Count(); ++k)
    if (TabControl1->Tabs().Get(k) == DesktopPageCaption) return k;
  return -1;
}

void TfrmMain::Show1Click(TObject*) {
  if (Show1->Checked()) return;
  if (TabControl1->Tabs().Count() >= MaxTabs) {
    ShowMessage(PageOverflow);
    return;
  }
  Show1->SetChecked(true);
  UnShow1->SetChecked(false);
  if (TabControl1->TabIndex() >= 0) SavePageFromView(TabControl1->TabIndex());
  const int n = TabControl1->Tabs().Add(DesktopPageCaption);
  TabControl1->SetTabIndex(n);
  CreatePageSlot(n);
  ListView2->Show();
  ListView1->Hide();
  StatusBar1->Panel(IconCountPanel)->SetText(IntToStr(ListView2->Items().Count()));
  CommandEnded();
}

void TfrmMain::UnShow1Click(TObject*) { TakeOffDesktopPage(TDesktopPageOff::ShowFirstPage); }

// For the close, the page is only taken off: the close itself makes the page
// that was current current again, and stores the page in view.
void TfrmMain::TakeOffDesktopPage(TDesktopPageOff then) {
  const bool closing = then == TDesktopPageOff::ForTheClose;
  if (!closing && TabControl1->TabIndex() >= 0) SavePageFromView(TabControl1->TabIndex());
  const int last = TabControl1->Tabs().Count() - 1;
  Show1->SetChecked(false);
  UnShow1->SetChecked(true);
  ListView2->Hide();
  ListView1->Show();
  const int k = DesktopPageIndex();
  if (k >= 0) {
    RemovePageSlot(k, last);
    TabControl1->Tabs().Delete(k);
  }
  if (!closing) {
    TabControl1->SetTabIndex(0);
    ShowCurrentPage();
  }
  CommandEnded();
}

void TfrmMain::N5Click(TObject* Sender) {
  FirstRefresh = false;
  Refresh1Click(Sender);
  CommandEnded();
}

// N3 (Tag 0) gives the selected desktop icon its standard image back, N11
// (Tag 1) the first icon of a file the user picks.
void TfrmMain::DeskImageChangeClick(TObject* Sender) {
  const TListItem* selected = ListView2->Selected();
  if (!selected) return;
  const int row = selected->Index();
  const TDialogKeyScope dialog;
  if (Sender && Sender->Tag == 1) {
    OpenDialog2->InitialDir = IconDialogFolder();
    if (OpenDialog2->Execute() && StorablePath(OpenDialog2->FileName)) {
      const std::string recorded = SetDesktopIconImage(OpenDialog2->FileName, row);
      ListView2->Items()[row]->SubItems().Put(TItemRecord::IconPath, recorded);
    }
  } else {
    const std::string recorded = SetDesktopIconImage(DefaultImage, row);
    ListView2->Items()[row]->SubItems().Put(TItemRecord::IconPath, recorded);
  }
}

// Two button-down and double-click pairs at the click point open the
// desktop icon as a double click there would. The posts are not confirmed:
// if the desktop changed since the last refresh, the click lands wherever
// the stored point now lies.
void TfrmMain::ListView2DblClick(TObject*) {
  const TListItem* selected = ListView2->Selected();
  if (!selected) return;
  const LPARAM point = ReadClickPoint(selected->SubItems().Get(TItemRecord::ClickPoint));
  PostMessageA(DesktopWnd, WM_LBUTTONDOWN, MK_LBUTTON, point);
  Application->ProcessMessages();
  PostMessageA(DesktopWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
  Application->ProcessMessages();
  PostMessageA(DesktopWnd, WM_LBUTTONDOWN, MK_LBUTTON, point);
  Application->ProcessMessages();
  PostMessageA(DesktopWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
}

// A right click at the click point brings up the desktop icon's own menu.
void TfrmMain::DTI_ActionClick(TObject*) {
  const TListItem* selected = ListView2->Selected();
  if (!selected) {
    ShowMessage("アイコンを選択して下さい。");
    return;
  }
  const LPARAM point = ReadClickPoint(selected->SubItems().Get(TItemRecord::ClickPoint));
  PostMessageA(DesktopWnd, WM_RBUTTONDOWN, MK_RBUTTON, point);
  Application->ProcessMessages();
  PostMessageA(DesktopWnd, WM_RBUTTONUP, MK_RBUTTON, point);
}

void TfrmMain::ListView2MouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
