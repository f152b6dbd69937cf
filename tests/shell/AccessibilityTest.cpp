// What a screen reader finds in the main window: the tree, names, roles,
// states and actions of the widgets that paint themselves, and the events
// that tell it of changes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "AccessibleEvents.h"
#include "MainWindowFixture.h"
#include "SysUtils.h"
#include "Widgets.h"
#include "impl/QtDialogs.h"
#include "impl/FormEvents.h"
#include "impl/IconView.h"

namespace {

QAccessibleInterface* Of(TControl* control) { return QAccessible::queryAccessibleInterface(WidgetOf(control)); }

std::string Name(QAccessibleInterface* iface) { return iface ? iface->text(QAccessible::Name).toStdString() : "<none>"; }

std::vector<std::string> ChildNames(QAccessibleInterface* iface) {
  std::vector<std::string> names;
  for (int i = 0; i < iface->childCount(); ++i) names.push_back(Name(iface->child(i)));
  return names;
}

// Runs the named action of iface and lets the event loop carry it out.
void Act(QAccessibleInterface* iface, const QString& action) {
  ASSERT_NE(iface->actionInterface(), nullptr);
  ASSERT_TRUE(iface->actionInterface()->actionNames().contains(action)) << action.toStdString();
  iface->actionInterface()->doAction(action);
  Pump();
}

class AccessibilityTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    form->Show();
    AddPages(2);
    // Alpha's file is there; Beta's and Gamma's are not.
    WriteFile(dir + "alpha.sh", "#!/bin/sh\n");
    SetLines(0, Records({{"Alpha", dir + "alpha.sh", "1", 0, 0, 0},
                         {"Beta", "/b/beta", "1", 80, 0, 0},
                         {"Gamma", "/c/gamma", "1", 160, 0, 0}}));
    form->TabControl1Change(form->TabControl1);
    // Showing a page selects its first icon; the cases start from none.
    form->ListView1->ClearSelection();
    Pump();
  }
  QAccessibleInterface* Item(int i) { return Of(form->ListView1)->child(i); }
};

TEST_F(AccessibilityTest, TheWindowItsTabsIconsAndPanelsHaveRolesAndNames) {
  QAccessibleInterface* window = Of(form);
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(Name(window), "Pelomira");

  QAccessibleInterface* tabs = Of(form->TabControl1);
  EXPECT_EQ(tabs->role(), QAccessible::PageTabList);
  std::vector<std::string> tabNames;
  for (int i = 0; i < tabs->childCount(); ++i)
    if (tabs->child(i)->role() == QAccessible::PageTab) tabNames.push_back(Name(tabs->child(i)));
  EXPECT_EQ(tabNames, (std::vector<std::string>{"よく使うフォルダ", "P1", "P2"}));

  QAccessibleInterface* view = Of(form->ListView1);
  EXPECT_EQ(view->role(), QAccessible::List);
  EXPECT_EQ(ChildNames(view), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));

  QAccessibleInterface* bar = Of(form->StatusBar1);
  EXPECT_EQ(bar->role(), QAccessible::StatusBar);
  ASSERT_EQ(bar->childCount(), 9);
  EXPECT_EQ(Name(bar->child(0)), "表示ｱｲｺﾝ数　=>");
  EXPECT_EQ(Name(bar->child(1)), "3");
  EXPECT_EQ(Name(bar->child(4)), "隠れﾍﾟｰｼﾞ数=>");

  // The views lie below the tabs: a walk down from the window reaches them.
  std::vector<QAccessibleInterface*> reached;
  std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* at) {
    reached.push_back(at);
    for (int i = 0; i < at->childCount(); ++i) walk(at->child(i));
  };
  walk(window);
  for (QAccessibleInterface* wanted : {tabs, view, bar, view->child(2)})
    EXPECT_NE(std::find(reached.begin(), reached.end(), wanted), reached.end()) << Name(wanted);

  // Every child knows its parent and its place, as the bus walks both ways.
  for (QAccessibleInterface* parent : {tabs, view, bar}) {
    for (int i = 0; i < parent->childCount(); ++i) {
      QAccessibleInterface* child = parent->child(i);
      EXPECT_EQ(child->parent(), parent) << Name(child);
      EXPECT_EQ(parent->indexOfChild(child), i) << Name(child);
      EXPECT_EQ(parent->child(i), child) << "one interface per child";
    }
  }
}

TEST_F(AccessibilityTest, ItemsTellRoleDescriptionPlaceAndStates) {
  form->ListView1->Items()[1]->SetSelected(true);
  form->ListView1->Items()[2]->SetSelected(true);
  form->ListView1->Items()[2]->SetFocused(true);
  WidgetOf(form->ListView1)->setFocus();
  Pump();
  struct Case {
    int index;
    std::string description;
    bool selected, focused;
  };
  const Case cases[] = {
      {0, dir + "alpha.sh", false, false},
      {1, "/b/beta（見つかりません）", true, false},
      {2, "/c/gamma（見つかりません）", true, true},
  };
  auto* widget = static_cast<IconView*>(WidgetOf(form->ListView1));
  for (const Case& c : cases) {
    QAccessibleInterface* item = Item(c.index);
    TListItem* model = form->ListView1->Items()[c.index];
    EXPECT_EQ(item->role(), QAccessible::ListItem);
    EXPECT_EQ(item->text(QAccessible::Description).toStdString(), c.description);
    EXPECT_EQ(item->rect(), widget->GlobalRect(*model));
    EXPECT_EQ(Of(form->ListView1)->childAt(item->rect().center().x(), item->rect().center().y()), item);
    const QAccessible::State s = item->state();
    EXPECT_TRUE(s.selectable && s.focusable) << c.index;
    EXPECT_EQ(bool(s.selected), c.selected) << c.index;
    EXPECT_EQ(bool(s.focused), c.focused) << c.index;
  }
  EXPECT_EQ(Of(form->ListView1)->focusChild(), Item(2));

  QAccessibleInterface* tabs = Of(form->TabControl1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tabs->child(i)->role(), QAccessible::PageTab);
    EXPECT_EQ(bool(tabs->child(i)->state().selected), i == 0) << i;
    EXPECT_FALSE(tabs->child(i)->rect().isEmpty()) << i;
  }
}

// An item whose file or folder is not there (a stick pulled out, a folder on
// the way gone or a file in its place) is drawn faded and described as
// missing; a pipe is there and is never opened to find out. Once the stick
// is back, the page shown again shows its items as any other.
TEST_F(AccessibilityTest, AMissingItemIsDrawnDimmedAndDescribedAsMissingUntilItComesBack) {
  const std::string stick = dir + "stick/";
  ASSERT_EQ(mkdir(stick.c_str(), 0755), 0);
  WriteFile(stick + "tool.sh", "#!/bin/sh\n");
  ASSERT_TRUE(MakeFifo(dir + "pipe"));
  struct Case {
    std::string path;
    bool missingWhileOut, missingWhileIn;
  };
  const Case cases[] = {
      {dir + "alpha.sh", false, false},
      {stick + "tool.sh", true, false},
      {stick, true, false},
      {dir + "stick/gone/deeper.txt", true, true},
      {dir + "alpha.sh/inner", true, true},  // a file where a folder should be
      {dir + "pipe", false, false},
  };
  const int folder = form->LoadItemIcon("0") == "0" ? form->PageImages[0]->Count() - 1 : -1;
  std::vector<MainWindowTest::Item> items;
  for (const Case& c : cases) items.push_back({"x", c.path, "0", 80 * static_cast<int>(items.size()), 0, folder});
  form->SavePageFromView(0);
  SetLines(0, Records(items));
  auto* widget = static_cast<IconView*>(WidgetOf(form->ListView1));
  // Shows the page, looks at its items and stores it again.
  auto check = [&](bool stickIn) {
    form->TabControl1Change(form->TabControl1);
    form->ListView1->ClearSelection();
    Pump();
    const QImage shot = widget->viewport()->grab().toImage();
    auto iconPixel = [&](int i) {
      return shot.pixel(IconGeometry::IconRect(*form->ListView1->Items()[i]).center());
    };
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(c.path + (stickIn ? " with the stick in" : " with the stick out"));
      const bool missing = stickIn ? c.missingWhileIn : c.missingWhileOut;
      EXPECT_EQ(form->ListView1->Items()[i]->Dimmed(), missing);
      const std::string said = c.path + (missing ? "（見つかりません）" : "");
      EXPECT_EQ(Item(i)->text(QAccessible::Description).toStdString(), said);
      if (missing) EXPECT_NE(iconPixel(i), iconPixel(0));
      else EXPECT_EQ(iconPixel(i), iconPixel(0));
    }
    form->SavePageFromView(0);
  };
  ASSERT_EQ(rename(stick.c_str(), (dir + "away").c_str()), 0);
  check(false);
  ASSERT_EQ(rename((dir + "away").c_str(), stick.c_str()), 0);
  check(true);
}

TEST_F(AccessibilityTest, PressingATabSwitchesPagesAsAClickDoes) {
  // The page being left is stored (TabControl1Changing) and the new one is
  // shown (TabControl1Change); the view's items follow.
  form->ListView1->Items()[0]->SetCaption("Renamed");
  Act(Of(form->TabControl1)->child(2), QAccessibleActionInterface::pressAction());
  EXPECT_EQ(form->TabControl1->TabIndex(), 2);
  EXPECT_EQ(ViewCaptions(), std::vector<std::string>{"I2"});
  EXPECT_EQ(ChildNames(Of(form->ListView1)), std::vector<std::string>{"I2"});
  EXPECT_TRUE(Of(form->TabControl1)->child(2)->state().selected);
  EXPECT_EQ(Lines(0)[0], "Renamed");
}

TEST_F(AccessibilityTest, ItemActionsFocusOpenAndShowTheMenu) {
  QAccessibleInterface* beta = Item(1);
  Act(beta, QAccessibleActionInterface::setFocusAction());
  EXPECT_TRUE(form->ListView1->Items()[1]->Focused());
  EXPECT_TRUE(beta->state().focused);

  // Opening an unselected icon selects it alone and starts it, as a double
  // click does.
  const std::string marker = dir + "opened";
  WriteFile(dir + "alpha.sh", "#!/bin/sh\ntouch '" + marker + "'\n");
  chmod((dir + "alpha.sh").c_str(), 0755);
  form->ListView1->Items()[1]->SetSelected(true);
  Act(Item(0), "open");
  EXPECT_TRUE(form->ListView1->Items()[0]->Selected());
  EXPECT_FALSE(form->ListView1->Items()[1]->Selected());
  EXPECT_TRUE(QTest::qWaitFor([&] { return FileExists(marker); }, 20000)) << "the icon's program ran";

  // The context menu opens at the icon; it is closed again from inside
  // its own loop.
  QPoint shownAt;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      shownAt = popup->pos();
      popup->close();
      closer.stop();
    }
  });
  closer.start(10);
  Act(Item(2), QAccessibleActionInterface::showMenuAction());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !closer.isActive(); }, 20000));
  EXPECT_TRUE(Item(2)->rect().contains(shownAt)) << shownAt.x() << "," << shownAt.y();
}

TEST_F(AccessibilityTest, ChangesAreToldWhateverCausesThem) {
  AccessibleEvents events;
  TListItems& items = form->ListView1->Items();
  WidgetOf(form->ListView1)->setFocus();
  Pump();
  events.Take();
  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"select", [&] { items[1]->SetSelected(true); }, {"Selection:Beta"}},
      {"deselect all", [&] { form->ListView1->ClearSelection(); }, {"Selection:Beta"}},
      {"focus", [&] { items[2]->SetFocused(true); }, {"Focus:Gamma"}},
      {"rename", [&] { items[0]->SetCaption("Delta"); }, {"NameChanged:Delta"}},
      {"dim", [&] { items[0]->SetDimmed(true); }, {"DescriptionChanged:Delta"}},
      {"same dim", [&] { items[0]->SetDimmed(true); }, {}},
      {"add", [&] { items.Add()->SetCaption("Epsilon"); }, {"ObjectCreated:", "NameChanged:Epsilon"}},
      {"remove", [&] { items.Delete(1); }, {"ObjectDestroyed:Beta"}},
      {"count", [&] { form->StatusBar1->Panel(1)->SetText("7"); }, {"NameChanged:7", "NameChanged:表示ｱｲｺﾝ数　=> 7 隠れﾍﾟｰｼﾞ数=> 0"}},
      {"same count", [&] { form->StatusBar1->Panel(1)->SetText("7"); }, {}},
      {"new tab", [&] { form->TabControl1->Tabs().Add("P3"); }, {"ObjectReorder:よく使うフォルダ"}},
      {"current tab",
       [&] { form->TabControl1->SetTabIndex(2); },
       {"Selection:よく使うフォルダ", "Selection:P2", "NameChanged:P2"}},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(events.Take(), c.told) << c.what;
  }
  EXPECT_EQ(ChildNames(Of(form->ListView1)), (std::vector<std::string>{"Delta", "Gamma", "Epsilon"}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Of(form->ListView1)->indexOfChild(Item(i)), i);

  // A page switch replaces every item.
  form->TabControl1->SetTabIndex(1);
  form->TabControl1Change(form->TabControl1);
  std::vector<std::string> told = events.Take();
  for (const char* gone : {"ObjectDestroyed:Delta", "ObjectDestroyed:Gamma", "ObjectDestroyed:Epsilon", "ObjectCreated:"})
    EXPECT_NE(std::find(told.begin(), told.end(), gone), told.end()) << gone;
  EXPECT_EQ(ChildNames(Of(form->ListView1)), std::vector<std::string>{"I1"});
}

// A page switch is told by the page's name, from the icons as from the
// tabs: the tab list and the icon list are named after the page shown, the
// old tab is told unselected and the new one selected, focused when the
// keyboard is on the tabs, and a switch that leaves the keyboard in the
// icons tells the list, then its icon.
TEST_F(AccessibilityTest, APageSwitchIsToldByThePagesName) {
  QApplication::setActiveWindow(WidgetOf(form));
  form->FocusPageView();
  Pump();
  AccessibleEvents events;
  const std::vector<std::string> pages = {"よく使うフォルダ", "P1", "P2"};
  // The page's own events: selection and focus, and the names of pages.
  auto told = [&] {
    std::vector<std::string> out;
    for (const std::string& e : events.Take()) {
      const bool pageName = std::find(pages.begin(), pages.end(), e.substr(e.find(':') + 1)) != pages.end();
      if (e.rfind("Selection:", 0) == 0 || e.rfind("Focus:", 0) == 0 || (e.rfind("NameChanged:", 0) == 0 && pageName))
        out.push_back(e);
    }
    return out;
  };
  struct Step {
    const char* what;
    std::vector<TypedKey> keys;
    std::string page;
    bool onTabs;
    std::vector<std::string> told;
  };
  const Step steps[] = {
      {"N in the icons", {{Qt::Key_N}}, "P1", false,
       {"Selection:よく使うフォルダ", "Selection:P1", "NameChanged:P1", "Selection:I1", "Focus:P1", "Focus:I1"}},
      {"Tab to the tabs", {{Qt::Key_Tab}}, "P1", true, {"Focus:P1", "Focus:P1"}},
      {"Right along the tabs", {{Qt::Key_Right}}, "P2", true,
       {"Selection:P1", "Selection:P2", "Focus:P2", "NameChanged:P2", "Selection:I2"}},
      {"Left along the tabs", {{Qt::Key_Left}}, "P1", true,
       {"Selection:P2", "Selection:P1", "Focus:P1", "NameChanged:P1", "Selection:I1"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    KeyGuard = TKeyGuard::KeyUpActs;
    TypeKeys(step.keys);
    Pump();
    EXPECT_EQ(told(), step.told);
    QAccessibleInterface* tabs = Of(form->TabControl1);
    EXPECT_EQ(Name(tabs), step.page);
    EXPECT_EQ(Name(Of(form->ListView1)), step.page);
    QAccessibleInterface* current = tabs->child(form->TabControl1->TabIndex());
    EXPECT_EQ(current->state().focused, step.onTabs);
    EXPECT_EQ(tabs->focusChild(), step.onTabs ? current : nullptr);
  }
  // The desktop icon page's list is named after its tab too.
  form->Show1->Click();
  Pump();
  EXPECT_EQ(Name(Of(form->ListView2)), "ﾃﾞｨｽｸﾄｯﾌﾟｱｲｺﾝ");
}

// What a command changes is told on the objects it changed, so that a
// screen reader can say it: a renamed icon is focused again once the
// keyboard is back from its entry, a renamed page's tab tells its new name,
// the icon count tells its new figure after every change of the icons
// shown, a drop, a delete and a new page included, and the lock moves the
// keyboard to the window and its release back to the focused icon, the
// window's description saying which of the two was done.
TEST_F(AccessibilityTest, WhatACommandChangedIsToldOnTheObjectsItChanged) {
  AccessibleEvents events;
  TListItems& items = form->ListView1->Items();
  WidgetOf(form->ListView1)->setFocus();
  items[0]->SetFocused(true);
  Pump();
  events.Take();
  struct Case {
    const char* what;
    std::function<void()> command;
    std::vector<std::string> told;  // among what is told, in this order
    std::string count;
    const char* windowSays = nullptr;  // the window's description after it, when it must say something
  };
  const Case cases[] = {
      {"rename in place",
       [&] {
         form->ListView1->EditCaption(items[0]);
         QTest::keyClicks(QApplication::focusWidget(), "Delta");
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
       },
       {"NameChanged:Delta", "Focus:Delta"}, "3"},
      {"rename page",
       [&] {
         seams::ScriptAnswer(seams::DialogAnswer::Typed("仕事"));
         form->RenamePage->Click();
       },
       {"NameChanged:仕事"}, "3"},
      {"drop",
       [&] {
         seams::ScriptAnswer(seams::DialogAnswer::Typed("Epsilon"));
         FormEvents::DoDropFiles(form, {dir + "alpha.sh"});
       },
       {"ObjectCreated:", "NameChanged:4"}, "4"},
      {"delete",
       [&] {
         form->ListView1->ClearSelection();
         items[1]->SetSelected(true);
         seams::ScriptAnswer(seams::DialogAnswer::Ok());
         form->IconDel->Click();
       },
       {"ObjectDestroyed:Beta", "NameChanged:3"}, "3"},
      {"lock",
       [&] {
         seams::ScriptAnswer(seams::DialogAnswer::Ok());
         form->ONS1->Click();
       },
       {"Focus:Pelomira", "DescriptionChanged:Pelomira"}, "3", "ロックしました"},
      {"unlock",
       [&] {
         seams::ScriptAnswer(seams::DialogAnswer::Ok());
         form->OFFF1->Click();
       },
       {"Focus:Gamma", "DescriptionChanged:Pelomira"}, "3", "ロックを解除しました"},
      {"new page",
       [&] {
         seams::ScriptAnswer(seams::DialogAnswer::Typed("新"));
         form->AddPage->Click();
       },
       {"NameChanged:0", "NameChanged:新"}, "0"},
  };
  for (const Case& c : cases) {
    c.command();
    Pump();
    seams::TakeShownDialogs();
    const std::vector<std::string> told = events.Take();
    auto at = told.begin();
    for (const std::string& wanted : c.told) {
      at = std::find(at, told.end(), wanted);
      EXPECT_NE(at, told.end()) << c.what << ": " << wanted;
    }
    EXPECT_EQ(form->StatusBar1->Panel(1)->Text(), c.count) << c.what;
    if (c.windowSays) {
      EXPECT_EQ(Of(form)->text(QAccessible::Description).toStdString(), c.windowSays) << c.what;
    }
  }
}

// A password entry tells how many characters it holds, as the mask
// characters it shows, and never which: neither its text nor the events of
// what is typed, removed or replaced carry a letter of it.
TEST(InputDialogAccessibility, TheEntryIsNamedByItsPromptAndAPasswordTellsOnlyItsLength) {
  for (TInputEcho echo : {ieNormal, iePassword}) {
    SCOPED_TRACE(echo == iePassword ? "password" : "normal");
    // Listening from the start, as with a screen reader running: the entry
    // is looked at while it is made, before it knows it holds a password.
    AccessibleEvents events;
    std::unique_ptr<QDialog> dialog = dialogs::MakeInputDialog("Lock", "Password?", "", echo);
    dialog->show();
    auto* edit = dialog->findChild<QLineEdit*>();
    events.Take();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(edit);
    EXPECT_EQ(Name(iface), "Password?");
    const bool password = echo == iePassword;
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    EXPECT_EQ(bool(iface->state().passwordEdit), password);
    const QString mask = QChar(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit));

    // What the entry holds after each step, and what the events carry, the
    // text written in x for each mask character.
    struct Case {
      const char* what;
      std::function<void()> step;
      std::string normal, masked;
      std::vector<std::string> toldNormal, toldMasked;
    };
    const Case cases[] = {
        {"type", [&] { QTest::keyClicks(edit, "sec"); }, "sec", "xxx",
         {"TextInserted:s", "TextInserted:e", "TextInserted:c"}, {"TextInserted:x", "TextInserted:x", "TextInserted:x"}},
        {"erase", [&] { QTest::keyClick(edit, Qt::Key_Backspace); }, "se", "xx", {"TextRemoved:c"}, {"TextRemoved:x"}},
        {"replace all", [&] {
           edit->selectAll();
           QTest::keyClicks(edit, "r");
         },
         "r", "x", {"TextRemoved:se", "TextInserted:r"}, {"TextUpdated:x"}},
    };
    auto masked = [&](std::string text) {
      QString out = QString::fromStdString(text);
      return password ? out.replace(mask, "x").toStdString() : text;
    };
    for (const Case& c : cases) {
      c.step();
      QAccessibleTextInterface* text = iface->textInterface();
      ASSERT_NE(text, nullptr) << c.what;
      EXPECT_EQ(masked(text->text(0, text->characterCount()).toStdString()), password ? c.masked : c.normal) << c.what;
      if (password) {
        EXPECT_EQ(masked(iface->text(QAccessible::Value).toStdString()), c.masked) << c.what;
      }
      std::vector<std::string> told;
      for (const std::string& one : events.Take())
        if (one.rfind("Text", 0) == 0) told.push_back(masked(one));
      EXPECT_EQ(told, password ? c.toldMasked : c.toldNormal) << c.what;
    }
  }
}

}  // namespace
