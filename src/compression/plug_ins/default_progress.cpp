#include "compression/plug_ins/default_progress.h"

#include <bit>

#include "compression/manager/globals.h"
#include "hvml/components.h"
#include "hvml/progress_components.h"

namespace hvml::compression {

ProgressRecord* OpenProgressComponent(ProgressRecord* record) {
  if (!record) return nullptr;
  const ComponentInstance display = OpenFirstWorkingComponentOrZero(kProgressComponentType, 0);
  if (display == ComponentInstance::kNone) return nullptr;
  *record = {RoutineOf(hvml::DefaultProgressProc), std::bit_cast<void*>(display)};
  return record;
}

Error DefaultProgressProc(ProgressMessage message, Fixed fraction, void* refCon) {
  if (!refCon) return Error::kNone;
  const auto display = std::bit_cast<ComponentInstance>(refCon);

  Flag cancel = {};
  switch (message) {
    case ProgressMessage::kOpen: progress_display::ProgressOpen(display); break;
    case ProgressMessage::kUpdate: progress_display::ProgressUpdate(display, fraction, &cancel); break;
    case ProgressMessage::kClose:
      progress_display::ProgressClose(display);
      CloseInstance(display);
      break;
  }
  return cancel ? Error::kCodecAborted : Error::kNone;
}

}  // namespace hvml::compression
