// What a screen reader sees of the widgets that paint themselves: the tab
// strip, the icon view and the status bar, and the main window's role.
// Platform-internal.
//
// The widgets call the functions below from their models' central setters,
// so a change is told whatever caused it (a click, a key, a command of the
// program). Each call costs nothing while no assistive technology listens,
// except that an item's interface is dropped when its item goes.
#pragma once

#include "Internal.h"

class IconView;
class QLineEdit;
class QString;
class QWidget;
class StatusBarWidget;
class TabStrip;
class TListItem;

namespace accessibility {

// Teaches Qt our interfaces. Safe to call any number of times; the widgets
// call it when they are made, so tests get the same interfaces as the
// program.
void Install();

// The icon view. ItemRemoving runs before the item goes (its interface must
// still answer while the removal is told); AllItemsRemoving before a clear.
void ItemAdded(IconView* view, TListItem* item);
void ItemRemoving(IconView* view, TListItem* item);
void AllItemsRemoving(IconView* view);
void ItemSelectionChanged(IconView* view, TListItem* item);
void ItemFocusChanged(IconView* view, TListItem* item);
void ItemRenamed(IconView* view, TListItem* item);
void ItemDescriptionChanged(IconView* view, TListItem* item);
// An in-place edit of item's caption ended, accepted or not. The name
// change was told while the entry had the keyboard, which a screen reader
// passes over; the item is told as focused again once the view has the
// keyboard back, so that its name, new or kept, is read.
void EditEnded(IconView* view, TListItem* item);

// The tab strip: the set of tabs or a caption changed, or another tab is
// current.
void TabsChanged(TabStrip* strip);
void CurrentTabChanged(TabStrip* strip, int index);
// The keyboard arrived on the strip: on its current tab.
void TabStripFocused(TabStrip* strip);
// Called with TabsChanged: tells a name change for each tab whose caption
// is not what it was when the tabs were last told, the set of tabs being
// the same size (a page renamed).
void TabCaptionsChanged(TabStrip* strip);

// The status bar: panel index shows another text.
void PanelTextChanged(StatusBarWidget* bar, int index);

// A password entry: from now on the entry tells that it is one and offers
// at most mask characters for text: a PasswordEntry offers them while it is
// not handling input, any other entry none, so that what is typed into it
// never reaches the bus (the line edit reports every typed character in its
// text events, and the bus passes on only those of an entry that offers its
// text). Call it after the entry's echo mode is set.
void HideTypedText(QLineEdit* edit);

// A password entry's text changed from before to what it holds now while
// its text was withheld: tells the change, and where the cursor is, in
// mask characters only.
void MaskedTextChanged(QLineEdit* edit, const QString& before);

}  // namespace accessibility
