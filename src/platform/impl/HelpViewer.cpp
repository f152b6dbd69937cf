// The help viewer.
//
// Copies of the original: the help command opens the named file at its
// contents in a window of its own, apart from the program's window. The
// Windows help format itself is not read: a help file here is an HTML page
// (recognised by its markup) or plain text, in UTF-8. Where the global hot
// key could not be had in this session, a line above the document says so:
// the help tells of Shift+F10, which would do nothing here. Escape and
// Ctrl+W close the window, as they close a help window elsewhere.
#include "HelpViewer.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QTextBlockFormat>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include "HotKey.h"
#include "QtText.h"
#include "RegularFiles.h"

namespace {
QPointer<QTextBrowser> gViewer;
}

namespace help {

bool ShowContents(const std::string& file) {
  std::string bytes;
  if (!files::ReadRegularFile(file, bytes)) return false;
  QString text = QString::fromStdString(bytes);
  if (!gViewer) {
    gViewer = new QTextBrowser;
    gViewer->setAttribute(Qt::WA_DeleteOnClose);
    gViewer->setOpenExternalLinks(true);
    gViewer->resize(640, 480);
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
      auto* shortcut = new QShortcut(keys, gViewer);
      QObject::connect(shortcut, &QShortcut::activated, gViewer.data(), &QWidget::close);
    }
  }
  gViewer->setWindowTitle(QString::fromUtf8("ヘルプ - ") + qs(file).section('/', -1));
  gViewer->setSearchPaths({qs(file).section('/', 0, -2)});
  if (Qt::mightBeRichText(text)) {
    gViewer->setHtml(text);
  } else {
    gViewer->setPlainText(text);
  }
  if (hotkey::UnavailableInThisSession()) {
    QTextCursor top(gViewer->document());
    top.insertText(QString::fromUtf8("このセッションではグローバルホットキー (Shift+F10) を使えません。"));
    top.insertBlock();
  }
  gViewer->show();
  gViewer->raise();
  gViewer->activateWindow();
  return true;
}

void Close() {
  if (gViewer) gViewer->close();
}

}  // namespace help
