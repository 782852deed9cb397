// The table of everything that the library starts and stops.
#pragma once

#include <span>

#include "hvml/errors.h"

namespace hvml::core {

/// The order of shut-down, which is only roughly the reverse of start-up.
enum class Teardown {
  kCrashFilter,
  kTimerPeriod,
  kServiceThreads,
  kImageCompression,
  kSound,
  kFontTable,
  kImaging,
  kLists,
  kDesktop,
  kControls,
  kMenus,
  kToolboxState,
  kHooks,
  kOwnResources,
  kResources,
  kEvents,
  kFiles,
  kFeatures,
  kMemory,
  kTaskQueues,
  kCount,
};

/// What a step's failure means for the start-up as a whole.
enum class OnFailure {
  kIgnore,
  kAbandon,   ///< Nothing after it could work: stop, and answer its error.
  kAnswer,    ///< Go on, but answer its error.
  kComplain,  ///< Go on, but print its complaint and answer 1.
};

/// Any of the three routines may be absent.
struct Step {
  /// Runs again, without a stop in between, when the host retries a start-up that failed.
  Error (*start)() = nullptr;
  OnFailure onFailure = OnFailure::kIgnore;
  const char* complaint = nullptr;
  /// The start-up flag that leaves this step out.
  uint32_t skippedBy = 0;

  /// Runs at its stage of shut-down, if the step was reached.
  void (*stop)() = nullptr;
  Teardown stopsAt = Teardown::kCount;

  /// Runs last of all, when the heap is gone: puts the subsystem's state back as it was at load, freeing no block.
  void (*forget)() = nullptr;
};

inline constexpr size_t kMaxSteps = 64;

/// In the order of start-up.
extern const std::span<const Step> kSteps;

}  // namespace hvml::core
