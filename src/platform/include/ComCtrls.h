// Common controls: the icon list view, the tab strip and the status bar.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Controls.h"
#include "ImgList.h"

class TListView;

// One item of a TListView.
//
// Left and Top are the top-left corner of the item's box in view pixels (the
// view's content coordinates, before scrolling). The box is
// TListView::ItemBoxWidth wide: the 32 x 32 image sits centred at its top and
// the caption below it, wrapped to two lines and elided after that.
class TListItem : public TObject {
 public:
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // Exactly the texts the system stores; the view does not show them.
  TStringList& SubItems() { return subItems_; }
  const TStringList& SubItems() const { return subItems_; }
  // Replaces the sub items by the lines of text (CR LF between the values).
  void SetSubItemsText(const std::string& text) { subItems_.SetText(text); }

  int Left() const;
  int Top() const;
  void SetLeft(int x);  // keeps Top
  void SetTop(int y);   // keeps Left
  void SetPosition(int x, int y);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index);
  bool Selected() const { return selected_; }
  void SetSelected(bool selected);
  bool Focused() const { return focused_; }
  void SetFocused(bool focused);  // the focus belongs to one item at most
  // A dimmed item is drawn faded, its caption in the disabled text colour,
  // and a screen reader hears that what it opens is not there. Only the
  // drawing and the description change; the item works as any other.
  bool Dimmed() const { return dimmed_; }
  void SetDimmed(bool dimmed);
  int Index() const { return index_; }
  TListView* ListView() const { return owner_; }

 private:
  friend class TListView;
  friend class TListItems;
  explicit TListItem(TListView* owner) : owner_(owner) {}
  TListView* owner_;
  std::string caption_;
  TStringList subItems_;
  int left_ = 0;
  int top_ = 0;
  int imageIndex_ = -1;
  bool selected_ = false;
  bool focused_ = false;
  bool dimmed_ = false;
  int index_ = 0;
};

class TListItems {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TListItem* Item(int i) const { return items_.at(static_cast<size_t>(i)).get(); }
  TListItem* operator[](int i) const { return Item(i); }
  // Appends an item at the next free cell of the icon grid.
  TListItem* Add();
  void Delete(int i);
  void Clear();
  // Calls Clear and Add in a batch without a repaint per item.
  void BeginUpdate();
  void EndUpdate();

 private:
  friend class TListView;
  explicit TListItems(TListView* owner) : owner_(owner) {}
  TListView* owner_;
  std::vector<std::unique_ptr<TListItem>> items_;
};

struct TListColumn {
  std::string Caption;
  int Width = 50;
};

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
enum TListArrangement { arAlignBottom, arAlignLeft, arAlignRight, arAlignTop, arDefault, arSnapToGrid };

// What a screen reader hears of an item beside its caption: the text of one
// of its sub items as it is (a path), or a file name in the user's desktop
// folder, told as that file's path. An item whose sub item is missing or
// empty is not described.
enum TDescriptionKind { dkText, dkDesktopFile };
struct TItemDescription {
  int subItem = 0;
  TDescriptionKind kind = dkText;
};

using TLVEditingEvent = std::function<void(TObject* Sender, TListItem* Item, bool& AllowEdit)>;
using TLVEditedEvent = std::function<void(TObject* Sender, TListItem* Item, std::string& S)>;

// A list view in icon mode whose items lie at free positions.
//
// The items are the source of truth; the widget draws them. A drag started on
// an item (DragMode dmAutomatic) raises OnStartDrag, OnDragOver and, when
// accepted and released over the view, OnDragDrop; the items move only when
// the handlers move them. A press on empty space draws a rubber band.
class TListView : public TWinControl {
 public:
  // The icon grid: a new item takes the first cell, row by row, that holds no
  // item's top-left corner; align-left arrangement fills columns.
  static constexpr int GridWidth = 75;  // IconGrid's cells
  static constexpr int GridHeight = 75;
  static constexpr int ItemBoxWidth = 71;
  static constexpr int IconTop = 2;  // the image's top inside the item box

  explicit TListView(TComponent* owner);
  ~TListView() override;

  TListItems& Items() { return items_; }
  const TListItems& Items() const { return items_; }
  // The first selected item in item order, or null.
  TListItem* Selected() const;
  int SelCount() const;
  void ClearSelection();
  TListItem* ItemFocused() const;

  TImageList* LargeImages() const { return largeImages_; }
  void SetLargeImages(TImageList* images);

  TViewStyle ViewStyle = vsIcon;
  bool MultiSelect = true;
  bool ReadOnly = false;
  bool HideSelection = false;
  std::vector<TListColumn> Columns;
  TItemDescription Description;

  void Arrange(TListArrangement code);
  // Starts editing the caption of item in place (as F2 does).
  void EditCaption(TListItem* item);
  bool IsEditing() const;

  TNotifyEvent OnDblClick;
  TLVEditingEvent OnEditing;
  TLVEditedEvent OnEdited;
  TNotifyEvent OnCancelEdit;  // the user cancelled an in-place edit
  TStartDragEvent OnStartDrag;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TMouseEvent OnMouseDown;

  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // The area the next free cell is sought in.
  int GridAreaWidth() const { return areaWidth_; }
  int GridAreaHeight() const { return areaHeight_; }

  // The platform's side of the view: its widget and its icon grid. Only the
  // platform's code defines it (impl/ListViewImpl.h).
  struct Impl;

 private:
  friend class TListItem;
  friend class TListItems;
  void SetGridArea(int width, int height);
  void ItemMoved(TListItem* item, int oldLeft, int oldTop);
  void Changed();
  void Renumber(int from);
  void SelectionChanged(TListItem* item);

  TListItems items_;
  TImageList* largeImages_ = nullptr;
  int areaWidth_ = 600;
  int areaHeight_ = 300;
  int updating_ = 0;
  int selCount_ = 0;
  TListItem* focusedItem_ = nullptr;
  std::unique_ptr<Impl> impl_;
};

enum TTabPosition { tpTop, tpBottom };
enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };

class TTabControl;

// The captions of a tab strip; changes show at once and raise no events.
class TTabs {
 public:
  int Count() const { return static_cast<int>(captions_.size()); }
  const std::string& Get(int i) const { return captions_.at(static_cast<size_t>(i)); }
  std::string operator[](int i) const { return Get(i); }
  void Put(int i, const std::string& caption);
  int Add(const std::string& caption);
  void Insert(int i, const std::string& caption);
  // Deleting the current tab leaves no tab current; deleting one before it
  // keeps the same tab current at its new index.
  void Delete(int i);
  void Clear();
  // Changes between BeginUpdate and EndUpdate are laid out once, at
  // EndUpdate, instead of after each of them.
  void BeginUpdate() { ++updating_; }
  void EndUpdate();

 private:
  friend class TTabControl;
  explicit TTabs(TTabControl* owner) : owner_(owner) {}
  TTabControl* owner_;
  std::vector<std::string> captions_;
  int updating_ = 0;
  bool changed_ = false;
};

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

// A strip of tabs drawn by the platform, in several rows when they do not fit
// one (MultiLine). Its client area below (or above) the strip holds the child
// controls; with many tabs the strip grows and the client area shrinks.
class TTabControl : public TWinControl {
 public:
  explicit TTabControl(TComponent* owner);
  ~TTabControl() override;

  TTabs& Tabs() { return tabs_; }
  const TTabs& Tabs() const { return tabs_; }
  // -1 when no tab is current. Setting it raises no event.
  int TabIndex() const { return tabIndex_; }
  void SetTabIndex(int index);

  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool on);
  bool HotTrack() const { return hotTrack_; }
  void SetHotTrack(bool on);
  // The tabs go below only in the tab style, and take a button style only
  // above: a setter that would break this raises EInvalidOperation and
  // changes nothing.
  TTabPosition TabPosition() const { return position_; }
  void SetTabPosition(TTabPosition position);
  TTabStyle Style() const { return style_; }
  void SetStyle(TTabStyle style);

  // Raised when the user picks another tab: first OnChanging, which may refuse,
  // then, with the new tab current, OnChange.
  TTabChangingEvent OnChanging;
  TNotifyEvent OnChange;

  // The platform's side of the control: its widget, and the user's pick of a
  // tab as the widget and the screen reader report it. Only the platform's
  // code defines it (impl/TabControlEvents.h).
  struct Impl;

 private:
  friend class TTabs;
  void UserSelect(int index);
  void TabsChanged();

  TTabs tabs_;
  int tabIndex_ = -1;
  bool multiLine_ = false;
  bool hotTrack_ = false;
  TTabPosition position_ = tpTop;
  TTabStyle style_ = tsTabs;
  std::unique_ptr<Impl> impl_;
};

class TStatusBar;

class TStatusPanel {
 public:
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  int Width() const { return width_; }
  void SetWidth(int width);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);

 private:
  friend class TStatusBar;
  explicit TStatusPanel(TStatusBar* owner) : owner_(owner) {}
  TStatusBar* owner_;
  std::string text_;
  int width_ = 50;
  TAlignment alignment_ = taLeftJustify;
};

// A bar of panels at the bottom of a form; panels are laid out left to right
// at their widths.
class TStatusBar : public TWinControl {
 public:
  explicit TStatusBar(TComponent* owner);
  ~TStatusBar() override;

  int PanelCount() const { return static_cast<int>(panels_.size()); }
  TStatusPanel* Panel(int i) const { return panels_.at(static_cast<size_t>(i)).get(); }
  TStatusPanel* AddPanel();

 private:
  friend class TStatusPanel;
  // The platform's side of the bar: the widget that paints the panels and
  // tells a screen reader what changed. Only the platform's code defines it.
  struct Impl;
  void Changed();
  void PanelTextChanged(const TStatusPanel* panel);
  std::vector<std::unique_ptr<TStatusPanel>> panels_;
  std::unique_ptr<Impl> impl_;
};
