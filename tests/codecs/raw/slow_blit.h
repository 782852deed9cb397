// The blitters' results worked out a pixel and a channel at a time, sharing no code with them.
#pragma once

#include "codecs/raw/blitters/selection.h"

namespace hvml::codecs {

/// Whether the raw codec is meant to have a blitter for this.
bool IsServed(const BlitRequest& request);

void SlowBlit(const BlitRequest& request, const BlitRowsParams& params);

}  // namespace hvml::codecs
