// Qt's own boxes speak the program's language: their texts come from Qt's
// Japanese translations, in a proportional Japanese face, whatever the
// session's language.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Texts(const QList<QAction*>& actions) {
  std::vector<std::string> out;
  for (QAction* a : actions)
    if (!a->isSeparator()) out.push_back(a->text().section('\t', 0, 0).toStdString());  // without the shortcut
  return out;
}

TEST(JapaneseUi, QtsOwnBoxesAreInJapanese) {
  QLineEdit edit;
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  const std::vector<std::string> english = {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"};
  const std::vector<std::string> shown = Texts(menu->actions());
  ASSERT_EQ(shown.size(), english.size());
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_NE(shown[i], english[i]) << "the text box's menu";
  EXPECT_EQ(shown[0], "元に戻す(&U)");

  QFileDialog files(nullptr, "開く");
  files.setOptions(QFileDialog::DontUseNativeDialog);
  auto* lookIn = files.findChild<QLabel*>("lookInLabel");
  ASSERT_NE(lookIn, nullptr);
  EXPECT_NE(lookIn->text().toStdString(), "Look &in:");

  QMessageBox box(QMessageBox::Question, "Pelomira", "?", QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text().toStdString(), "キャンセル");
}

// The interface's face is a proportional one with Latin glyphs of its own:
// Latin text in a box is not set in fixed widths.
TEST(JapaneseUi, TheInterfaceFaceIsAProportionalJapaneseGothic) {
  const QFont font = QApplication::font();
  const std::string family = QFontInfo(font).family().toStdString();
  const std::vector<std::string> proportional = {"IPAPGothic", "IPAexGothic", "Noto Sans CJK JP", "VL PGothic",
                                                 "TakaoPGothic"};
  EXPECT_NE(std::find(proportional.begin(), proportional.end(), family), proportional.end()) << family;
  const QFontMetrics metrics(font);
  EXPECT_LT(metrics.horizontalAdvance('i'), metrics.horizontalAdvance('W'));
}

}  // namespace
