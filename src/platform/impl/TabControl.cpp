// The tab control's model: its captions, its current tab and its settings.
// Programmatic changes show at once and raise no events; only a tab the user
// picks raises OnChanging and OnChange.
#include "ControlWidgets.h"
#include "ComCtrls.h"
#include "Forms.h"
#include "SysUtils.h"
#include "TabControlEvents.h"

void TTabs::Put(int i, const std::string& caption) {
  if (i < 0 || i >= Count()) return;
  captions_[static_cast<size_t>(i)] = caption;
  owner_->TabsChanged();
}

int TTabs::Add(const std::string& caption) {
  captions_.push_back(caption);
  owner_->TabsChanged();
  return Count() - 1;
}

void TTabs::Insert(int i, const std::string& caption) {
  if (i < 0 || i > Count()) return;
  captions_.insert(captions_.begin() + i, caption);
  // The current tab stays the same tab; it moves one place on.
  if (owner_->tabIndex_ >= i) ++owner_->tabIndex_;
  owner_->TabsChanged();
}

void TTabs::Delete(int i) {
  if (i < 0 || i >= Count()) return;
  captions_.erase(captions_.begin() + i);
  int& current = owner_->tabIndex_;
  if (i == current)
    current = -1;
  else if (i < current)
    --current;
  owner_->TabsChanged();
}

void TTabs::Clear() {
  captions_.clear();
  owner_->tabIndex_ = -1;
  owner_->TabsChanged();
}

TTabControl::TTabControl(TComponent* owner) : TWinControl(owner), tabs_(this), impl_(std::make_unique<Impl>()) {
  impl_->strip = new TabStrip(this);
  ControlWidgets::Attach(this, impl_->strip);
  ControlWidgets::SetClient(this, impl_->strip->Client());
}

TTabControl::~TTabControl() {
  // The widget outlives this destructor by a little (TControl deletes it);
  // events it gets while going must not reach a half-destroyed control.
  if (impl_->strip) impl_->strip->Detach();
}

void TTabs::EndUpdate() {
  if (updating_ == 0 || --updating_ > 0 || !changed_) return;
  changed_ = false;
  owner_->TabsChanged();
  if (owner_->impl_->strip) owner_->impl_->strip->CurrentChanged();
}

void TTabControl::TabsChanged() {
  if (tabs_.updating_ > 0) {
    tabs_.changed_ = true;
    return;
  }
  if (impl_->strip) impl_->strip->TabsChanged();
}

void TTabControl::SetTabIndex(int index) {
  if (index < -1 || index >= tabs_.Count() || index == tabIndex_) return;
  tabIndex_ = index;
  if (tabs_.updating_ > 0) {
    tabs_.changed_ = true;
    return;
  }
  if (impl_->strip) impl_->strip->CurrentChanged();
}

void TTabControl::SetMultiLine(bool on) {
  multiLine_ = on;
  if (impl_->strip) impl_->strip->SettingsChanged();
}

void TTabControl::SetHotTrack(bool on) {
  hotTrack_ = on;
  if (impl_->strip) impl_->strip->SettingsChanged();
}

void TTabControl::SetTabPosition(TTabPosition position) {
  if (position == tpBottom && style_ != tsTabs)
    throw EInvalidOperation("Tab control style must be tsTabs when TabPosition is tpBottom");
  position_ = position;
  if (impl_->strip) impl_->strip->SettingsChanged();
}

void TTabControl::SetStyle(TTabStyle style) {
  if (style != tsTabs && position_ == tpBottom)
    throw EInvalidOperation("Tab control style must be tsTabs when TabPosition is tpBottom");
  style_ = style;
  if (impl_->strip) impl_->strip->SettingsChanged();
}

void TTabControl::UserSelect(int index) {
  if (index < 0 || index >= tabs_.Count() || index == tabIndex_) return;
  bool allow = true;
  if (OnChanging) Application->Guard([&] { OnChanging(this, allow); });
  // OnChanging may have changed the tabs; the pick must still name a tab.
  if (!allow || index >= tabs_.Count()) return;
  tabIndex_ = index;
  if (impl_->strip) impl_->strip->CurrentChanged();
  if (OnChange) Application->Guard([&] { OnChange(this); });
}
