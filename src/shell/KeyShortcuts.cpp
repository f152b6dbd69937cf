// The keyboard shortcuts of the main window, gated by KeyGuard.
#include "MainUnit.h"

void TfrmMain::FormKeyUp(TObject*, WORD& Key, TShiftState Shift) {
  if (Locked) return;
  if (KeyGuard == TKeyGuard::SwallowNextKeyUp) {
    KeyGuard = TKeyGuard::KeyUpActs;
    return;
  }
  if (KeyGuard == TKeyGuard::KeyUpsIgnored) return;

  const int count = TabControl1->Tabs().Count();
  const int current = TabControl1->TabIndex();
  switch (Key) {
    case VK_DELETE:
      IconDelClick(this);
      break;
    // Return opens as Space does, as it does in the file managers beside
    // which the window lives.
    case VK_RETURN:
    case VK_SPACE:
      LaunchItem(SW_SHOW);
      break;
    case VK_ESCAPE:
      Application->Minimize();
      break;
    case 'F':
      if (Shift.Ctrl) FindBarOpen();
      break;
    case VK_F3:
      FindBarOpen();
      break;
    case 'N':
    case VK_DECIMAL:
      SavePageFromView(current);
      GoToPage(current == count - 1 ? 0 : current + 1);
      break;
    case 'B':
    case VK_NUMPAD2:
      SavePageFromView(current);
      GoToPage(current == 0 ? count - 1 : current - 1);
      break;
    default:
      break;
  }
}

void TfrmMain::GoToPage(int index) {
  TabControl1->SetTabIndex(index);
  ShowCurrentPage();
}

void TfrmMain::FocusPageView() {
  if (Locked) {
    SetFocus();
    return;
  }
  (ListView2->Visible() ? ListView2 : ListView1)->SetFocus();
}
