#include "MenuBarRows.h"

#include <QActionEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleOption>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// How a row draws and takes keys, on top of the application's style.
//
// The menu that has the keyboard (after Alt or F10, or moving along the row
// with the arrows) is drawn as an open menu is: styles such as Fusion mark a
// menu bar's current menu only while it is open, so a keyboard user would
// not see where the keyboard is. A menu under the mouse is left as the style
// draws it (the row does not have the keyboard then).
//
// Every row but the first leaves the Alt key alone: otherwise each row would
// take the keyboard at once when Alt is released.
class RowStyle : public QProxyStyle {
 public:
  explicit RowStyle(bool altNavigation) : altNavigation_(altNavigation) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_MenuBar_AltKeyNavigation && !altNavigation_) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (element == CE_MenuBarItem && widget && widget->hasFocus() && (option->state & State_Selected)) {
      if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
        QStyleOptionMenuItem marked = *item;
        marked.state |= State_Sunken;
        return QProxyStyle::drawControl(element, &marked, painter, widget);
      }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }

 private:
  bool altNavigation_;
};

void SetActions(QMenuBar* bar, const std::vector<QAction*>& actions) {
  const QList<QAction*> now = bar->actions();
  if (std::equal(now.begin(), now.end(), actions.begin(), actions.end())) return;
  for (QAction* a : now) bar->removeAction(a);
  for (QAction* a : actions) bar->addAction(a);
}

}  // namespace

MenuBarRows::MenuBarRows(QWidget* parent)
    : QWidget(parent), probe_(new QMenuBar), measure_(new QAction("X", probe_)), layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

MenuBarRows::~MenuBarRows() { delete probe_; }

std::vector<std::vector<QAction*>> MenuBarRows::Split(int width) const {
  std::vector<std::vector<QAction*>> parts;
  probe_->setFont(font());
  SetActions(probe_, {});
  std::vector<QAction*> row;
  for (QAction* action : actions()) {
    if (!action->isVisible()) continue;
    probe_->addAction(action);
    if (!row.empty() && probe_->sizeHint().width() > width) {
      parts.push_back(row);
      row.clear();
      SetActions(probe_, {action});
    }
    row.push_back(action);
  }
  if (!row.empty() || parts.empty()) parts.push_back(row);
  SetActions(probe_, {});
  return parts;
}

// An empty menu bar has no height of its own: a row is measured with one
// menu of a letter's width in it.
int MenuBarRows::RowHeight() const {
  probe_->setFont(font());
  SetActions(probe_, {measure_});
  const int height = probe_->sizeHint().height();
  SetActions(probe_, {});
  return height;
}

int MenuBarRows::heightForWidth(int width) const {
  if (width != measuredWidth_) {
    measuredHeight_ = static_cast<int>(Split(width).size()) * RowHeight();
    measuredWidth_ = width;
  }
  return measuredHeight_;
}

QSize MenuBarRows::sizeHint() const {
  const int oneRow = Split(QWIDGETSIZE_MAX).empty() ? 0 : RowHeight();
  probe_->setFont(font());
  for (QAction* a : actions())
    if (a->isVisible()) probe_->addAction(a);
  const int width = probe_->sizeHint().width();
  SetActions(probe_, {});
  return QSize(width, oneRow);
}

QSize MenuBarRows::minimumSizeHint() const { return QSize(0, RowHeight()); }

void MenuBarRows::actionEvent(QActionEvent* event) {
  QWidget::actionEvent(event);
  if (event->type() == QEvent::ActionAdded) {
    if (QMenu* menu = event->action()->menu()) menu->installEventFilter(this);
  }
  measuredWidth_ = -1;
  RelayoutSoon();
}

void MenuBarRows::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    measuredWidth_ = -1;
    RelayoutSoon();
  }
}

void MenuBarRows::RelayoutSoon() {
  if (relayoutPending_) return;
  relayoutPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (relayoutPending_) Relayout();
      },
      Qt::QueuedConnection);
}

void MenuBarRows::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
}

void MenuBarRows::Relayout() {
  relayoutPending_ = false;
  const auto parts = Split(std::max(width(), 1));
  const size_t before = rows_.size();
  while (rows_.size() < parts.size()) {
    auto* row = new QMenuBar(this);
    auto* style = new RowStyle(rows_.empty());
    style->setParent(row);
    row->setStyle(style);
    row->installEventFilter(this);
    layout_->addWidget(row);
    rows_.push_back(row);
  }
  while (rows_.size() > parts.size()) {
    delete rows_.back();
    rows_.pop_back();
  }
  for (size_t i = 0; i < parts.size(); ++i) SetActions(rows_[i], parts[i]);
  if (rows_.size() != before) {
    measuredWidth_ = -1;
    updateGeometry();
  }
}

QMenuBar* MenuBarRows::RowOf(const QAction* action) const {
  for (QMenuBar* row : rows_)
    if (row->actions().contains(action)) return row;
  return nullptr;
}

bool MenuBarRows::Step(QMenuBar* row, QAction* current, int direction) {
  if (!row || !current || rows_.size() < 2) return false;
  QList<QAction*> own;
  for (QAction* a : row->actions())
    if (a->isVisible() && a->isEnabled()) own.append(a);
  if (own.isEmpty() || current != (direction > 0 ? own.back() : own.front())) return false;
  const auto here = std::find(rows_.begin(), rows_.end(), row) - rows_.begin();
  const auto count = static_cast<std::ptrdiff_t>(rows_.size());
  for (std::ptrdiff_t k = 1; k < count; ++k) {
    QMenuBar* next = rows_[static_cast<size_t>((here + direction * k + count) % count)];
    QList<QAction*> theirs;
    for (QAction* a : next->actions())
      if (a->isVisible() && a->isEnabled()) theirs.append(a);
    if (theirs.isEmpty()) continue;
    if (QMenu* open = current->menu(); open && open->isVisible()) open->hide();
    row->setActiveAction(nullptr);
    next->setFocus(Qt::ShortcutFocusReason);
    next->setActiveAction(direction > 0 ? theirs.front() : theirs.back());
    return true;
  }
  return false;
}

bool MenuBarRows::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Left && key != Qt::Key_Right) return QWidget::eventFilter(watched, event);
  const int direction = key == Qt::Key_Right ? 1 : -1;
  if (auto* row = qobject_cast<QMenuBar*>(watched)) return Step(row, row->activeAction(), direction);
  if (auto* menu = qobject_cast<QMenu*>(watched)) {
    // Right on an entry with a submenu opens it, and Left in a submenu
    // goes back to its parent: only the top menus move across rows.
    QAction* active = menu->activeAction();
    if (direction > 0 && active && active->menu()) return false;
    QAction* top = menu->menuAction();
    return Step(RowOf(top), top, direction);
  }
  return QWidget::eventFilter(watched, event);
}
