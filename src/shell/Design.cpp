// The window as designed: its controls and menus with their settings, and
// each handler attached to the event it answers. The handlers themselves
// live with the subsystem they belong to.
#include "MainUnit.h"

#include "desktop/DesktopRows.h"

namespace {

// The form is the item's owner, while parent->Add gives it its place, so the order of the calls is
// the order in the menu, and a parent must be made before its children. A caption of "-" makes a
// separator line. The tag is how a handler shared by several items tells from its Sender which was
// chosen; N20Click and ONS1Click work that way.
TMenuItem* NewItem(TfrmMain* form, TMenuItem* parent, const char* name, const char* caption, int tag = 0) {
  auto* item = new TMenuItem(form);
  item->Name = name;
  item->SetCaption(caption);
  item->Tag = tag;
  parent->Add(item);
  return item;
}

// Both views are made here with TabControl1 as their parent, so the tab control must exist before
// the first call. With alClient each fills the whole page area, one over the other. With
// dmAutomatic a drag starts from the mouse alone, and the drag handlers that CreateDesign attaches
// do the rest.
TListView* NewListView(TfrmMain* form, const char* name) {
  auto* view = new TListView(form);
  view->Name = name;
  view->SetParent(form->TabControl1);
  view->SetAlign(alClient);
  view->ViewStyle = vsIcon;
  view->MultiSelect = true;
  view->DragMode = dmAutomatic;
  return view;
}

}  // namespace

TfrmMain::TfrmMain(TComponent* Owner) : TForm(Owner) { CreateDesign(); }

TfrmMain::~TfrmMain() {
  // The views draw with the page image lists; let them go first.
  DestroyComponents();
  Password.clear();
}

// The order matters in places: the tab control comes before the views that sit in it, and the
// menus are made before the views are given their popup menus. Handlers are attached only to
// objects that exist by then, so a new control has to be created above the first line that uses
// it.
void TfrmMain::CreateDesign() {
  Name = "frmMain";
  SetCaption("Pelomira");
  // The designed size at a place that the window manager chooses.
  Position = poDefaultPosOnly;
  SetWidth(614);
  SetHeight(351);
  SetCursor(crHandPoint);
  // The form sees keys before the focused control does, so FormKeyUp, attached below, also hears
  // keys released in the views.
  KeyPreview = true;
  Tag = 1;
  SetFont(TFont{"ＭＳ Ｐゴシック", 12, TFontCharset::ShiftJIS, clWindowText});

  StatusBar1 = new TStatusBar(this);
  StatusBar1->Name = "StatusBar1";
  StatusBar1->SetParent(this);
  // The status bar takes the bottom edge, and the tab control, aligned alClient, fills what the
  // other aligned controls leave.
  StatusBar1->SetAlign(alBottom);
  struct PanelDesign {
    const char* text;
    int width;
    TAlignment alignment;
  };
  // Panels are known by their position. A right-aligned label stands before its left-aligned
  // number: panel 0 labels the "0" in panel 1, and panel 4 labels the "0" in panel 5. A panel
  // inserted in the middle moves the index of those after it.
  const PanelDesign panels[] = {
      {"表示ｱｲｺﾝ数　=>", 100, taRightJustify}, {"0", 25, taLeftJustify}, {"", 12, taLeftJustify},
      {"", 5, taLeftJustify},                    {"隠れﾍﾟｰｼﾞ数=>", 90, taRightJustify}, {"0", 25, taLeftJustify},
      {"", 12, taLeftJustify},                   {"", 5, taLeftJustify},           {"", 1, taLeftJustify},
  };
  for (const auto& p : panels) {
    TStatusPanel* panel = StatusBar1->AddPanel();
    panel->SetText(p.text);
    panel->SetWidth(p.width);
    panel->SetAlignment(p.alignment);
  }

  // Above the tabs, and only while the user is finding.
  FindBar1 = new TFindBar(this);
  FindBar1->Name = "FindBar1";
  FindBar1->SetParent(this);
  FindBar1->Hide();
  // The handlers hold the plain pointer to the form. They rely on the form outliving its controls,
  // which the destructor arranges by destroying the components first.
  FindBar1->OnChange = [this](TObject* s) { FindBar1Change(s); };
  FindBar1->OnOpenRow = [this](TObject* s) { FindBar1OpenRow(s); };
  FindBar1->OnGoToRow = [this](TObject* s) { FindBar1GoToRow(s); };
  FindBar1->OnCloseKey = [this](TObject*) { FindBarClose(); };
  FindBar1->OnAfterCommand = [this](TObject* s) { FindBar1AfterCommand(s); };
  FindBar1->OnRowPicture = [this](TObject* s, int row, TImage& picture) { FindBar1RowPicture(s, row, picture); };
  // KeyGuard is not part of the form object, so these two handlers capture nothing. It stands at
  // KeyUpsIgnored from the moment the find bar gets the focus.
  FindBar1->OnEnter = [](TObject*) { KeyGuard = TKeyGuard::KeyUpsIgnored; };
  // Only the state set on entering is taken back. If other code has given KeyGuard another value
  // meanwhile, that value stays.
  FindBar1->OnExit = [](TObject*) {
    if (KeyGuard == TKeyGuard::KeyUpsIgnored) KeyGuard = TKeyGuard::KeyUpActs;
  };

  TabControl1 = new TTabControl(this);
  TabControl1->Name = "TabControl1";
  TabControl1->SetParent(this);
  TabControl1->SetAlign(alClient);
  TabControl1->SetMultiLine(true);
  TabControl1->SetHotTrack(true);
  TabControl1->Tabs().Add("よく使うフォルダ");
  // The first tab is selected before OnChanging and OnChange are attached, so neither handler can
  // run while the views are still missing.
  TabControl1->SetTabIndex(0);
  TabControl1->OnChanging = [this](TObject* s, bool& allow) { TabControl1Changing(s, allow); };
  TabControl1->OnChange = [this](TObject* s) { TabControl1Change(s); };

  ListView1 = NewListView(this, "ListView1");
  // The icon style shows no column headings, but the order still tells what a row holds: the first
  // column is the caption and the others are the sub items, so the folder path is sub item 0 and
  // ImageIndex is sub item 4.
  ListView1->Columns = {{"フォルダ名", 100}, {"フォルダパス", 350}, {"アイコンパス", 50},
                        {"X Poa", 50},       {"Y Pos", 50},         {"ImageIndex", 50}};

  ListView2 = NewListView(this, "ListView2");
  ListView2->Tag = 2;
  ListView2->SetColor(clInfoBk);
  ListView2->SetFont(TFont{"ＭＳ Ｐゴシック", 12, TFontCharset::ShiftJIS, clBlue});
  ListView2->SetCursor(crCross);
  // Captions cannot be edited in place here, which is why the editing handlers below are attached
  // to ListView1 alone.
  ListView2->ReadOnly = true;
  ListView2->Columns = {{"名称", 50},  {"オリジナル座標", 50}, {"アイコンパス", 50},
                        {"ｘ座標", 50}, {"ｙ座標", 50},         {"標準ImageIndex", 50}};
  // A row's first sub item is the packed click point, which says nothing to
  // a listener; the desktop icon's file does.
  ListView2->Description = {DesktopFileNameSubItem, dkDesktopFile};
  // Both views cover the same area of the tab control, so the window starts with ListView1 showing
  // and this one out of the way.
  ListView2->Hide();

  // The memo gets an owner but no parent here, so unlike the controls above it takes no place in
  // the window.
  WM0 = new TMemo(this);
  WM0->Name = "WM0";

  ImageList1 = new TImageList(this, 32, 32);
  ImageList1->Name = "ImageList1";
  // The order gives the indexes: FOLDER becomes picture 0 and QUESTION picture 1. FolderIconPath
  // "0" and QuestionIconPath "1" in ItemRecord.cpp have the same numbers, so a picture added
  // before these two would break the match.
  for (const char* picture : {"FOLDER", "QUESTION"}) {
    TBitmap bitmap;
    bitmap.LoadFromResourceName(HInstance, picture);
    ImageList1->Add(&bitmap, nullptr);
  }

  OpenDialog1 = new TOpenDialog(this);
  OpenDialog1->Name = "OpenDialog1";
  OpenDialog1->Title = "ファイルの登録";
  OpenDialog1->Filter = "*.*|*.*|*.exe|*.EXE|*.com|*.COM|*.bat|*.BAT|*.txt|*.TXT|*.doc|*.DOC|*.xls|*.XLS";
  OpenDialog1->Options = {ofReadOnly, ofHideReadOnly, ofAllowMultiSelect, ofEnableSizing};
  OpenDialog2 = new TOpenDialog(this);
  OpenDialog2->Name = "OpenDialog2";
  OpenDialog2->Title = "アイコンの変更";
  // The Windows files first, then the pictures and desktop entries that
  // icons come from here, the first of those chosen at the start.
  OpenDialog2->Filter =
      "*.ico|*.ico|*.bmp|*.bmp|*.exe|*.exe|*.dll|*.dll|"
      "*.png|*.png|*.svg|*.svg|*.xpm|*.xpm|*.desktop|*.desktop";
  // The index counts pairs of text and pattern from 1: ico 1, bmp 2, exe 3, dll 4, png 5. A pair
  // inserted before png needs a higher number here.
  OpenDialog2->FilterIndex = 5;

  SaveTimer = new TQuietTimer(this);
  SaveTimer->Name = "SaveTimer";
  SaveTimer->SetInterval(2000);
  // A quiet moment does not come while a handler runs, a menu or box is open, a caption is being
  // edited or a mouse button is held, so SaveTimerQuiet does not cut into a command halfway.
  SaveTimer->OnQuiet = [this](TObject* sender) { SaveTimerQuiet(sender); };

  CreateMainMenu();
  CreatePopupMenus();
  ListView1->SetPopupMenu(PopupMenu1);
  ListView2->SetPopupMenu(PopupMenu2);
  PopupMenu1->OnPopup = [this](TObject* s) { PopupMenu1Popup(s); };

  ListView1->OnDblClick = [this](TObject* s) { ListView1DblClick(s); };
  // The handler gets allow by reference and can refuse the edit through it; OnEdited likewise
  // passes the new text by reference, so the handler can change it.
  ListView1->OnEditing = [this](TObject* s, TListItem* i, bool& allow) { ListView1Editing(s, i, allow); };
  ListView1->OnEdited = [this](TObject* s, TListItem* i, std::string& text) { ListView1Edited(s, i, text); };
  ListView1->OnCancelEdit = [this](TObject* s) { ListView1CancelEdit(s); };
  ListView2->OnDblClick = [this](TObject* s) { ListView2DblClick(s); };
  ListView2->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    ListView2MouseDown(s, b, sh, x, y);
  };
  // One set of drag handlers serves both views. They must go by the sender and the source, not by
  // the name ListView1. The accept flag is passed by reference as the handler's answer, and a drop
  // follows only where it was accepted.
  for (TListView* view : {ListView1, ListView2}) {
    view->OnStartDrag = [this](TObject* s, TDragObject*& d) { ListView1StartDrag(s, d); };
    view->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& accept) {
      ListView1DragOver(s, src, x, y, st, accept);
    };
    view->OnDragDrop = [this](TObject* s, TObject* src, int x, int y) { ListView1DragDrop(s, src, x, y); };
  }

  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnKeyUp = [this](TObject* s, WORD& k, TShiftState sh) { FormKeyUp(s, k, sh); };
}

// All items are made first, in the order they appear, and get their handlers afterwards. The items
// are kept in members because other methods reach them later, as ApplyLockState does to dim them.
void TfrmMain::CreateMainMenu() {
  MainMenu1 = new TMainMenu(this);
  MainMenu1->Name = "MainMenu1";
  TMenuItem* m = MainMenu1->Items();
  Exit1 = NewItem(this, m, "Exit1", "終了 (&X)");
  N2 = NewItem(this, m, "N2", "ﾃﾞｨｽｸﾄｯﾌﾟ (&T)");
  N15 = NewItem(this, N2, "N15", "ﾃﾞｨｽｸﾄｯﾌﾟｱｲｺﾝ更新");
  N14 = NewItem(this, N2, "N14", "-");
  Show1 = NewItem(this, N2, "Show1", "ｱｲｺﾝﾍﾟｰｼﾞ表示");
  UnShow1 = NewItem(this, N2, "UnShow1", "ｱｲｺﾝﾍﾟｰｼﾞ非表示");
  AddPage = NewItem(this, m, "AddPage", "増頁 (&A)");
  deletePage = NewItem(this, m, "deletePage", "減頁 (&E)");
  RenamePage = NewItem(this, m, "RenamePage", "頁名変更 (&R)");
  AddForlders = NewItem(this, m, "AddForlders", "ﾌｫﾙﾀﾞ登録 (&D)");
  AddFiles = NewItem(this, m, "AddFiles", "ﾌｧｲﾙ登録 (&F)");
  N19 = NewItem(this, m, "N19", "ﾎﾞﾀﾝ配置 (&B)");
  N20 = NewItem(this, N19, "N20", "上側", TagTabsAbove);
  N21 = NewItem(this, N19, "N21", "下側", TagTabsBelow);
  N22 = NewItem(this, N19, "N22", "-");
  Type11 = NewItem(this, N19, "Type11", "Tab形式", TagStyleTabs);
  Type21 = NewItem(this, N19, "Type21", "ﾎﾞﾀﾝ形式", TagStyleButtons);
  Type31 = NewItem(this, N19, "Type31", "凹凸形式", TagStyleFlatButtons);
  // ApplyLockState leaves this menu out of the items it disables, because its OFF item is the way
  // to release the lock.
  L1 = NewItem(this, m, "L1", "ﾛｯｸ (&L)");
  ONS1 = NewItem(this, L1, "ONS1", "ON (&S)", TagLockOn);
  OFFF1 = NewItem(this, L1, "OFFF1", "OFF (&U)", TagLockOff);
  N24 = NewItem(this, m, "N24", "ｱｲｺﾝ起動法 (&I)");
  Method11 = NewItem(this, N24, "Method11", "Method 1 (&1)");
  // The two methods are no automatic radio group: Method11Click and Method21Click each set one
  // mark and clear the other. The menu therefore has to start with exactly one of them marked.
  Method11->SetChecked(true);
  Method21 = NewItem(this, N24, "Method21", "Method 2 (&2)");
  N25 = NewItem(this, N24, "N25", "-");
  StartAtLogin1 = NewItem(this, N24, "StartAtLogin1", "ﾛｸﾞｲﾝ時に起動 (&G)");
  Help1 = NewItem(this, m, "Help1", "Help (&H)");
  SetMenu(MainMenu1);

  Exit1->OnClick = [this](TObject* s) { Exit1Click(s); };
  // This item and N5 in the desktop view's popup menu run the same handler.
  N15->OnClick = [this](TObject* s) { N5Click(s); };
  Show1->OnClick = [this](TObject* s) { Show1Click(s); };
  UnShow1->OnClick = [this](TObject* s) { UnShow1Click(s); };
  AddForlders->OnClick = [this](TObject* s) { AddForldersClick(s); };
  AddPage->OnClick = [this](TObject* s) { AddPageClick(s); };
  deletePage->OnClick = [this](TObject* s) { deletePageClick(s); };
  RenamePage->OnClick = [this](TObject* s) { RenamePageClick(s); };
  AddFiles->OnClick = [this](TObject* s) { AddFilesClick(s); };
  Help1->OnClick = [this](TObject* s) { Help1Click(s); };
  // N20Click chooses by tag and keeps placement and style compatible: the tabs go below only in
  // the tab style, and either button style moves them back above.
  for (TMenuItem* placement : {N20, N21, Type11, Type21, Type31})
    placement->OnClick = [this](TObject* s) { N20Click(s); };
  // ONS1Click reads the tag to tell ON from OFF, and returns without asking for a password when
  // the lock is already in the wanted state.
  for (TMenuItem* lock : {ONS1, OFFF1}) lock->OnClick = [this](TObject* s) { ONS1Click(s); };
  Method11->OnClick = [this](TObject* s) { Method11Click(s); };
  Method21->OnClick = [this](TObject* s) { Method21Click(s); };
  // A click on an item with a submenu comes as the submenu opens, in time for N24Click to refresh
  // the mark of the login item.
  N24->OnClick = [this](TObject* s) { N24Click(s); };
  StartAtLogin1->OnClick = [this](TObject* s) { StartAtLogin1Click(s); };
}

// PopupMenu1 belongs to the page's icons and PopupMenu2 to the desktop view; CreateDesign hands
// them to the views. Items that need something to have happened first start out disabled.
void TfrmMain::CreatePopupMenus() {
  PopupMenu1 = new TPopupMenu(this);
  PopupMenu1->Name = "PopupMenu1";
  TMenuItem* p = PopupMenu1->Items();
  Open1 = NewItem(this, p, "Open1", "開く");
  NormalState = NewItem(this, Open1, "NormalState", "通常のウインドウ", 0);
  MaxState = NewItem(this, Open1, "MaxState", "最大化", 1);
  MinState = NewItem(this, Open1, "MinState", "最小化", 2);
  Explore1 = NewItem(this, p, "Explore1", "エクスプローラ");
  N16 = NewItem(this, p, "N16", "-");
  N17 = NewItem(this, p, "N17", "隠したページ一覧");
  SubPage0 = NewItem(this, N17, "SubPage0", "隠したページ名一覧", -1);
  N18 = NewItem(this, p, "N18", "このページを隠す");
  N6 = NewItem(this, p, "N6", "-");
  IconChange = NewItem(this, p, "IconChange", "アイコンの変更");
  Edit1 = NewItem(this, p, "Edit1", "名前の変更");
  N12 = NewItem(this, p, "N12", "-");
  IconDel = NewItem(this, p, "IconDel", "アイコンの削除");
  icopy = NewItem(this, p, "icopy", "アイコンのコピー", 0);
  iMove = NewItem(this, p, "iMove", "アイコンの移動", 1);
  N23 = NewItem(this, p, "N23", "アイコン自動整頓");
  iPaste = NewItem(this, p, "iPaste", "アイコン貼り付け");
  // Nothing has been copied or moved yet at the start, so there is nothing to paste.
  iPaste->SetEnabled(false);
  fixed = NewItem(this, p, "fixed", "アイコン整列");
  fixed->SetEnabled(false);
  LeftFit = NewItem(this, fixed, "LeftFit", "左に揃える", TagAlignLeft);
  UpFit = NewItem(this, fixed, "UpFit", "上に揃える", TagAlignTop);
  LR_Even = NewItem(this, fixed, "LR_Even", "左右等間隔", TagSpaceHorizontally);
  // The spacing items are disabled on their own besides their parent. Enabling the parent menu
  // alone therefore makes only the two align items usable.
  LR_Even->SetEnabled(false);
  UD_Even = NewItem(this, fixed, "UD_Even", "上下等間隔", TagSpaceVertically);
  UD_Even->SetEnabled(false);
  N1 = NewItem(this, fixed, "N1", "-");
  Repeat1 = NewItem(this, fixed, "Repeat1", "やり直し");
  // No alignment has been made yet to take back. Later this state goes together with
  // UndoPositions: N20Click saves and restores both as a pair, and other code that shows a page
  // again without changing it must do the same to keep the undo.
  Repeat1->SetEnabled(false);
  for (TMenuItem* state : {NormalState, MaxState, MinState})
    state->OnClick = [this](TObject* s) { NormalStateClick(s); };
  Explore1->OnClick = [this](TObject* s) { Explore1Click(s); };
  IconChange->OnClick = [this](TObject* s) { IconChangeClick(s); };
  SubPage0->OnClick = [this](TObject* s) { SubPage0Click(s); };
  N18->OnClick = [this](TObject* s) { N18Click(s); };
  icopy->OnClick = [this](TObject* s) { icopyClick(s); };
  // Copy and move share one handler and differ only by tag, 0 for copy and 1 for move.
  iMove->OnClick = [this](TObject* s) { icopyClick(s); };
  iPaste->OnClick = [this](TObject* s) { iPasteClick(s); };
  Edit1->OnClick = [this](TObject* s) { Edit1Click(s); };
  IconDel->OnClick = [this](TObject* s) { IconDelClick(s); };
  for (TMenuItem* align : {LeftFit, UpFit, LR_Even, UD_Even})
    align->OnClick = [this](TObject* s) { LeftFitClick(s); };
  Repeat1->OnClick = [this](TObject* s) { Repeat1Click(s); };
  N23->OnClick = [this](TObject* s) { N23Click(s); };

  PopupMenu2 = new TPopupMenu(this);
  PopupMenu2->Name = "PopupMenu2";
  TMenuItem* q = PopupMenu2->Items();
  DTI_Action = NewItem(this, q, "DTI_Action", "ディスクトップアイコン機能");
  N13 = NewItem(this, q, "N13", "-");
  N5 = NewItem(this, q, "N5", "最新の情報に変更");
  DeskImageChange = NewItem(this, q, "DeskImageChange", "アイコンの変更");
  N3 = NewItem(this, DeskImageChange, "N3", "標準に戻す", 0);
  N11 = NewItem(this, DeskImageChange, "N11", "イメージを変更", 1);
  N4 = NewItem(this, q, "N4", "-");
  ArrangeIcon1 = NewItem(this, q, "ArrangeIcon1", "アイコンの整列");
  // The desktop's align items use the same handler as the page's, so their tags are shifted by
  // DesktopAlignTags. TagAlignLeft alone means the page's icons, and DesktopAlignTags +
  // TagAlignLeft the desktop's. The shift must be large enough that the two sets of tags do not
  // overlap.
  N7 = NewItem(this, ArrangeIcon1, "N7", "左に揃える", DesktopAlignTags + TagAlignLeft);
  N8 = NewItem(this, ArrangeIcon1, "N8", "上に揃える", DesktopAlignTags + TagAlignTop);
  N9 = NewItem(this, ArrangeIcon1, "N9", "左右均等", DesktopAlignTags + TagSpaceHorizontally);
  N10 = NewItem(this, ArrangeIcon1, "N10", "上下均等", DesktopAlignTags + TagSpaceVertically);
  DTI_Action->OnClick = [this](TObject* s) { DTI_ActionClick(s); };
  N5->OnClick = [this](TObject* s) { N5Click(s); };
  // The tag tells the two apart: 0 goes back to the standard picture, 1 chooses another.
  for (TMenuItem* change : {N3, N11})
    change->OnClick = [this](TObject* s) { DeskImageChangeClick(s); };
  for (TMenuItem* align : {N7, N8, N9, N10})
    align->OnClick = [this](TObject* s) { LeftFitClick(s); };
}
