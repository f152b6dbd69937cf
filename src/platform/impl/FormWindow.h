// The top-level window of a TForm. Platform-internal.
#pragma once

#include "Internal.h"

#include <QPointer>
#include <QWidget>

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
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TForm* form_;
  QWidget* client_;
  MenuBarRows* menuBar_ = nullptr;
  const QKeyEvent* lastKey_ = nullptr;
  QPointer<QWidget> lastKeyWidget_;
};

// The virtual-key code of a Qt key event, as Windows would report it.
int VirtualKeyOf(const QKeyEvent* event);
