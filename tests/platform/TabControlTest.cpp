/*
 * Drives the tab control and the status bar through real Qt widgets: tests set properties on the
 * control, send mouse and wheel events to the widget behind it, and compare the resulting index,
 * events, rectangles and pixels. TabForm builds the window for the tab tests, and
 * ExpectConsistentStrip checks that hit testing, strip and page agree. The fixture compares the
 * number of top-level windows before and after a test. Pump runs before geometry is read wherever
 * a layout may still be pending.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>
#include <string>
#include <vector>

#include "ComCtrls.h"
#include "Forms.h"
#include "SysUtils.h"
#include "Widgets.h"
#include "impl/ControlWidgets.h"
#include "impl/StatusBarWidget.h"
#include "impl/TabStrip.h"

namespace {

// A form holding one tab control (alClient) and, inside the tab control, a
// child control laid out with alClient, as the pages' list views are.
struct TabForm {
  // The declaration order matters: members are initialised from top to bottom, and the two
  // controls below take form as a constructor argument.
  TForm* form = new TForm(nullptr);
  TTabControl* tabs = new TTabControl(form);
  TStatusBar* page = new TStatusBar(form);  // any aligned child will do

  // The control tree and the captions are complete before Show, and the closing Pump lets the
  // first layout finish, so a test can read rectangles as soon as it has a TabForm.
  TabForm(const std::vector<std::string>& captions, int width = 600, int height = 400) {
    tabs->SetParent(form);
    tabs->SetAlign(alClient);
    page->SetParent(tabs);
    page->SetAlign(alClient);
    for (const std::string& caption : captions) tabs->Tabs().Add(caption);
    form->SetBounds(0, 0, width, height);
    form->Show();
    Pump();
  }
  // Only the form is deleted here; the two controls were created with it as their owner.
  ~TabForm() { delete form; }

  // The cast is unchecked, so it relies on the widget behind a tab control being a TabStrip.
  TabStrip* strip() const { return static_cast<TabStrip*>(WidgetOf(tabs)); }
  QWidget* client() const { return ControlWidgets::ClientOf(tabs); }

  // A failed ASSERT leaves only this method, not the test that called it. Tests whose tab may be
  // out of sight call Reveal first.
  void Click(int i) {
    QRect r = strip()->TabRect(i);
    ASSERT_FALSE(r.isEmpty()) << "tab " << i << " is not shown";
    QTest::mouseClick(strip(), Qt::LeftButton, Qt::NoModifier, r.center());
  }

  // Turns the wheel over the strip until tab i shows; false if it never does.
  bool Reveal(int i) {
    // Tries one direction, then the other, with at most Count() + 1 notches each, so the search
    // ends even if the tab never comes into view: 254 tabs allow up to 255 notches each way. A tab
    // that already shows costs no event.
    for (int delta : {120, -120}) {
      for (int step = 0; step <= tabs->Tabs().Count() && strip()->TabRect(i).isEmpty(); ++step) {
        // Looked up anew for each notch, because the previous one may have moved the tabs and the
        // pointer has to lie over the strip.
        QPoint over = AnyShownTab().center();
        // The turn is given as an angle, 120 being one notch of an ordinary wheel; the pixel delta
        // stays empty.
        QWheelEvent wheel(over, strip()->mapToGlobal(over), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(strip(), &wheel);
      }
    }
    return !strip()->TabRect(i).isEmpty();
  }

  // Gives the first tab with a non-empty rectangle, or an empty rectangle when no tab shows.
  QRect AnyShownTab() const {
    for (int i = 0; i < tabs->Tabs().Count(); ++i)
      if (!strip()->TabRect(i).isEmpty()) return strip()->TabRect(i);
    return QRect();
  }
};

// Numbers run from 1 while tab indices run from 0: Captions(3) gives タブ1, タブ2 and タブ3 for tabs 0,
// 1 and 2.
std::vector<std::string> Captions(int n, const std::string& prefix = "タブ") {
  std::vector<std::string> captions;
  for (int i = 1; i <= n; ++i) captions.push_back(prefix + std::to_string(i));
  return captions;
}

std::vector<std::string> CaptionsOf(const TTabs& tabs) {
  std::vector<std::string> captions;
  for (int i = 0; i < tabs.Count(); ++i) captions.push_back(tabs[i]);
  return captions;
}

// Every tab that shows is found by hit testing at its own centre, and the
// client area lies on the side of the strip that the position names.
void ExpectConsistentStrip(TabForm& f) {
  TabStrip* strip = f.strip();
  for (int i = 0; i < f.tabs->Tabs().Count(); ++i) {
    QRect r = strip->TabRect(i);
    // Tabs scrolled out of sight have an empty rectangle, so there is no centre to test.
    if (r.isEmpty()) continue;
    EXPECT_EQ(strip->TabAt(r.center()), i);
    // The client's geometry is relative to its parent widget and TabRect to the strip, so the
    // comparison below needs the strip to be that parent.
    QRect client = f.client()->geometry();
    if (f.tabs->TabPosition() == tpTop)
      EXPECT_LT(r.bottom(), client.top()) << "tab " << i;
    else
      EXPECT_GT(r.top(), client.bottom()) << "tab " << i;
  }
  // The page inside the tab control fills the client area.
  EXPECT_EQ(WidgetOf(f.page)->geometry(), f.client()->rect());
}

class TabControlTest : public testing::Test {
 protected:
  // Remembers the number of windows instead of expecting none, since the application may already
  // have some before the test.
  void SetUp() override { topLevels_ = QApplication::topLevelWidgets().size(); }
  // Runs after the test body has ended, so a TabForm local to it is already destroyed. Pump
  // handles what is still queued before the windows are counted.
  void TearDown() override {
    Pump();
    EXPECT_EQ(QApplication::topLevelWidgets().size(), topLevels_) << "a window was left behind";
  }

 private:
  qsizetype topLevels_ = 0;
};

TEST_F(TabControlTest, ClickAsksOnChangingThenRaisesOnChangeWithTheNewTabCurrent) {
  struct Case {
    const char* name;
    bool allow;
    int click;
    std::vector<std::string> log;
    int index;
  };
  const Case cases[] = {
      {"allowed", true, 2, {"changing 0", "change 2"}, 2},
      {"refused", false, 2, {"changing 0"}, 0},
      {"current tab", true, 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TabForm f({"書類", "画像", "ツール"});
    // The starting tab is set before the handlers are attached, so the log can hold only what the
    // click causes.
    f.tabs->SetTabIndex(0);
    std::vector<std::string> log;
    f.tabs->OnChanging = [&](TObject* sender, bool& allow) {
      EXPECT_EQ(sender, f.tabs);
      log.push_back("changing " + std::to_string(f.tabs->TabIndex()));
      // The handler's answer decides the rest. For a click on tab 2, OnChanging still sees index
      // 0; with true the index becomes 2 and OnChange logs "change 2", with false the index stays
      // 0 and OnChange is not raised. A click on the current tab asks nothing.
      allow = c.allow;
    };
    f.tabs->OnChange = [&](TObject* sender) {
      EXPECT_EQ(sender, f.tabs);
      log.push_back("change " + std::to_string(f.tabs->TabIndex()));
    };
    f.Click(c.click);
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(f.tabs->TabIndex(), c.index);
  }
}

TEST_F(TabControlTest, ProgramChangesRaiseNoEvents) {
  TabForm f({"A", "B", "C"});
  int events = 0;
  f.tabs->OnChanging = [&](TObject*, bool&) { ++events; };
  f.tabs->OnChange = [&](TObject*) { ++events; };

  struct Step {
    int set;
    int expected;
  };
  // Out of range leaves the current tab alone, except -1, which means none.
  const Step steps[] = {{1, 1}, {2, 2}, {3, 2}, {-2, 2}, {-1, -1}, {0, 0}};
  // The steps build on each other. With three tabs, 3 and -2 are out of range and leave the 2 set
  // before them; -1 then clears the choice and 0 picks the first tab again.
  for (const Step& s : steps) {
    f.tabs->SetTabIndex(s.set);
    EXPECT_EQ(f.tabs->TabIndex(), s.expected) << "after SetTabIndex(" << s.set << ")";
  }
  // Starting from A B C with A current, the list becomes A B C D, then Z A B C D, then Z AA B C D.
  // Delete(1) therefore removes the current tab, and even that must raise no event.
  f.tabs->Tabs().Add("D");
  f.tabs->Tabs().Insert(0, "Z");
  f.tabs->Tabs().Put(1, "AA");
  f.tabs->Tabs().Delete(1);
  f.tabs->Tabs().Clear();
  f.tabs->Tabs().Add("E");
  f.tabs->SetTabIndex(0);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(CaptionsOf(f.tabs->Tabs()), std::vector<std::string>{"E"});
}

TEST_F(TabControlTest, TabChangesKeepTheCurrentTabWhileItExists) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(TTabs&);
    std::vector<std::string> captions;
    int index;
  };
  // Every case starts from A B C D with C current.
  const Case cases[] = {
      {"delete current", [](TTabs& t) { t.Delete(2); }, {"A", "B", "D"}, -1},
      {"delete before", [](TTabs& t) { t.Delete(0); }, {"B", "C", "D"}, 1},
      {"delete after", [](TTabs& t) { t.Delete(3); }, {"A", "B", "C"}, 2},
      {"delete out of range", [](TTabs& t) { t.Delete(4); }, {"A", "B", "C", "D"}, 2},
      {"insert before", [](TTabs& t) { t.Insert(0, "X"); }, {"X", "A", "B", "C", "D"}, 3},
      {"insert at current", [](TTabs& t) { t.Insert(2, "X"); }, {"A", "B", "X", "C", "D"}, 3},
      {"insert after", [](TTabs& t) { t.Insert(3, "X"); }, {"A", "B", "C", "X", "D"}, 2},
      {"append", [](TTabs& t) { t.Add("X"); }, {"A", "B", "C", "D", "X"}, 2},
      {"rename current", [](TTabs& t) { t.Put(2, "長い名前"); }, {"A", "B", "長い名前", "D"}, 2},
      {"clear", [](TTabs& t) { t.Clear(); }, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TabForm f({"A", "B", "C", "D"});
    // C is index 2. Deleting it leaves no current tab (-1) instead of choosing a neighbour;
    // deleting A moves it to 1; inserting at 0 or at 2 pushes it to 3, since a tab inserted at an
    // index goes in front of the one there.
    f.tabs->SetTabIndex(2);
    c.change(f.tabs->Tabs());
    EXPECT_EQ(CaptionsOf(f.tabs->Tabs()), c.captions);
    EXPECT_EQ(f.tabs->TabIndex(), c.index);
    // The strip shows the new tabs at once.
    for (int i = 0; i < static_cast<int>(c.captions.size()); ++i)
      EXPECT_FALSE(f.strip()->TabRect(i).isEmpty()) << i;
    // The index equal to the number of tabs is one past the last, and must give an empty
    // rectangle.
    EXPECT_TRUE(f.strip()->TabRect(static_cast<int>(c.captions.size())).isEmpty());
    ExpectConsistentStrip(f);
  }
}

TEST_F(TabControlTest, EveryOf254TabsCanBePickedAndThePageShrinksToMakeRoom) {
  struct Case {
    const char* name;
    int width, height;
    bool allRowsShow;
  };
  const Case cases[] = {
      {"rows fit", 1000, 800, true},
      {"rows overflow", 600, 400, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TabForm f({"タブ1"}, c.width, c.height);
    f.tabs->SetMultiLine(true);
    // Measured with a single tab, so it is the page height with one row, which the many rows are
    // compared with below.
    int oneRowClient = f.client()->height();
    for (const std::string& caption : Captions(254)) f.tabs->Tabs().Add(caption);
    // Removes the tab the form started with, so that タブ1 to タブ254 stand at indices 0 to 253.
    f.tabs->Tabs().Delete(0);
    ASSERT_EQ(f.tabs->Tabs().Count(), 254);
    Pump();

    EXPECT_GT(f.strip()->RowCount(), 3);
    EXPECT_LT(f.client()->height(), oneRowClient);
    // Rows may take room from the page only down to a minimum height, checked here with 4 pixels
    // of tolerance. Rows beyond that have to be reached with the wheel, as in the second case.
    EXPECT_GE(f.client()->height(), TabStrip::MinClientHeight - 4);
    ExpectConsistentStrip(f);

    int changes = 0;
    f.tabs->OnChange = [&](TObject*) { ++changes; };
    // No index repeats the one before it, so each click lands on a tab that is not current and
    // raises OnChange once: six picks, six changes.
    for (int i : {253, 0, 127, 1, 200, 252}) {
      SCOPED_TRACE(i);
      if (c.allRowsShow) {
        EXPECT_FALSE(f.strip()->TabRect(i).isEmpty());
      }
      ASSERT_TRUE(f.Reveal(i));
      f.Click(i);
      EXPECT_EQ(f.tabs->TabIndex(), i);
      // The picked tab's row now lies next to the page.
      QRect r = f.strip()->TabRect(i);
      // Holds only if the rows have turned to bring the picked one next to the page: with another
      // row in between, the gap would be a whole row high.
      EXPECT_LE(f.client()->geometry().top() - r.bottom(), 4);
    }
    EXPECT_EQ(changes, 6);
    // Hit testing finds every tab wherever the rows have turned to.
    for (int i = 0; i < 254; ++i) {
      // Reveal turns the wheel without picking, so the current tab stays as it was while the
      // visible rows change.
      ASSERT_TRUE(f.Reveal(i)) << i;
      EXPECT_EQ(f.strip()->TabAt(f.strip()->TabRect(i).center()), i);
    }
  }
}

TEST_F(TabControlTest, EveryStyleAndPositionKeepsTabsAndPageApart) {
  for (TTabPosition position : {tpTop, tpBottom}) {
    for (TTabStyle style : {tsTabs, tsButtons, tsFlatButtons}) {
      for (bool multiLine : {false, true}) {
        SCOPED_TRACE(testing::Message() << "position " << position << " style " << style << " multiLine "
                                        << multiLine);
        TabForm f(Captions(30, "ページ"));
        f.tabs->SetMultiLine(multiLine);
        f.tabs->SetStyle(style);
        // Buttons and the bottom position exclude each other, whichever is set first. The position
        // is refused while a button style is set; then, with tsTabs back and the strip at the
        // bottom, the button style is refused. After each exception the old value must still be in
        // place.
        if (position == tpBottom && style != tsTabs) {
          // Buttons stay above: the strip refuses to move them and keeps its place.
          EXPECT_THROW(f.tabs->SetTabPosition(position), EInvalidOperation);
          EXPECT_EQ(f.tabs->TabPosition(), tpTop);
          f.tabs->SetStyle(tsTabs);
          f.tabs->SetTabPosition(position);
          EXPECT_THROW(f.tabs->SetStyle(style), EInvalidOperation);
          EXPECT_EQ(f.tabs->Style(), tsTabs);
          continue;
        }
        f.tabs->SetTabPosition(position);
        f.tabs->SetTabIndex(0);
        Pump();
        ExpectConsistentStrip(f);
        // Thirty tabs are too wide for the 600 pixel form, so several rows must appear exactly
        // when multiLine is on.
        EXPECT_EQ(f.strip()->RowCount() > 1, multiLine);
        // A tab out of sight in one row comes into view and can be picked.
        ASSERT_TRUE(f.Reveal(29));
        f.Click(29);
        EXPECT_EQ(f.tabs->TabIndex(), 29);
        ExpectConsistentStrip(f);
      }
    }
  }
}

TEST_F(TabControlTest, ABatchOfTabsIsLaidOutAtItsEnd) {
  TabForm f({"ホーム"});
  f.tabs->SetMultiLine(true);
  Pump();
  const int clientHeight = f.client()->height();
  // Until EndUpdate the strip keeps its old layout, so adding many tabs does not lay it out once
  // per tab.
  f.tabs->Tabs().BeginUpdate();
  for (const std::string& caption : Captions(60, "ページ")) f.tabs->Tabs().Add(caption);
  // One tab was there and 60 were added, so 60 is the last index. It must be accepted although the
  // strip has not laid that tab out yet.
  f.tabs->SetTabIndex(60);
  EXPECT_EQ(f.strip()->RowCount(), 1) << "laid out before the batch ended";
  f.tabs->Tabs().EndUpdate();
  Pump();
  EXPECT_GT(f.strip()->RowCount(), 1);
  EXPECT_LT(f.client()->height(), clientHeight);
  EXPECT_FALSE(f.strip()->TabRect(60).isEmpty()) << "the current tab shows";
  ExpectConsistentStrip(f);
  // Unbalanced ends change nothing.
  f.tabs->Tabs().EndUpdate();
  f.tabs->Tabs().Add("最後");
  // Index 61 is the tab just added, with no batch open. The check fails only if that tab is hidden
  // while the strip also has a single row.
  EXPECT_FALSE(f.strip()->TabRect(61).isEmpty() && f.strip()->RowCount() == 1);
}

TEST_F(TabControlTest, HotTrackFollowsTheMouseOnlyWhenOn) {
  for (bool hotTrack : {false, true}) {
    SCOPED_TRACE(hotTrack);
    TabForm f({"書類", "画像", "ツール"});
    f.tabs->SetHotTrack(hotTrack);
    QTest::mouseMove(f.strip(), f.strip()->TabRect(1).center());
    Pump();
    // -1 means that no tab is hot, which must hold with the mouse over a tab when tracking is off.
    EXPECT_EQ(f.strip()->HotIndex(), hotTrack ? 1 : -1);
    QTest::mouseMove(f.strip(), f.strip()->TabRect(2).center());
    Pump();
    EXPECT_EQ(f.strip()->HotIndex(), hotTrack ? 2 : -1);
  }
}

// The mean x of the dark pixels inside r, or -1 when there are none.
int DarkCentreX(const QImage& image, const QRect& r) {
  // A pixel counts as dark when its grey value is below 80. The mean is cut to a whole number:
  // dark pixels at x 10 and 13 give 23 / 2 = 11. The rectangle has to lie inside the image, since
  // each of its pixels is read.
  long sum = 0, count = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(image.pixel(x, y)) < 80) sum += x, ++count;
  return count ? static_cast<int>(sum / count) : -1;
}

TEST_F(TabControlTest, StatusBarLaysPanelsOutAtTheirWidthsAndAlignsTheirTexts) {
  TForm* form = new TForm(nullptr);
  auto* bar = new TStatusBar(form);
  bar->SetParent(form);
  const TAlignment alignments[] = {taLeftJustify, taRightJustify, taCenter, taLeftJustify};
  const int widths[] = {120, 150, 90, 50};
  for (int i = 0; i < 4; ++i) {
    TStatusPanel* panel = bar->AddPanel();
    panel->SetWidth(widths[i]);
    panel->SetAlignment(alignments[i]);
    // Solid blocks give many dark pixels whose mean x is easy to place. The fourth panel stays
    // empty, to show that the background alone yields none.
    panel->SetText(i < 3 ? "■■" : "");
  }
  form->SetBounds(0, 0, 600, 400);
  form->Show();
  Pump();

  auto* widget = static_cast<StatusBarWidget*>(WidgetOf(bar));
  EXPECT_GE(widget->height(), 18);
  EXPECT_LE(widget->height(), 24);
  EXPECT_EQ(widget->geometry().bottom(), widget->parentWidget()->rect().bottom());

  // Each left edge is the sum of the widths before it: 120, 120 + 150 = 270, 270 + 90 = 360.
  const int lefts[] = {0, 120, 270, 360};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(widget->PanelRect(i).left(), lefts[i]) << i;
  // right() is inclusive, hence width() - 1. The panel reaches the edge although its own width was
  // set to 50.
  EXPECT_EQ(widget->PanelRect(3).right(), widget->width() - 1) << "the last panel takes the rest";
  EXPECT_TRUE(widget->PanelRect(4).isEmpty());

  QImage image = widget->grab().toImage();
  for (int i = 0; i < 3; ++i) {
    // The inset keeps the panel's edges out of the count, so that only text can be dark.
    QRect inside = widget->PanelRect(i).adjusted(4, 4, -4, -2);
    int x = DarkCentreX(image, inside);
    ASSERT_GE(x, 0) << "panel " << i << " shows no text";
    // Says which third of the panel holds the text's centre: 0 left, 1 middle, 2 right. With an
    // inside of 112 pixels starting at 4, a centre at 60 gives 56 * 3 / 112 = 1.
    int third = (x - inside.left()) * 3 / inside.width();
    EXPECT_EQ(third, alignments[i] == taLeftJustify ? 0 : alignments[i] == taCenter ? 1 : 2) << "panel " << i;
  }
  EXPECT_EQ(DarkCentreX(image, widget->PanelRect(3).adjusted(4, 4, -4, -2)), -1);

  // A changed text shows at the next paint.
  bar->Panel(0)->SetText("");
  // Grabs the widget again, because the earlier image is a snapshot that still shows the old text.
  EXPECT_EQ(DarkCentreX(widget->grab().toImage(), widget->PanelRect(0).adjusted(4, 4, -4, -2)), -1);
  // This test builds its form without TabForm, so it has to delete it itself before TearDown
  // counts the windows.
  delete form;
}

}  // namespace
