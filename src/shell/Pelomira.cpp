// The program entry: one instance per user, the application and its window.
#include "MainUnit.h"

int PelomiraMain(const std::function<void(TfrmMain*)>& afterCreate) {
  HANDLE mutex = CreateMutexA(nullptr, TRUE, "TPelomra");
  if (GetLastError() != 0) return 1;

  try {
    Application->Initialize();
    Application->Title = "CPelomira";
    Application->CreateForm(frmMain);
    if (afterCreate) afterCreate(frmMain);
    Application->Run();
  } catch (const std::exception& e) {
    Application->ShowException(e);
  }

  delete frmMain;
  frmMain = nullptr;
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  return 0;
}
