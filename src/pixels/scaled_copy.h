#pragma once

#include "pixels/blit_job.h"

namespace hvml::pixels {

/// Draws the job's drawRect of a transfer that changes size or is dithered. It has no class in the selector chain.
Error BlitScaledCopy(BlitJob& job);

}  // namespace hvml::pixels
