// The help document that "Help (&H)" opens: the build puts it where the
// program looks (Pelomira.hlp beside the program file), the viewer takes it
// as HTML, it names every command of the main menu, and every picture it
// shows is there beside it.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include "MainWindowFixture.h"

namespace {

using HelpDocumentTest = MainWindowTest;

TEST_F(HelpDocumentTest, TheBuiltHelpFileNamesEveryMenuAndHasItsPictures) {
  const QString file = QString::fromUtf8(PELOMIRA_HELP_FILE);
  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << PELOMIRA_HELP_FILE;
  const QString html = QString::fromUtf8(in.readAll());
  ASSERT_TRUE(Qt::mightBeRichText(html)) << "the viewer would show the markup as plain text";

  QTextDocument document;
  document.setHtml(html);
  const QString text = document.toPlainText();
  TMenuItem* menu = form->MainMenu1->Items();
  ASSERT_GT(menu->Count(), 0);
  for (int i = 0; i < menu->Count(); ++i) {
    const std::string& caption = menu->Items(i)->Caption();
    EXPECT_TRUE(text.contains(QString::fromStdString(caption))) << caption;
  }

  QStringList pictures;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      if (format.isImageFormat()) pictures << format.toImageFormat().name();
    }
  }
  EXPECT_FALSE(pictures.isEmpty());
  const QString folder = QFileInfo(file).absolutePath();
  for (const QString& picture : pictures)
    EXPECT_TRUE(QFileInfo(folder + "/" + picture).isFile()) << picture.toStdString();
}

}  // namespace
