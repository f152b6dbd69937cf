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

// Appends a copy of icon when index is -1 (else replaces the picture at
// index); returns the picture's index, or -1 when the list refuses it (no
// icon, or null or 1 given as the icon).
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
int ImageList_GetImageCount(HIMAGELIST list);
