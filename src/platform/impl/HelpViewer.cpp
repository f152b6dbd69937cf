// The help viewer.
//
// Copies of the original: the help command opens the named file at its
// contents in a window of its own, apart from the program's window. The
// Windows help format itself is not read: a help file here is an HTML page
// (recognised by its markup) or plain text, in UTF-8.
#include "HelpViewer.h"

#include <QPointer>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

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
  }
  gViewer->setWindowTitle(QString::fromUtf8("ヘルプ - ") + qs(file).section('/', -1));
  gViewer->setSearchPaths({qs(file).section('/', 0, -2)});
  if (Qt::mightBeRichText(text)) {
    gViewer->setHtml(text);
  } else {
    gViewer->setPlainText(text);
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
