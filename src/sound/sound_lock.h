// The one lock over the sound manager, its channels, the library's output devices and their mixers and chains.
//
// Three kinds of thread meet here: hosts, the feeders of the output devices, and the timer thread. Calls go both ways
// between channels and devices, and from one channel to any other, so smaller locks could not be ordered. The order is:
//
//   1. the API lock, which feeders and the timer thread pass without taking;
//   2. the lock of an output device that a host has supplied, which is why such a device is called without this one;
//   3. the sound lock;
//   4. the media layer's time lock, and then any lock of a clock's own;
//   5. the guards of the component registry, the memory manager and the task queues, under which nothing is called.
//
// A thread that has passed the API lock must keep away from resources, files and preferences, which have no guard.
#pragma once

#include "support/scope.h"

namespace hvml::sound {

/// Holds the lock, which is recursive, until the end of the scope.
class [[nodiscard]] SoundLock : Pinned {
 public:
  SoundLock();
  ~SoundLock();

  /// Whether the thread held the lock already, as it does inside a channel's callback. It may then be the very thread
  /// that plays the sound, and must not wait for sound to play.
  static bool Nested();
};

/// Holds the lock for a device at work on its mixer, which nothing may interrupt: SoundUnlock has no effect inside.
class [[nodiscard]] DeviceLock : SoundLock {
 public:
  DeviceLock();
  ~DeviceLock();
};

/// Gives the lock up, however deeply the thread holds it, until the end of the scope.
class [[nodiscard]] SoundUnlock : Pinned {
 public:
  SoundUnlock();
  ~SoundUnlock();

 private:
  int depth_;
};

/// Lets the other threads have the lock for about a millisecond.
void Doze();

}  // namespace hvml::sound
