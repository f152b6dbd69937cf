// The application object and the form.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "Controls.h"
#include "Menus.h"

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

// A top-level window with a main menu, aligned child controls and the
// message routing of Dispatch.
//
// Its bounds are the window's outer rectangle, frame included, whether they
// are set before the window is first shown or read after it closed: a form
// saved and restored by its bounds comes back where and as large as it was,
// as long as a screen still shows it; else it comes up on the nearest screen,
// no larger than it. A form whose position was never set is placed by the
// window manager.
class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  TPosition Position = poDesigned;
  bool KeyPreview = false;  // the form's OnKeyUp sees key-ups before the focused control
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* menu);

  TNotifyEvent OnCreate;
  TCloseEvent OnClose;
  // A key's release, with the key's virtual-key code. When the key went down
  // outside this window (in a menu, a box or a dialog that its press closed,
  // or in another program), Key is 0: no key.
  TKeyEvent OnKeyUp;

  // Asks the window to close: OnClose runs before Close returns; closing the
  // main form ends the application's message loop.
  void Close();
  void BringToFront();
  bool IsMinimized() const;
  // Tells a screen reader what a command just did where nothing on the
  // screen says it: the window's accessible description becomes text, and
  // the change is told.
  void Announce(const std::string& text);

  // Every message sent or posted to Handle() arrives here. The default handles
  // none of them; Result stays 0.
  virtual void Dispatch(TMessage& message);
  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // The platform's side of the form: its window, and what the window reports
  // to the form. Only the platform's code defines it (impl/FormEvents.h).
  struct Impl;

 protected:
  // Shows the form as the user will see it; sizes set before are kept.
  void ApplyStyle() override;
  void ChangeBounds(int left, int top, int width, int height, TBoundsChange change) override;

 private:
  void DoCreate();
  void DoKeyUp(WORD key, TShiftState shift);
  void DoDropFiles(const std::vector<std::string>& paths);
  // The window is on the screen for the first time: its frame is known.
  void DoFramed();
  // The window was moved or resized, by the window manager or the user.
  void DoWindowGeometryChanged();

  // Gives the window the bounds of the fields, as far as its frame is known.
  void PlaceWindow();

  std::string caption_;
  TMainMenu* menu_ = nullptr;
  bool closing_ = false;
  bool boundsSet_ = false;    // a setter gave the bounds; else the window keeps its own size
  bool positionSet_ = false;  // a setter gave the position; else the window manager chooses it
  bool framed_ = false;       // the window has been on the screen, its frame is known
  bool placing_ = false;      // PlaceWindow is moving the window: not a change to read back
  std::unique_ptr<Impl> impl_;
};

constexpr UINT HELP_CONTEXT = 1;
constexpr UINT HELP_QUIT = 2;
constexpr UINT HELP_CONTENTS = 3;

// Message box flags and results.
constexpr UINT MB_OK = 0x00;
constexpr UINT MB_OKCANCEL = 0x01;
constexpr UINT MB_YESNO = 0x04;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // Makes the GUI application if none exists yet (a test may have made one).
  void Initialize();
  std::string Title;
  std::string HelpFile;
  // The program file's path; a test may set the program file directory.
  std::string ExeName() const;

  // Makes the form; the first form made is the main form, shown by Run.
  template <typename T>
  void CreateForm(T*& reference) {
    T* form = new T(this);
    reference = form;
    FormCreated(form);
  }
  TForm* MainForm() const { return mainForm_; }

  // Shows the main form and runs the message loop until it closes.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }
  void ProcessMessages();
  void Minimize();
  void Restore();

  int MessageBox(const std::string& text, const std::string& caption, UINT flags);
  // Shows the help file's page for command (HELP_CONTENTS: its contents). A
  // help file that is missing or no regular file is reported in a message
  // box and gives false.
  bool HelpCommand(UINT command, LPARAM data);

  // The standard report of an exception a handler let escape.
  void HandleException(const std::exception& e);
  void ShowException(const std::exception& e);

  // Runs an event handler; an exception it lets escape is reported and the
  // program goes on.
  void Guard(const std::function<void()>& handler);

 private:
  // A form tells of its making and its end; its platform side shows the
  // main form for a box.
  friend class TForm;
  // A modal box raised by the main form's creation sequence would come
  // before Run shows the main form, and stand alone for a window that is not
  // there: the main form is shown first, and the box waits until the window
  // system has put it on the screen.
  void ShowMainFormForBox();
  void FormCreated(TForm* form);
  void FormDestroyed(TForm* form) {
    if (mainForm_ == form) mainForm_ = nullptr, terminated_ = false;
  }
  TForm* mainForm_ = nullptr;
  bool creatingMainForm_ = false;  // the main form's OnCreate runs
  bool terminated_ = false;
};

extern TApplication* Application;

// The screen: its Cursor, when not crDefault, shows over every window of the
// program whatever the controls' own cursors are (a busy cursor while work
// runs on the GUI thread).
class TScreen {
 public:
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);

 private:
  TCursor cursor_ = crDefault;
};

extern TScreen* Screen;
