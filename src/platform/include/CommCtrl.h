// List view records and image list services, as the messages to a list view
// window (the stand-in for the shell's desktop icon window) use them.
#pragma once

#include "WinApi.h"

constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;

// One item of a list view, as LVM_GETITEMA, LVM_SETITEMA and
// LVM_GETITEMTEXTA read and fill it at the address they are given.
struct LVITEMA {
  UINT mask = 0;
  int iItem = 0;
  int iSubItem = 0;
  UINT state = 0;
  UINT stateMask = 0;
  LPSTR pszText = nullptr;
  int cchTextMax = 0;
  int iImage = 0;
  LPARAM lParam = 0;
};

// Appends a copy of the icon's picture (scaled to the list's size) when
// index is -1 and returns its index; -1 when there is no such list, no icon
// (null, 1, or a handle DestroyIcon has released), a picture smaller than the
// list's size, or any other index (pictures are never replaced).
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
// The number of pictures in the list; 0 for no list.
int ImageList_GetImageCount(HIMAGELIST list);
