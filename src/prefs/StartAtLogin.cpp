// Starting at login, a command of the launch method's menu: the hot key
// only works once the program runs, so the user may have the desktop start
// it at every login. The desktop keeps that setting, not the settings file:
// it is read again whenever the menu opens, so a change made in the
// desktop's own settings shows there too.
#include "Autostart.h"
#include "Dialogs.h"
#include "MainUnit.h"

void TfrmMain::N24Click(TObject*) { StartAtLogin1->SetChecked(AutostartEnabled()); }

void TfrmMain::StartAtLogin1Click(TObject*) {
  const bool wanted = !AutostartEnabled();
  std::string failed;
  if (!SetAutostartEnabled(wanted, failed))
    ShowMessage(std::string("ﾛｸﾞｲﾝ時起動の設定中にエラーが発生しました！？\n") + failed +
                (wanted ? "\nに書き込めませんでした！！" : "\nを削除できませんでした！！"));
  StartAtLogin1->SetChecked(AutostartEnabled());
}
