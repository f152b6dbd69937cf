// The session end.
//
// Copies of the original: WM_ENDSESSION reaches the main window on the GUI
// thread, and its handler may close the window and write its files before
// the process goes. Here SIGTERM and SIGHUP write a byte into a self-pipe;
// a socket notifier reads it on the GUI thread (also while a modal dialog
// runs its own loop) and sends the message. The X session manager's request
// to save does the same. So do SIGINT and SIGQUIT: Ctrl+C or Ctrl+\ in the
// terminal the program was started from is a person ending it, and by
// default they would end it without the close, losing the run's changes.
#include "SessionEnd.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include "Forms.h"

namespace {

int gPipe[2] = {-1, -1};

void OnSignal(int) {
  int saved = errno;
  char byte = 1;
  [[maybe_unused]] ssize_t n = write(gPipe[1], &byte, 1);
  errno = saved;
}

void EndSession() {
  TForm* form = Application->MainForm();
  if (form) SendMessageA(form->Handle(), WM_ENDSESSION, 1, 0);
}

}  // namespace

namespace session {

void InstallEndHandlers() {
  if (gPipe[0] >= 0) return;
  if (pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    char buffer[64];
    while (read(gPipe[0], buffer, sizeof buffer) > 0) {
    }
    Application->Guard(EndSession);
  });
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaction(signal, &action, nullptr);
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QObject::connect(gui, &QGuiApplication::commitDataRequest, [](QSessionManager&) {
      Application->Guard(EndSession);
    });
  }
}

}  // namespace session
