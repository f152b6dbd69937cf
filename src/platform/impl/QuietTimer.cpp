// Quiet moments: one event filter on the application sees the user's input
// for every timer; each timer waits with a single-shot QTimer of its own,
// started again by everything that happens.
#include "QuietTimer.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ExtCtrls.h"
#include "Forms.h"
#include "World.h"

namespace {

int gHandlers = 0;     // handlers of the program at work, nested
int gEdits = 0;        // in-place caption edits open
bool gQuietRuns = false;  // a timer's OnQuiet is at work
std::vector<std::pair<const void*, std::function<void()>>> gHandlerEndWatchers;

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd:
    case QEvent::InputMethod:
      return true;
    default:
      return false;
  }
}

// Whether a quiet moment must wait: the user or the program is in the
// middle of something.
bool Busy() {
  return gHandlers > 0 || gEdits > 0 || QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
         QApplication::mouseButtons() != Qt::NoButton;
}

}  // namespace

struct QuietTimers : QObject {
  std::vector<TQuietTimer*> timers;

  static QuietTimers& Get() {
    static QuietTimers* all = new QuietTimers;
    return *all;
  }
  // Installed once there is an application to watch.
  void Watch() {
    static bool watching = false;
    if (watching || !QCoreApplication::instance()) return;
    QCoreApplication::instance()->installEventFilter(this);
    watching = true;
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (IsInput(event->type())) Restart();
    return false;
  }
  void Restart() {
    if (platform::TheWorld().QuietMomentsHeld()) return;
    for (TQuietTimer* t : timers) Restart(t);
  }
  static void Restart(TQuietTimer* t);
  static bool Run(TQuietTimer* t);
  static void Hold();
  static bool RunNow();
};

struct TQuietTimer::Impl {
  QTimer timer;
  static QTimer& TimerOf(TQuietTimer* t) { return t->impl_->timer; }
};

void QuietTimers::Restart(TQuietTimer* t) {
  if (t->Enabled() && !platform::TheWorld().QuietMomentsHeld()) TQuietTimer::Impl::TimerOf(t).start(t->Interval());
}

// Runs the timer's OnQuiet now, unless it must wait; true when it ran.
bool QuietTimers::Run(TQuietTimer* t) {
  if (!t->Enabled() || Busy()) return false;
  platform::World& world = platform::TheWorld();
  world.QuietMomentBegins();
  gQuietRuns = true;
  if (t->OnQuiet) {
    TNotifyEvent handler = t->OnQuiet;
    Application->Guard([&] { handler(t); });
  }
  gQuietRuns = false;
  world.QuietMomentEnded();
  return true;
}

TQuietTimer::TQuietTimer(TComponent* owner) : TComponent(owner), impl_(std::make_unique<Impl>()) {
  impl_->timer.setSingleShot(true);
  QObject::connect(&impl_->timer, &QTimer::timeout, [this] {
    if (!QuietTimers::Run(this)) QuietTimers::Restart(this);
  });
  QuietTimers::Get().timers.push_back(this);
}

TQuietTimer::~TQuietTimer() {
  auto& timers = QuietTimers::Get().timers;
  timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
}

void TQuietTimer::SetInterval(int milliseconds) {
  interval_ = std::max(0, milliseconds);
  if (impl_->timer.isActive()) impl_->timer.start(interval_);
}

void TQuietTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) {
    impl_->timer.stop();
    return;
  }
  QuietTimers::Get().Watch();
  QuietTimers::Restart(this);
}

void QuietTimers::Hold() {
  for (TQuietTimer* t : Get().timers) TQuietTimer::Impl::TimerOf(t).stop();
}

bool QuietTimers::RunNow() {
  for (TQuietTimer* t : std::vector<TQuietTimer*>(Get().timers)) {
    if (!t->Enabled()) continue;
    TQuietTimer::Impl::TimerOf(t).stop();
    return Run(t);
  }
  return false;
}

namespace quiet {

void NoteActivity() { QuietTimers::Get().Restart(); }

HandlerScope::HandlerScope() { ++gHandlers; }
HandlerScope::~HandlerScope() {
  --gHandlers;
  if (gHandlers == 0 && !gQuietRuns) {
    NoteActivity();
    const auto watchers = gHandlerEndWatchers;
    for (const auto& w : watchers) w.second();
  }
}

void WhenHandlerEnds(const void* owner, std::function<void()> done) {
  auto& all = gHandlerEndWatchers;
  all.erase(std::remove_if(all.begin(), all.end(), [owner](const auto& w) { return w.first == owner; }), all.end());
  if (done) all.emplace_back(owner, std::move(done));
}

EditScope::EditScope() { ++gEdits; }
EditScope::~EditScope() { --gEdits; }

void StopWaits() { QuietTimers::Hold(); }

bool RunFirstNow() { return QuietTimers::RunNow(); }

}  // namespace quiet
