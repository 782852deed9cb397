// The one lock over all time bases and their callbacks, which the service threads reach without the API lock.
//
// Clocks are called with it held. Callback routines never are, so they may do anything, even dispose of their base.
#pragma once

#include "support/scope.h"

namespace hvml::media {

/// Holds the lock, which is recursive, until the end of the scope.
class [[nodiscard]] TimeLock : Pinned {
 public:
  TimeLock();
  ~TimeLock();
};

/// Holds the lock for work that must not be disturbed by a callback routine. Interrupt-class callbacks that fire
/// meanwhile run, on this thread, when its outermost such scope ends.
class [[nodiscard]] TimeChange : TimeLock {
 public:
  TimeChange();
  ~TimeChange();

  /// Whether the thread, which must hold the lock, is inside one.
  static bool InProgress();
};

/// Gives the lock up, however deeply it is held, until the end of the scope.
class [[nodiscard]] TimeUnlock : Pinned {
 public:
  TimeUnlock();
  ~TimeUnlock();

 private:
  int lockDepth_;
  int changeDepth_;
};

}  // namespace hvml::media
