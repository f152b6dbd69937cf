// The Qt side of the menus, for the platform's own code and for the tests
// that open a menu as a user would. The menus' public header names no Qt
// type but in its private part; this is the one way in. Platform-internal.
#pragma once

#include "Internal.h"

#include "Menus.h"

class QMenu;
class QWidget;

struct MenuWidgets {
  // The menu that shows the item's children, made on first use.
  static QMenu* SubMenuOf(TMenuItem* item) { return item->SubMenu(); }
  // Shows the item's children in host (a menu bar) instead of its own menu.
  static void ShowChildrenIn(TMenuItem* item, QWidget* host) { item->ShowChildrenIn(host); }
};
