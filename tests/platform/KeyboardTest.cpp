// The keyboard of the platform's own controls: the icon view, its context
// menu, the tab strip and the help window, driven with real key events on
// the offscreen platform.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "ComCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "TestEnv.h"
#include "Widgets.h"
#include "WinApi.h"
#include "impl/HelpViewer.h"
#include "impl/TabStrip.h"

namespace {

// A form as the program lays it out: a tab control over the form and, on its
// page, an icon view with six icons in two rows, their order not quite that
// of their places:
//   0 1 2
//   3 5 4
class KeyboardTest : public testing::Test {
 protected:
  void SetUp() override {
    topLevels = QApplication::topLevelWidgets().size();
    form = new TForm(nullptr);
    form->KeyPreview = true;
    form->OnKeyUp = [this](TObject*, WORD& key, TShiftState) { keyUps.push_back(key); };
    tabs = new TTabControl(form);
    tabs->SetParent(form);
    tabs->SetAlign(alClient);
    for (const char* caption : {"A", "B", "C"}) tabs->Tabs().Add(caption);
    tabs->SetTabIndex(0);
    tabs->OnChanging = [this](TObject*, bool&) { log.push_back("changing " + std::to_string(tabs->TabIndex())); };
    tabs->OnChange = [this](TObject*) { log.push_back("change " + std::to_string(tabs->TabIndex())); };
    lv = new TListView(tabs);
    lv->SetParent(tabs);
    lv->SetAlign(alClient);
    const int places[][2] = {{0, 0}, {75, 0}, {150, 0}, {0, 75}, {150, 75}, {75, 75}};
    for (const auto& place : places) {
      TListItem* item = lv->Items().Add();
      item->SetCaption("item " + std::to_string(lv->Items().Count() - 1));
      item->SetPosition(place[0], place[1]);
    }
    form->SetBounds(0, 0, 560, 400);
    form->Show();
    Pump();
  }

  void TearDown() override {
    delete form;
    Pump();
    EXPECT_EQ(QApplication::topLevelWidgets().size(), topLevels) << "a window outlived its form";
  }

  QAbstractScrollArea* View() const { return static_cast<QAbstractScrollArea*>(WidgetOf(lv)); }

  std::vector<int> SelectedIndices() const {
    std::vector<int> out;
    for (int i = 0; i < lv->Items().Count(); ++i)
      if (lv->Items()[i]->Selected()) out.push_back(i);
    return out;
  }
  int FocusedIndex() const { return lv->ItemFocused() ? lv->ItemFocused()->Index() : -1; }

  // A popup menu with one entry on the view; each popup is recorded with
  // where it opened, in viewport coordinates, and closed at once.
  void GivePopupMenu() {
    auto* menu = new TPopupMenu(form);
    auto* open = new TMenuItem(form);
    open->SetCaption("Open");
    menu->Items()->Add(open);
    menu->OnPopup = [this](TObject*) {
      popups.push_back("popup, " + std::to_string(lv->SelCount()) + " selected");
      QTimer::singleShot(0, [this] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
          popupAt.push_back(View()->viewport()->mapFromGlobal(popup->pos()));
          popup->close();
        }
      });
    };
    lv->SetPopupMenu(menu);
  }

  TForm* form = nullptr;
  TTabControl* tabs = nullptr;
  TListView* lv = nullptr;
  qsizetype topLevels = 0;
  std::vector<std::string> log;
  std::vector<WORD> keyUps;
  std::vector<std::string> popups;
  std::vector<QPoint> popupAt;
};

struct Key {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

TEST_F(KeyboardTest, KeysMoveTheSelectionAndTheFocusBetweenIcons) {
  const Qt::KeyboardModifiers shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
  struct Case {
    const char* what;
    std::vector<Key> keys;
    std::vector<int> selected;
    int focused;
  };
  const std::vector<Case> cases = {
      {"without a focused icon an arrow takes the first", {{Qt::Key_Right}}, {0}, 0},
      {"right along the row", {{Qt::Key_Home}, {Qt::Key_Right}, {Qt::Key_Right}}, {2}, 2},
      {"down goes by place, not by order", {{Qt::Key_Home}, {Qt::Key_Right}, {Qt::Key_Down}}, {5}, 5},
      {"left and up at the edge stay", {{Qt::Key_Home}, {Qt::Key_Left}, {Qt::Key_Up}}, {0}, 0},
      {"Home and End go by item order", {{Qt::Key_End}}, {5}, 5},
      {"Shift extends from the anchor", {{Qt::Key_Home}, {Qt::Key_Right, shift}, {Qt::Key_Right, shift}}, {0, 1, 2}, 2},
      {"Shift back shrinks the range",
       {{Qt::Key_Home}, {Qt::Key_Right, shift}, {Qt::Key_Right, shift}, {Qt::Key_Left, shift}}, {0, 1}, 1},
      {"Shift extends in item order, as Shift+click does", {{Qt::Key_Home}, {Qt::Key_Down, shift}}, {0, 1, 2, 3}, 3},
      {"Shift+End selects to the last", {{Qt::Key_Right}, {Qt::Key_Right}, {Qt::Key_End, shift}}, {1, 2, 3, 4, 5}, 5},
      {"Ctrl moves the focus only", {{Qt::Key_Home}, {Qt::Key_Right, ctrl}, {Qt::Key_Down, ctrl}}, {0}, 5},
      {"Ctrl+Space toggles the focused icon",
       {{Qt::Key_Home}, {Qt::Key_Right, ctrl}, {Qt::Key_Space, ctrl}, {Qt::Key_Right, ctrl}, {Qt::Key_Space, ctrl}},
       {0, 1, 2}, 2},
      {"Ctrl+Space takes a selected icon out", {{Qt::Key_Home}, {Qt::Key_Space, ctrl}}, {}, 0},
      {"Ctrl+Shift adds a range to the selection",
       {{Qt::Key_End}, {Qt::Key_Home, ctrl}, {Qt::Key_Space, ctrl}, {Qt::Key_Right, ctrl | shift}}, {0, 1, 5}, 1},
      {"Ctrl+A selects all and keeps the focus", {{Qt::Key_Right}, {Qt::Key_Right}, {Qt::Key_A, ctrl}},
       {0, 1, 2, 3, 4, 5}, 1},
      {"a plain arrow after Ctrl+A selects one", {{Qt::Key_A, ctrl}, {Qt::Key_Right}}, {0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lv->ClearSelection();
    if (TListItem* focused = lv->ItemFocused()) focused->SetFocused(false);
    for (const Key& k : c.keys) QTest::keyClick(View(), k.key, k.modifiers);
    EXPECT_EQ(SelectedIndices(), c.selected);
    EXPECT_EQ(FocusedIndex(), c.focused);
  }
}

TEST_F(KeyboardTest, AFarIconComesIntoViewWhenTheKeysReachIt) {
  lv->Items()[5]->SetPosition(75, 3000);
  Pump();
  QTest::keyClick(View(), Qt::Key_End);
  Pump();
  const QRect shown(View()->horizontalScrollBar()->value(), View()->verticalScrollBar()->value(),
                    View()->viewport()->width(), View()->viewport()->height());
  EXPECT_TRUE(shown.contains(QPoint(75 + TListView::ItemBoxWidth / 2, 3000 + 20))) << "the view shows " << shown.y();
}

// The form's key-ups still come for every key the view moves with, but the
// Space of Ctrl+Space, which toggles in the view, is not the form's Space.
TEST_F(KeyboardTest, TheFormSeesNoSpaceKeyUpFromCtrlSpace) {
  QTest::keyClick(View(), Qt::Key_Right);
  QTest::keyClick(View(), Qt::Key_Space, Qt::ControlModifier);
  QTest::keyClick(View(), Qt::Key_Space);
  QTest::keyClick(View(), Qt::Key_N);
  // The modifier keys' own key-ups come too; they are no command.
  keyUps.erase(std::remove_if(keyUps.begin(), keyUps.end(), [](WORD k) { return k == VK_CONTROL || k == VK_SHIFT; }),
               keyUps.end());
  // The release of the Space that the view took comes as a key-up of no key.
  const WORD right = 39, none = 0;
  EXPECT_EQ(keyUps, (std::vector<WORD>{right, none, VK_SPACE, 'N'}));
}

TEST_F(KeyboardTest, TheMenuKeyOpensThePopupAtTheFocusedIconOrTheCorner) {
  GivePopupMenu();
  QTest::keyClick(View(), Qt::Key_Menu);
  QTest::keyClick(View(), Qt::Key_Right);
  QTest::keyClick(View(), Qt::Key_Right);
  QTest::keyClick(View(), Qt::Key_Down);
  QTest::keyClick(View(), Qt::Key_Space, Qt::ControlModifier);  // 5 focused, none selected
  QTest::keyClick(View(), Qt::Key_Menu);
  // The window system's context-menu event from the keyboard opens it once,
  // though the Menu key's press follows it.
  QContextMenuEvent fromKeyboard(QContextMenuEvent::Keyboard, QPoint(300, 300), QPoint(300, 300));
  QApplication::sendEvent(View(), &fromKeyboard);
  QTest::keyClick(View(), Qt::Key_Menu);
  // From the mouse it is the right click's release that opens it.
  QContextMenuEvent fromMouse(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10));
  QApplication::sendEvent(View()->viewport(), &fromMouse);
  Pump();
  EXPECT_EQ(popups, (std::vector<std::string>{"popup, 0 selected", "popup, 0 selected", "popup, 0 selected"}));
  ASSERT_EQ(popupAt.size(), 3u);
  EXPECT_EQ(popupAt[0], QPoint(0, 0));
  const QRect icon(75 + (TListView::ItemBoxWidth - 32) / 2, 75 + TListView::IconTop, 32, 32);
  EXPECT_TRUE(icon.contains(popupAt[1])) << popupAt[1].x() << "," << popupAt[1].y();
  EXPECT_EQ(popupAt[2], popupAt[1]);

  // Shift+F10, where no global hot key took it, and WM_CONTEXTMENU from the
  // keyboard open it at the focused icon too; WM_CONTEXTMENU with a screen
  // point opens it there.
  QTest::keyClick(View(), Qt::Key_F10, Qt::ShiftModifier);
  const WPARAM self = reinterpret_cast<WPARAM>(lv->Handle());
  SendMessageA(lv->Handle(), WM_CONTEXTMENU, self, -1);
  const QPoint point = View()->viewport()->mapToGlobal(QPoint(20, 30));
  SendMessageA(lv->Handle(), WM_CONTEXTMENU, self, (point.y() << 16) | (point.x() & 0xffff));
  Pump();
  ASSERT_EQ(popupAt.size(), 6u);
  EXPECT_EQ(popupAt[3], popupAt[1]);
  EXPECT_EQ(popupAt[4], popupAt[1]);
  EXPECT_EQ(popupAt[5], QPoint(20, 30));
}

TEST_F(KeyboardTest, CtrlTabAndCtrlPageGoRoundTheTabsAsAClickDoes) {
  struct Case {
    Key key;
    int from;
    std::vector<std::string> log;
  };
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const Case cases[] = {
      {{Qt::Key_Tab, ctrl}, 0, {"changing 0", "change 1"}},
      {{Qt::Key_Tab, ctrl}, 2, {"changing 2", "change 0"}},
      {{Qt::Key_PageDown, ctrl}, 1, {"changing 1", "change 2"}},
      {{Qt::Key_Backtab, ctrl | Qt::ShiftModifier}, 0, {"changing 0", "change 2"}},
      {{Qt::Key_PageUp, ctrl}, 1, {"changing 1", "change 0"}},
      {{Qt::Key_PageDown}, 1, {}},  // without Ctrl the view scrolls
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key.key | c.key.modifiers).toString().toStdString());
    tabs->SetTabIndex(c.from);
    log.clear();
    // The keys come up from the page's view, where the focus is.
    QTest::keyClick(View(), c.key.key, c.key.modifiers);
    EXPECT_EQ(log, c.log);
  }
}

TEST_F(KeyboardTest, TheStripTakesTheFocusByTabNotByAClickAndMovesWithLeftAndRight) {
  TabStrip* strip = static_cast<TabStrip*>(WidgetOf(tabs));
  QApplication::setActiveWindow(WidgetOf(form));
  View()->setFocus();
  QTest::mouseClick(strip, Qt::LeftButton, {}, strip->TabRect(1).center());
  EXPECT_TRUE(View()->hasFocus()) << "a click on a tab leaves the keyboard with the page";
  QTest::keyClick(View(), Qt::Key_Tab);
  ASSERT_TRUE(strip->hasFocus()) << "Tab from the page goes round to the strip";
  log.clear();
  for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left})
    QTest::keyClick(strip, key);
  EXPECT_EQ(log, (std::vector<std::string>{"changing 1", "change 2", "changing 2", "change 1", "changing 1",
                                           "change 0"}))
      << "Right at the last tab and Left at the first stay";
  // The focused strip marks its current tab.
  const QImage focused = strip->grab(strip->TabRect(0)).toImage();
  View()->setFocus();
  const QImage unfocused = strip->grab(strip->TabRect(0)).toImage();
  EXPECT_NE(focused, unfocused);
}

TEST_F(KeyboardTest, TheFocusedIconIsMarked) {
  QApplication::setActiveWindow(WidgetOf(form));
  View()->setFocus();
  ASSERT_EQ(FocusedIndex(), 0) << "the keyboard arriving lands on the first icon";
  const QRect box(0, 0, TListView::ItemBoxWidth, 75);
  const QImage marked = View()->viewport()->grab(box).toImage();
  QTest::keyClick(View(), Qt::Key_Right, Qt::ControlModifier);
  const QImage unmarked = View()->viewport()->grab(box).toImage();
  EXPECT_NE(marked, unmarked);
}

// The keyboard arriving in the view by any way but a click lands on an icon,
// so that its mark shows where the arrows start; a view without icons shows
// the style's focus frame round itself instead.
TEST_F(KeyboardTest, TheKeyboardArrivingInTheViewIsSeen) {
  QApplication::setActiveWindow(WidgetOf(form));
  struct Case {
    const char* what;
    Qt::FocusReason reason;
    std::vector<int> selected;
    int focused;
  };
  const Case cases[] = {
      {"by Tab, none selected", Qt::TabFocusReason, {}, 0},
      {"given, one selected", Qt::OtherFocusReason, {4}, 4},
      {"by Tab, several selected", Qt::BacktabFocusReason, {2, 3}, 2},
      {"by a click", Qt::MouseFocusReason, {4}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WidgetOf(tabs)->setFocus();
    lv->ClearSelection();
    if (TListItem* focused = lv->ItemFocused()) focused->SetFocused(false);
    for (int i : c.selected) lv->Items()[i]->SetSelected(true);
    View()->setFocus(c.reason);
    EXPECT_EQ(FocusedIndex(), c.focused);
    EXPECT_EQ(SelectedIndices(), c.selected) << "the selection stays as it was";
  }
  lv->Items().Clear();
  View()->setFocus();
  Pump();
  const QImage focused = View()->viewport()->grab().toImage();
  WidgetOf(tabs)->setFocus();
  Pump();
  EXPECT_NE(View()->viewport()->grab().toImage(), focused);
}

TEST(HelpWindow, EscapeAndCtrlWCloseIt) {
  const std::string file = MakeTempDir() + "help.txt";
  WriteFile(file, "Help.");
  for (QKeySequence keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
    SCOPED_TRACE(keys.toString().toStdString());
    ASSERT_TRUE(help::ShowContents(file));
    QTextBrowser* viewer = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* b = qobject_cast<QTextBrowser*>(w); b && b->isVisible()) viewer = b;
    ASSERT_NE(viewer, nullptr);
    QApplication::setActiveWindow(viewer);
    QTest::keyClick(viewer, keys[0].key(), keys[0].keyboardModifiers());
    EXPECT_FALSE(viewer->isVisible());
    Pump();
  }
}

}  // namespace
