// Seams for tests: they replace what a person or the machine would supply.
// The program never links them: it runs in the machine's world with the
// dialog host that shows Qt dialogs.
#pragma once

#include "../impl/Internal.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DialogHost.h"
#include "WinApi.h"
#include "World.h"

namespace seams {

using dialogs::DialogAnswer;
using dialogs::DialogRecord;
using platform::DesktopFailure;

// Gives the platform, for its lifetime, a world of the test's own and, unless
// told otherwise, a dialog script of its own, and then puts back what was
// there before. A fresh world has the machine's keyboard and pointer, the
// real clock, the program file where it is, the desktop stand-in there, no
// failing save and quiet moments held; a fresh script has no answers and has
// recorded nothing. Scopes nest; every function below acts on the innermost
// one (a test fixture holds one, the test program's entry one for all).
class TestScope {
 public:
  enum class Dialogs { Scripted, Shown };
  explicit TestScope(Dialogs dialogs = Dialogs::Scripted);
  ~TestScope();
  TestScope(const TestScope&) = delete;
  TestScope& operator=(const TestScope&) = delete;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// Every modal dialog is answered from the script instead of being shown. A
// dialog that shows one button (a message, a help window, an error report)
// needs no answer; any other takes the next answer in order. A dialog with no
// answer left is answered Cancel and recorded as unexpected.
void ScriptAnswer(const DialogAnswer& answer);
// Everything shown since the last call, in order; the record is emptied.
std::vector<DialogRecord> TakeShownDialogs();
// Dialogs that found no scripted answer, and answers nobody asked for; both
// records are emptied.
std::vector<std::string> ScriptProblems();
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
// Ends the process at once, with kSaveCrashExitCode and without any clean-up,
// as a kill would, when the commits of save batches that keep a commit record
// reach their k-th step from now on (0: never). The steps of one commit of n
// files: 1, every temporary is written and flushed and no record is there
// yet; 2, the record is in place; 2 + i, i files are renamed; n + 3, the
// folders are flushed and the record is still there.
void CrashSaveCommitAt(int k);
constexpr int kSaveCrashExitCode = 86;

// Quiet-moment timers (TQuietTimer) held (as in a fresh world) wait for
// nothing: a quiet moment comes only when RunQuietMoment asks for one,
// whatever time passes.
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
