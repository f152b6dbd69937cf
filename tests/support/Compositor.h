// A Wayland compositor of the test's own on a socket in a private runtime
// folder: weston with its headless backend, or KWin on its virtual backend
// (which has xdg-activation, as desktops do). A program runs on it natively
// when it gets Environment() (the Wayland platform of Qt, no X display).
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <string>

class HeadlessCompositor {
 public:
  enum class Kind { Weston, KWin };
  // with adds to the compositor's environment (a session bus for KWin's
  // interfaces).
  explicit HeadlessCompositor(Kind kind = Kind::Weston, const QProcessEnvironment& with = {});
  ~HeadlessCompositor();
  HeadlessCompositor(const HeadlessCompositor&) = delete;
  HeadlessCompositor& operator=(const HeadlessCompositor&) = delete;

  // Empty when the compositor or Qt's Wayland platform is missing or the compositor
  // did not start; Missing() says which.
  const std::string& Socket() const { return socket_; }
  const std::string& Missing() const { return missing_; }
  // The runtime folder the socket is in: a client must have it as its own.
  const std::string& RuntimeDir() const { return runtimeDir_; }
  QProcessEnvironment Environment() const;

  // KWin only, with a session bus in with: runs a script in KWin (its text)
  // through the scripting interface; false when KWin did not take it.
  bool RunScript(const std::string& script);
  // Whether KWin holds a script loaded under name.
  bool ScriptLoaded(const std::string& name);
  // Reads KWin's output until a line of a script's print() starts with
  // prefix: the rest of that line, or "<none>" when none came.
  std::string PrintedLine(const std::string& prefix);

 private:
  QProcess server_;
  QString bus_;
  int scripts_ = 0;
  std::string runtimeDir_;
  std::string socket_;
  std::string missing_;
};
