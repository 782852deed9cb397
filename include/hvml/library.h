// Starting and stopping the library, and the lock that every call takes.
#pragma once

#include "hvml/call.h"

namespace hvml {

enum MediaLayerStartFlags : uint32_t {
  kStartWithoutSound = 1 << 0,  ///< Leave the sound manager out.
  kStartWithGdiOnly = 1 << 1,   ///< Reach the screen through GDI alone, never through DirectDraw or DCI.
};

/// The first call a host makes. Calls nest: only the first starts anything. After a failure the call does not count,
/// but what did start stays until TerminateMediaLayer. No other thread may call in while the library starts or stops.
inline constexpr Call<29, 11, Error(uint32_t flags)> InitializeMediaLayer;

/// Undoes one InitializeMediaLayer and answers how many remain in force. The last one stops the library.
inline constexpr Call<29, 12, int32_t()> TerminateMediaLayer;

using CrashCallback = void();

/// Has `routine` run if the thread that started the library dies of an unhandled exception. The newest runs first.
inline constexpr Call<29, 24, void(CrashCallback* routine)> AddCrashCallback;
/// Removes the newest registration of `routine`.
inline constexpr Call<29, 25, void(CrashCallback* routine)> RemoveCrashCallback;

/// Lets other threads call in while this one, called back by the library, blocks. It keeps its depth of nesting.
/// Any call that it makes before GlobalLockRetake takes the lock back for good.
inline constexpr Call<23, 46, void()> GlobalLockDrop;
/// Waits for the lock that GlobalLockDrop gave up.
inline constexpr Call<23, 45, void()> GlobalLockRetake;

/// Gives up the rest of the thread's time slice, alertably. The lock stays as it is.
inline constexpr Call<29, 26, void()> YieldToSystem;

/// Lets a thread's calls pass the lock without taking it. Answers 0, or -1 when 256 threads are exempt already.
inline constexpr Call<29, 29, int32_t(uint32_t threadId, uint32_t unused)> LockExemptThreadAdd;
/// Answers 0, or -1 when the thread is not exempt.
inline constexpr Call<29, 30, int32_t(uint32_t threadId, uint32_t unused)> LockExemptThreadRemove;

}  // namespace hvml
