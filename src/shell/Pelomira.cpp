// The program entry: one instance per user, the application and its window.
#include "MainUnit.h"

int PelomiraMain(const std::function<void(TfrmMain*)>& afterCreate) {
  HANDLE mutex = CreateMutexA(nullptr, TRUE, "TPelomra");
  if (const DWORD error = GetLastError(); error != ERROR_SUCCESS) {
    // A user who starts the program again wants its window: a minimised one
    // has no other way back where there is no hot key.
    if (error == ERROR_ALREADY_EXISTS) {
      ShowMutexHolderWindow("TPelomra");
      return 1;
    }
    // Without the lock two instances could each save over the other's
    // pages: the start stops, and says why, since no window ever came.
    const std::string folder = MutexFolder();
    Application->Initialize();
    Application->Title = "CPelomira";
    ShowMessage(folder.empty() ? "二重起動防止用のロックファイルを置ける、自分専用のフォルダがありません。\n起動を中止します。"
                               : "二重起動防止用のロックファイルが作成できませんでした。\n" + folder +
                                     "\n起動を中止します。");
    return 1;
  }

  try {
    Application->Initialize();
    Application->Title = "CPelomira";
    Application->CreateForm(frmMain);
    if (afterCreate) afterCreate(frmMain);
    Application->Run();
  } catch (const std::exception& e) {
    Application->ShowException(e);
  }

  // The window is left to the end of the process rather than destroyed
  // object by object: the close sequence has saved everything it holds, and
  // freeing the items of hundreds of pages one by one would make the largest
  // layouts close twice as slowly as an empty one.
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  return 0;
}
