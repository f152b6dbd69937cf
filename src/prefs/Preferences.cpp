// The user's preferences from the main menu: the lock with its password, the
// placement and style of the tabs, and the launch method. All of them are
// saved with the settings file at close.
#include "Dialogs.h"
#include "MainUnit.h"
#include "datafiles/PasswordDigest.h"

namespace {

// A digest takes a noticeable moment to make or check, on the GUI thread:
// the busy cursor says so while it runs.
class BusyCursor {
 public:
  BusyCursor() { Screen->SetCursor(crHourGlass); }
  ~BusyCursor() { Screen->SetCursor(crDefault); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

std::string DigestOf(const std::string& entry) {
  BusyCursor busy;
  return MakePasswordDigest(entry);
}

bool Matches(const std::string& entry, const std::string& stored) {
  BusyCursor busy;
  return PasswordMatches(entry, stored);
}

}  // namespace

void TfrmMain::ONS1Click(TObject* Sender) {
  const bool lockOn = !Sender || Sender->Tag == TagLockOn;
  if (lockOn) {
    if (Locked) return;
    std::string entry;
    if (!InputQuery("パスワードの設定", "パスワードを入力して下さい。空白でもOKです！", entry, iePassword)) return;
    std::string digest = DigestOf(entry);
    // Without a digest a typed password would lock as the empty one, which
    // anybody could release: stay unlocked instead.
    if (!entry.empty() && digest.empty()) return;
    Password = std::move(digest);
    Locked = true;
  } else {
    if (!Locked) return;
    const std::string entry = InputBox("パスワード", "パスワードを入力して下さい", "", iePassword);
    if (!Matches(entry, Password)) {
      ShowMessage("パスワードが違います");
      return;
    }
    Locked = false;
  }
  ONS1->SetChecked(Locked);
  OFFF1->SetChecked(!Locked);
  ApplyLockState();
  // The lock shows only in its menu's check marks and in dimmed controls,
  // which a screen reader does not read out by themselves.
  Announce(Locked ? "ロックしました" : "ロックを解除しました");
}

void TfrmMain::ApplyLockState() {
  const bool enabled = !Locked;
  for (TControl* control : std::initializer_list<TControl*>{ListView1, ListView2, TabControl1})
    control->SetEnabled(enabled);
  for (TMenuItem* item : {Exit1, AddPage, deletePage, RenamePage, AddForlders, AddFiles, N19, Help1, N24})
    item->SetEnabled(enabled);
  // Outside the 95/98/Me family the desktop menu stays off for good.
  if (Locked)
    N2->SetEnabled(false);
  else if (IsWin9x)
    N2->SetEnabled(true);
  // The views are frozen: nothing is found in them until the lock is off.
  if (Locked && FindBar1->Visible()) FindBarHide();
  FocusPageView();
}

void TfrmMain::N20Click(TObject* Sender) {
  switch (Sender ? Sender->Tag : TagTabsAbove) {
    case TagTabsAbove:
      TabControl1->SetTabPosition(tpTop);
      TabsOnTop = true;
      break;
    case TagTabsBelow:
      // The tabs may go below only as tabs: the style first.
      TabControl1->SetStyle(tsTabs);
      TabControl1->SetTabPosition(tpBottom);
      TabsOnTop = false;
      TabStyle = tsTabs;
      break;
    case TagStyleTabs:
      TabControl1->SetStyle(tsTabs);
      TabStyle = tsTabs;
      break;
    case TagStyleButtons:
      // Buttons only above: the placement first.
      TabControl1->SetTabPosition(tpTop);
      TabControl1->SetStyle(tsButtons);
      TabsOnTop = true;
      TabStyle = tsButtons;
      break;
    case TagStyleFlatButtons:
      TabControl1->SetTabPosition(tpTop);
      TabControl1->SetStyle(tsFlatButtons);
      TabsOnTop = true;
      TabStyle = tsFlatButtons;
      break;
    default:
      return;
  }
  // The view is stored and shown again to follow the tabs' new place, but
  // the page stays the same: the last alignment can still be undone.
  std::unique_ptr<std::vector<TUndoPosition>> undo = std::move(UndoPositions);
  const bool canUndo = Repeat1->Enabled();
  const int current = TabControl1->TabIndex();
  if (current >= 0) SavePageFromView(current);
  ShowCurrentPage();
  UndoPositions = std::move(undo);
  Repeat1->SetEnabled(canUndo);
  CommandEnded();
}

void TfrmMain::Method11Click(TObject*) {
  UseMethod1 = true;
  Method11->SetChecked(true);
  Method21->SetChecked(false);
}

void TfrmMain::Method21Click(TObject*) {
  UseMethod1 = false;
  Method21->SetChecked(true);
  Method11->SetChecked(false);
}
