#pragma once

#include <windows.h>

#include "support/scope.h"

namespace hvml {

/// A recursive lock within the process. Hold it with CriticalSection::Guard.
class CriticalSection : Pinned {
 public:
  CriticalSection() { InitializeCriticalSection(&section_); }
  ~CriticalSection() { DeleteCriticalSection(&section_); }

  void Enter() { EnterCriticalSection(&section_); }
  void Leave() { LeaveCriticalSection(&section_); }

  class [[nodiscard]] Guard : Pinned {
   public:
    explicit Guard(CriticalSection& section) : section_(section) { section_.Enter(); }
    ~Guard() { section_.Leave(); }

   private:
    CriticalSection& section_;
  };

  /// Leaves a section that the thread has entered once, until the end of the scope: for calling out.
  class [[nodiscard]] Unguard : Pinned {
   public:
    explicit Unguard(CriticalSection& section) : section_(section) { section_.Leave(); }
    ~Unguard() { section_.Enter(); }

   private:
    CriticalSection& section_;
  };

 private:
  CRITICAL_SECTION section_;
};

}  // namespace hvml
