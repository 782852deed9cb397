// Transfers in which each source pixel becomes one destination pixel.
//
// These draw the job's drawRect from its sourceRect, which has the same size. The two may overlap within one map.
#pragma once

#include "pixels/blit_job.h"

namespace hvml::pixels {

/// For maps of one depth whose pixels mean the same, with or without a mask.
Error BlitCopySameDepth(BlitJob& job);

/// For all others. A job that needs translation has its table.
Error BlitCopyConvert(BlitJob& job);

}  // namespace hvml::pixels
