/*
 * Drives the editing of icons in the main window, from changing a picture, renaming and deleting
 * to dragging and editing a caption in place. A test fills a view with rows, selects some, scripts
 * the answer of the dialog to come and then clicks the command or sends the key; the answer has to
 * be scripted before the command that asks for it. Afterwards it compares the dialogs shown, the
 * rows and KeyGuard, which tells what the next key release will do. A row keeps its place and
 * image index twice, as properties and as sub item text, so the tests look at both. Some case
 * tables run on one set of rows or folders, where a case builds on those before it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include "IconFixtures.h"
#include "MainWindowFixture.h"
#include "SysUtils.h"
#include "Widgets.h"

namespace {

using seams::DialogAnswer;

// Sub items are, from 0: the path, the icon path, left, top and the image index. The helpers below
// write and read them in that order.
class EditingTest : public MainWindowTest {
 protected:
  // Rows a, b, c at x = 10, 50, 90 and y = 20, with consistent sub items.
  void ThreeRows(TListView* view) {
    const char* names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
      TListItem* row = view->Items().Add();
      row->SetCaption(names[i]);
      row->SetPosition(10 + 40 * i, 20);
      // Left is read back from the row, so the text agrees with the position. Row b becomes "/b",
      // "0", "50", "20", "0".
      row->SetSubItemsText("/" + std::string(names[i]) + "\r\n0\r\n" + IntToStr(row->Left()) + "\r\n20\r\n0");
    }
  }
  // Clears first, so that exactly the given rows are selected afterwards; the indexes must exist
  // in the view.
  void Select(TListView* view, std::initializer_list<int> rows) {
    view->ClearSelection();
    for (int i : rows) view->Items()[i]->SetSelected(true);
  }
  // Writes each row as left,top from its position, then "=" and the same two from its sub items,
  // with a space after each row. A row moved without its text being stored would show as
  // "40,20=90,20 ".
  std::string Xs(TListView* view) {
    std::string out;
    for (int i = 0; i < view->Items().Count(); ++i) {
      TListItem* row = view->Items()[i];
      out += IntToStr(row->Left()) + "," + IntToStr(row->Top()) + "=" + row->SubItems()[2] + "," +
             row->SubItems()[3] + " ";
    }
    return out;
  }
  // Calls the view's drag handlers directly in the order start, over, drop. The coordinates passed
  // to them are 0, so the way moved can come only from the cursor, which is set before the start
  // and again before the drag goes over the view. A refused drag ends this helper before the drop,
  // but not the test that called it.
  void Drag(TListView* view, POINT from, POINT to) {
    seams::SetCursorPos(from);
    TDragObject* none = nullptr;
    view->OnStartDrag(view, none);
    seams::SetCursorPos(to);
    bool accept = false;
    view->OnDragOver(view, view, 0, 0, dsDragMove, accept);
    ASSERT_TRUE(accept);
    view->OnDragDrop(view, view, 0, 0);
  }
};

// The Delete key must give the same message as the menu command, so the last text is expected
// twice. After these messages the guard still lets the next key release act.
TEST_F(EditingTest, CommandsThatNeedASelectionSaySo) {
  form->IconChange->Click();
  form->Edit1->Click();
  form->IconDel->Click();
  KeyUp(VK_DELETE);
  EXPECT_EQ(Dialogs(), (std::vector<std::string>{"message|イメチェンするアイコンを選択して下さい。",
                                                  "message|名前を変更するアイコンを選択して下さい。",
                                                  "message|削除するアイコンを選択して下さい。",
                                                  "message|削除するアイコンを選択して下さい。"}));
  EXPECT_EQ(KeyGuard, TKeyGuard::KeyUpActs);
}

// Every file chosen adds one image, even where the icon path becomes "1" instead of the file's
// name. The cases share row b: after three files there are 3 images and b has index 2, and the
// cancelled case must leave count, index and path just so.
TEST_F(EditingTest, IconChangeAppendsTheNewImageToTheFirstSelectedRow) {
  ThreeRows(form->ListView1);
  Select(form->ListView1, {1, 2});
  WriteFile(dir + "green.bmp", BmpBytes(32, 32, 0x00FF00));
  WriteFile(dir + "big.bmp", BmpBytes(64, 64, 0x00FF00));
  struct Case {
    std::string file;  // empty: cancelled
    std::string iconPath;
  };
  const Case cases[] = {
      {dir + "green.bmp", dir + "green.bmp"},
      {dir + "big.bmp", "1"},
      {dir + "green.bmp\rmore", "1"},  // the bitmap step reads the whole name
      {"", "1"},
  };
  int images = 0;
  for (const auto& c : cases) {
    seams::ScriptAnswer(c.file.empty() ? DialogAnswer::Cancel() : DialogAnswer::Chosen({c.file}));
    form->IconChange->Click();
    if (!c.file.empty()) ++images;
    std::vector<seams::DialogRecord> shown = seams::TakeShownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "アイコンの変更");
    EXPECT_EQ(shown[0].text, dir) << "the dialog starts in the program's folder";
    TListItem* b = form->ListView1->Items()[1];
    EXPECT_EQ(b->SubItems()[1], c.iconPath) << c.file;
    EXPECT_EQ(form->PageImages[0]->Count(), images);
    EXPECT_EQ(b->ImageIndex(), images - 1);
    EXPECT_EQ(b->SubItems()[4], IntToStr(images - 1));
    EXPECT_EQ(b->Caption(), "b");
    EXPECT_EQ(form->ListView1->Items()[2]->SubItems()[1], "0") << "only the first selected row changes";
    EXPECT_EQ(KeyGuard, TKeyGuard::SwallowNextKeyUp);
  }
}

// The chooser offers the Windows files and the pictures of this desktop,
// and starts where the user's pictures are unless the copy keeps its data
// beside itself. A chosen PNG becomes the icon.
TEST_F(EditingTest, ThePictureChooserOffersLinuxPicturesAndStartsInAUsefulFolder) {
  // The folders made by the cases stay until the end, so each later case also proves which folder
  // wins: the data home's icons over .icons, that over the pictures folder, and that over the
  // plain home. In another order the expected folders would no longer fit.
  ThreeRows(form->ListView1);
  Select(form->ListView1, {0});
  const std::string home = IncludeTrailingPathDelimiter(getenv("HOME"));
  const std::string dataIcons = UserDataDir() + "icons/";
  const std::string config = IncludeTrailingPathDelimiter(getenv("XDG_CONFIG_HOME"));
  const std::string pictures = home + "画像/";
  const std::string programDir = ProgramDir;
  WriteFile(dir + "green.png", Png(32, 32, kGreen));
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string dataFolder;  // where the start put the data files
    std::string opensIn;
  };
  const Case cases[] = {
      {"a copy with its data beside it", [] {}, programDir, dir},
      {"installed, no folders of pictures", [] {}, UserDataDir() + "pelomira/", home},
      {"installed, a pictures folder", [&] {
         QDir().mkpath(QString::fromStdString(pictures));
         WriteFile(config + "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/画像\"\n");
       }, UserDataDir() + "pelomira/", pictures},
      {"installed, the old icons folder", [&] { QDir().mkpath(QString::fromStdString(home + ".icons")); },
       UserDataDir() + "pelomira/", home + ".icons/"},
      {"installed, the icons folder of the data home", [&] { QDir().mkpath(QString::fromStdString(dataIcons)); },
       UserDataDir() + "pelomira/", dataIcons},
  };
  for (const Case& c : cases) {
    c.arrange();
    ProgramDir = c.dataFolder;
    DialogAnswer answer;
    answer.files = {dir + "green.png"};
    seams::ScriptAnswer(answer);
    form->IconChange->Click();
    std::vector<seams::DialogRecord> shown = seams::TakeShownDialogs();
    ASSERT_EQ(shown.size(), 1u) << c.what;
    EXPECT_EQ(shown[0].prompt,
              "*.ico|*.ico|*.bmp|*.bmp|*.exe|*.exe|*.dll|*.dll|*.png|*.png|*.svg|*.svg|*.xpm|*.xpm|"
              "*.desktop|*.desktop")
        << c.what;
    // The index counts name and pattern pairs from 1: ico, bmp, exe, dll, then png as the fifth.
    EXPECT_EQ(form->OpenDialog2->FilterIndex, 5) << c.what << ": PNG pictures are offered first";
    EXPECT_EQ(shown[0].text, c.opensIn) << c.what;
    EXPECT_EQ(form->ListView1->Items()[0]->SubItems()[1], dir + "green.png") << c.what;
  }
  ProgramDir = programDir;
  QDir(QString::fromStdString(dataIcons)).removeRecursively();
  QDir(QString::fromStdString(home + ".icons")).removeRecursively();
  QDir(QString::fromStdString(pictures)).removeRecursively();
  unlink((config + "user-dirs.dirs").c_str());
}

// Two rows are selected at first, and the typed name goes to row 0. The cancelled query carries a
// text too, which must not reach the row. The last one is confirmed with nothing typed, and that
// does set an empty name on row 2.
TEST_F(EditingTest, RenameAsksWithAnEmptyFieldAndCancelKeepsTheName) {
  ThreeRows(form->ListView1);
  Select(form->ListView1, {0, 2});
  seams::ScriptAnswer(DialogAnswer::Typed("新しい名前"));
  form->Edit1->Click();
  seams::ScriptAnswer({.ok = false, .result = IDCANCEL, .text = "ignored"});
  form->Edit1->Click();
  seams::ScriptAnswer(DialogAnswer::Ok());
  Select(form->ListView1, {2});
  form->Edit1->Click();
  std::vector<seams::DialogRecord> shown = seams::TakeShownDialogs();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].kind, "inputquery");
  EXPECT_EQ(shown[0].caption, "登録名を入力");
  EXPECT_EQ(shown[0].prompt, "吹き出しメニューに表示される名前を入力して下さい。");
  // The field starts empty and does not offer the current name.
  EXPECT_EQ(shown[0].text, "");
  EXPECT_EQ(form->ListView1->Items()[0]->Caption(), "新しい名前");
  EXPECT_EQ(form->ListView1->Items()[2]->Caption(), "");
  EXPECT_EQ(KeyGuard, TKeyGuard::SwallowNextKeyUp);
}

// The same selection is used twice: a cancel from the menu command leaves all three rows, then OK
// after the Delete key removes a and c together.
TEST_F(EditingTest, DeletionAsksFirstAndRemovesEverySelectedRow) {
  ThreeRows(form->ListView1);
  Select(form->ListView1, {0, 2});
  seams::ScriptAnswer(DialogAnswer::Cancel());
  form->IconDel->Click();
  EXPECT_EQ(ViewCaptions(), (std::vector<std::string>{"a", "b", "c"}));
  seams::ScriptAnswer(DialogAnswer::Ok());
  KeyUp(VK_DELETE);
  EXPECT_EQ(ViewCaptions(), std::vector<std::string>{"b"});
  std::vector<seams::DialogRecord> shown = seams::TakeShownDialogs();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "本当に削除してよろしいですね？");
  EXPECT_EQ(shown[0].caption, "最後の確認");
  EXPECT_EQ(shown[0].flags, 0x31u);
}

// After a delete the keyboard goes on where the deleted icons were: the icon
// that followed the first of them is selected and focused, or the last one
// when they ended the page.
TEST_F(EditingTest, AfterADeleteTheNextIconIsMarked) {
  struct Case {
    std::vector<int> selected;
    std::vector<std::string> left;
    std::string marked;  // empty: no icon is left
  };
  // The mark falls on the index of the first deleted row, or on the last row left if that index is
  // past the end. With 0 and 2 deleted, index 0 is now b; with 1 and 2 deleted, index 1 is gone
  // and a is marked.
  const Case cases[] = {
      {{0}, {"b", "c"}, "b"},
      {{1}, {"a", "c"}, "c"},
      {{0, 2}, {"b"}, "b"},
      {{2}, {"a", "b"}, "b"},
      {{1, 2}, {"a"}, "a"},
      {{0, 1, 2}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marked);
    form->ListView1->Items().Clear();
    ThreeRows(form->ListView1);
    form->ListView1->ClearSelection();
    for (int i : c.selected) form->ListView1->Items()[i]->SetSelected(true);
    // The selected lists are in rising order, so front is the first row to be deleted.
    form->ListView1->Items()[c.selected.front()]->SetFocused(true);
    seams::ScriptAnswer(DialogAnswer::Ok());
    form->IconDel->Click();
    Dialogs();
    EXPECT_EQ(ViewCaptions(), c.left);
    TListItem* focused = form->ListView1->ItemFocused();
    EXPECT_EQ(focused ? focused->Caption() : "", c.marked);
    EXPECT_EQ(form->ListView1->SelCount(), c.marked.empty() ? 0 : 1);
    EXPECT_TRUE(!focused || focused->Selected());
  }
}

// No answer is scripted, because the refusal comes before any question: the message is the only
// dialog, and all three rows stay.
TEST_F(EditingTest, DeletionOnTheDesktopIconPageIsRefused) {
  form->CreatePageSlot(1);
  form->TabControl1->Tabs().Add(DesktopPageCaption);
  form->TabControl1->SetTabIndex(1);
  ThreeRows(form->ListView1);
  Select(form->ListView1, {0});
  form->IconDel->Click();
  EXPECT_EQ(Dialogs(), std::vector<std::string>{"message|このページのアイコン削除は出来ません"});
  EXPECT_EQ(form->ListView1->Items().Count(), 3);
}

TEST_F(EditingTest, DragsMoveTheSelectionByTheCursorsWay) {
  struct Case {
    TListView* view;
    int dx;
    std::string result;
  };
  // In ListView1 the whole selection stops when its leftmost icon reaches 0: for -30, a goes from
  // 10 to 0 and c from 50 to 40, both by 10, so their distance is kept. ListView2 has no such stop
  // and a ends at -20. Row b is not selected and stays at 50 throughout.
  const Case cases[] = {
      {form->ListView1, -30, "0,20=0,20 50,20=50,20 40,20=40,20 "},
      {form->ListView1, -5, "5,20=5,20 50,20=50,20 45,20=45,20 "},
      {form->ListView1, 0, "10,20=10,20 50,20=50,20 50,20=50,20 "},
      {form->ListView2, -30, "-20,20=-20,20 50,20=50,20 20,20=20,20 "},
  };
  for (const auto& c : cases) {
    c.view->Items().Clear();
    ThreeRows(c.view);
    // Puts c on the same place as the unselected b, so the result shows that selection and not
    // position decides what moves. ThreeRows wrote 90 into its sub item, and even a drag by 0 must
    // end with 50 there.
    c.view->Items()[2]->SetLeft(50);
    Select(c.view, {0, 2});
    Drag(c.view, POINT{300, 300}, POINT{300 + c.dx, 300});
    EXPECT_EQ(Xs(c.view), c.result) << c.view->Tag << " " << c.dx;
  }
}

// Here the view itself has to turn mouse events into a drag, unlike in Drag. The cursor goes from
// 500,500 to 540,520, so b moves from 50,20 to 90,40 while a and c stay.
TEST_F(EditingTest, ARealDragInTheViewMovesTheSelectedIcon) {
  form->Show();
  ThreeRows(form->ListView1);
  Select(form->ListView1, {1});
  QWidget* viewport = WidgetOf(form->ListView1)->findChild<QWidget*>("qt_scrollarea_viewport");
  ASSERT_NE(viewport, nullptr);
  // A point inside b's box, half its width from the left edge and 16 below its top.
  const QPoint grab(50 + TListView::ItemBoxWidth / 2, 20 + 16);
  seams::SetCursorPos(POINT{500, 500});
  QTest::mousePress(viewport, Qt::LeftButton, {}, grab);
  // Moves in steps of 10,5 with the left button held, since a press and a release alone would be a
  // click.
  for (int step = 1; step <= 4; ++step) {
    QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(10 * step, 5 * step)), viewport->mapToGlobal(grab),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
  }
  seams::SetCursorPos(POINT{540, 520});
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, grab + QPoint(40, 20));
  EXPECT_EQ(Xs(form->ListView1), "10,20=10,20 90,40=90,40 90,20=90,20 ");
}

TEST_F(EditingTest, InPlaceEditingGuardsTheKeysAndACancelReleasesThem) {
  form->Show();
  ThreeRows(form->ListView1);
  Select(form->ListView1, {0});
  QWidget* view = WidgetOf(form->ListView1);
  view->setFocus();
  form->ListView1->EditCaption(form->ListView1->Items()[0]);
  EXPECT_EQ(KeyGuard, TKeyGuard::KeyUpsIgnored);
  QLineEdit* editor = view->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  QTest::keyPress(editor, Qt::Key_Escape);
  EXPECT_EQ(KeyGuard, TKeyGuard::SwallowNextKeyUp);
  EXPECT_EQ(form->ListView1->Items()[0]->Caption(), "a");
  // The press has closed the editor, so its release arrives at the view, where Escape would
  // otherwise minimise the window. Swallowing that one release sets the guard back to KeyUpActs.
  QTest::keyRelease(view, Qt::Key_Escape);
  EXPECT_FALSE(WidgetOf(form)->isMinimized()) << "the Escape that cancelled is swallowed";
  EXPECT_EQ(KeyGuard, TKeyGuard::KeyUpActs);

  form->ListView1->EditCaption(form->ListView1->Items()[0]);
  editor = nullptr;
  // The cancelled editor may still be a child of the view, so only a visible one is taken as the
  // new editor.
  for (QLineEdit* e : view->findChildren<QLineEdit*>())
    if (e->isVisible()) editor = e;
  ASSERT_NE(editor, nullptr);
  editor->setText("renamed");
  QTest::keyPress(editor, Qt::Key_Return);
  EXPECT_EQ(form->ListView1->Items()[0]->Caption(), "renamed");
  EXPECT_EQ(KeyGuard, TKeyGuard::SwallowNextKeyUp);
}

TEST_F(EditingTest, ThePopupEnablesAlignmentBySelectionCount) {
  for (int i = 0; i < 4; ++i) form->ListView1->Items().Add();
  struct Case {
    std::initializer_list<int> selected;
    bool fixed, even;
  };
  // The order matters. Fixed needs two or more selected icons and even needs three or more, but a
  // single icon leaves even as the popup before it did: true here because three were selected just
  // before. Two icons then turn it off again.
  const Case cases[] = {
      {{}, false, false}, {{0, 1, 2}, true, true}, {{0}, false, true},  // one after three keeps the inner state
      {{0, 1}, true, false}, {{0, 1, 2, 3}, true, true},
  };
  for (const auto& c : cases) {
    Select(form->ListView1, c.selected);
    form->PopupMenu1Popup(form->PopupMenu1);
    EXPECT_EQ(form->fixed->Enabled(), c.fixed) << c.selected.size();
    EXPECT_EQ(form->LR_Even->Enabled(), c.even) << c.selected.size();
    EXPECT_EQ(form->UD_Even->Enabled(), c.even) << c.selected.size();
  }
}

}  // namespace
