// Work for a timer task beside the host's own. Task routines run without the API lock, so whatever they reach must
// hold its own state together.
#pragma once

#include <atomic>
#include <cstdio>
#include <string>

#include "harness/host.h"
#include "hvml/tasks.h"

namespace hvml {

/// Runs `step(i)` for each i below `count` on the timer thread, a few at each turn, while the caller goes on.
class TimerSide : Pinned {
 public:
  TimerSide(int count, void (*step)(int)) : count_(count), step_(step) { ScheduleTimeTask(&turn_.task, 0); }
  ~TimerSide() { REQUIRE(Finishes()); }

  bool Finishes() const {
    return Eventually([this] { return done_.load(); });
  }

 private:
  static constexpr int kStepsPerTurn = 100;

  struct Turn {
    TimeTask task;
    TimerSide* side;
  };

  static void Take(TimeTask* task) {
    TimerSide& side = *reinterpret_cast<Turn*>(task)->side;
    for (int i = 0; i < kStepsPerTurn && side.next_ < side.count_; ++i) side.step_(side.next_++);
    if (side.next_ < side.count_) {
      ScheduleTimeTask(task, 0);
    } else {
      side.done_ = true;
    }
  }

  const int count_;
  void (*const step_)(int);
  int next_ = 0;
  std::atomic<bool> done_ = false;
  Turn turn_ = {{.routine = Take}, this};
};

/// What two threads found wrong; only the test's own thread may CHECK.
class Mismatches {
 public:
  void Note(const std::string& what) {
    if (count_++ == 0) std::snprintf(first_, sizeof first_, "%s", what.c_str());
  }
  int Count() const { return count_; }
  const char* First() const { return first_; }

 private:
  std::atomic<int> count_ = 0;
  char first_[256] = "";
};

}  // namespace hvml
