// The platform's side of a menu item: the Qt action that shows it and the
// menu that shows its children, for the platform's own code and for the
// tests that open a menu as a user would. Platform-internal.
#pragma once

#include "Internal.h"

#include "Menus.h"

class QAction;
class QMenu;
class QWidget;

struct TMenuItem::Impl {
  explicit Impl(TMenuItem* item);
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // The menu that shows the children, made on first use.
  QMenu* SubMenu();
  // Where the children's actions are: the host, or else the item's own menu
  // (null when it was never made).
  QWidget* ChildHost() const;

  QAction* action;
  QMenu* subMenu = nullptr;
  QWidget* host = nullptr;  // the menu or menu bar that shows the children instead of subMenu
  TMenuItem* item;

  // The menu that shows the item's children, made on first use.
  static QMenu* SubMenuOf(TMenuItem* item) { return item->impl_->SubMenu(); }
  // Shows the item's children in host (a menu bar) instead of its own menu.
  static void ShowChildrenIn(TMenuItem* item, QWidget* host);
};

using MenuWidgets = TMenuItem::Impl;
