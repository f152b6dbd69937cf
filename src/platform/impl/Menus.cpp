#include "Menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPoint>
#include <algorithm>

#include "Forms.h"
#include "MenuWidgets.h"
#include "QtText.h"

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), action_(new QAction) {
  QObject::connect(action_, &QAction::triggered, [this] {
    // The handler decides about the check mark, not the click.
    action_->setChecked(checked_);
    Click();
  });
}

TMenuItem::~TMenuItem() {
  if (parent_) parent_->Detach(this);
  for (TMenuItem* child : items_) child->parent_ = nullptr;
  delete subMenu_;
  delete action_;
}

void TMenuItem::SetCaption(const std::string& caption) {
  caption_ = caption;
  SyncAction();
}

void TMenuItem::SetChecked(bool checked) {
  checked_ = checked;
  SyncAction();
}

void TMenuItem::SetEnabled(bool enabled) {
  enabled_ = enabled;
  SyncAction();
}

void TMenuItem::SetVisible(bool visible) {
  visible_ = visible;
  SyncAction();
}

void TMenuItem::SetCaptionHasMnemonic(bool hasMnemonic) {
  captionHasMnemonic_ = hasMnemonic;
  SyncAction();
}

void TMenuItem::SyncAction() {
  action_->setSeparator(IsLine());
  // A separator with a text is drawn as a titled section by some styles.
  QString text = IsLine() ? QString() : qs(caption_);
  if (!captionHasMnemonic_) text.replace(QLatin1Char('&'), QLatin1String("&&"));
  action_->setText(text);
  // Only a checked item shows a check box, as in a classic Windows menu.
  action_->setCheckable(checked_);
  action_->setChecked(checked_);
  action_->setEnabled(enabled_);
  action_->setVisible(visible_);
}

void TMenuItem::Click() {
  if (OnClick && enabled_) Application->Guard([this] { OnClick(this); });
}

QMenu* TMenuItem::SubMenu() {
  if (!subMenu_) {
    subMenu_ = new QMenu;
    action_->setMenu(subMenu_);
    // An item with children is clicked when its submenu opens, so that its
    // handler can bring the children up to date first.
    QObject::connect(subMenu_, &QMenu::aboutToShow, [this] { Click(); });
  }
  return subMenu_;
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item) return;
  if (item->parent_) item->parent_->Detach(item);
  Attach(std::clamp(index, 0, Count()), item);
}

void TMenuItem::Attach(int index, TMenuItem* item) {
  QWidget* host = host_ ? host_ : SubMenu();
  QAction* before = index < Count() ? items_[static_cast<size_t>(index)]->action_ : nullptr;
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  host->insertAction(before, item->action_);
}

void TMenuItem::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  Detach(items_[static_cast<size_t>(index)]);
}

void TMenuItem::Detach(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  item->parent_ = nullptr;
  QWidget* host = host_ ? host_ : subMenu_;
  if (host) host->removeAction(item->action_);
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TMenuItem::ShowChildrenIn(QWidget* host) {
  QWidget* old = host_ ? host_ : subMenu_;
  for (TMenuItem* child : items_) {
    if (old) old->removeAction(child->action_);
    host->addAction(child->action_);
  }
  host_ = host;
  QObject::connect(host, &QObject::destroyed, action_, [this] { host_ = nullptr; });
}

TMenu::TMenu(TComponent* owner) : TComponent(owner), root_(new TMenuItem(this)) {}

TMenu::~TMenu() = default;

void TPopupMenu::Popup(int x, int y) {
  if (OnPopup) Application->Guard([this] { OnPopup(this); });
  MenuWidgets::SubMenuOf(root_)->exec(QPoint(x, y));
}
