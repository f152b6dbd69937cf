/*
 * Drives a list view inside a real form through its item model, simulated mouse and keyboard input
 * and window messages, then checks positions, selection, focus, captions, reported events and
 * drawn pixels. The fixture builds the form and view before a test and tears them down after it.
 * Mouse events go to the scroll area's viewport, keys to the view's own widget or to the open
 * caption editor. Most tests walk a table of cases over one view, so state left by one case has to
 * be reset before the next. Pumping the event loop lets pending layout and painting finish before
 * results are read.
 */
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <climits>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ComCtrls.h"
#include "Forms.h"
#include "ImgList.h"
#include "Menus.h"
#include "TestSeams.h"
#include "Widgets.h"
#include "impl/Images.h"

namespace {

struct Pos {
  int x, y;
  bool operator==(const Pos&) const = default;
};

// Found by GoogleTest through the argument's namespace, so a failed comparison of position lists
// prints coordinates such as (75,0) instead of raw bytes.
void PrintTo(const Pos& p, std::ostream* os) { *os << "(" << p.x << "," << p.y << ")"; }

// Runs the event loop past the moment at which a click's pending caption
// edit would start: its timer runs for the double-click interval from the
// last event, and Qt fires such a coarse timer at most 5 % late, so a precise
// one started after it that runs 5 % longer fires after it.
void PassTheMomentASlowClickEdits() {
  QTimer moment;
  moment.setSingleShot(true);
  moment.setTimerType(Qt::PreciseTimer);
  bool passed = false;
  QObject::connect(&moment, &QTimer::timeout, [&] { passed = true; });
  // The integer division drops a fraction that the added millisecond makes up for: an interval of
  // 50 ms gives 50 * 21 / 20 = 52, then 53, which is past the latest coarse firing at 52.5 ms.
  moment.start(QApplication::doubleClickInterval() * 21 / 20 + 1);
  // Waiting this way keeps the event loop running, so a caption edit still pending would really
  // start. The ten seconds are just a bound on a timer that fails to fire.
  EXPECT_TRUE(QTest::qWaitFor([&] { return passed; }, 10000));
}

// Owns one form with one list view filling it. The view is created with the form as its owner and
// parent, so deleting the form is the whole teardown, and lv must not be used after that.
class ListViewTest : public testing::Test {
 protected:
  void SetUp() override { MakeForm(560, 400); }

  // The pump comes before the count so that deferred deletions can finish; a window still there
  // afterwards was leaked by the test. A test that has deleted its form itself must set the
  // pointer to null, which makes the delete here do nothing.
  void TearDown() override {
    delete form;
    Pump();
    EXPECT_EQ(QApplication::topLevelWidgets().size(), topLevelsBefore) << "a window outlived its form";
  }

  // Overwrites the form and view pointers, so an earlier form has to be deleted first. The window
  // count is taken before the new form exists, which makes it the number that TearDown expects to
  // return to. The final pump lets the alignment take effect before a test measures the viewport
  // or clicks in it.
  void MakeForm(int width, int height) {
    topLevelsBefore = QApplication::topLevelWidgets().size();
    form = new TForm(nullptr);
    lv = new TListView(form);
    lv->SetParent(form);
    lv->SetAlign(alClient);
    form->SetBounds(0, 0, width, height);
    form->Show();
    Pump();
  }

  // Item positions and mouse coordinates are relative to this inner widget, not to the scroll area
  // around it. The cast is unchecked and relies on the view's widget being a scroll area.
  QWidget* Viewport() const { return static_cast<QAbstractScrollArea*>(WidgetOf(lv))->viewport(); }

  // The viewport points of an item's icon and caption (nothing is scrolled).
  static QPoint IconOf(const TListItem* item) {
    // Half of a 32-pixel icon below the icon's top, so the point is the middle of the icon.
    return QPoint(item->Left() + TListView::ItemBoxWidth / 2, item->Top() + TListView::IconTop + 16);
  }
  static QPoint CaptionOf(const TListItem* item) {
    // Past the full 32 pixels of the icon and 8 more, which lands in the caption's first line.
    return QPoint(item->Left() + TListView::ItemBoxWidth / 2, item->Top() + TListView::IconTop + 32 + 8);
  }

  // Numbering restarts at "item 0" with each call, so captions equal indices just when the view
  // was empty before. Positions are left to the grid, which puts up to seven items in the first
  // row of the default form.
  void AddItems(int count) {
    for (int i = 0; i < count; ++i) lv->Items().Add()->SetCaption("item " + std::to_string(i));
    Pump();
  }

  std::vector<Pos> Positions() const {
    std::vector<Pos> out;
    for (int i = 0; i < lv->Items().Count(); ++i) out.push_back({lv->Items()[i]->Left(), lv->Items()[i]->Top()});
    return out;
  }

  // Reads the flag of each item rather than SelCount() or Selected(), so tests can check those two
  // against it. The result is in ascending order, whatever the order of selection was.
  std::vector<int> SelectedIndices() const {
    std::vector<int> out;
    for (int i = 0; i < lv->Items().Count(); ++i)
      if (lv->Items()[i]->Selected()) out.push_back(i);
    return out;
  }

  // Visibility decides, since a line edit that has been closed may still be a child of the view
  // for a while. Null means that no caption is being edited on screen.
  QLineEdit* Editor() const {
    for (QLineEdit* e : WidgetOf(lv)->findChildren<QLineEdit*>())
      if (e->isVisible()) return e;
    return nullptr;
  }

  TForm* form = nullptr;
  TListView* lv = nullptr;
  qsizetype topLevelsBefore = 0;
  std::vector<std::string> log;
};

// Cells are 75 pixels square, so a width of 560 holds seven whole columns (525 pixels) and 200
// holds two. A script leaves items in the view, and the expected list gives their positions in
// item order, not in grid order.
TEST_F(ListViewTest, AddTakesTheFirstFreeCellRowByRow) {
  struct Case {
    const char* name;
    int formWidth;
    std::function<void(TListItems&)> script;
    std::vector<Pos> expected;
  };
  const std::vector<Case> cases = {
      {"rows of seven in a wide area", 560, [](TListItems& items) { for (int i = 0; i < 9; ++i) items.Add(); },
       {{0, 0}, {75, 0}, {150, 0}, {225, 0}, {300, 0}, {375, 0}, {450, 0}, {0, 75}, {75, 75}}},
      {"rows of two in a narrow area", 200, [](TListItems& items) { for (int i = 0; i < 3; ++i) items.Add(); },
       {{0, 0}, {75, 0}, {0, 75}}},
      {"a cell left by a moved item is taken again", 560,
       [](TListItems& items) {
         for (int i = 0; i < 3; ++i) items.Add();
         // Leaves the cell at (75,0) empty, so the next item goes there and not to (225,0), the
         // cell after the last one added.
         items[1]->SetPosition(300, 150);
         items.Add();
       },
       {{0, 0}, {300, 150}, {150, 0}, {75, 0}}},
      {"a corner anywhere inside a cell fills it", 560,
       [](TListItems& items) {
         // The corner (80,10) falls in column 80 / 75 = 1 and row 10 / 75 = 0, so the cell at
         // (75,0) counts as taken although the item is off the grid. The next two items get (0,0)
         // and (150,0).
         items.Add()->SetPosition(80, 10);
         items.Add();
         items.Add();
       },
       {{80, 10}, {0, 0}, {150, 0}}},
      {"moves by Left and Top alone update the grid", 560,
       [](TListItems& items) {
         items.Add();
         items[0]->SetLeft(160);
         // After both setters the corner is (160,5), in column 160 / 75 = 2 of the first row. The
         // origin is free again and (150,0) is taken, so the two items that follow land at (0,0)
         // and (75,0).
         items[0]->SetTop(5);
         items.Add();
         items.Add();
       },
       {{160, 5}, {0, 0}, {75, 0}}},
      {"a deleted item frees its cell", 560,
       [](TListItems& items) {
         for (int i = 0; i < 3; ++i) items.Add();
         // The new item is appended as the last index but takes the freed origin, which is why
         // (0,0) comes last in the expected list.
         items.Delete(0);
         items.Add();
       },
       {{75, 0}, {150, 0}, {0, 0}}},
      {"negative positions hold no cell", 560,
       [](TListItems& items) {
         // Plain integer division would turn -40 / 75 into column 0 and block the origin. The
         // expected (0,0) for the next item pins down that a negative corner is left out of the
         // grid.
         items.Add()->SetPosition(-40, 0);
         items.Add();
       },
       {{-40, 0}, {0, 0}}},
      {"a cleared view starts again at the origin", 560,
       [](TListItems& items) {
         for (int i = 0; i < 4; ++i) items.Add();
         items.Clear();
         items.Add();
       },
       {{0, 0}}},
  };
  delete form;
  Pump();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeForm(c.formWidth, 400);
    // The expected positions depend on how many columns fit, so a grid measured against another
    // width than the visible one would make the rest of the case meaningless.
    ASSERT_EQ(lv->GridAreaWidth(), Viewport()->width());
    c.script(lv->Items());
    EXPECT_EQ(Positions(), c.expected);
    for (int i = 0; i < lv->Items().Count(); ++i) EXPECT_EQ(lv->Items()[i]->Index(), i);
    delete form;
    Pump();
  }
  // The last form is already deleted; without this TearDown would delete it a second time.
  form = nullptr;
}

TEST_F(ListViewTest, ArrangeAlignLeftFillsColumnsInItemOrder) {
  for (bool byMessage : {false, true}) {
    SCOPED_TRACE(byMessage ? "LVM_ARRANGE" : "Arrange");
    lv->Items().Clear();
    // Items run from right to left and lie off the grid, item 0 at (400,3) and item 6 at
    // (100,123). An arrangement that went by current position instead of item order would
    // therefore give another result.
    for (int i = 0; i < 7; ++i) lv->Items().Add()->SetPosition(400 - 50 * i, 20 * i + 3);
    Pump();
    if (byMessage)
      EXPECT_EQ(SendMessageA(lv->Handle(), LVM_ARRANGE, LVA_ALIGNLEFT, 0), TRUE);
    else
      lv->Arrange(arAlignLeft);
    // 400 pixels high make five rows.
    const std::vector<Pos> arranged = {{0, 0}, {0, 75}, {0, 150}, {0, 225}, {0, 300}, {75, 0}, {75, 75}};
    EXPECT_EQ(Positions(), arranged);
    // The grid follows the arrangement: the first free cell row by row.
    TListItem* added = lv->Items().Add();
    // Two columns are in use, with (75,150) the next cell down the second one. Adding still
    // searches along the first row, where (0,0) and (75,0) are taken, and so finds (150,0).
    EXPECT_EQ((Pos{added->Left(), added->Top()}), (Pos{150, 0}));
    EXPECT_EQ(SendMessageA(lv->Handle(), LVM_GETITEMCOUNT, 0, 0), 8);
  }
}

TEST_F(ListViewTest, ModelKeepsIndexSelectionAndFocusConsistent) {
  AddItems(5);
  TListItems& items = lv->Items();
  EXPECT_EQ(lv->Selected(), nullptr);
  items[3]->SetSelected(true);
  items[1]->SetSelected(true);
  // Item 3 was selected first, yet Selected() gives item 1: the lowest selected index counts, not
  // the order of selection.
  EXPECT_EQ(lv->Selected(), items[1]);
  EXPECT_EQ(lv->SelCount(), 2);

  items[2]->SetFocused(true);
  items[4]->SetFocused(true);
  EXPECT_FALSE(items[2]->Focused());
  EXPECT_EQ(lv->ItemFocused(), items[4]);

  // Deleting a selected item takes it out of the count and moves the later ones down: "item 3" is
  // now at index 2, and the focused "item 4" at index 3, which is the one deleted next.
  items.Delete(1);
  EXPECT_EQ(lv->SelCount(), 1);
  EXPECT_EQ(lv->Selected()->Caption(), "item 3");
  EXPECT_EQ(lv->Selected()->Index(), 2);
  items.Delete(3);  // the focused one
  EXPECT_EQ(lv->ItemFocused(), nullptr);

  lv->ClearSelection();
  EXPECT_EQ(lv->SelCount(), 0);
  EXPECT_EQ(lv->Selected(), nullptr);

  // With multiple selection off, selecting item 2 from code has to deselect item 0, just as a
  // click would.
  lv->MultiSelect = false;
  items[0]->SetSelected(true);
  items[2]->SetSelected(true);
  EXPECT_EQ(SelectedIndices(), std::vector<int>{2});
}

TEST_F(ListViewTest, ClicksSelectAsInAnIconView) {
  struct Click {
    int item;  // -1: empty space
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    Qt::MouseButton button = Qt::LeftButton;
  };
  struct Case {
    const char* name;
    std::vector<Click> clicks;
    std::vector<int> selected;
    int focused;
  };
  // The third field is the selection in ascending order, the fourth the focused item, which can
  // differ: a Ctrl click that deselects item 1 still focuses it. Shift ranges start from the last
  // click without Shift, so 2, Shift 4, Shift 0 ends as 0 to 2 and not as 0 to 4.
  const std::vector<Case> cases = {
      {"click", {{2}}, {2}, 2},
      {"click another", {{2}, {4}}, {4}, 4},
      {"ctrl adds", {{1}, {3, Qt::ControlModifier}}, {1, 3}, 3},
      {"ctrl toggles off", {{1}, {3, Qt::ControlModifier}, {1, Qt::ControlModifier}}, {3}, 1},
      {"shift selects a range forward", {{1}, {4, Qt::ShiftModifier}}, {1, 2, 3, 4}, 4},
      {"shift selects a range backward", {{4}, {1, Qt::ShiftModifier}}, {1, 2, 3, 4}, 1},
      {"shift ranges stay anchored", {{2}, {4, Qt::ShiftModifier}, {0, Qt::ShiftModifier}}, {0, 1, 2}, 0},
      {"click on a selected one keeps only it", {{1}, {3, Qt::ControlModifier}, {1}}, {1}, 1},
      {"empty space clears", {{1}, {-1}}, {}, 1},
      {"ctrl on empty space keeps", {{1}, {-1, Qt::ControlModifier}}, {1}, 1},
      {"right click on an unselected item", {{1}, {3, Qt::ControlModifier}, {4, {}, Qt::RightButton}}, {4}, 4},
      {"right click on a selected item keeps the selection",
       {{1}, {3, Qt::ControlModifier}, {3, {}, Qt::RightButton}}, {1, 3}, 3},
  };
  AddItems(6);
  std::vector<std::string> downs;
  lv->OnMouseDown = [&](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
    EXPECT_EQ(sender, lv);
    downs.push_back(std::to_string(button) + (shift.Ctrl ? "c" : "") + (shift.Shift ? "s" : "") + " " +
                    std::to_string(x) + "," + std::to_string(y));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lv->ClearSelection();
    // Clearing the selection leaves the focus where it was, as the cases with clicks on empty
    // space expect, so it is removed separately to keep one case from passing on the focus of the
    // one before.
    if (lv->ItemFocused()) lv->ItemFocused()->SetFocused(false);
    downs.clear();
    std::vector<std::string> expectedDowns;
    for (const Click& click : c.clicks) {
      // Six items fill one row, 450 pixels wide and 75 high, so (300,300) lies well below them.
      QPoint at = click.item < 0 ? QPoint(300, 300) : IconOf(lv->Items()[click.item]);
      QTest::mouseClick(Viewport(), click.button, click.modifiers, at);
      expectedDowns.push_back(std::to_string(click.button == Qt::RightButton ? mbRight : mbLeft) +
                              (click.modifiers & Qt::ControlModifier ? "c" : "") +
                              (click.modifiers & Qt::ShiftModifier ? "s" : "") + " " + std::to_string(at.x()) + "," +
                              std::to_string(at.y()));
    }
    EXPECT_EQ(SelectedIndices(), c.selected);
    EXPECT_EQ(lv->SelCount(), static_cast<int>(c.selected.size()));
    EXPECT_EQ(lv->Selected(), c.selected.empty() ? nullptr : lv->Items()[c.selected.front()]);
    ASSERT_NE(lv->ItemFocused(), nullptr);
    EXPECT_EQ(lv->ItemFocused()->Index(), c.focused);
    EXPECT_EQ(downs, expectedDowns);
  }
}

TEST_F(ListViewTest, RightClickShowsThePopupMenuForTheClickedItem) {
  AddItems(3);
  auto* menu = new TPopupMenu(form);
  auto* open = new TMenuItem(form);
  open->SetCaption("Open");
  menu->Items()->Add(open);
  std::vector<std::string> seen;
  menu->OnPopup = [&](TObject*) {
    seen.push_back(lv->Selected() ? lv->Selected()->Caption() : "none");
    // Queued before the menu appears and run by the event loop once it is up. Closing it there
    // leaves no open popup to hold up the test or to catch the second click.
    QTimer::singleShot(0, [] {
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
  };
  lv->SetPopupMenu(menu);
  lv->Items()[0]->SetSelected(true);
  QTest::mouseClick(Viewport(), Qt::RightButton, {}, IconOf(lv->Items()[2]));
  QTest::mouseClick(Viewport(), Qt::RightButton, {}, QPoint(300, 300));
  // By the time OnPopup runs the selection has already followed the click: item 2 has replaced
  // item 0, and the click on empty space has cleared it.
  EXPECT_EQ(seen, (std::vector<std::string>{"item 2", "none"}));
}

TEST_F(ListViewTest, AHandlerThatThrowsIsReportedAndItsWorkDropped) {
  AddItems(2);
  TListItem* item = lv->Items()[0];
  // Drops reports recorded earlier, so that the count at the end covers this test alone.
  seams::TakeShownDialogs();
  bool throwing = true;
  auto boom = [&] {
    if (throwing) throw std::runtime_error("boom");
  };
  lv->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { boom(); };
  lv->OnDblClick = [&](TObject*) { boom(); };
  lv->OnEditing = [&](TObject*, TListItem*, bool&) { boom(); };
  lv->OnEdited = [&](TObject*, TListItem*, std::string&) { boom(); };

  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, IconOf(item));  // OnMouseDown
  QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, IconOf(item));  // OnMouseDown, OnDblClick
  QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, IconOf(item));
  QTest::keyClick(WidgetOf(lv), Qt::Key_F2);                          // OnEditing
  EXPECT_FALSE(lv->IsEditing()) << "an edit its handler did not allow";
  // OnEditing must let this edit through for OnEdited to be reached, so throwing is off while the
  // editor opens and on again before Enter.
  throwing = false;
  lv->EditCaption(item);
  ASSERT_TRUE(lv->IsEditing());
  throwing = true;
  QLineEdit* editor = Editor();
  QTest::keyClicks(editor, "renamed");
  QTest::keyClick(editor, Qt::Key_Return);  // OnEdited
  EXPECT_EQ(item->Caption(), "item 0");

  int reports = 0;
  for (const seams::DialogRecord& shown : seams::TakeShownDialogs()) {
    EXPECT_NE(shown.text.find("boom"), std::string::npos) << shown.text;
    ++reports;
  }
  // Two from OnMouseDown (the click and the double click) and one each from OnDblClick, OnEditing
  // and OnEdited.
  EXPECT_EQ(reports, 5);
}

TEST_F(ListViewTest, RubberBandSelectsTheItemsItTouches) {
  struct Case {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    std::vector<int> before;
    QPoint from, to;
    std::vector<int> selected;
  };
  // Cells start at x 0, 75 and 150, so a band reaching x 160 enters the third but not the fourth
  // at 225, and one reaching x 80 enters two. A band between y 200 and 190 stays below the row;
  // the plain press has still dropped item 5.
  const std::vector<Case> cases = {
      {"band over the first three", Qt::NoModifier, {5}, {5, 200}, {160, 10}, {0, 1, 2}},
      {"dragged back over nothing", Qt::NoModifier, {5}, {5, 200}, {5, 190}, {}},
      {"ctrl adds to the selection", Qt::ControlModifier, {5}, {5, 200}, {80, 10}, {0, 1, 5}},
  };
  AddItems(6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lv->ClearSelection();
    for (int i : c.before) lv->Items()[i]->SetSelected(true);
    QTest::mousePress(Viewport(), Qt::LeftButton, c.modifiers, c.from);
    // No case touches an item at the halfway point, which for the first is at y 105, under a row
    // ending at 75. The selection has to follow the second move as the band grows.
    QTest::mouseMove(Viewport(), (c.from + c.to) / 2);
    QTest::mouseMove(Viewport(), c.to);
    EXPECT_EQ(SelectedIndices(), c.selected) << "while the band is drawn";
    QTest::mouseRelease(Viewport(), Qt::LeftButton, c.modifiers, c.to);
    EXPECT_EQ(SelectedIndices(), c.selected);
  }
}

TEST_F(ListViewTest, AutomaticDragReportsAndOnlyHandlersMoveItems) {
  enum class End { Release, ReleaseOutside, Escape };
  struct Case {
    const char* name;
    TDragMode mode;
    bool accept;
    End end;
    std::vector<std::string> events;
    std::vector<Pos> positions;
    Qt::CursorShape cursor;  // while over the view
  };
  const std::vector<Case> cases = {
      {"accepted drop", dmAutomatic, true, End::Release,
       {"start", "over 300,200", "drop 300,200"}, {{300, 200}, {75, 0}}, Qt::DragMoveCursor},
      {"refused: no drop", dmAutomatic, false, End::Release,
       {"start", "over 300,200"}, {{0, 0}, {75, 0}}, Qt::ForbiddenCursor},
      {"released outside the view", dmAutomatic, true, End::ReleaseOutside,
       {"start", "over 300,200"}, {{0, 0}, {75, 0}}, Qt::DragMoveCursor},
      {"cancelled by Escape", dmAutomatic, true, End::Escape,
       {"start", "over 300,200"}, {{0, 0}, {75, 0}}, Qt::DragMoveCursor},
      {"manual mode does not drag", dmManual, true, End::Release, {}, {{0, 0}, {75, 0}}, Qt::ArrowCursor},
  };
  AddItems(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An accepted drop leaves the item at (300,200), so it goes back to the origin before the next
    // case.
    lv->Items()[0]->SetPosition(0, 0);
    log.clear();
    bool accept = c.accept;
    lv->DragMode = c.mode;
    lv->OnStartDrag = [&](TObject*, TDragObject*&) { log.push_back("start"); };
    lv->OnDragOver = [&](TObject* sender, TObject* source, int x, int y, TDragState state, bool& Accept) {
      EXPECT_EQ(sender, lv);
      EXPECT_EQ(source, lv);
      EXPECT_EQ(state, dsDragMove);
      EXPECT_FALSE(Accept);
      log.push_back("over " + std::to_string(x) + "," + std::to_string(y));
      Accept = accept;
    };
    lv->OnDragDrop = [&](TObject*, TObject*, int x, int y) {
      log.push_back("drop " + std::to_string(x) + "," + std::to_string(y));
      // The press that began the drag has selected item 0, so Selected() is the dragged item. The
      // view moves nothing itself: without this call the item would stay where it was.
      lv->Selected()->SetPosition(x, y);
    };
    const QPoint start = IconOf(lv->Items()[0]);
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(Viewport(), start + QPoint(1, 1));  // within the start distance
    QTest::mouseMove(Viewport(), QPoint(300, 200));
    EXPECT_EQ(Viewport()->cursor().shape(), c.cursor);
    EXPECT_EQ((Pos{lv->Items()[0]->Left(), lv->Items()[0]->Top()}), (Pos{0, 0})) << "moved before the drop";
    switch (c.end) {
      case End::Release:
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, QPoint(300, 200));
        break;
      case End::ReleaseOutside:
        // Leaving the view adds no further "over" to the log, and the release out there must not
        // count as a drop even though the last position inside was accepted.
        QTest::mouseMove(Viewport(), QPoint(-30, 200));
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, QPoint(-30, 200));
        break;
      case End::Escape:
        QTest::keyClick(WidgetOf(lv), Qt::Key_Escape);
        // The button is still down after Escape, so its release arrives over a spot that had
        // accepted the drag and must not drop.
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, QPoint(300, 200));
        break;
    }
    EXPECT_EQ(log, c.events);
    EXPECT_EQ(Positions(), c.positions);
    EXPECT_EQ(Viewport()->cursor().shape(), Qt::ArrowCursor);
  }
}

// Like a Win32 single-line edit, the caption editor keeps what is pasted up
// to its first line break; the text around the insertion stays.
TEST_F(ListViewTest, TheCaptionEditorHoldsOneLine) {
  const struct {
    const char* pasted;
    const char* caption;
  } cases[] = {
      {"X\nY", "itemX 0"}, {"X\r\nY", "itemX 0"}, {"\nY", "item 0"}, {"XY", "itemXY 0"},
  };
  AddItems(1);
  TListItem* item = lv->Items()[0];
  for (const auto& c : cases) {
    item->SetCaption("item 0");
    lv->EditCaption(item);
    QLineEdit* editor = Editor();
    ASSERT_NE(editor, nullptr);
    // Puts the cursor between "item" and " 0" and clears the selection the editor opens with;
    // otherwise the insertion would replace the whole caption. Pasting "X" and a line break then
    // gives "itemX 0", and a leading break inserts nothing.
    editor->setCursorPosition(4);
    editor->insert(QString::fromUtf8(c.pasted));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(item->Caption(), c.caption) << c.pasted;
  }
}

TEST_F(ListViewTest, CaptionEditing) {
  enum class Start { F2, EditCaption, SlowClick, DoubleClick };
  enum class Finish { Enter, Escape, FocusLoss, DeleteItem, None };
  struct Case {
    const char* name;
    Start start;
    Finish finish;
    bool readOnly = false;
    bool allow = true;
    std::string handlerText;  // what OnEdited puts in S; empty: leaves it
    std::vector<std::string> events;
    std::string caption;  // item 1's caption afterwards
  };
  const std::vector<Case> cases = {
      {"F2 and Enter", Start::F2, Finish::Enter, false, true, "",
       {"editing item 1", "edited item 1 -> renamed"}, "renamed"},
      {"Escape cancels silently", Start::F2, Finish::Escape, false, true, "", {"editing item 1"}, "item 1"},
      {"focus loss accepts", Start::F2, Finish::FocusLoss, false, true, "",
       {"editing item 1", "edited item 1 -> renamed"}, "renamed"},
      {"the handler decides the caption", Start::F2, Finish::Enter, false, true, "fixed",
       {"editing item 1", "edited item 1 -> renamed"}, "fixed"},
      {"refused by OnEditing", Start::F2, Finish::None, false, false, "", {"editing item 1"}, "item 1"},
      {"read only: no edit at all", Start::F2, Finish::None, true, true, "", {}, "item 1"},
      {"EditCaption", Start::EditCaption, Finish::Enter, false, true, "",
       {"editing item 1", "edited item 1 -> renamed"}, "renamed"},
      {"slow click on the caption", Start::SlowClick, Finish::Enter, false, true, "",
       {"editing item 1", "edited item 1 -> renamed"}, "renamed"},
      {"a double click opens instead", Start::DoubleClick, Finish::None, false, true, "", {"dblclick"}, "item 1"},
      {"deleting the item cancels", Start::F2, Finish::DeleteItem, false, true, "", {"editing item 1"}, ""},
  };
  QStyleHints* hints = QGuiApplication::styleHints();
  const int interval = hints->mouseDoubleClickInterval();
  // The slow click and the double click both wait for this interval, so 50 ms keeps the test
  // short. The setting applies to the whole application and is put back at the end.
  hints->setMouseDoubleClickInterval(50);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lv->Items().Clear();
    AddItems(3);
    TListItem* item = lv->Items()[1];
    lv->ReadOnly = c.readOnly;
    log.clear();
    lv->OnEditing = [&](TObject*, TListItem* it, bool& allow) {
      EXPECT_TRUE(allow);
      log.push_back("editing " + it->Caption());
      allow = c.allow;
    };
    lv->OnEdited = [&](TObject*, TListItem* it, std::string& s) {
      // The item still has its old caption while the handler runs, hence "edited item 1 ->
      // renamed". What the handler leaves in s becomes the caption afterwards.
      log.push_back("edited " + it->Caption() + " -> " + s);
      if (!c.handlerText.empty()) s = c.handlerText;
    };
    lv->OnDblClick = [&](TObject*) { log.push_back("dblclick"); };

    // Selects and focuses item 1 on its icon, which gives F2 an item to edit and makes the later
    // click on the caption a click on an item already selected.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, IconOf(item));
    switch (c.start) {
      case Start::F2:
        QTest::keyClick(WidgetOf(lv), Qt::Key_F2);
        break;
      case Start::EditCaption:
        lv->EditCaption(item);
        break;
      case Start::SlowClick:
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CaptionOf(item));
        // A single click on the caption might be the first half of a double click, so the edit may
        // start only after the interval has passed.
        EXPECT_FALSE(lv->IsEditing()) << "before the double-click time";
        EXPECT_TRUE(QTest::qWaitFor([&] { return lv->IsEditing(); }));
        break;
      case Start::DoubleClick:
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CaptionOf(item));
        QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, CaptionOf(item));
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, CaptionOf(item));
        // The first caption click has set up a pending edit that the double click must cancel.
        // Checking at once would pass even if it were still due, so the test waits beyond its
        // time.
        PassTheMomentASlowClickEdits();
        break;
    }
    const bool editing = c.finish != Finish::None;
    EXPECT_EQ(lv->IsEditing(), editing);
    QLineEdit* editor = Editor();
    ASSERT_EQ(editor != nullptr, editing);
    if (editor) {
      // The editor opens with the full caption selected, so typing replaces it and gives
      // "renamed", not "item 1renamed".
      EXPECT_EQ(editor->selectedText().toStdString(), "item 1");
      QTest::keyClicks(editor, "renamed");
    }
    switch (c.finish) {
      case Finish::Enter:
        QTest::keyClick(editor, Qt::Key_Return);
        break;
      case Finish::Escape:
        QTest::keyClick(editor, Qt::Key_Escape);
        break;
      case Finish::FocusLoss:
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(300, 300));
        break;
      case Finish::DeleteItem:
        lv->Items().Delete(1);
        break;
      case Finish::None:
        break;
    }
    Pump();
    EXPECT_FALSE(lv->IsEditing());
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(log, c.events);
    // After the deletion index 1 holds the former item 2, whose caption says nothing about the
    // edit.
    if (c.finish != Finish::DeleteItem) {
      EXPECT_EQ(lv->Items()[1]->Caption(), c.caption);
    }
  }
  hints->setMouseDoubleClickInterval(interval);
}

TEST_F(ListViewTest, DrawsWithTheImageListSetByMessage) {
  auto solid = [](QColor colour) {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(colour);
    return MakeImage(image);
  };
  auto* blue = new TImageList(form);
  blue->AddImage(solid(Qt::blue));
  auto* red = new TImageList(form);
  red->AddImage(solid(Qt::red));
  AddItems(2);
  lv->Items()[0]->SetImageIndex(0);
  lv->Items()[1]->SetImageIndex(0);
  lv->Items()[1]->SetSelected(true);
  // Renders the viewport afresh and reads the middle of the icon, so the colour shows which image
  // was drawn and whether a highlight lies over it.
  auto pixel = [&](int item) { return Viewport()->grab().toImage().pixelColor(IconOf(lv->Items()[item])); };

  HWND h = lv->Handle();
  EXPECT_EQ(SendMessageA(h, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(blue->Handle())), 0);
  EXPECT_EQ(lv->LargeImages(), blue);
  // The message answers with the handle of the list it replaces: 0 for the first call, blue's
  // handle for this one.
  EXPECT_EQ(SendMessageA(h, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(red->Handle())),
            reinterpret_cast<LRESULT>(blue->Handle()));
  Pump();
  EXPECT_EQ(pixel(0), QColor(Qt::red));
  EXPECT_NE(pixel(1), QColor(Qt::red)) << "a selected item is highlighted";

  // A change of the list shows without touching the view.
  red->Clear();
  // The green image takes index 0 in the emptied list, so the items' image index still fits and
  // they should now draw green.
  red->AddImage(solid(Qt::green));
  Pump();
  EXPECT_EQ(pixel(0), QColor(Qt::green));

  // The view forgets a list that is destroyed.
  delete red;
  EXPECT_EQ(lv->LargeImages(), nullptr);
  EXPECT_EQ(pixel(0), Viewport()->palette().color(QPalette::Base));
}

// The scroll ranges reach an item outside the viewport however far out it
// lies: a position read from a data file may be anywhere in int's range,
// and the view is drawn with it.
TEST_F(ListViewTest, ScrollBarsReachItemsOutsideTheViewport) {
  auto* area = static_cast<QAbstractScrollArea*>(WidgetOf(lv));
  // How far a scroll bar reaches: "none", "after" (beyond the viewport),
  // "far after" or "far before" (over a million pixels out).
  auto reach = [](const QScrollBar* bar) -> std::string {
    // The lower end is tested first, so an item far to the left or above is reported as such
    // whatever the maximum is.
    if (bar->minimum() < -1000000) return "far before";
    if (bar->maximum() > 1000000) return "far after";
    return bar->maximum() > 0 ? "after" : "none";
  };
  struct Case {
    Pos at;
    std::string horizontal, vertical;
  };
  // The position 2147483600 is 47 short of INT_MAX, so an edge 75 pixels further down no longer
  // fits in an int. Those cases fail if a range is worked out in plain int arithmetic.
  const Case cases[] = {
      {{0, 0}, "none", "none"},
      {{100, 2000}, "none", "after"},
      {{100, 2147483600}, "none", "far after"},
      {{INT_MAX, 0}, "far after", "none"},
      {{INT_MIN, INT_MIN}, "far before", "far before"},
  };
  AddItems(1);
  for (const Case& c : cases) {
    lv->Items()[0]->SetPosition(c.at.x, c.at.y);
    Pump();
    // Forces a paint with the item at its extreme position, so the drawing code has to cope with
    // it as well as the scroll ranges.
    Viewport()->grab();
    EXPECT_EQ(Positions(), std::vector<Pos>{c.at}) << "the item keeps its own position";
    EXPECT_EQ(reach(area->horizontalScrollBar()), c.horizontal) << c.at.x << "," << c.at.y;
    EXPECT_EQ(reach(area->verticalScrollBar()), c.vertical) << c.at.x << "," << c.at.y;
  }
}

}  // namespace
