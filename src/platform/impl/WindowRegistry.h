// Window handles of this process: each names a record that answers the
// messages sent to it. Platform-internal.
#pragma once

#include "Internal.h"

#include <functional>
#include <string>

#include "WinApi.h"

class QWidget;

namespace win {

struct WindowRecord {
  std::string className;
  std::string title;
  HWND parent = nullptr;  // null: a top-level window
  std::function<LRESULT(UINT, WPARAM, LPARAM)> wndProc;
  QWidget* widget = nullptr;          // what SetForegroundWindow raises, if anything
  std::function<bool()> present;      // null: always; else whether searches find it
  // Messages posted to the window go here when it is set, else to wndProc.
  std::function<void(UINT, WPARAM, LPARAM)> posted;
};

HWND RegisterWindow(WindowRecord record);
void UnregisterWindow(HWND hwnd);
bool IsWindow(HWND hwnd);
QWidget* WidgetOf(HWND hwnd);
// Runs the window's message handler; 0 for an unknown handle.
LRESULT Deliver(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs the handler of a message that was posted, when the event loop gets to it.
void DeliverPosted(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace win

// What GetLastError reports next.
void SetLastErrorValue(DWORD error);
