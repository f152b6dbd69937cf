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
  explicit HeadlessCompositor(Kind kind = Kind::Weston);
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

 private:
  QProcess server_;
  std::string runtimeDir_;
  std::string socket_;
  std::string missing_;
};
