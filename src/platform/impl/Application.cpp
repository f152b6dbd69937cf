#include <QApplication>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <QWindow>

#include "AppIcon.h"
#include "Autostart.h"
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
#include "SessionEnd.h"
#include "Style.h"
#include "SysUtils.h"
#include "TerminalTexts.h"
#include "World.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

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

// While Qt connects to the display, its messages wait here. A platform that
// cannot connect ends in a fatal message, which would abort the process with
// a core and a page of plugin advice: it ends with one line saying which
// display is missing, and exit code 1, as the start of any other program
// that has no display does. Once connected, the messages go out as Qt
// would have written them.
class DisplayConnectionScope {
 public:
  DisplayConnectionScope() { previous_ = qInstallMessageHandler(&DisplayConnectionScope::Hold); }
  ~DisplayConnectionScope() {
    qInstallMessageHandler(previous_);
    for (const Held& held : held_) {
      const QMessageLogContext context(held.file.isEmpty() ? nullptr : held.file.constData(), held.line,
                                       held.function.isEmpty() ? nullptr : held.function.constData(),
                                       held.category.isEmpty() ? nullptr : held.category.constData());
      Forward(held.type, context, held.text);
    }
    held_.clear();
  }

 private:
  struct Held {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
  };
  static void Forward(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (previous_) {
      previous_(type, context, text);
    } else {
      const QByteArray bytes = text.toLocal8Bit() + '\n';
      std::fwrite(bytes.constData(), 1, bytes.size(), stderr);
    }
  }
  static void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg && !text.contains("platform plugin could be initialized")) {
      // Some other failure (a platform plugin that is not there at all, for
      // one): everything Qt said goes out, and Qt ends the process as it
      // would have.
      qInstallMessageHandler(previous_);
      for (const Held& held : held_) Forward(held.type, QMessageLogContext(), held.text);
      held_.clear();
      Forward(type, context, text);
      return;
    }
    if (type == QtFatalMsg) {
      auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
      };
      const std::string line = terminal::NoDisplayLine(terminal::ProgramName(), variable("DISPLAY"),
                                                       variable("WAYLAND_DISPLAY"), terminal::MessagesLocale());
      std::fwrite(line.data(), 1, line.size(), stderr);
      std::fflush(stderr);
      std::_Exit(1);
    }
    held_.push_back({type, context.file, context.function, context.category, context.line, text});
  }
  static inline QtMessageHandler previous_ = nullptr;
  static inline std::vector<Held> held_;
};

int gArgc = 1;
char gArg0[] = "Pelomira";
char* gArgv[] = {gArg0, nullptr};
}  // namespace

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() = default;

void TApplication::Initialize() {
  launching::KeepFromStartingASessionBus();
  if (!QApplication::instance()) {
    const DisplayConnectionScope connecting;
    new QApplication(gArgc, gArgv);
  }
  // Dialogs close, forms hide: only the main form's close ends the loop.
  QApplication::setQuitOnLastWindowClosed(false);
  InstallFontSubstitutes();
  ChooseJapaneseUiFont();
  InstallQtTranslations();
  app_icon::Install();
  session::InstallEndHandlers();
  instance_channel::Watch();
}

std::string TApplication::ExeName() const {
  return platform::TheWorld().ProgramFile();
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
    // At login the user may already be opening something else: the window
    // comes up as at any start but leaves the focus where it is (on X11
    // Qt then gives it a user time of 0, which window managers read as
    // "do not focus").
    if (StartedAtLogin())
      if (QWidget* window = ControlWidgets::Of(mainForm_)) window->setAttribute(Qt::WA_ShowWithoutActivating);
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
  return dialogs::Host()
      .Run({"help", Title, "", HelpFile}, dialogs::Answer::NotNeeded,
           [&] { return dialogs::DialogAnswer{.ok = help::ShowContents(HelpFile)}; })
      .ok;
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
