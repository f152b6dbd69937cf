// Seams for tests: they replace what a person or the machine would supply.
// Nothing in the program itself calls them.
#pragma once

#include "../impl/Internal.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "WinApi.h"

namespace seams {

// What a modal dialog showed.
struct DialogRecord {
  // "message", "messagebox", "confirmation", "inputquery", "inputbox",
  // "help", "exception", "opendialog", "browsefolder", or "menu" (the
  // desktop stand-in's shell menu of an icon)
  std::string kind;
  std::string caption;  // the window caption; a menu's icon text
  std::string prompt;   // the prompt of an input dialog
  // a message's text, an input's initial value, the help file; a menu's
  // entries, one a line ("\n" between them)
  std::string text;
  unsigned flags = 0;   // MessageBox flags
  bool masked = false;  // an input dialog that hides what is typed
  // A confirmation's buttons, first to last; the last is the default.
  std::vector<std::string> buttons;
};

// How a scripted dialog is answered.
struct DialogAnswer {
  bool ok = true;       // OK / Yes / the dialog's confirming button; false dismisses a menu
  int result = 1;       // MessageBox: the button's code (IDOK, IDCANCEL, ...); a menu: the entry, from 1
  // an input dialog's text; a menu's entry or a confirmation's button, by
  // its caption (picks before result and ok)
  std::string text;
  std::vector<std::string> files;  // a file dialog's or folder browser's choice
};

// From now on every modal dialog is answered from the script instead of being
// shown. A dialog that shows one button (a message, a help window, an error
// report) needs no answer; any other takes the next answer in order. A dialog
// with no answer left is answered "cancel" and recorded as unexpected.
void UseScriptedDialogs();
void ScriptAnswer(const DialogAnswer& answer);
// Everything shown since the last call, in order; the record is emptied.
std::vector<DialogRecord> TakeShownDialogs();
// Dialogs that found no scripted answer, and answers nobody asked for.
std::vector<std::string> ScriptProblems();
void ResetDialogScript();
// Called for every dialog as it is recorded (for example to print it).
void OnDialogShown(std::function<void(const DialogRecord&)> observer);

// Called at every raise of one of our windows to the front with the proof of
// the user's request that it used (an activation token or a startup id),
// empty when it had none.
void OnRaise(std::function<void(const std::string& proof)> observer);

// The time, in seconds since the epoch, that a record of files read
// (TFileRecord) and the cache of decoded pictures take for now when they
// ask whether a file was left alone long enough to be noted (nullopt: the
// real clock).
void SetFileRecordClock(std::optional<std::int64_t> seconds);

// Ends the run of the caches of decoded pictures as the end of the program
// does (the cache file in the user's cache folder is written when pictures
// were added to it), and forgets every picture decoded so far, so that the
// next pictures are found as the next start would find them.
void EndPictureCachesRun();

// Makes the k-th temporary file that save batches write from now on fail as
// on a full disk (0: none).
void FailSaveWriteAt(int k);
// Ends the process at once, with SaveCrashExitCode and without any clean-up,
// as a kill would, when the commits of save batches that keep a commit record
// reach their k-th step from now on (0: never). The steps of one commit of n
// files: 1, every temporary is written and flushed and no record is there
// yet; 2, the record is in place; 2 + i, i files are renamed; n + 3, the
// folders are flushed and the record is still there.
void CrashSaveCommitAt(int k);
constexpr int SaveCrashExitCode = 86;

// Quiet-moment timers (TQuietTimer) held wait for nothing: a quiet moment
// comes only when RunQuietMoment asks for one, whatever time passes.
void HoldQuietMoments(bool held);
// Runs the quiet moment of the first enabled quiet-moment timer now, as if
// its wait had passed, under the same rules (never while a handler runs, a
// menu or a box is open, a caption is edited in place or a mouse button is
// held): the files that save batches replaced during it, as staged, in
// order; nullopt when no timer is enabled or the moment must wait.
std::optional<std::vector<std::string>> RunQuietMoment();
// Called after every quiet moment with the files that save batches replaced
// during it, as staged, in order.
void OnQuietMoment(std::function<void(const std::vector<std::string>& committed)> observer);

// The folder of the program file, with a trailing "/".
void SetProgramFileDir(const std::string& dir);

// The Shift key state GetKeyState reports (nullopt: the real keyboard).
void SetShiftDown(std::optional<bool> down);
// The cursor position GetCursorPos reports (nullopt: the real pointer).
void SetCursorPos(std::optional<POINT> point);

// Makes the stand-in for the shell's desktop icon window fail from a step on.
enum class DesktopFailure { None, NoProgman, NoDefView, NoListView, NoImageList };
void SetDesktopFailure(DesktopFailure failure);

// GetVersionExA reports the 95/98/Me family while the desktop stand-in is
// there (no desktop failure is set); true makes it report the NT family
// instead.
void SetNtFamily(bool nt);
// The messages posted to the desktop stand-in's list view since the last
// call, every one, in the order it handled them (Result is 0); the record is
// emptied.
std::vector<TMessage> TakeDesktopMessages();

}  // namespace seams
