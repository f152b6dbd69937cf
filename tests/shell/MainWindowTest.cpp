#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <functional>

#include "Dialogs.h"
#include "ItemRecord.h"
#include "MainWindowFixture.h"
#include "SysUtils.h"
#include "Widgets.h"
#include "impl/MenuWidgets.h"
#include "impl/TabControlEvents.h"

namespace {

TEST_F(MainWindowTest, TheDesignStartsWithOnePageAndTheInitialMenuStates) {
  EXPECT_EQ(form->Caption(), "Pelomira");
  EXPECT_EQ(TabCaptions(), std::vector<std::string>{"よく使うフォルダ"});
  EXPECT_EQ(form->TabControl1->TabIndex(), 0);
  EXPECT_TRUE(form->ListView1->Visible());
  EXPECT_FALSE(form->ListView2->Visible());
  EXPECT_EQ(form->ListView2->Tag, 2);
  EXPECT_TRUE(form->ListView2->ReadOnly);
  EXPECT_EQ(form->StatusBar1->PanelCount(), 9);
  EXPECT_EQ(form->StatusBar1->Panel(0)->Text(), "表示ｱｲｺﾝ数　=>");
  EXPECT_EQ(form->StatusBar1->Panel(4)->Text(), "隠れﾍﾟｰｼﾞ数=>");
  // The stand-in for the shell's desktop icon window makes this platform one
  // of the 95/98/Me family.
  EXPECT_TRUE(form->IsWin9x);
  EXPECT_TRUE(form->N2->Enabled());
  EXPECT_TRUE(form->Method11->Checked());
  EXPECT_TRUE(form->OFFF1->Checked());
  EXPECT_FALSE(form->ONS1->Checked());
  for (TMenuItem* item : {form->iPaste, form->fixed, form->LR_Even, form->UD_Even, form->Repeat1})
    EXPECT_FALSE(item->Enabled()) << item->Name;
  EXPECT_EQ(form->N17->Count(), 1);
  EXPECT_EQ(form->SubPage0->Tag, -1);
  EXPECT_EQ(form->MoveSourcePage, -1);
  EXPECT_EQ(ProgramDir, dir);
}

// Docks and task bars find the program's entry by its desktop file name,
// and the window shows the program's own picture at every size (here the
// one built into the program, since no icon theme of the tests has it).
TEST_F(MainWindowTest, TheWindowShowsTheProgramsOwnIconAndDesktopName) {
  EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), "io.github.pelomira.Pelomira");
  const QIcon icon = WidgetOf(form)->window()->windowIcon();
  for (int size : {32, 48, 256}) {
    const QImage image = icon.pixmap(size).toImage();
    ASSERT_EQ(image.size(), QSize(size, size)) << size;
    // The window frame's blue, left of the page.
    EXPECT_EQ(image.pixelColor(size * 12 / 128, size * 60 / 128).name().toStdString(), "#2f5d8a") << size;
  }
}

TEST_F(MainWindowTest, NextAndPreviousPageWrapAround) {
  struct Case {
    int pages;
    int start;
    WORD key;
    int expected;
  };
  const Case cases[] = {
      {3, 2, 'N', 0}, {3, 0, 'B', 2}, {3, 1, 'N', 2}, {3, 1, 'B', 0},
      {3, 2, VK_DECIMAL, 0}, {3, 0, VK_NUMPAD2, 2}, {1, 0, 'N', 0}, {1, 0, 'B', 0},
  };
  for (const auto& c : cases) {
    while (form->TabControl1->Tabs().Count() > 1) {
      int last = form->TabControl1->Tabs().Count() - 1;
      form->TabControl1->Tabs().Delete(last);
      form->ReleasePageSlot(last);
    }
    AddPages(c.pages - 1);
    form->TabControl1->SetTabIndex(c.start);
    form->LoadPageToView(c.start);
    TListItem* added = form->ListView1->Items().Add();
    added->SetCaption("added on " + IntToStr(c.start));
    added->SetSubItemsText("/added\r\n0\r\n1\r\n2\r\n0");

    KeyUp(c.key);

    EXPECT_EQ(form->TabControl1->TabIndex(), c.expected) << c.pages << " " << c.start << " " << c.key;
    // The page left was stored; with one tab it is reloaded from its lines.
    EXPECT_EQ(Lines(c.start)[Lines(c.start).size() - 7], "added on " + IntToStr(c.start));
    EXPECT_EQ(ViewCaptions().size(), Lines(c.expected).size() / TItemRecord::LineCount);
  }
}

TEST_F(MainWindowTest, KeyGuardDecidesWhetherAKeyUpActs) {
  AddPages(1);
  struct Case {
    bool locked;
    TKeyGuard guard;
    int expectedTab;
    TKeyGuard expectedGuard;
  };
  using enum TKeyGuard;
  const Case cases[] = {
      {false, KeyUpActs, 1, KeyUpActs},                // acts
      {false, SwallowNextKeyUp, 0, KeyUpActs},         // swallowed once
      {false, KeyUpsIgnored, 0, KeyUpsIgnored},        // a dialog is open
      {true, SwallowNextKeyUp, 0, SwallowNextKeyUp},   // locked: ignored, the pending swallow survives
      {true, KeyUpActs, 0, KeyUpActs},
  };
  for (const auto& c : cases) {
    form->TabControl1->SetTabIndex(0);
    form->Locked = c.locked;
    KeyGuard = c.guard;
    KeyUp('N');
    EXPECT_EQ(form->TabControl1->TabIndex(), c.expectedTab) << c.locked << " " << static_cast<int>(c.guard);
    EXPECT_EQ(KeyGuard, c.expectedGuard) << c.locked << " " << static_cast<int>(c.guard);
  }
  form->Locked = false;
  KeyGuard = TKeyGuard::SwallowNextKeyUp;
  KeyUp('N');
  KeyUp('N');
  EXPECT_EQ(form->TabControl1->TabIndex(), 1) << "the key after the swallowed one acts";
}

// A handler that leaves its dialog by an exception still leaves the gate
// waiting to swallow the key that ended it, not shut for good.
TEST(DialogKeyScope, ShutsTheGateAndSwallowsTheNextKeyUpHoweverItEnds) {
  KeyGuard = TKeyGuard::KeyUpActs;
  try {
    const TDialogKeyScope dialog;
    EXPECT_EQ(KeyGuard, TKeyGuard::KeyUpsIgnored);
    throw EConvertError("the dialog failed");
  } catch (const EConvertError&) {
  }
  EXPECT_EQ(KeyGuard, TKeyGuard::SwallowNextKeyUp);
  KeyGuard = TKeyGuard::KeyUpActs;
}

TEST_F(MainWindowTest, TheFormSeesKeyUpsOfTheFocusedControl) {
  AddPages(1);
  form->Show();
  QWidget* view = WidgetOf(form->ListView1);
  view->setFocus();
  QTest::keyClick(view, Qt::Key_N);
  EXPECT_EQ(form->TabControl1->TabIndex(), 1);
  QTest::keyClick(view, Qt::Key_Period, Qt::KeypadModifier);
  EXPECT_EQ(form->TabControl1->TabIndex(), 0);
  QTest::keyClick(view, Qt::Key_Escape);
  EXPECT_TRUE(WidgetOf(form)->isMinimized());
  form->BringToFront();
  EXPECT_FALSE(WidgetOf(form)->isMinimized());
}

// Only a key that went down in the window is a command when it comes up: the
// Escape or Return that closed a menu or a box comes up in the window, and
// leaves it as it was. Such a key-up still ends a pending swallow, so the
// key after it acts.
TEST_F(MainWindowTest, AKeyThatClosedAMenuOrABoxIsNoCommandWhenItComesUp) {
  AddPages(1);
  form->Show();
  QWidget* view = WidgetOf(form->ListView1);
  view->setFocus();
  auto popup = [] {
    auto* menu = new QMenu;
    menu->addAction("x");
    menu->popup(QPoint(10, 10));
    return menu;
  };
  auto box = [] {
    auto* dialog = new QDialog;
    dialog->show();
    return static_cast<QWidget*>(dialog);
  };
  auto field = [] {
    auto* edit = new QLineEdit;
    edit->show();
    return static_cast<QWidget*>(edit);
  };
  struct Case {
    const char* what;
    std::function<QWidget*()> make;
    Qt::Key key;
  };
  const Case cases[] = {
      {"Escape closing a menu", popup, Qt::Key_Escape},
      {"Escape closing a box", box, Qt::Key_Escape},
      {"Return confirming a name", field, Qt::Key_Return},
      {"N typed into a name", field, Qt::Key_N},
  };
  for (const Case& c : cases) {
    for (TKeyGuard guard : {TKeyGuard::KeyUpActs, TKeyGuard::SwallowNextKeyUp}) {
      SCOPED_TRACE(std::string(c.what) + ", KeyGuard " + std::to_string(static_cast<int>(guard)));
      KeyGuard = guard;
      QWidget* elsewhere = c.make();
      QTest::keyPress(elsewhere, c.key);
      delete elsewhere;
      QTest::keyRelease(view, c.key);
      EXPECT_FALSE(WidgetOf(form)->isMinimized());
      EXPECT_EQ(form->TabControl1->TabIndex(), 0);
      EXPECT_EQ(KeyGuard, TKeyGuard::KeyUpActs) << "the key-up counts as the one after a dialog";
    }
  }
  QTest::keyClick(view, Qt::Key_N);
  EXPECT_EQ(form->TabControl1->TabIndex(), 1) << "a key pressed and released in the window acts";
}

// Keys typed as the window system delivers them: an Escape that closes a
// menu, from the menu bar or the icons' own, leaves the window as it is; the
// Escape that reaches the window itself still minimises it.
TEST_F(MainWindowTest, AnEscapeThatClosesAMenuNeverMinimises) {
  SetLines(0, Records({{"a", "/a", "0", 0, 0, 0}}));
  form->LoadPageToView(0);
  form->Show();
  const Qt::KeyboardModifiers alt = Qt::AltModifier;
  struct Case {
    const char* what;
    std::vector<TypedKey> keys;
    bool minimised;
  };
  const Case cases[] = {
      {"Escape alone", {{Qt::Key_Escape}}, true},
      {"a menu of the bar, the next one, Escape", {{Qt::Key_T, alt}, {Qt::Key_Right}, {Qt::Key_Escape}}, false},
      {"a menu of the bar and Escape twice", {{Qt::Key_T, alt}, {Qt::Key_Escape}, {Qt::Key_Escape}}, false},
      {"Alt, a step along the bar, Escape", {{Qt::Key_Alt, alt}, {Qt::Key_Right}, {Qt::Key_Escape}}, false},
      {"the icons' menu and Escape", {{Qt::Key_Home}, {Qt::Key_Menu}, {Qt::Key_Escape}}, false},
      {"Escape after the bar is left", {{Qt::Key_Alt, alt}, {Qt::Key_Escape}, {Qt::Key_Escape}}, true},
      {"F10 and Escape", {{Qt::Key_F10}, {Qt::Key_Escape}}, false},
      {"F10, the next menu opened with Down, Escape twice",
       {{Qt::Key_F10}, {Qt::Key_Right}, {Qt::Key_Down}, {Qt::Key_Escape}, {Qt::Key_Escape}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QApplication::setActiveWindow(WidgetOf(form));
    WidgetOf(form->ListView1)->setFocus();
    KeyGuard = TKeyGuard::KeyUpActs;
    TypeKeys(c.keys);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(WidgetOf(form)->isMinimized(), c.minimised);
    form->BringToFront();
  }
}

// Whether the menu bar draws its first menu marked: in the style's colour
// for a highlighted menu, somewhere on it.
bool FirstMenuDrawnMarked(QMenuBar* bar) {
  const QImage image = bar->grab(bar->actionGeometry(bar->actions().front())).toImage();
  const QRgb marked = bar->palette().color(QPalette::Highlight).rgb();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == marked) return true;
  return false;
}

// F10 gives the menu bar the keyboard with its first menu marked, and drawn
// so, as Alt does, and gives it back; the window sees it as no command.
TEST_F(MainWindowTest, F10EntersTheMenuBarAndLeavesIt) {
  form->Show();
  Pump();
  QApplication::setActiveWindow(WidgetOf(form));
  QWidget* view = WidgetOf(form->ListView1);
  view->setFocus();
  KeyGuard = TKeyGuard::SwallowNextKeyUp;
  TypeKeys({{Qt::Key_F10}});
  auto* bar = qobject_cast<QMenuBar*>(QApplication::focusWidget());
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->activeAction(), nullptr);
  EXPECT_EQ(bar->activeAction(), bar->actions().front());
  EXPECT_TRUE(FirstMenuDrawnMarked(bar));
  EXPECT_EQ(KeyGuard, TKeyGuard::KeyUpActs) << "its release counts as the key-up after a dialog";
  TypeKeys({{Qt::Key_F10}});
  EXPECT_TRUE(view->hasFocus());
  EXPECT_EQ(bar->activeAction(), nullptr);
  EXPECT_FALSE(FirstMenuDrawnMarked(bar));
  EXPECT_FALSE(WidgetOf(form)->isMinimized());
}

// The keyboard is in the view of the page shown from the start, and goes
// back there whenever a page is shown, unless the user put it on the tabs;
// while the lock holds the window itself has it.
TEST_F(MainWindowTest, TheKeyboardGoesToThePageShownUnlessTheUserPutItOnTheTabs) {
  AddPages(2);
  form->Show();
  QApplication::setActiveWindow(WidgetOf(form));
  Pump();
  QWidget* page = WidgetOf(form->ListView1);
  QWidget* desktop = WidgetOf(form->ListView2);
  QWidget* strip = WidgetOf(form->TabControl1);
  auto answer = [](const std::string& text) {
    seams::DialogAnswer a;
    a.ok = true;
    a.text = text;
    seams::ScriptAnswer(a);
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    QWidget* focused;
  };
  const Step steps[] = {
      {"the start", [] {}, page},
      {"a tab clicked", [&] { TabControlEvents::UserSelect(form->TabControl1, 1); }, page},
      {"N", [&] { TypeKeys({{Qt::Key_N}}); }, page},
      {"the desktop icon page shown", [&] { form->Show1->Click(); }, desktop},
      {"the desktop icon page left", [&] { TabControlEvents::UserSelect(form->TabControl1, 0); }, page},
      {"Tab to the tabs", [&] { TypeKeys({{Qt::Key_Tab}}); }, strip},
      {"Right along the tabs", [&] { TypeKeys({{Qt::Key_Right}}); }, strip},
      {"a page shown from its menu", [&] { form->N18->Click(); }, strip},
      {"a page shown while a box is over the window",
       [&] {
         QDialog box;
         box.show();
         QApplication::setActiveWindow(&box);
         TabControlEvents::UserSelect(form->TabControl1, 1);
         box.close();
         Pump();
         QApplication::setActiveWindow(WidgetOf(form));
       },
       strip},
      {"back to the page", [&] { TypeKeys({{Qt::Key_Tab}}); }, page},
      {"the lock set", [&] { answer(""); form->ONS1->Click(); }, WidgetOf(form)},
      {"the lock released", [&] { answer(""); form->OFFF1->Click(); }, page},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    Pump();
    QWidget* focused = QApplication::focusWidget();
    EXPECT_EQ(focused, step.focused) << (focused ? focused->metaObject()->className() : "nothing");
  }
  Dialogs();
}

// Page keys from the icon view go the way of a click on a tab: the page
// left is stored, the page entered unfolded; with Shift held (Ctrl+Shift+Tab)
// the pick is a page move, as a Shift+click is.
TEST_F(MainWindowTest, CtrlTabAndCtrlPageSwitchPagesAsAClickDoes) {
  AddPages(2);
  form->Show();
  QWidget* view = WidgetOf(form->ListView1);
  view->setFocus();
  TListItem* added = form->ListView1->Items().Add();
  added->SetCaption("added");
  added->SetSubItemsText("/added\r\n0\r\n1\r\n2\r\n0");
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool shiftDown;
    std::vector<std::string> tabs;
    int current;
    std::vector<std::string> view;
  };
  const std::string first = "よく使うフォルダ";
  const Step steps[] = {
      {Qt::Key_Tab, ctrl, false, {first, "P1", "P2"}, 1, {"I1"}},
      {Qt::Key_PageDown, ctrl, false, {first, "P1", "P2"}, 2, {"I2"}},
      {Qt::Key_Tab, ctrl, false, {first, "P1", "P2"}, 0, {"added"}},  // stored when left
      {Qt::Key_PageUp, ctrl, false, {first, "P1", "P2"}, 2, {"I2"}},
      {Qt::Key_Backtab, ctrlShift, false, {first, "P1", "P2"}, 1, {"I1"}},
      {Qt::Key_Backtab, ctrlShift, true, {"P1", first, "P2"}, 0, {"I1"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(QKeySequence(step.key | step.modifiers).toString().toStdString() + (step.shiftDown ? " held" : ""));
    seams::SetShiftDown(step.shiftDown);
    QTest::keyClick(view, step.key, step.modifiers);
    EXPECT_EQ(TabCaptions(), step.tabs);
    EXPECT_EQ(form->TabControl1->TabIndex(), step.current);
    EXPECT_EQ(ViewCaptions(), step.view);
  }
}

// Keys that move between icons are no commands of the window: the design's
// key-ups still act on what the keys chose.
TEST_F(MainWindowTest, TheDesignsKeysActAfterMovingWithTheKeyboard) {
  AddPages(1);
  SetLines(0, Records({{"a", "/a", "0", 0, 0, 0}, {"b", "/b", "0", 75, 0, 0}, {"c", "/c", "0", 150, 0, 0}}));
  form->LoadPageToView(0);
  form->Show();
  QWidget* view = WidgetOf(form->ListView1);
  view->setFocus();
  KeyGuard = TKeyGuard::KeyUpActs;
  for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_End, Qt::Key_Left}) QTest::keyClick(view, key);
  QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_Home);
  QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(form->ListView1->SelCount(), 2);
  seams::ScriptAnswer(seams::DialogAnswer::Ok());
  QTest::keyClick(view, Qt::Key_Delete);
  EXPECT_EQ(Dialogs(), std::vector<std::string>{"messagebox|本当に削除してよろしいですね？"});
  EXPECT_EQ(ViewCaptions(), std::vector<std::string>{"c"});
  QTest::keyClick(view, Qt::Key_N);
  EXPECT_EQ(form->TabControl1->TabIndex(), 1);
  QTest::keyClick(view, Qt::Key_B);
  EXPECT_EQ(form->TabControl1->TabIndex(), 0);
  EXPECT_EQ(ViewCaptions(), std::vector<std::string>{"c"});
}

// The Menu key opens the icons' context menu, whose handler sets its entries
// for the selection as it does for a right click.
TEST_F(MainWindowTest, TheMenuKeyOpensTheIconMenuWithItsHandler) {
  SetLines(0, Records({{"a", "/a", "0", 0, 0, 0}, {"b", "/b", "0", 75, 0, 0}, {"c", "/c", "0", 150, 0, 0}}));
  form->LoadPageToView(0);
  form->Show();
  QWidget* view = WidgetOf(form->ListView1);
  std::vector<std::string> opened;
  auto closeMenu = [&] {
    QTimer::singleShot(0, [&] {
      if (QWidget* popup = QApplication::activePopupWidget()) {
        opened.push_back(popup == MenuWidgets::SubMenuOf(form->PopupMenu1->Items()) ? "icon menu" : "other menu");
        popup->close();
      }
    });
  };
  QTest::keyClick(view, Qt::Key_Home);
  closeMenu();
  QTest::keyClick(view, Qt::Key_Menu);
  EXPECT_FALSE(form->fixed->Enabled()) << "one icon selected";
  QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier);
  closeMenu();
  QTest::keyClick(view, Qt::Key_Menu);
  EXPECT_TRUE(form->fixed->Enabled());
  EXPECT_TRUE(form->LR_Even->Enabled()) << "three icons selected";
  EXPECT_EQ(opened, (std::vector<std::string>{"icon menu", "icon menu"}));
}

// The hot key in the active window with the keyboard in the icons opens
// their menu, through its handler, as the Menu key does; anywhere else it
// brings the window forward and opens nothing.
TEST_F(MainWindowTest, TheHotKeyOpensTheIconMenuWhereTheKeyboardIsInTheIcons) {
  SetLines(0, Records({{"a", "/a", "0", 0, 0, 0}, {"b", "/b", "0", 75, 0, 0}}));
  form->LoadPageToView(0);
  form->Show();
  int raised = 0;
  seams::OnRaise([&](const std::string&) { ++raised; });
  auto answer = [] {
    seams::DialogAnswer a;
    a.ok = true;
    seams::ScriptAnswer(a);
  };
  struct Case {
    const char* what;
    std::function<void()> before;
    const char* opened;  // the menu opened, or "" for none
  };
  const Case cases[] = {
      {"the icons, both selected", [&] { TypeKeys({{Qt::Key_Home}, {Qt::Key_End, Qt::ShiftModifier}}); }, "icon menu"},
      {"the desktop icon page", [&] { form->Show1->Click(); }, "desktop menu"},
      {"the tabs", [&] { TypeKeys({{Qt::Key_Tab}}); }, ""},
      {"the window minimised", [&] { TypeKeys({{Qt::Key_Escape}}); }, ""},
      {"the lock set", [&] { answer(); form->ONS1->Click(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QApplication::setActiveWindow(WidgetOf(form));
    TabControlEvents::UserSelect(form->TabControl1, 0);
    form->FocusPageView();
    Pump();
    KeyGuard = TKeyGuard::KeyUpActs;
    c.before();
    raised = 0;
    std::string opened;
    QTimer::singleShot(0, [&] {
      if (QWidget* popup = QApplication::activePopupWidget()) {
        opened = popup == MenuWidgets::SubMenuOf(form->PopupMenu1->Items())   ? "icon menu"
                 : popup == MenuWidgets::SubMenuOf(form->PopupMenu2->Items()) ? "desktop menu"
                                                                              : "other menu";
        popup->close();
      }
    });
    SendMessageA(form->Handle(), WM_HOTKEY, 0, 0);
    Pump();
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(raised, *c.opened ? 0 : 1);
    EXPECT_FALSE(WidgetOf(form)->isMinimized());
    if (std::string(c.opened) == "icon menu") {
      EXPECT_TRUE(form->fixed->Enabled()) << "the menu's handler saw both icons selected";
    }
    if (form->Locked) {
      answer();
      form->OFFF1->Click();
    }
  }
  Dialogs();
}

TEST_F(MainWindowTest, HelpOpensTheHelpFileOrSaysItIsMissing) {
  form->Help1->Click();
  std::vector<std::string> shown = Dialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "messagebox|ヘルプファイルが見つかりません。\n" + dir + "Pelomira.hlp");
  EXPECT_EQ(KeyGuard, TKeyGuard::SwallowNextKeyUp);

  WriteFile(dir + "Pelomira.hlp", "<html><body><h1>Pelomira</h1></body></html>");
  KeyGuard = TKeyGuard::KeyUpActs;
  form->Help1->Click();
  EXPECT_EQ(Dialogs(), std::vector<std::string>{"help|" + dir + "Pelomira.hlp"});
  EXPECT_EQ(Application->HelpFile, dir + "Pelomira.hlp");
  EXPECT_EQ(KeyGuard, TKeyGuard::SwallowNextKeyUp);

  // A pipe in its place is no help file: reading it would wait for a writer.
  std::remove((dir + "Pelomira.hlp").c_str());
  ASSERT_TRUE(MakeFifo(dir + "Pelomira.hlp"));
  form->Help1->Click();
  EXPECT_EQ(Dialogs(), std::vector<std::string>{"messagebox|ヘルプファイルが見つかりません。\n" + dir + "Pelomira.hlp"});
}

// An installed copy: the program in <prefix>/bin, the document in
// <prefix>/share/pelomira. A document beside the data files still wins.
TEST_F(MainWindowTest, AnInstalledCopyFindsItsHelpAmongTheInstalledData) {
  const std::string prefix = MakeTempDir();
  CreateDir(prefix + "bin");
  ForceDirectories(prefix + "share/pelomira");
  WriteFile(prefix + "share/pelomira/Pelomira.hlp", "<html><body><h1>Pelomira</h1></body></html>");
  seams::SetProgramFileDir(prefix + "bin/");
  Reopen();
  // Its data lie in the user's data folder; a help file put there comes first.
  EXPECT_EQ(ProgramDir, UserDataDir() + "pelomira/");
  form->Help1->Click();
  EXPECT_EQ(Dialogs(), std::vector<std::string>{"help|" + prefix + "bin/../share/pelomira/Pelomira.hlp"});

  WriteFile(ProgramDir + "Pelomira.hlp", "own");
  form->Help1->Click();
  EXPECT_EQ(Dialogs(), std::vector<std::string>{"help|" + ProgramDir + "Pelomira.hlp"});
  std::remove((ProgramDir + "Pelomira.hlp").c_str());
}

// The main menu wraps into rows as a Windows menu bar does: at the design
// width every menu is in sight and its mnemonic opens it.
TEST_F(MainWindowTest, TheMainMenuWrapsIntoRowsThatShowEveryMenu) {
  QWidget* window = WidgetOf(form);
  form->Show();
  auto rows = [&] { return window->findChildren<QMenuBar*>(); };
  auto captions = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < form->MainMenu1->Items()->Count(); ++i) out.push_back(form->MainMenu1->Items()->Items(i)->Caption());
    return out;
  };
  for (int width : {614, 1200, 614}) {
    SCOPED_TRACE(width);
    form->SetWidth(width);
    Pump();
    std::vector<std::string> seen;
    for (QMenuBar* row : rows()) {
      ASSERT_TRUE(row->isVisible());
      for (QAction* menu : row->actions()) {
        const QRect inRow = row->actionGeometry(menu);
        const QRect inWindow(row->mapTo(window, inRow.topLeft()), inRow.size());
        EXPECT_FALSE(inRow.isEmpty()) << menu->text().toStdString();
        EXPECT_TRUE(row->rect().contains(inRow) && window->rect().contains(inWindow)) << menu->text().toStdString();
        seen.push_back(menu->text().toStdString());
      }
    }
    EXPECT_EQ(seen, captions());
    if (width == 1200) {
      EXPECT_EQ(rows().size(), 1u);
    } else {
      EXPECT_GE(rows().size(), 2u);
    }
    // The page area starts below the last row.
    const QMenuBar* last = rows().back();
    EXPECT_GE(WidgetOf(form->TabControl1)->mapTo(window, QPoint(0, 0)).y(),
              last->mapTo(window, QPoint(0, last->height())).y());
  }

  // Alt+L opens the lock menu, whichever row it is in; Right from the last
  // menu of a row goes on to the first of the next.
  QApplication::setActiveWindow(window);
  QTest::keyClick(window, Qt::Key_L, Qt::AltModifier);
  QMenu* lock = MenuWidgets::SubMenuOf(form->L1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return lock->isVisible(); }));
  lock->hide();

  QMenuBar* first = rows().front();
  QMenu* endOfRow = first->actions().back()->menu();
  first->setActiveAction(first->actions().back());
  ASSERT_TRUE(QTest::qWaitFor([&] { return endOfRow->isVisible(); }));
  QTest::keyClick(endOfRow, Qt::Key_Right);
  QMenu* startOfNext = rows()[1]->actions().front()->menu();
  EXPECT_TRUE(QTest::qWaitFor([&] { return startOfNext->isVisible(); }));
  EXPECT_FALSE(endOfRow->isVisible());
  startOfNext->hide();
}

TEST_F(MainWindowTest, ClosingStoresTheCurrentViewIntoItsPage) {
  AddPages(2);
  TabControlEvents::UserSelect(form->TabControl1, 2);
  form->ListView1->Items()[0]->SetCaption("renamed");
  form->Exit1->Click();
  EXPECT_EQ(Lines(2)[0], "renamed");
  EXPECT_EQ(KeyGuard, TKeyGuard::KeyUpsIgnored);
  EXPECT_FALSE(WidgetOf(form)->isVisible());
}

TEST_F(MainWindowTest, ClosingWithNoCurrentTabStoresNothing) {
  AddPages(1);
  form->TabControl1->SetTabIndex(-1);
  form->Close();
  EXPECT_EQ(Lines(1), Records({{"I1", "/p1", "0", 10, 20, 0}}));
}

TEST_F(MainWindowTest, TheSessionEndClosesTheWindow) {
  AddPages(1);
  TabControlEvents::UserSelect(form->TabControl1, 1);
  form->ListView1->Items()[0]->SetCaption("kept");
  SendMessageA(form->Handle(), WM_ENDSESSION, 0, 0);
  EXPECT_EQ(Lines(1)[0], "kept");
}

TEST_F(MainWindowTest, AnExceptionInAHandlerIsReportedAndTheProgramGoesOn) {
  form->AddPage->OnClick = [](TObject*) { throw EConvertError("'x' is not a valid integer value"); };
  form->AddPage->Click();
  std::vector<seams::DialogRecord> shown = seams::TakeShownDialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, "messagebox");
  EXPECT_EQ(shown[0].text, "'x' is not a valid integer value.");
  EXPECT_EQ(shown[0].flags, MB_OK | MB_ICONERROR);
  form->Help1->Click();  // the program goes on
  EXPECT_EQ(Dialogs().size(), 1u);
}

}  // namespace
