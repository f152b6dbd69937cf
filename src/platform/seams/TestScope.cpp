// The test's world and dialog script, and the scopes that install them.
#include <cstdlib>
#include <cstdio>
#include <deque>
#include <utility>
#include <unistd.h>

#include "../impl/PictureCache.h"
#include "../impl/QuietTimer.h"
#include "SysUtils.h"
#include "TestSeams.h"

namespace seams {
namespace {

// The messages to the desktop stand-in kept for TakeDesktopMessages; a test
// that never takes them does not grow without end.
constexpr std::size_t kRecordedMessages = 1024;

// Stands between the platform and the real machine. A value the test has not set falls through to
// platform::Machine(), while the failure switches and observers do nothing until a seam function
// below sets them.
class TestWorld final : public platform::World {
 public:
  std::optional<bool> shiftDown;
  std::optional<POINT> cursorPos;
  std::optional<std::int64_t> clock;
  std::string programFileDir;  // empty: where the program file is
  DesktopFailure desktopFailure = DesktopFailure::None;
  bool ntFamily = false;
  int failSaveWriteAt = 0;    // from 1; 0: none
  int saveWrites = 0;         // since failSaveWriteAt was set
  int crashSaveCommitAt = 0;  // from 1; 0: never
  int commitSteps = 0;        // since crashSaveCommitAt was set
  bool quietMomentsHeld = true;
  std::vector<TMessage> desktopMessages;
  std::function<void(const std::string&)> raiseObserver;
  bool collecting = false;              // a quiet moment runs
  std::vector<std::string> committed;   // what save batches replaced during it
  std::function<void(const std::vector<std::string>&)> quietObserver;

  bool ShiftDown() override { return shiftDown ? *shiftDown : platform::Machine().ShiftDown(); }
  POINT CursorPos() override { return cursorPos ? *cursorPos : platform::Machine().CursorPos(); }
  std::int64_t Now() override { return clock ? *clock : platform::Machine().Now(); }
  // Only the folder is replaced and the real file name stays: with programFileDir "/tmp/t", a
  // program at "/opt/x/prog" reports "/tmp/t/prog".
  std::string ProgramFile() override {
    const std::string real = platform::Machine().ProgramFile();
    if (programFileDir.empty()) return real;
    return IncludeTrailingPathDelimiter(programFileDir) + ExtractFileName(real);
  }
  DesktopFailure DesktopFails() override { return desktopFailure; }
  bool NtFamily() override { return ntFamily; }
  // The count advances only while a failure is armed, and equality makes exactly one write fail:
  // with failSaveWriteAt 2 the calls give false, true, then false again.
  bool SaveWriteFails() override { return failSaveWriteAt > 0 && ++saveWrites == failSaveWriteAt; }
  void CommitStep() override {
    // _exit ends the process without running destructors or exit handlers and without flushing
    // stdio, as a crash would. With crashSaveCommitAt 3, two steps return and the third does not.
    if (crashSaveCommitAt > 0 && ++commitSteps == crashSaveCommitAt) _exit(kSaveCrashExitCode);
  }
  bool QuietMomentsHeld() override { return quietMomentsHeld; }
  void DesktopMessageHandled(const TMessage& message) override {
    // When the list is full the oldest message goes, so the latest 1024 remain, in order.
    if (desktopMessages.size() >= kRecordedMessages) desktopMessages.erase(desktopMessages.begin());
    desktopMessages.push_back(message);
  }
  void Raising(const std::string& proof) override {
    if (raiseObserver) raiseObserver(proof);
  }
  void QuietMomentBegins() override {
    // Cleared at the beginning and not at the end, so that RunQuietMoment can still read the list
    // once the moment is over.
    committed.clear();
    collecting = true;
  }
  void FileReplaced(const std::string& path) override {
    if (collecting) committed.push_back(path);
  }
  void QuietMomentEnded() override {
    // Collecting stops before the observer is called: it receives committed by reference, and a
    // file replaced from inside it must not change that list.
    collecting = false;
    if (quietObserver) quietObserver(committed);
  }
};

// Answers dialogs from a queue, first in first out, and never calls the show function, so no real
// dialog waits for a user.
class ScriptedDialogs final : public dialogs::DialogHost {
 public:
  std::deque<DialogAnswer> answers;
  std::vector<DialogRecord> shown;
  std::vector<std::string> problems;
  std::function<void(const DialogRecord&)> observer;

  DialogAnswer Run(const DialogRecord& record, dialogs::Answer needs, const std::function<DialogAnswer()>&) override {
    shown.push_back(record);
    // The observer runs before the queue is looked at, so it can still supply the answer to this
    // very dialog through ScriptAnswer.
    if (observer) observer(record);
    // A dialog that needs no answer leaves the queue alone; an answer queued for it would go to
    // the next dialog that does need one.
    if (needs == dialogs::Answer::NotNeeded) return DialogAnswer::Ok();
    // With no answer left the dialog is cancelled and noted for ScriptProblems, so the test goes
    // on and can report it.
    if (answers.empty()) {
      problems.push_back("unexpected " + record.kind + ": " + record.caption + " / " + record.prompt + record.text);
      return DialogAnswer::Cancel();
    }
    DialogAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// The innermost scope's world and script; a script of null means the scope
// shows real dialogs.
TestWorld* gWorld = nullptr;
ScriptedDialogs* gScript = nullptr;

[[noreturn]] void NoScope(const char* what) {
  std::fprintf(stderr, "a test seam (%s) used outside every seams::TestScope\n", what);
  std::abort();
}

TestWorld& World() {
  if (!gWorld) NoScope("world");
  return *gWorld;
}

ScriptedDialogs& Script() {
  if (!gScript) NoScope("dialog script");
  return *gScript;
}

}  // namespace

// What a scope owns and what it must put back. The previous world and host are kept twice: as this
// file's own types for the seam functions, and as the platform's interfaces, which may be other
// implementations.
struct TestScope::Parts {
  TestWorld world;
  std::optional<ScriptedDialogs> script;
  TestWorld* outerWorld = nullptr;
  ScriptedDialogs* outerScript = nullptr;
  platform::World* installedWorld = nullptr;
  dialogs::DialogHost* installedHost = nullptr;
};

TestScope::TestScope(Dialogs dialogs) : parts_(std::make_unique<Parts>()) {
  Parts& p = *parts_;
  p.outerWorld = std::exchange(gWorld, &p.world);
  p.installedWorld = platform::InstallWorld(&p.world);
  quiet::StopWaits();
  p.outerScript = gScript;
  if (dialogs == Dialogs::Scripted) {
    p.script.emplace();
    gScript = &*p.script;
    p.installedHost = dialogs::InstallDialogHost(&*p.script);
  } else {
    // Hides an outer scope's script, so ScriptAnswer and its kind abort here instead of quietly
    // feeding the outer one.
    gScript = nullptr;
    p.installedHost = dialogs::InstallDialogHost(nullptr);
  }
}

// Puts everything back while parts_ is still alive, so no global is left pointing into it. Nested
// scopes must end in reverse order of their start, since each restores what it found.
TestScope::~TestScope() {
  Parts& p = *parts_;
  dialogs::InstallDialogHost(p.installedHost);
  gScript = p.outerScript;
  platform::InstallWorld(p.installedWorld);
  gWorld = p.outerWorld;
}

void ScriptAnswer(const DialogAnswer& answer) { Script().answers.push_back(answer); }

// Swapping empties the record, so the next call gives only dialogs shown since this one.
std::vector<DialogRecord> TakeShownDialogs() {
  std::vector<DialogRecord> shown;
  shown.swap(Script().shown);
  return shown;
}

std::vector<std::string> ScriptProblems() {
  ScriptedDialogs& script = Script();
  std::vector<std::string> problems;
  problems.swap(script.problems);
  // Answers that no dialog consumed count as problems too. Both lists are left empty, so a second
  // call reports only what is new.
  for (const auto& a : script.answers) problems.push_back("unused answer: " + a.text);
  script.answers.clear();
  return problems;
}

void OnDialogShown(std::function<void(const DialogRecord&)> observer) { Script().observer = std::move(observer); }

void OnRaise(std::function<void(const std::string& proof)> observer) { World().raiseObserver = std::move(observer); }

void SetFileRecordClock(std::optional<std::int64_t> seconds) { World().clock = seconds; }

void FailSaveWriteAt(int k) {
  World().failSaveWriteAt = k;
  // Restarting the count makes k relative to this call: 1 fails the very next write, 0 disarms.
  World().saveWrites = 0;
}

void CrashSaveCommitAt(int k) {
  World().crashSaveCommitAt = k;
  World().commitSteps = 0;
}

void HoldQuietMoments(bool held) {
  World().quietMomentsHeld = held;
  if (held) quiet::StopWaits();
}

std::optional<std::vector<std::string>> RunQuietMoment() {
  // No value means that no moment ran; an empty list means that one ran and replaced no file.
  if (!quiet::RunFirstNow()) return std::nullopt;
  return World().committed;
}

void OnQuietMoment(std::function<void(const std::vector<std::string>& committed)> observer) {
  World().quietObserver = std::move(observer);
}

void SetProgramFileDir(const std::string& dir) { World().programFileDir = dir; }
// std::nullopt returns to the real keyboard, whereas false reports Shift as up whatever the
// keyboard says.
void SetShiftDown(std::optional<bool> down) { World().shiftDown = down; }
void SetCursorPos(std::optional<POINT> point) { World().cursorPos = point; }
void SetDesktopFailure(DesktopFailure failure) { World().desktopFailure = failure; }
void SetNtFamily(bool nt) { World().ntFamily = nt; }

void EndPictureCachesRun() {
  picture_cache::Save();
  picture_cache::Forget();
  picture_cache::ForgetRecentPictures();
}

std::vector<TMessage> TakeDesktopMessages() {
  std::vector<TMessage> messages;
  messages.swap(World().desktopMessages);
  return messages;
}

}  // namespace seams
