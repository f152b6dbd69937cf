// The stand-in for the shell's desktop icon window.
//
// This platform has no desktop icon window of the 95/98/Me shell. The
// stand-in provides its three windows for the window searches, and its list
// view answers the item count and the image list queries. For now it holds
// no icons: its normal (32 x 32) and small (16 x 16) image lists are empty.
#include "DesktopStandIn.h"

#include "ImgList.h"
#include "SeamState.h"
#include "WindowRegistry.h"

namespace {

using seams::DesktopFailure;

bool Failing(DesktopFailure f) { return seams::Current().desktopFailure == f; }

struct StandIn {
  TImageList normal{nullptr, 32, 32};
  TImageList small{nullptr, 16, 16};
  HWND progman = nullptr;
  HWND defView = nullptr;
  HWND listView = nullptr;

  LRESULT ListViewProc(UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
      case LVM_GETITEMCOUNT:
        return 0;
      case LVM_GETIMAGELIST:
        if (Failing(DesktopFailure::NoImageList)) return 0;
        if (wParam == LVSIL_NORMAL) return reinterpret_cast<LRESULT>(normal.Handle());
        if (wParam == LVSIL_SMALL) return reinterpret_cast<LRESULT>(small.Handle());
        return 0;
      default:
        return 0;
    }
  }
};

}  // namespace

namespace desktop {

void EnsureStandIn() {
  static StandIn* standIn = nullptr;
  if (standIn) return;
  standIn = new StandIn;
  standIn->progman = win::RegisterWindow(
      {"Progman", "Program Manager", nullptr, nullptr, nullptr, [] { return !Failing(DesktopFailure::NoProgman); }});
  standIn->defView = win::RegisterWindow(
      {"SHELLDLL_DefView", "", standIn->progman, nullptr, nullptr, [] { return !Failing(DesktopFailure::NoDefView); }});
  standIn->listView = win::RegisterWindow(
      {"SysListView32", "FolderView", standIn->defView,
       [](UINT msg, WPARAM w, LPARAM l) { return standIn->ListViewProc(msg, w, l); }, nullptr,
       [] { return !Failing(DesktopFailure::NoListView); }});
}

}  // namespace desktop
