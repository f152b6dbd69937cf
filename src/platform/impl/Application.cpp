#include <QApplication>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <QWindow>

#include "ControlWidgets.h"
#include "DialogHost.h"
#include "FormEvents.h"
#include "Forms.h"
#include "HelpViewer.h"
#include "InstanceChannel.h"
#include "LaunchContext.h"
#include "PictureCache.h"
#include "QtText.h"
#include "QuietTimer.h"
#include "RegularFiles.h"
#include "SeamState.h"
#include "SessionEnd.h"
#include "Style.h"
#include "SysUtils.h"

TApplication* Application = new TApplication;
TScreen* Screen = new TScreen;

void TScreen::SetCursor(TCursor cursor) {
  if (cursor == cursor_) return;
  const bool hadOverride = cursor_ != crDefault;
  cursor_ = cursor;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  if (hadOverride) QApplication::restoreOverrideCursor();
  if (cursor != crDefault) QApplication::setOverrideCursor(ToQCursor(cursor));
}

namespace {

// The whole interface is Japanese, whatever the session's language: Qt's
// own texts (the file boxes, the message boxes' buttons, the text boxes'
// menu) are shown in Japanese too, from Qt's own translations where they
// are installed. Once per process.
void InstallQtTranslations() {
  static QTranslator* installed = nullptr;
  if (installed) return;
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return;
  }
  QCoreApplication::installTranslator(translator);
  installed = translator;
}

int gArgc = 1;
char gArg0[] = "Pelomira";
char* gArgv[] = {gArg0, nullptr};
}  // namespace

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() = default;

void TApplication::Initialize() {
  launching::KeepFromStartingASessionBus();
  if (!QApplication::instance()) new QApplication(gArgc, gArgv);
  // Dialogs close, forms hide: only the main form's close ends the loop.
  QApplication::setQuitOnLastWindowClosed(false);
  InstallFontSubstitutes();
  ChooseJapaneseUiFont();
  InstallQtTranslations();
  session::InstallEndHandlers();
  instance_channel::Watch();
}

std::string TApplication::ExeName() const {
  std::string real = QCoreApplication::instance() ? ss(QCoreApplication::applicationFilePath()) : "Pelomira";
  const std::string& dir = seams::Current().programFileDir;
  if (dir.empty()) return real;
  return IncludeTrailingPathDelimiter(dir) + ExtractFileName(real);
}

void TApplication::FormCreated(TForm* form) {
  if (!mainForm_) mainForm_ = form;
  struct CreationScope {
    bool& flag;
    explicit CreationScope(bool& f, bool on) : flag(f) { flag = on; }
    ~CreationScope() { flag = false; }
  } scope(creatingMainForm_, form == mainForm_);
  FormEvents::DoCreate(form);
}

void TApplication::Run() {
  if (mainForm_ && !terminated_) {
    mainForm_->Show();
    if (!terminated_) QApplication::exec();
  }
  // After the close has written the data files: the pictures decoded in
  // this run are kept for the next, when there are new ones.
  picture_cache::Save();
}

void TApplication::ShowMainFormForBox() {
  if (!creatingMainForm_ || !mainForm_ || terminated_ || mainForm_->Visible() || !ControlWidgets::Of(mainForm_)) return;
  mainForm_->Show();
  QWindow* window = ControlWidgets::Of(mainForm_)->windowHandle();
  if (!window || window->isExposed()) return;
  // The loop ends at the window's exposure, or after a while when the window
  // manager does not map it: the box must come either way.
  QEventLoop loop;
  struct ExposureWatch : QObject {
    QWindow* window;
    QEventLoop* loop;
    ExposureWatch(QWindow* w, QEventLoop* l) : window(w), loop(l) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Expose && window->isExposed()) loop->quit();
      return false;
    }
  } watch(window, &loop);
  window->installEventFilter(&watch);
  QTimer::singleShot(3000, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  window->removeEventFilter(&watch);
}

void TApplication::Terminate() {
  terminated_ = true;
  QCoreApplication::exit(0);
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(); }

void TApplication::Minimize() {
  if (mainForm_ && ControlWidgets::Of(mainForm_)) ControlWidgets::Of(mainForm_)->showMinimized();
}

void TApplication::Restore() {
  if (!mainForm_ || !ControlWidgets::Of(mainForm_)) return;
  QWidget* w = ControlWidgets::Of(mainForm_);
  if (w->isMinimized() || !w->isVisible()) {
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
  }
}

bool TApplication::HelpCommand(UINT command, LPARAM) {
  if (command == HELP_QUIT) {
    help::Close();
    return true;
  }
  // A pipe or device in the help file's place is no help file: reading it
  // could wait forever.
  if (!files::IsRegularFile(HelpFile)) {
    MessageBox("ヘルプファイルが見つかりません。\n" + HelpFile, Title, MB_OK | MB_ICONERROR);
    return false;
  }
  if (dialogs::Intercept({"help", Title, "", HelpFile}, false)) return true;
  return help::ShowContents(HelpFile);
}

void TApplication::HandleException(const std::exception& e) {
  std::string text = e.what();
  if (!text.empty() && text.back() != '.') text += '.';
  MessageBox(text, Title, MB_OK | MB_ICONERROR);
}

void TApplication::ShowException(const std::exception& e) { HandleException(e); }

void TApplication::Guard(const std::function<void()>& handler) {
  const quiet::HandlerScope atWork;
  try {
    handler();
  } catch (const std::exception& e) {
    HandleException(e);
  } catch (...) {
    HandleException(Exception("An unknown error occurred"));
  }
}
