// The top-level window of a TForm. Platform-internal.
#pragma once

#include "Internal.h"

#include <QPointer>
#include <QWidget>
#include <set>

class TForm;
class MenuBarRows;
class QKeyEvent;

class FormWindow : public QWidget {
 public:
  explicit FormWindow(TForm* form);
  ~FormWindow() override;

  QWidget* Client() const { return client_; }
  MenuBarRows* MenuBar();

 protected:
  // A control of this window took a press as a command of its own
  // (KeyTakenEvent): its release is then no command of the form, as if the
  // key had gone down elsewhere.
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void NoteKeyDown(QObject* watched, const QKeyEvent* key);
  // F10 pressed on watched: true when the menu bar took it.
  bool EnterMenuBar(QObject* watched);
  static int KeyIdOf(const QKeyEvent* key);

  TForm* form_;
  QWidget* client_;
  MenuBarRows* menuBar_ = nullptr;
  const QKeyEvent* lastKey_ = nullptr;
  QPointer<QWidget> lastKeyWidget_;
  // The keys that went down in this window and have not come up since.
  std::set<int> keysDown_;
  // Set while F10 hands the menu bar the Alt key it answers to.
  bool enteringMenuBar_ = false;
};

// The virtual-key code of a Qt key event, as Windows would report it.
int VirtualKeyOf(const QKeyEvent* event);
