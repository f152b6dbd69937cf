// Accessible interfaces of the widgets that paint themselves.
//
// What it copies of the system controls it stands in for, as a screen
// reader meets them: the tab control is a page tab list named after the
// current page, with one page tab per tab, named by its caption, the
// current one selected (and focused while the strip has the keyboard), and
// pressing a tab picks it as a click does (OnChanging, then OnChange); a new
// current tab is told as a tab bar tells it (the old one unselected, the new
// one selected and focused). The list view is a list named after the page
// it lies on, told as focused again when a page switch leaves the keyboard
// in it, with one list item per item, named by its caption, described by
// its path (sub item 0, or for the desktop icons the desktop file the row
// holds), placed at its box, with its selected and focused
// states, and the actions open (as a double click), SetFocus and ShowMenu;
// selection, focus, renames, new and removed items are told as they happen.
// The status bar is a status bar whose panels are static texts named by
// their texts; a panel's new text is told as a name change. The main
// window is a window. A password entry is a password text that tells only
// its length, as mask characters, never its content, typed or kept.
//
// Left out: a selection interface (Qt 6.4 has none: selection is told
// through the items' states), the column texts beyond the path, the
// desktop view's own item states, and the arrows that scroll a single row
// of tabs.
//
// Actions run from the event loop, not inside the call that asks for them:
// an assistive technology asks over D-Bus and waits for the answer, while
// a launch or a context menu may open a modal loop of its own.
#include "Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "ComCtrls.h"
#include "DesktopFolder.h"
#include "FormWindow.h"
#include "IconView.h"
#include "QtText.h"
#include "SingleLineEdit.h"
#include "StatusBarWidget.h"
#include "TabControlEvents.h"
#include "TabStrip.h"

namespace {

// Runs work on the next turn of the event loop while widget lives.
void Later(QWidget* widget, std::function<void()> work) {
  QPointer<QWidget> guard(widget);
  QTimer::singleShot(0, widget, [guard, work = std::move(work)] {
    if (guard) work();
  });
}

// A child that has no object of its own: a tab, an icon, a panel. It lives
// as long as its parent's interface keeps it registered.
class ChildAccessible : public QAccessibleInterface {
 public:
  explicit ChildAccessible(QWidget* parent) : parent_(parent) {}

  bool isValid() const override { return parent_ && Alive(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return parent_ ? parent_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(parent_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  void setText(QAccessible::Text, const QString&) override {}

 protected:
  virtual bool Alive() const = 0;
  QPointer<QWidget> parent_;
};

// Interfaces of children, registered with Qt so that the accessibility bus
// can name them, and unregistered when their thing goes.
template <typename Key>
class ChildRegistry {
 public:
  ~ChildRegistry() { Clear(); }
  QAccessibleInterface* Find(Key key) const {
    auto it = ids_.find(key);
    return it == ids_.end() ? nullptr : QAccessible::accessibleInterface(it->second);
  }
  QAccessibleInterface* Get(Key key, const std::function<QAccessibleInterface*()>& make) {
    if (QAccessibleInterface* known = Find(key)) return known;
    QAccessibleInterface* made = make();
    ids_[key] = QAccessible::registerAccessibleInterface(made);
    return made;
  }
  void Forget(Key key) {
    auto it = ids_.find(key);
    if (it == ids_.end()) return;
    QAccessible::deleteAccessibleInterface(it->second);
    ids_.erase(it);
  }
  template <typename Keep>
  void ForgetUnless(Keep keep) {
    std::vector<Key> gone;
    for (const auto& [key, id] : ids_)
      if (!keep(key)) gone.push_back(key);
    for (Key key : gone) Forget(key);
  }
  void Clear() {
    for (const auto& [key, id] : ids_) QAccessible::deleteAccessibleInterface(id);
    ids_.clear();
  }

 private:
  std::map<Key, QAccessible::Id> ids_;
};

void Send(QAccessibleInterface* iface, QAccessible::Event type) {
  if (!iface) return;
  QAccessibleEvent event(iface, type);
  QAccessible::updateAccessibility(&event);
}

class TabAccessible : public ChildAccessible, public QAccessibleActionInterface {
 public:
  TabAccessible(TabStrip* strip, int index) : ChildAccessible(strip), index_(index) {}

  QAccessible::Role role() const override { return QAccessible::PageTab; }
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !isValid()) return QString();
    return qs(Control()->Tabs().Get(index_));
  }
  QRect rect() const override {
    if (!isValid()) return QRect();
    const QRect r = Strip()->TabRect(index_);
    if (r.isEmpty()) return QRect();
    return QRect(Strip()->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.selectable = true;
    s.focusable = true;
    s.selected = Control()->TabIndex() == index_;
    // As in a tab bar, the keyboard on the strip is on its current tab.
    s.focused = s.selected && Strip()->hasFocus();
    s.invisible = Strip()->TabRect(index_).isEmpty();
    s.offscreen = s.invisible;
    s.disabled = !Strip()->isEnabled();
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name != pressAction() || !isValid() || !Strip()->isEnabled()) return;
    const int index = index_;
    // The same path as a click on the tab.
    Later(Strip(), [strip = Strip(), index] {
      if (strip->Control()) TabControlEvents::UserSelect(strip->Control(), index);
    });
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  int Index() const { return index_; }

 private:
  bool Alive() const override { return Control() && index_ < Control()->Tabs().Count(); }
  TabStrip* Strip() const { return static_cast<TabStrip*>(parent_.data()); }
  TTabControl* Control() const { return parent_ ? Strip()->Control() : nullptr; }
  int index_;
};

class TabStripAccessible : public QAccessibleWidget {
 public:
  explicit TabStripAccessible(TabStrip* strip)
      : QAccessibleWidget(strip, QAccessible::PageTabList), told_(Control() ? Control()->TabIndex() : -1) {}

  // The list is named after the page shown, so that arriving on it says
  // where one is, not only that there are tabs.
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name) return QAccessibleWidget::text(t);
    const QString own = QAccessibleWidget::text(t);
    if (!own.isEmpty()) return own;
    const int current = Control() ? Control()->TabIndex() : -1;
    return current >= 0 && current < TabCount() ? qs(Control()->Tabs().Get(current)) : QString();
  }
  QAccessibleInterface* focusChild() const override {
    const int current = Control() ? Control()->TabIndex() : -1;
    return Strip()->hasFocus() && current >= 0 ? child(current) : nullptr;
  }

  // The tabs first, then the widget of the page below them, which holds
  // the views.
  int childCount() const override { return TabCount() + QAccessibleWidget::childCount(); }
  QAccessibleInterface* child(int i) const override {
    if (i < 0 || i >= childCount()) return nullptr;
    if (i >= TabCount()) return QAccessibleWidget::child(i - TabCount());
    return tabs_.Get(i, [&] { return new TabAccessible(Strip(), i); });
  }
  int indexOfChild(const QAccessibleInterface* c) const override {
    if (auto* tab = dynamic_cast<const TabAccessible*>(c))
      return tab->isValid() && tab->parent() == this ? tab->Index() : -1;
    const int other = QAccessibleWidget::indexOfChild(c);
    return other < 0 ? -1 : TabCount() + other;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const int i = Strip()->TabAt(Strip()->mapFromGlobal(QPoint(x, y)));
    return i >= 0 ? child(i) : QAccessibleWidget::childAt(x, y);
  }
  // Tabs beyond the last one lose their interfaces; the others stay, since
  // a tab's interface stands for its place.
  void Trim() {
    const int count = TabCount();
    tabs_.ForgetUnless([count](int i) { return i < count; });
  }

  // The current tab told last, and the one told now; -1 for none.
  int SwapTold(int current) { return std::exchange(told_, current); }
  // A page switch is on its way to the view below: until it has been told,
  // the icon focused while the page is filled is not told on its own.
  bool PageBeingShown() const { return pageBeingShown_; }
  void SetPageBeingShown(bool on) { pageBeingShown_ = on; }

 private:
  TabStrip* Strip() const { return static_cast<TabStrip*>(widget()); }
  TTabControl* Control() const { return Strip()->Control(); }
  int TabCount() const { return Control() ? Control()->Tabs().Count() : 0; }
  mutable ChildRegistry<int> tabs_;
  int told_;
  bool pageBeingShown_ = false;
};

// The tab strip an icon view lies in, or null.
TabStrip* StripAbove(const QWidget* widget) {
  for (QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget())
    if (auto* strip = dynamic_cast<TabStrip*>(up)) return strip;
  return nullptr;
}

TabStripAccessible* StripInterface(TabStrip* strip) {
  return strip ? dynamic_cast<TabStripAccessible*>(QAccessible::queryAccessibleInterface(strip)) : nullptr;
}

// Follows the path of an item whose file or folder is not there.
constexpr const char* kMissingNote = "（見つかりません）";

// What the item stands for, as its view's Description says: the path it
// opens, and for a dimmed item that nothing is there now, which a sighted
// user sees from the faded icon; "" when the item has no such text.
std::string DescriptionOf(const TListItem& item) {
  const TItemDescription& how = item.ListView()->Description;
  if (how.subItem < 0 || how.subItem >= item.SubItems().Count()) return "";
  std::string text = item.SubItems().Get(how.subItem);
  if (text.empty()) return "";
  if (how.kind == dkDesktopFile) text = desktop::DesktopFolder() + "/" + text;
  return text + (item.Dimmed() ? kMissingNote : "");
}

class IconItemAccessible : public ChildAccessible, public QAccessibleActionInterface {
 public:
  static constexpr const char* OpenAction = "open";

  IconItemAccessible(IconView* view, TListItem* item) : ChildAccessible(view), item_(item) {}

  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QString text(QAccessible::Text t) const override {
    if (!isValid()) return QString();
    if (t == QAccessible::Name) return qs(item_->Caption());
    if (t == QAccessible::Description) return qs(DescriptionOf(*item_));
    return QString();
  }
  QRect rect() const override { return isValid() ? View()->GlobalRect(*item_) : QRect(); }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.selectable = true;
    s.focusable = true;
    s.multiSelectable = item_->ListView()->MultiSelect;
    s.selected = item_->Selected();
    s.focused = item_->Focused() && View()->hasFocus();
    s.disabled = !View()->isEnabled();
    const QRect shown(View()->viewport()->mapToGlobal(QPoint(0, 0)), View()->viewport()->size());
    s.offscreen = !shown.intersects(rect());
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override { return {OpenAction, setFocusAction(), showMenuAction()}; }
  void doAction(const QString& name) override {
    if (!isValid()) return;
    void (IconView::*act)(TListItem*) = nullptr;
    if (name == OpenAction) act = &IconView::Open;
    if (name == setFocusAction()) act = &IconView::Focus;
    if (name == showMenuAction()) act = &IconView::ShowMenu;
    if (!act) return;
    // The item may be gone by the time the loop comes round: look it up.
    Later(View(), [view = View(), item = item_, act] {
      TListView* model = view->Model();
      if (!model) return;
      for (int i = 0; i < model->Items().Count(); ++i)
        if (model->Items()[i] == item) return (view->*act)(item);
    });
  }
  QStringList keyBindingsForAction(const QString& name) const override {
    if (name == OpenAction) return {QStringLiteral("Space")};
    return {};
  }

  TListItem* Item() const { return item_; }

 private:
  // The view forgets the item's interface before the item goes.
  bool Alive() const override { return View()->Model() != nullptr; }
  IconView* View() const { return static_cast<IconView*>(parent_.data()); }
  TListItem* item_;
};

class IconViewAccessible;
QHash<const IconView*, IconViewAccessible*>& IconViews() {
  static QHash<const IconView*, IconViewAccessible*> views;
  return views;
}

class IconViewAccessible : public QAccessibleWidget {
 public:
  explicit IconViewAccessible(IconView* view) : QAccessibleWidget(view, QAccessible::List), key_(view) {
    IconViews()[view] = this;
  }
  // Qt drops the interface when the widget's QObject part is all that is
  // left of it: the view is known by the address it had, not by a cast.
  ~IconViewAccessible() override { IconViews().remove(key_); }

  int childCount() const override { return Model() ? Model()->Items().Count() : 0; }
  QAccessibleInterface* child(int i) const override {
    if (i < 0 || i >= childCount()) return nullptr;
    return ItemInterface(Model()->Items()[i]);
  }
  int indexOfChild(const QAccessibleInterface* c) const override {
    auto* item = dynamic_cast<const IconItemAccessible*>(c);
    return item && item->isValid() && item->parent() == this ? item->Item()->Index() : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    TListItem* item = View()->ItemAtGlobal(QPoint(x, y));
    return item ? ItemInterface(item) : nullptr;
  }
  // A screen reader asks which item has the focus when the view takes it.
  QAccessibleInterface* focusChild() const override {
    TListItem* item = Model() ? Model()->ItemFocused() : nullptr;
    return item && View()->hasFocus() ? ItemInterface(item) : nullptr;
  }
  // A view on a page is named after its page, so that a page switch that
  // leaves the keyboard in the icons still says which page is shown.
  QString text(QAccessible::Text t) const override {
    QString own = QAccessibleWidget::text(t);
    if (t != QAccessible::Name || !own.isEmpty()) return own;
    if (!widget()->accessibleName().isEmpty()) return widget()->accessibleName();
    TabStrip* strip = StripAbove(widget());
    QAccessibleInterface* tabs = strip ? QAccessible::queryAccessibleInterface(strip) : nullptr;
    return tabs ? tabs->text(QAccessible::Name) : QString();
  }

  QAccessibleInterface* ItemInterface(TListItem* item) const {
    return items_.Get(item, [&] { return new IconItemAccessible(View(), item); });
  }
  QAccessibleInterface* KnownInterface(TListItem* item) const { return items_.Find(item); }
  void Forget(TListItem* item) { items_.Forget(item); }
  void ForgetAll() { items_.Clear(); }

 private:
  IconView* View() const { return static_cast<IconView*>(widget()); }
  TListView* Model() const { return View()->Model(); }
  const IconView* const key_;
  mutable ChildRegistry<TListItem*> items_;
};

// The view's interface when someone listens (made on demand), else the one
// that exists already, if any.
IconViewAccessible* ViewInterface(IconView* view, bool listening) {
  if (listening) return dynamic_cast<IconViewAccessible*>(QAccessible::queryAccessibleInterface(view));
  return IconViews().value(view, nullptr);
}

class PanelAccessible : public ChildAccessible {
 public:
  PanelAccessible(StatusBarWidget* bar, int index) : ChildAccessible(bar), index_(index) {}
  QAccessible::Role role() const override { return QAccessible::StaticText; }
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !isValid()) return QString();
    return qs(Bar()->Bar()->Panel(index_)->Text());
  }
  QRect rect() const override {
    if (!isValid()) return QRect();
    const QRect r = Bar()->PanelRect(index_);
    return QRect(Bar()->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.invalid = !isValid();
    s.readOnly = true;
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType) override { return nullptr; }
  int Index() const { return index_; }

 private:
  bool Alive() const override { return Bar()->Bar() && index_ < Bar()->Bar()->PanelCount(); }
  StatusBarWidget* Bar() const { return static_cast<StatusBarWidget*>(parent_.data()); }
  int index_;
};

class StatusBarAccessible : public QAccessibleWidget {
 public:
  explicit StatusBarAccessible(StatusBarWidget* bar) : QAccessibleWidget(bar, QAccessible::StatusBar) {}

  int childCount() const override { return Bar()->Bar() ? Bar()->Bar()->PanelCount() : 0; }
  QAccessibleInterface* child(int i) const override {
    if (i < 0 || i >= childCount()) return nullptr;
    return panels_.Get(i, [&] { return new PanelAccessible(Bar(), i); });
  }
  int indexOfChild(const QAccessibleInterface* c) const override {
    auto* panel = dynamic_cast<const PanelAccessible*>(c);
    return panel && panel->isValid() && panel->parent() == this ? panel->Index() : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint local = Bar()->mapFromGlobal(QPoint(x, y));
    for (int i = 0; i < childCount(); ++i)
      if (Bar()->PanelRect(i).contains(local)) return child(i);
    return nullptr;
  }
  // The whole bar read at once, its panels' texts in order.
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !Bar()->Bar()) return QAccessibleWidget::text(t);
    QStringList texts;
    for (int i = 0; i < childCount(); ++i) {
      const QString panel = qs(Bar()->Bar()->Panel(i)->Text()).trimmed();
      if (!panel.isEmpty()) texts << panel;
    }
    return texts.join(QLatin1Char(' '));
  }

 private:
  StatusBarWidget* Bar() const { return static_cast<StatusBarWidget*>(widget()); }
  mutable ChildRegistry<int> panels_;
};

QChar MaskOf(const QLineEdit* edit) {
  return QChar(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit));
}

// An entry that says what it is and how many characters it holds, as mask
// characters, and nothing else of its content. Only our own password entry
// offers that text, and only while it is not handling input: a line edit's
// own text events carry what was typed, and the bus passes on the text
// events of an entry that offers its text.
class PasswordAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit PasswordAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.passwordEdit = true;
    s.editable = true;
    s.focusable = true;
    return s;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Masked();
    return t == QAccessible::Name || t == QAccessible::Description ? QAccessibleWidget::text(t) : QString();
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t != QAccessible::TextInterface) return QAccessibleWidget::interface_cast(t);
    auto* entry = dynamic_cast<PasswordEntry*>(Edit());
    return entry && entry->Telling() ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
  }

  void selection(int index, int* start, int* end) const override {
    const bool one = index == 0 && Edit()->hasSelectedText();
    *start = one ? Edit()->selectionStart() : 0;
    *end = one ? Edit()->selectionEnd() : 0;
  }
  int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override { Edit()->deselect(); }
  void setSelection(int, int start, int end) override { Edit()->setSelection(start, end - start); }
  int cursorPosition() const override { return Edit()->cursorPosition(); }
  void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
  QString text(int start, int end) const override { return Masked().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(Masked().size()); }
  QRect characterRect(int) const override { return QRect(); }
  int offsetAtPoint(const QPoint& point) const override {
    return Edit()->cursorPositionAt(Edit()->mapFromGlobal(point));
  }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return QString();
  }

 private:
  QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }
  QString Masked() const { return QString(Edit()->text().size(), MaskOf(Edit())); }
};

bool IsPasswordEntry(QObject* object) {
  auto* edit = qobject_cast<QLineEdit*>(object);
  return edit && edit->echoMode() != QLineEdit::Normal;
}

QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (auto* strip = dynamic_cast<TabStrip*>(widget)) return new TabStripAccessible(strip);
  if (auto* view = dynamic_cast<IconView*>(widget)) return new IconViewAccessible(view);
  if (auto* bar = dynamic_cast<StatusBarWidget*>(widget)) return new StatusBarAccessible(bar);
  if (dynamic_cast<FormWindow*>(widget)) return new QAccessibleWidget(widget, QAccessible::Window);
  if (IsPasswordEntry(object)) return new PasswordAccessible(static_cast<QLineEdit*>(widget));
  return nullptr;
}

bool PageBeingShownIn(IconView* view) {
  TabStripAccessible* iface = StripInterface(StripAbove(view));
  return iface && iface->PageBeingShown();
}

// Once the handler that switched pages has filled the view, the view that
// has the keyboard is told as newly focused, with its page's name and its
// number of icons, and then its focused icon; a screen reader so says the
// page before the icon, as on arriving in a list of another page.
void ShowPageLater(TabStrip* strip, TabStripAccessible* iface) {
  if (iface->PageBeingShown()) return;
  iface->SetPageBeingShown(true);
  Later(strip, [strip] {
    TabStripAccessible* iface = StripInterface(strip);
    if (!iface) return;
    iface->SetPageBeingShown(false);
    auto* view = dynamic_cast<IconView*>(QApplication::focusWidget());
    if (!view || !strip->isAncestorOf(view) || !QAccessible::isActive()) return;
    IconViewAccessible* viewIface = ViewInterface(view, true);
    if (!viewIface) return;
    Send(viewIface, QAccessible::Focus);
    if (TListItem* item = view->Model() ? view->Model()->ItemFocused() : nullptr)
      Send(viewIface->ItemInterface(item), QAccessible::Focus);
  });
}

}  // namespace

namespace accessibility {

void Install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(Factory);
}

void HideTypedText(QLineEdit* edit) {
  Install();
  // The entry may have been given the ordinary interface while it was made
  // (its first text is an event); drop it, the next query asks the factory.
  if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(edit)) {
    if (!dynamic_cast<PasswordAccessible*>(iface))
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
  }
}

// Told as the stretch that differs, found by comparing the texts here; only
// the positions and the counts of mask characters leave.
void MaskedTextChanged(QLineEdit* edit, const QString& before) {
  if (!QAccessible::isActive()) return;
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(edit);
  if (!iface || !iface->textInterface()) return;
  const QString after = edit->text();
  if (after != before) {
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before[head] == after[head]) ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) ++tail;
    const QChar mask = MaskOf(edit);
    const QString removed(before.size() - head - tail, mask);
    const QString inserted(after.size() - head - tail, mask);
    const int at = static_cast<int>(head);
    if (removed.isEmpty()) {
      QAccessibleTextInsertEvent event(iface, at, inserted);
      QAccessible::updateAccessibility(&event);
    } else if (inserted.isEmpty()) {
      QAccessibleTextRemoveEvent event(iface, at, removed);
      QAccessible::updateAccessibility(&event);
    } else {
      QAccessibleTextUpdateEvent event(iface, at, removed, inserted);
      QAccessible::updateAccessibility(&event);
    }
  }
  QAccessibleTextCursorEvent moved(iface, edit->cursorPosition());
  QAccessible::updateAccessibility(&moved);
}

void ItemAdded(IconView* view, TListItem* item) {
  if (!QAccessible::isActive()) return;
  if (IconViewAccessible* iface = ViewInterface(view, true)) Send(iface->ItemInterface(item), QAccessible::ObjectCreated);
}

void ItemRemoving(IconView* view, TListItem* item) {
  IconViewAccessible* iface = ViewInterface(view, QAccessible::isActive());
  if (!iface) return;
  if (QAccessible::isActive()) Send(iface->ItemInterface(item), QAccessible::ObjectDestroyed);
  iface->Forget(item);
}

void AllItemsRemoving(IconView* view) {
  IconViewAccessible* iface = ViewInterface(view, QAccessible::isActive());
  if (!iface) return;
  if (QAccessible::isActive()) {
    for (int i = 0; i < iface->childCount(); ++i) Send(iface->child(i), QAccessible::ObjectDestroyed);
  }
  iface->ForgetAll();
}

void ItemSelectionChanged(IconView* view, TListItem* item) {
  if (!QAccessible::isActive()) return;
  if (IconViewAccessible* iface = ViewInterface(view, true)) Send(iface->ItemInterface(item), QAccessible::Selection);
}

void ItemFocusChanged(IconView* view, TListItem* item) {
  // Only the widget that has the keyboard tells where the focus is; an item
  // focused in a view that does not have it is read from its state.
  if (!QAccessible::isActive() || !view->hasFocus() || PageBeingShownIn(view)) return;
  if (IconViewAccessible* iface = ViewInterface(view, true)) Send(iface->ItemInterface(item), QAccessible::Focus);
}

void ItemRenamed(IconView* view, TListItem* item) {
  if (!QAccessible::isActive()) return;
  if (IconViewAccessible* iface = ViewInterface(view, true)) Send(iface->ItemInterface(item), QAccessible::NameChanged);
}

void ItemDescriptionChanged(IconView* view, TListItem* item) {
  if (!QAccessible::isActive()) return;
  if (IconViewAccessible* iface = ViewInterface(view, true))
    Send(iface->ItemInterface(item), QAccessible::DescriptionChanged);
}

void EditEnded(IconView* view, TListItem* item) {
  if (!QAccessible::isActive() || !view->hasFocus() || !item->Focused()) return;
  for (int i = 0; i < view->Model()->Items().Count(); ++i)
    if (view->Model()->Items()[i] == item) return ItemFocusChanged(view, item);
}

void TabCaptionsChanged(TabStrip* strip) {
  // The captions last told live with the strip, and go with it.
  static const char* const told = "pelomiraToldCaptions";
  TTabControl* control = strip->Control();
  QStringList now;
  for (int i = 0; control && i < control->Tabs().Count(); ++i) now << qs(control->Tabs().Get(i));
  const QStringList before = strip->property(told).toStringList();
  if (QAccessible::isActive() && before.size() == now.size()) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(strip);
    for (int i = 0; iface && i < now.size(); ++i)
      if (before[i] != now[i]) Send(iface->child(i), QAccessible::NameChanged);
  }
  strip->setProperty(told, now);
}

void TabsChanged(TabStrip* strip) {
  // A tab's interface checks its place against the count when asked, so
  // nothing goes stale while no one listens.
  if (!QAccessible::isActive()) return;
  auto* iface = dynamic_cast<TabStripAccessible*>(QAccessible::queryAccessibleInterface(strip));
  if (!iface) return;
  iface->Trim();
  Send(iface, QAccessible::ObjectReorder);
}

void CurrentTabChanged(TabStrip* strip, int index) {
  if (!QAccessible::isActive()) return;
  TabStripAccessible* iface = StripInterface(strip);
  if (!iface) return;
  // As a tab bar tells it: the old tab is no longer selected, the new one
  // is, and has the keyboard when the strip has it; the list takes the new
  // page's name.
  const int before = iface->SwapTold(index);
  if (before >= 0 && before != index) Send(iface->child(before), QAccessible::Selection);
  if (index >= 0) {
    Send(iface->child(index), QAccessible::Selection);
    if (strip->hasFocus()) Send(iface->child(index), QAccessible::Focus);
  }
  Send(iface, QAccessible::NameChanged);
  ShowPageLater(strip, iface);
}

void TabStripFocused(TabStrip* strip) {
  if (!QAccessible::isActive()) return;
  if (QAccessibleInterface* iface = StripInterface(strip)) Send(iface->focusChild(), QAccessible::Focus);
}

void PanelTextChanged(StatusBarWidget* bar, int index) {
  if (!QAccessible::isActive()) return;
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(bar);
  if (!iface) return;
  Send(iface->child(index), QAccessible::NameChanged);
  Send(iface, QAccessible::NameChanged);
}

}  // namespace accessibility
