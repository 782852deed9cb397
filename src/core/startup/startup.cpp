#include "core/startup/startup.h"

#include <bitset>
#include <cstdio>

#include "core/module.h"
#include "core/startup/steps.h"

namespace hvml::core {
namespace {

/// What start-up answers after a step has printed its complaint.
constexpr auto kStepComplained = static_cast<Error>(1);

int32_t gLibraryStartCount = 0;
bool gGdiOnlyScreenAccess = false;
std::bitset<kMaxSteps> gStepsReached;

Error StartEverything(uint32_t flags) {
  Error result = Error::kNone;
  for (size_t i = 0; i < kSteps.size(); ++i) {
    const Step& step = kSteps[i];
    if (step.skippedBy & flags) continue;

    gStepsReached[i] = true;
    const Error error = step.start ? step.start() : Error::kNone;
    if (!Failed(error)) continue;

    switch (step.onFailure) {
      case OnFailure::kIgnore: break;
      case OnFailure::kAbandon: return error;
      case OnFailure::kAnswer: result = error; break;
      case OnFailure::kComplain:
        std::fputs(step.complaint, stdout);
        result = kStepComplained;
        break;
    }
  }
  return result;
}

void StopStage(Teardown stage) {
  for (size_t i = kSteps.size(); i-- > 0;) {
    if (gStepsReached[i] && kSteps[i].stop && kSteps[i].stopsAt == stage) kSteps[i].stop();
  }
}

void StopEverything() {
  for (int stage = 0; stage <= static_cast<int>(Teardown::kCount); ++stage) StopStage(static_cast<Teardown>(stage));
  for (const Step& step : kSteps) {
    if (step.forget) step.forget();
  }
  gStepsReached.reset();
}

}  // namespace

bool GdiOnlyScreenAccess() { return gGdiOnlyScreenAccess; }

Error InitializeMediaLayer(uint32_t flags) {
  if (gLibraryStartCount == 0) {
    gGdiOnlyScreenAccess = flags & kStartWithGdiOnly;
    if (const Error error = StartEverything(flags); Failed(error)) return error;
  }
  ++gLibraryStartCount;
  return Error::kNone;
}

int32_t TerminateMediaLayer() {
  if (gLibraryStartCount > 1) return --gLibraryStartCount;
  gLibraryStartCount = 0;
  if (gStepsReached.any()) StopEverything();
  return 0;
}

}  // namespace hvml::core
