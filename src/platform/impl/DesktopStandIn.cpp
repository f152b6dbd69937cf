// The stand-in for the shell's desktop icon window.
//
// Copies of the original: the three windows "Progman" ("Program Manager") >
// "SHELLDLL_DefView" > "SysListView32" for the window searches; a list view
// whose items are the icons of the user's desktop folder (see
// DesktopFolder.h), each with its text, its position on the desktop's grid
// and an image index into the desktop's normal (32 x 32) and small (16 x 16)
// image lists; the list view messages LVM_GETITEMCOUNT, LVM_GETITEMA,
// LVM_SETITEMA, LVM_GETITEMPOSITION, LVM_UPDATE, LVM_GETITEMTEXTA and
// LVM_GETIMAGELIST, answered at once and reading and writing the records at
// the addresses given (in this process, where the original needs memory
// shared with the shell); and posted mouse messages, handled later on the
// event loop at the point they carry: a double click opens the icon as the
// desktop would, a right click brings up the icon's shell menu.
//
// How the items follow the folder: the folder is read again when an
// operation starts (LVM_GETITEMCOUNT, or a mouse message arrives), never in
// the middle of one, so item indexes hold still while the system walks them.
// An icon keeps the image it was given (LVM_SETITEMA) while its file lasts.
// Each icon's standard image comes from the icon theme (a desktop entry's
// Icon, else the icon of the file's type), or is a generic picture when the
// theme has none; a picture is appended once and reused by every icon that
// shows it, and nothing appended to the image lists is ever removed, so
// standard image indexes the system has stored stay valid for the whole run.
// The small list keeps the normal list's indexes.
//
// A double click arrives as two button-down/double-click pairs without
// button-ups: the second pair completed on the same icon opens it. Opening is
// the shell's "open": a folder in the file manager, a document in the program
// of its type, a program started. A desktop entry runs only when its file is
// executable, as desktops require before they trust a launcher; otherwise it
// is not run. The shell menu offers "開く" and "ファイルの場所を開く" (the
// folder that holds the icon) and goes through the dialog host as kind
// "menu".
//
// An icon's text is sub item 0 of LVM_GETITEMTEXTA; sub item 1 is the name
// of its file (at most 255 bytes, so it always fits the 256-byte buffer the
// system reads texts into), the one thing that tells apart two icons whose
// texts are equal; other sub items are empty.
//
// Left out: drawing the desktop, selection and focus, renaming by
// LVM_SETITEMA's text, drag and drop, the desktop's other columns, keyboard
// messages, and every shell menu entry but those two.
#include "DesktopStandIn.h"

#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "Associations.h"
#include "CommCtrl.h"
#include "DesktopFolder.h"
#include "DialogHost.h"
#include "IconDecoders.h"
#include "Images.h"
#include "ImgList.h"
#include "Paths.h"
#include "QtText.h"
#include "World.h"
#include "ShellApi.h"
#include "WindowRegistry.h"

namespace {

using platform::DesktopFailure;

bool Failing(DesktopFailure f) { return platform::TheWorld().DesktopFails() == f; }

const char* const kOpen = "開く";
const char* const kOpenLocation = "ファイルの場所を開く";

struct Icon {
  desktop::Entry entry;
  std::string text;
  int standardImage = 0;
  int image = 0;  // what the icon shows now
};

// Copies text into a buffer of size bytes, cut to size - 1 bytes and always
// terminated; gives the bytes copied.
int CopyText(const std::string& text, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  // A text cut to fit ends before a whole character, never inside one.
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

// The point of a mouse message: x in the low 16 bits, y in the high 16 bits,
// each signed.
TPoint PointOf(LPARAM lParam) {
  const auto packed = static_cast<std::uint32_t>(lParam);
  return TPoint{static_cast<std::int16_t>(packed & 0xFFFF), static_cast<std::int16_t>(packed >> 16)};
}

int DesktopHeight() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry().height() : 600;
}

// The picture for an icon the theme has none for: the program's folder
// picture for a folder, the style's file picture (or the question mark) for
// anything else; size x size pixels.
QImage GenericPicture(bool folder, int size) {
  TBitmap bitmap;
  if (!folder && qApp) {
    const QIcon file = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    const QPixmap pixmap = file.pixmap(QSize(size, size), 1.0);
    if (!pixmap.isNull()) return icons::FitToSquare(pixmap.toImage(), size);
  }
  bitmap.LoadFromResourceName(HInstance, folder ? "FOLDER" : "QUESTION");
  return icons::FitToSquare(bitmap.Image()->image, size);
}

// Puts a popup menu of entries at the pointer; gives the index of the chosen
// entry, -1 when none was chosen. An answer picks by its text when it has
// one, else by its result counted from 1; an answer that is not OK chooses
// nothing.
int ChooseFromMenu(const std::string& caption, const std::vector<std::string>& entries) {
  std::string listed;
  for (const std::string& entry : entries) listed += (listed.empty() ? "" : "\n") + entry;
  const dialogs::DialogAnswer answer =
      dialogs::Host().Run({"menu", caption, "", listed}, dialogs::Answer::Needed, [&] {
        QMenu menu;
        for (const std::string& entry : entries) menu.addAction(qs(entry));
        QAction* chosen = menu.exec(QCursor::pos());
        if (!chosen) return dialogs::DialogAnswer::Cancel();
        return dialogs::DialogAnswer::Entry(static_cast<int>(menu.actions().indexOf(chosen)) + 1);
      });
  if (!answer.ok) return -1;
  if (!answer.text.empty()) {
    auto it = std::find(entries.begin(), entries.end(), answer.text);
    return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
  }
  return answer.result >= 1 && answer.result <= static_cast<int>(entries.size()) ? answer.result - 1 : -1;
}

void Open(const Icon& icon) {
  if (icon.entry.desktopEntry && access(icon.entry.path.c_str(), X_OK) != 0) return;
  const std::string folder = paths::ParentOf(icon.entry.path);
  ShellExecuteA(nullptr, "open", icon.entry.path.c_str(), nullptr, folder.c_str(), SW_SHOWNORMAL);
}

class StandIn {
 public:
  StandIn() {
    progman_ = win::RegisterWindow({.className = "Progman",
                                    .title = "Program Manager",
                                    .present = [] { return !Failing(DesktopFailure::NoProgman); }});
    defView_ = win::RegisterWindow({.className = "SHELLDLL_DefView",
                                    .parent = progman_,
                                    .present = [] { return !Failing(DesktopFailure::NoDefView); }});
    listView_ = win::RegisterWindow(
        {.className = "SysListView32",
         .title = "FolderView",
         .parent = defView_,
         .wndProc = [this](UINT msg, WPARAM w, LPARAM l) { return ListViewProc(msg, w, l); },
         .present = [] { return !Failing(DesktopFailure::NoListView); },
         .posted = [this](UINT msg, WPARAM w, LPARAM l) { Posted(msg, w, l); }});
  }

 private:
  LRESULT ListViewProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == LVM_GETITEMCOUNT || !read_) Read();
    auto* item = reinterpret_cast<LVITEMA*>(lParam);
    switch (msg) {
      case LVM_GETITEMCOUNT:
        return static_cast<LRESULT>(icons_.size());
      case LVM_GETITEMA: {
        Icon* icon = item && item->iSubItem == 0 ? At(item->iItem) : nullptr;
        if (!icon) return FALSE;
        if (item->mask & LVIF_IMAGE) item->iImage = icon->image;
        if (item->mask & LVIF_TEXT) CopyText(icon->text, item->pszText, item->cchTextMax);
        return TRUE;
      }
      case LVM_SETITEMA: {
        Icon* icon = item && item->iSubItem == 0 ? At(item->iItem) : nullptr;
        if (!icon) return FALSE;
        if (item->mask & LVIF_IMAGE) icon->image = item->iImage;
        return TRUE;
      }
      case LVM_GETITEMPOSITION: {
        auto* point = reinterpret_cast<POINT*>(lParam);
        if (!point || !At(wParam)) return FALSE;
        *point = desktop::CellPosition(static_cast<int>(wParam), rows_);
        return TRUE;
      }
      case LVM_UPDATE:
        return At(wParam) ? TRUE : FALSE;
      case LVM_GETITEMTEXTA: {
        Icon* icon = At(wParam);
        if (!icon || !item) return 0;
        // Sub item 1 is the file name, which tells apart icons of one text.
        if (item->iSubItem == 1) return CopyText(icon->entry.name, item->pszText, item->cchTextMax);
        return CopyText(item->iSubItem == 0 ? icon->text : std::string(), item->pszText, item->cchTextMax);
      }
      case LVM_GETIMAGELIST:
        if (Failing(DesktopFailure::NoImageList)) return 0;
        if (wParam == LVSIL_NORMAL) return reinterpret_cast<LRESULT>(normal_.Handle());
        if (wParam == LVSIL_SMALL) return reinterpret_cast<LRESULT>(small_.Handle());
        return 0;
      default:
        return 0;
    }
  }

  // The icon at an item index, or null; an index from a WPARAM that does not
  // fit turns negative.
  Icon* At(std::intptr_t index) {
    return index >= 0 && index < static_cast<std::intptr_t>(icons_.size()) ? &icons_[static_cast<size_t>(index)]
                                                                           : nullptr;
  }

  void Posted(UINT msg, WPARAM wParam, LPARAM lParam) {
    platform::TheWorld().DesktopMessageHandled(TMessage{msg, wParam, lParam, 0});
    if (msg != WM_LBUTTONDOWN && msg != WM_LBUTTONDBLCLK && msg != WM_RBUTTONDOWN && msg != WM_RBUTTONUP) return;

    Read();
    const int index = desktop::CellIndexAt(PointOf(lParam), rows_);
    // A copy: opening or a menu runs the event loop, which may read the
    // folder again.
    std::optional<Icon> icon;
    if (const Icon* hit = At(index)) icon = *hit;
    const std::string path = icon ? icon->entry.path : "";
    switch (msg) {
      case WM_LBUTTONDOWN:
        if (path != left_.path) left_ = LeftClicks{path};
        left_.down = icon.has_value();
        break;
      case WM_LBUTTONDBLCLK:
        if (!icon || !left_.down || path != left_.path) {
          left_ = LeftClicks{};
          break;
        }
        left_.down = false;
        if (++left_.pairs == 2) {
          left_ = LeftClicks{};
          Open(*icon);
        }
        break;
      case WM_RBUTTONDOWN:
        left_ = LeftClicks{};
        rightPath_ = path;
        break;
      case WM_RBUTTONUP: {
        const bool sameIcon = icon && path == rightPath_;
        rightPath_.clear();
        if (sameIcon) ShowShellMenu(*icon);
        break;
      }
    }
  }

  void ShowShellMenu(const Icon& icon) {
    switch (ChooseFromMenu(icon.text, {kOpen, kOpenLocation})) {
      case 0:
        Open(icon);
        break;
      case 1: {
        const std::string folder = paths::ParentOf(icon.entry.path);
        ShellExecuteA(nullptr, "explore", folder.c_str(), nullptr, folder.c_str(), SW_SHOWNORMAL);
        break;
      }
    }
  }

  // Reads the folder again; icons whose files are unchanged stay as they were.
  void Read() {
    read_ = true;
    rows_ = desktop::RowsFor(DesktopHeight());
    const std::string folder = desktop::DesktopFolder();
    const std::vector<desktop::Entry> entries = desktop::ListFolder(folder);
    if (folder != folder_) {
      folder_ = folder;
      icons_.clear();
      left_ = LeftClicks{};
      rightPath_.clear();
    }
    const bool same = entries.size() == icons_.size() &&
                      std::equal(entries.begin(), entries.end(), icons_.begin(),
                                 [](const desktop::Entry& e, const Icon& i) { return e == i.entry; });
    if (same) return;

    std::map<std::string, const Icon*> before;
    for (const Icon& icon : icons_) before[icon.entry.name] = &icon;
    std::vector<Icon> icons;
    for (const desktop::Entry& entry : entries) {
      auto old = before.find(entry.name);
      if (old != before.end() && old->second->entry == entry) {
        icons.push_back(*old->second);
        continue;
      }
      Icon icon{entry, desktop::DisplayName(entry), StandardImage(entry), 0};
      // A file that changed keeps an image the system gave its icon.
      const bool given = old != before.end() && old->second->image != old->second->standardImage;
      icon.image = given ? old->second->image : icon.standardImage;
      icons.push_back(std::move(icon));
    }
    icons_ = std::move(icons);
  }

  // The index of the entry's standard image, appended to both lists the
  // first time a picture is needed.
  int StandardImage(const desktop::Entry& entry) {
    std::vector<std::string> names;
    std::string key;
    if (entry.desktopEntry) {
      key = "entry:" + entry.path + ":" + std::to_string(entry.modified);
    } else {
      names = assoc::FileIconNames(entry.path);
      key = "theme:";
      for (const std::string& name : names) key += name + ",";
      if (names.empty()) key = entry.folder ? "generic:folder" : "generic:file";
    }
    if (auto known = imageByKey_.find(key); known != imageByKey_.end()) return known->second;

    // Each list's picture is made at its size in the display's pixels.
    auto picture = [&](int logical) {
      const int size = DevicePixels(logical);
      std::optional<QImage> image =
          entry.desktopEntry ? assoc::DesktopEntryIcon(entry.path, size) : assoc::ThemeIcon(names, size);
      return MakeImage(ShownAt(image ? icons::FitToSquare(*image, size) : GenericPicture(entry.folder, size), logical));
    };
    // The system may have appended to the normal list alone; the small list
    // catches up so that both give this picture the same index.
    while (small_.Count() < normal_.Count()) {
      const TImage& missing = normal_.Image(small_.Count());
      const int logical = small_.Width();
      small_.AddImage(MakeImage(ShownAt(icons::FitToSquare(missing->image, DevicePixels(logical)), logical)));
    }
    const int index = normal_.AddImage(picture(normal_.Width()));
    small_.AddImage(picture(small_.Width()));
    imageByKey_[key] = index;
    return index;
  }

  TImageList normal_{nullptr, 32, 32};
  TImageList small_{nullptr, 16, 16};
  HWND progman_ = nullptr;
  HWND defView_ = nullptr;
  HWND listView_ = nullptr;

  bool read_ = false;
  std::string folder_;
  int rows_ = 1;
  std::vector<Icon> icons_;
  std::map<std::string, int> imageByKey_;  // a picture's source -> its index

  // The left clicks so far on one icon (by path): pairs completed, and
  // whether a button-down waits for its double click.
  struct LeftClicks {
    std::string path;
    int pairs = 0;
    bool down = false;
  };
  LeftClicks left_;
  std::string rightPath_;  // the icon under the last right button-down
};

}  // namespace

namespace desktop {

void EnsureStandIn() {
  static StandIn* standIn = nullptr;
  if (!standIn) standIn = new StandIn;
}

}  // namespace desktop
