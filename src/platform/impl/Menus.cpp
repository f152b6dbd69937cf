/*
 * Keeps a tree of menu items and mirrors each item in a QAction, so that Qt draws the menus while
 * the item's own fields stay the source of truth. The setters store a value and call SyncAction,
 * which rewrites the action from the fields. Attach and Detach change the list of children
 * together with the actions of the widget that shows them. Clicks come back from Qt through the
 * lambdas in Impl to Click, which runs the handler under Application->Guard.
 */
#include "Menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPoint>
#include <algorithm>

#include "Forms.h"
#include "MenuWidgets.h"
#include "QtText.h"

TMenuItem::Impl::Impl(TMenuItem* item) : action(new QAction), item(item) {
  QObject::connect(action, &QAction::triggered, [item] {
    // The handler decides about the check mark, not the click.
    item->impl_->action->setChecked(item->checked_);
    item->Click();
  });
}

TMenuItem::Impl::~Impl() {
  delete subMenu;
  delete action;
}

QMenu* TMenuItem::Impl::SubMenu() {
  if (!subMenu) {
    subMenu = new QMenu;
    action->setMenu(subMenu);
    // An item with children is clicked when its submenu opens, so that its
    // handler can bring the children up to date first.
    QObject::connect(subMenu, &QMenu::aboutToShow, [owner = item] { owner->Click(); });
  }
  return subMenu;
}

QWidget* TMenuItem::Impl::ChildHost() const { return host ? host : subMenu; }

void TMenuItem::Impl::ShowChildrenIn(TMenuItem* item, QWidget* host) {
  QWidget* old = item->impl_->ChildHost();
  for (TMenuItem* child : item->items_) {
    if (old) old->removeAction(child->impl_->action);
    host->addAction(child->impl_->action);
  }
  // From here on Attach and Detach work on the host, which is borrowed and not deleted by the
  // item.
  item->impl_->host = host;
  // The action is the context of the connection, so the connection ends with the item and the
  // lambda cannot reach a deleted one.
  QObject::connect(host, &QObject::destroyed, item->impl_->action, [item] { item->impl_->host = nullptr; });
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), impl_(std::make_unique<Impl>(this)) {}

TMenuItem::~TMenuItem() {
  // Must happen while impl_ still lives, since Detach takes this item's action out of the parent's
  // widget.
  if (parent_) parent_->Detach(this);
  // The children are not deleted here; they forget their parent so that their own destructors do
  // not call into it.
  for (TMenuItem* child : items_) child->parent_ = nullptr;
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
  QAction* action = impl_->action;
  action->setSeparator(IsLine());
  // A separator with a text is drawn as a titled section by some styles.
  QString text = IsLine() ? QString() : qs(caption_);
  // Qt reads a single & as the mnemonic mark, so "A&B" becomes "A&&B" to be shown as written.
  if (!captionHasMnemonic_) text.replace(QLatin1Char('&'), QLatin1String("&&"));
  action->setText(text);
  // Only a checked item shows a check box, as in a classic Windows menu.
  action->setCheckable(checked_);
  action->setChecked(checked_);
  action->setEnabled(enabled_);
  action->setVisible(visible_);
}

void TMenuItem::Click() {
  if (OnClick && enabled_) Application->Guard([this] { OnClick(this); });
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item) return;
  // Detached before the index is clamped, because the item may already be a child here: with A, B
  // and C, Insert(3, A) first leaves two children, so 3 becomes 2 and A goes last.
  if (item->parent_) item->parent_->Detach(item);
  Attach(std::clamp(index, 0, Count()), item);
}

void TMenuItem::Attach(int index, TMenuItem* item) {
  QWidget* host = impl_->host ? impl_->host : impl_->SubMenu();
  // A null action makes insertAction append.
  QAction* before = index < Count() ? items_[static_cast<size_t>(index)]->impl_->action : nullptr;
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  host->insertAction(before, item->impl_->action);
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
  if (QWidget* host = impl_->ChildHost()) host->removeAction(item->impl_->action);
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TMenu::TMenu(TComponent* owner) : TComponent(owner), root_(new TMenuItem(this)) {}

TMenu::~TMenu() = default;

void TPopupMenu::Popup(int x, int y) {
  if (OnPopup) Application->Guard([this] { OnPopup(this); });
  // exec returns only when the menu closes. Opening it also clicks the root item, after OnPopup
  // has run.
  MenuWidgets::SubMenuOf(root_)->exec(QPoint(x, y));
}
