// Main and context menus.
//
// A caption of "-" makes a separator; "&" marks the mnemonic. Checked and
// Enabled show at once. Clicking an item never changes its check mark: the
// handler decides.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes.h"

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  // Whether "&" in the caption marks the mnemonic (the default, for the
  // program's own captions) or shows as it is: a caption that holds the
  // user's text, such as a page name, keeps every "&" it has.
  bool CaptionHasMnemonic() const { return captionHasMnemonic_; }
  void SetCaptionHasMnemonic(bool hasMnemonic);
  TNotifyEvent OnClick;

  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int i) const { return items_.at(static_cast<size_t>(i)); }
  TMenuItem* Parent() const { return parent_; }
  // Adds item as the last child; the item keeps its owner.
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  // Takes the child at index out of the menu (it stays alive with its owner).
  void Delete(int index);
  int IndexOf(const TMenuItem* item) const;
  bool IsLine() const { return caption_ == "-"; }

  // Runs OnClick as a click of the user would. An item with children is
  // also clicked when its submenu opens.
  void Click();

  // The platform's side of the item: the action that shows it and the menu
  // that shows its children. Only the platform's code defines it
  // (impl/MenuWidgets.h).
  struct Impl;

 private:
  void Attach(int index, TMenuItem* item);
  void Detach(TMenuItem* item);
  void SyncAction();

  std::string caption_;
  bool checked_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  bool captionHasMnemonic_ = true;
  std::vector<TMenuItem*> items_;
  TMenuItem* parent_ = nullptr;
  std::unique_ptr<Impl> impl_;
};

class TMenu : public TComponent {
 public:
  explicit TMenu(TComponent* owner);
  ~TMenu() override;
  // The top-level items live under this invisible root.
  TMenuItem* Items() const { return root_; }

 protected:
  TMenuItem* root_;
};

class TMainMenu : public TMenu {
 public:
  using TMenu::TMenu;
};

class TPopupMenu : public TMenu {
 public:
  using TMenu::TMenu;
  TNotifyEvent OnPopup;
  // Raises OnPopup, then shows the menu at the screen point and returns when
  // it has closed (after the chosen item's handler has run).
  void Popup(int x, int y);
};
