// Turns a hang into a failure. Work that could wait forever (an open of a
// pipe that nobody writes to) runs under a guard: if it has not ended after
// a generous while, the guard aborts the test process with a message that
// names the work. It measures nothing else; no test asserts how long its
// work took.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class HangGuard {
 public:
  explicit HangGuard(std::string what) : what_(std::move(what)), watcher_([this] { Watch(); }) {}
  ~HangGuard() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ended_ = true;
    }
    changed_.notify_one();
    watcher_.join();
  }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;

 private:
  static constexpr int kPatienceSeconds = 30;

  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (changed_.wait_for(lock, std::chrono::seconds(kPatienceSeconds), [this] { return ended_; })) return;
    std::fprintf(stderr, "\nHUNG: %s has not ended after %d s; aborting the test process.\n", what_.c_str(),
                 kPatienceSeconds);
    std::fflush(stderr);
    std::abort();
  }

  std::string what_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ended_ = false;
  std::thread watcher_;  // last: it starts watching once everything above exists
};
