// The main window: its controls, menus and state, and every handler of the
// program. Handlers are defined in the folder of the subsystem they belong to.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "FindBar.h"
#include "Files.h"
#include "Forms.h"
#include "ImgList.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "WinApi.h"

// The number of page slots: 0 to 253 are the visible pages at their tab
// positions, 254 is never used, 255 + h is hidden page h.
constexpr int PageSlotCount = 510;
constexpr int HiddenSlotBase = 255;
constexpr int MaxTabs = 254;

// The caption that makes a tab the desktop icon page.
extern const char* const DesktopPageCaption;
// The page list's line between the visible and the hidden pages' names.
extern const char* const HiddenPagesMarker;

// The Tags of the lock's two commands (ONS1Click).
constexpr int TagLockOn = 0;
constexpr int TagLockOff = 1;

// The Tags of the tab placement and style commands (N20Click).
constexpr int TagTabsAbove = 0;
constexpr int TagTabsBelow = 1;
constexpr int TagStyleTabs = 2;
constexpr int TagStyleButtons = 3;
constexpr int TagStyleFlatButtons = 4;

// The Tags of the alignments (LeftFitClick): the page view's four, and the
// desktop icon mirror's same four from DesktopAlignTags on.
constexpr int TagAlignLeft = 0;
constexpr int TagAlignTop = 1;
constexpr int TagSpaceHorizontally = 2;
constexpr int TagSpaceVertically = 3;
constexpr int DesktopAlignTags = 4;

// The status bar's panels that show figures.
constexpr int IconCountPanel = 1;
constexpr int HiddenPageCountPanel = 5;
// The refusal of a tab beyond the last one the strip can hold.
extern const char* const PageOverflow;

// An item's position before an alignment: its index in the page view, x, y.
struct TUndoPosition {
  int Index;
  int Left;
  int Top;
};

struct TSettingsLines;
struct TFindPage;
struct TFindState;
struct TFound;
struct TPageListLines;
class TDataFileSave;

class TDialogKeyScope;

class TfrmMain : public TForm {
 public:
  explicit TfrmMain(TComponent* Owner);
  ~TfrmMain() override;

  // Controls.
  TTabControl* TabControl1;
  TListView* ListView1;
  TListView* ListView2;
  TMemo* WM0;
  TStatusBar* StatusBar1;
  TImageList* ImageList1;
  TOpenDialog* OpenDialog1;
  TOpenDialog* OpenDialog2;
  // Saves the data files that changed once the user pauses.
  TQuietTimer* SaveTimer;
  // Finds icons on every page as the user types.
  TFindBar* FindBar1;

  // Main menu.
  TMainMenu* MainMenu1;
  TMenuItem* Exit1;
  TMenuItem* N2;
  TMenuItem* N15;
  TMenuItem* N14;
  TMenuItem* Show1;
  TMenuItem* UnShow1;
  TMenuItem* AddPage;
  TMenuItem* deletePage;
  TMenuItem* RenamePage;
  TMenuItem* AddForlders;
  TMenuItem* AddFiles;
  TMenuItem* N19;
  TMenuItem* N20;
  TMenuItem* N21;
  TMenuItem* N22;
  TMenuItem* Type11;
  TMenuItem* Type21;
  TMenuItem* Type31;
  TMenuItem* L1;
  TMenuItem* ONS1;
  TMenuItem* OFFF1;
  TMenuItem* N24;
  TMenuItem* Method11;
  TMenuItem* Method21;
  TMenuItem* N25;
  TMenuItem* StartAtLogin1;
  TMenuItem* Help1;

  // Context menu of ListView1.
  TPopupMenu* PopupMenu1;
  TMenuItem* Open1;
  TMenuItem* NormalState;
  TMenuItem* MaxState;
  TMenuItem* MinState;
  TMenuItem* Explore1;
  TMenuItem* N16;
  TMenuItem* N17;
  TMenuItem* SubPage0;
  TMenuItem* N18;
  TMenuItem* N6;
  TMenuItem* IconChange;
  TMenuItem* Edit1;
  TMenuItem* N12;
  TMenuItem* IconDel;
  TMenuItem* icopy;
  TMenuItem* iMove;
  TMenuItem* N23;
  TMenuItem* iPaste;
  TMenuItem* fixed;
  TMenuItem* LeftFit;
  TMenuItem* UpFit;
  TMenuItem* LR_Even;
  TMenuItem* UD_Even;
  TMenuItem* N1;
  TMenuItem* Repeat1;

  // Context menu of ListView2.
  TPopupMenu* PopupMenu2;
  TMenuItem* DTI_Action;
  TMenuItem* N13;
  TMenuItem* N5;
  TMenuItem* N4;
  TMenuItem* DeskImageChange;
  TMenuItem* N3;
  TMenuItem* N11;
  TMenuItem* ArrangeIcon1;
  TMenuItem* N7;
  TMenuItem* N8;
  TMenuItem* N9;
  TMenuItem* N10;

  // Own fields.
  HWND DesktopWnd = nullptr;
  bool UseMethod1 = false;
  bool ClosingRefresh = false;
  bool FirstRefresh = false;
  bool IsWin9x = false;
  bool TabsOnTop = false;
  // The tab style as the settings file stores it: the number of a TTabStyle.
  // Another number read from the file is kept as it was and shows tabs.
  int TabStyle = tsTabs;
  bool Locked = false;
  std::string Password;
  HIMAGELIST DesktopLargeImages = nullptr;
  HIMAGELIST DesktopSmallImages = nullptr;
  // The positions before the last alignment of the page view, for its undo;
  // null when there is nothing to undo.
  std::unique_ptr<std::vector<TUndoPosition>> UndoPositions;
  TPoint DragStartPoint;
  std::unique_ptr<TStringList> PageLines[PageSlotCount];
  std::unique_ptr<TImageList> PageImages[PageSlotCount];
  int MoveSourcePage = -1;
  int HotKeyId = 0;

  // Lifecycle and messages.
  void FormCreate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void Dispatch(TMessage& Message) override;
  void BringToFront();
  // Opens the context menu of the view that has the keyboard of the active
  // window at its focused icon, as the Menu key does; false when no view has
  // it (the window is not active, or a box, a menu or the tabs have it).
  bool ShowFocusedViewMenu();
  void Exit1Click(TObject* Sender);
  void Help1Click(TObject* Sender);
  void FormKeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
  // Gives the keyboard to the view of the page shown, so that the arrows,
  // Space, Return and Delete act at once; while the lock holds, when every
  // control is off, to the window itself, whose menus stay reachable.
  void FocusPageView();

  // The page store.
  void CreatePageSlot(int s);
  void CopyPageSlot(int from, int to);
  void ReleasePageSlot(int s);
  void LoadPageToView(int slot);
  void SavePageFromView(int slot);
  // The lines that storing the view would give its page, leaving the view,
  // the page's slot and the undo of an alignment as they are.
  void ViewLines(TStringList& lines) const;
  // The lines of the page in view from the record after a damaged one on:
  // LoadPageToView stops the view at the damaged field and keeps the rest
  // here; ViewLines puts them after the view's rows, so that nothing the page
  // held is lost; the next load or store of the view lets them go.
  TStringList UnshownLines;
  void TabControl1Changing(TObject* Sender, bool& AllowChange);
  void TabControl1Change(TObject* Sender);
  void MovePage(int dest);

  // Pages.
  void AddPageClick(TObject* Sender);
  void RenamePageClick(TObject* Sender);
  void deletePageClick(TObject* Sender);
  void RemovePageSlot(int first, int last);
  void N18Click(TObject* Sender);
  void SubPage0Click(TObject* Sender);
  TMenuItem* AddHiddenPageItem(const std::string& name, int k);
  void icopyClick(TObject* Sender);
  void iPasteClick(TObject* Sender);
  // The images of the clipboard's items (WM0), taken at the copy, in
  // clipboard order.
  std::vector<TImage> ClipboardImageOf;

  // The data files.
  void LoadSavedData();
  void ReloadPageIcons(int s);
  void MakePageImages(int s);
  // What the close writes, staged into a save: the page list, the settings,
  // a file per visible page and one per hidden page. The desktop icon page
  // is left out, as the close removes it first. lines receive the page
  // list's and the settings' lines. The page in view is taken from
  // viewLines when given (its lines are brought up to date only when it is
  // left), else from its slot.
  void StagePageList(TDataFileSave& save, TStringList& lines);
  void StageSettings(TDataFileSave& save, TStringList& lines);
  void StagePageFiles(TDataFileSave& save, const TStringList* viewLines = nullptr);
  void StageHiddenPageFiles(TDataFileSave& save);
  // The quiet moment: every data file whose content changed is replaced, as
  // the close would write it now.
  void SaveTimerQuiet(TObject* Sender);
  // A save at a quiet moment failed and said so: the next ones that fail say
  // nothing, until one succeeds.
  bool QuietSaveFailed = false;
  // Whether the start-up load found file but could not read it.
  bool WasUnread(const std::string& file) const;
  void BackUpDataFiles();
  // What the start-up load found of the data files, which every save heeds.
  // What each data file held when the load read it: the close passes over a
  // file that still holds what it would write, from one stat.
  TFileRecord DataFilesRead;
  // The data files that were there but that the load could not read (no
  // permission, no regular file, beyond the size limits), by path. The close
  // never writes over them: the backup folder cannot hold a copy of a file
  // that cannot be read, so the file itself is the only one. It is the path
  // that counts, not the page: a page that moves to another tab position
  // leaves the file where it is, and a page that moves onto that position is
  // not saved there.
  std::vector<std::string> UnreadFiles;
  // Set when the load failed over existing data files: the folder in
  // ProgramDir that receives a copy of them before the close replaces any.
  std::string BackupFolder;
  // Icon paths resolved for the pictures of the loaded pages, in this run
  // (MakePageImages): the icon path used and the picture appended.
  std::unordered_map<std::string, std::pair<std::string, TImage>> LoadIconMemo;

  // Icon loading: each call appends exactly one image to the page's image
  // list and returns the icon path it used.
  std::string LoadItemIcon(const std::string& iconPath);
  std::string LoadItemIconToPage(const std::string& iconPath, int hidden);
  // The same for the image list of any page slot.
  std::string LoadItemIconToSlot(const std::string& iconPath, int s);
  // Appends to images the picture of a record whose icon path is iconPath,
  // as its page's first showing makes it, and returns the icon path the
  // record then holds. Remembered in LoadIconMemo for the rest of the run.
  std::string LoadRecordIcon(const std::string& iconPath, TImageList* images);
  // That picture alone, for a record whose page's pictures are not made.
  TImage RecordIconPicture(const std::string& iconPath);
  std::string AddBitmapImage(const std::string& path);
  std::string AddBitmapImageToPage(const std::string& path, int hidden);

  // Registering items.
  void AddFilesClick(TObject* Sender);
  void AddForldersClick(TObject* Sender);
  void RegisterDroppedFiles(HDROP drop);
  static std::string ReadShortcutTarget(const std::string& path);
  // False, after telling the user, when a path cannot be kept in a data file
  // (it holds a line break).
  bool StorablePath(const std::string& path);

  // Editing items. WritePosition records an item's live position in its x
  // and y sub items, which the page store and the desktop icon file keep.
  static void WritePosition(TListItem* item);
  // Where the picture chooser opens: the program's folder for a copy that
  // keeps its data beside it, else the user's icons or pictures folder.
  static std::string IconDialogFolder();
  void IconChangeClick(TObject* Sender);
  void Edit1Click(TObject* Sender);
  void ListView1Editing(TObject* Sender, TListItem* Item, bool& AllowEdit);
  void ListView1Edited(TObject* Sender, TListItem* Item, std::string& S);
  void ListView1CancelEdit(TObject* Sender);
  void IconDelClick(TObject* Sender);
  void ListView1StartDrag(TObject* Sender, TDragObject*& DragObject);
  void ListView1DragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
  void ListView1DragDrop(TObject* Sender, TObject* Source, int X, int Y);
  void PopupMenu1Popup(TObject* Sender);

  // Arrangement.
  void LeftFitClick(TObject* Sender);
  void Repeat1Click(TObject* Sender);
  void N23Click(TObject* Sender);
  void DiscardUndoPositions();

  // Preferences.
  void ONS1Click(TObject* Sender);
  void ApplyLockState();
  void N20Click(TObject* Sender);
  void Method11Click(TObject* Sender);
  void Method21Click(TObject* Sender);
  // Start at login: N24Click checks StartAtLogin1 by the desktop's
  // autostart entry as its submenu opens; StartAtLogin1Click switches it.
  void N24Click(TObject* Sender);
  void StartAtLogin1Click(TObject* Sender);

  // Launching items.
  void LaunchItem(int show);
  void ListView1DblClick(TObject* Sender);
  void NormalStateClick(TObject* Sender);
  void Explore1Click(TObject* Sender);

  // Finding icons: Ctrl+F and F3 open the find bar.
  void FindBarOpen();
  // Closes the bar and gives the keyboard back to the view.
  void FindBarClose();
  // Closes the bar and leaves the keyboard where it is.
  void FindBarHide();
  void FindBar1Change(TObject* Sender);
  void FindBar1OpenRow(TObject* Sender);
  void FindBar1GoToRow(TObject* Sender);
  void FindBar1AfterCommand(TObject* Sender);
  // Opens a path as LaunchItem opens the selected item's.
  void LaunchPath(const std::string& rawPath, int show);

  // Desktop icons: the mirror ListView2 of the shell's desktop icons, the
  // desktop icon page and the desktop icon file.
  void Refresh1Click(TObject* Sender);
  void ReadDesktopItems();
  // Returns what the row records as its icon path: fileName, or
  // "DefaultImage" when the desktop icon shows its standard image.
  std::string SetDesktopIconImage(const std::string& fileName, int row);
  void Show1Click(TObject* Sender);
  void UnShow1Click(TObject* Sender);
  void N5Click(TObject* Sender);
  void DeskImageChangeClick(TObject* Sender);
  void ListView2DblClick(TObject* Sender);
  void DTI_ActionClick(TObject* Sender);
  void ListView2MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void LoadDesktopIconFile();
  // Saves the desktop icon file on its own, every failure unsaid; the name
  // of the backup folder that received it when it was changed behind the
  // program's back, else empty.
  std::string SaveDesktopIconFile(bool onlyChanged = false);

 private:
  // The gate shut while a caption is edited in place.
  std::unique_ptr<TDialogKeyScope> captionEditKeys_;
  void EndCaptionEditKeys();
  void CreateDesign();
  void CreateMainMenu();
  void CreatePopupMenus();
  void FindDesktopListView();
  void RegisterShowHotKey();
  // Blocks A and B of the close: replaces every data file of the pages and
  // the settings, or none, and shows the failed block's message; keeps the
  // files changed behind the program's back in keptIn (or a new backup
  // folder when empty) and says so.
  void SaveDataFiles(const std::string& keptIn);
  // The save shared by the close and the quiet moment: stages blocks A and
  // B, then commits; the failed block's message, or null.
  const char* CommitDataFiles(TDataFileSave& save, TStringList& pageList, TStringList& settings,
                              const TStringList* viewLines = nullptr);
  void GoToPage(int index);
  bool DesktopPageIsCurrent() const;
  bool HasDesktopPage() const;
  // The tab of the desktop icon page, or -1.
  int DesktopPageIndex() const;
  // Takes the desktop icon page off its tab, as UnShow1 does: the page in
  // view is stored and the first page shown, or, for the close, neither.
  enum class TDesktopPageOff { ShowFirstPage, ForTheClose };
  void TakeOffDesktopPage(TDesktopPageOff then);
  void ShowCurrentPage();
  int AppendPageTab(const std::string& name);
  TImageList* CurrentPageImages() const;
  std::string ResolveItemIcon(const std::string& iconPath, TImageList* images,
                              const std::function<std::string(const std::string&)>& bitmapStep);
  void ReloadIconThatCameBack(int slot, TListItem* row);
  TListItem* AddRegisteredRow(const std::string& defaultName);
  void ApplySettings(const TSettingsLines& settings);
  bool LoadListedPages(const TPageListLines& pages);
  void RegisterFile(const std::string& file);
  void RegisterFolder(const std::string& path, const std::string& name);
  void FindPageList(std::vector<TFindPage>& pages) const;
  void FindBarSearch();
  bool FindRowOwnPicture(const TFindPage& page, int item, TImage& picture) const;
  void FindBar1RowPicture(TObject* Sender, int row, TImage& picture);
  bool FindBarShowChosen(const TFound& found);
  // What the find bar searches, made at its first opening.
  std::shared_ptr<TFindState> Finding;
};

extern TfrmMain* frmMain;

// The key-up gate, which keeps the release of a key that belonged to a
// dialog from acting on the window.
enum class TKeyGuard {
  // A key-up acts.
  KeyUpActs = 0,
  // A dialog or an in-place edit is open: key-ups are ignored.
  KeyUpsIgnored = 1,
  // The next key-up (the release of the key that closed a dialog) is
  // swallowed, then key-ups act again.
  SwallowNextKeyUp = 2,
};
extern TKeyGuard KeyGuard;

// The gate is written in two places only: this scope, around a dialog or an
// in-place edit, and CommandEnded, where a menu command or a view rebuild
// ends; but for its opening at the creation and on a double click, and its
// shutting at the exit.
//
// Shuts the gate for a dialog that a handler opens: key-ups are ignored
// while the scope lives, and when it ends (at the end of the handler, at an
// early return or by an exception) the next key-up is swallowed, or, when no
// box came up after all, the gate is as it was before.
class TDialogKeyScope {
 public:
  TDialogKeyScope() : before_(KeyGuard) { KeyGuard = TKeyGuard::KeyUpsIgnored; }
  ~TDialogKeyScope() { KeyGuard = boxShown_ ? TKeyGuard::SwallowNextKeyUp : before_; }
  TDialogKeyScope(const TDialogKeyScope&) = delete;
  TDialogKeyScope& operator=(const TDialogKeyScope&) = delete;
  void NoBoxShown() { boxShown_ = false; }

 private:
  TKeyGuard before_;
  bool boxShown_ = true;
};

// The hook where a menu command or a view rebuild ends: the release of the
// key that chose it (Return on a menu, a shortcut) is swallowed.
inline void CommandEnded() { KeyGuard = TKeyGuard::SwallowNextKeyUp; }
// Gives the keyboard to the view of the page shown when it ends (a page was
// shown), unless the user had put it on the tabs when it began: moving along
// the tabs with the keyboard keeps it there, while hiding the view it was in
// (leaving the desktop icon page) passes it on to the strip by itself.
class TPageFocusScope {
 public:
  explicit TPageFocusScope(TfrmMain* form) : form_(form), onTabs_(form->TabControl1->IsActiveControl()) {}
  ~TPageFocusScope() {
    if (!onTabs_) form_->FocusPageView();
  }
  TPageFocusScope(const TPageFocusScope&) = delete;
  TPageFocusScope& operator=(const TPageFocusScope&) = delete;

 private:
  TfrmMain* form_;
  bool onTabs_;
};

// The folder of the data files with a trailing "/"; every data file and
// the help file lie in it.
extern std::string ProgramDir;
// Where the data files lie: next to the program file, as they always have.
// An installed copy (one with share/pelomira/ beside its folder), and a copy
// in a folder its user cannot write, where every close would fail, keep them
// in the user's data folder instead (~/.local/share/pelomira/), made at the
// first start, which takes over any data files next to the program.
std::string DataFolder();
// Whether a file name is that of a data file (".inf").
bool IsDataFileName(const std::string& name);
// A path with the blanks and control characters around it taken off, as a
// dropped or stored path is read; but a name may really begin or end with a
// blank: when only the path as given names something, it is kept as given.
std::string TrimPath(const std::string& path);

// The program: single instance, application, main window, message loop.
// afterCreate, when given, runs once the main window exists (test hosts use
// it to watch the window).
int PelomiraMain(const std::function<void(TfrmMain*)>& afterCreate = nullptr);
