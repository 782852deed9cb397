// The dialog manager.
#pragma once

#include "hvml/call.h"

namespace hvml {

/// Whether the event is a key-down of Escape, or of "." with the command modifier.
inline constexpr Call<12, 48, bool(const InputEvent* event)> IsCancelKeyEvent;
/// Takes key-down events from the queue until one is a cancel key, which it copies to `event` if that is given.
inline constexpr Call<12, 49, bool(InputEvent* event)> FindQueuedCancelKey;

/// The same two calls, among the system utilities.
inline constexpr Call<23, 40, bool(const InputEvent* event)> CancelKeyEventEntry;
inline constexpr Call<23, 41, bool(InputEvent* event)> FindQueuedCancelKeyEntry;

}  // namespace hvml
