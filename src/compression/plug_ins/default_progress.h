// The progress record that stands for kDefaultProgress, which reports to a progress component.
#pragma once

#include "hvml/compressed_images.h"

namespace hvml::compression {

ProgressRecord* OpenProgressComponent(ProgressRecord* record);
Error DefaultProgressProc(ProgressMessage message, Fixed fraction, void* refCon);

}  // namespace hvml::compression
