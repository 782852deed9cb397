// Copying and comparing mattes.
#pragma once

#include "media/records/records.h"

namespace hvml::media {

/// The copy keeps its pixels in a handle of its own.
Error CopyMatte(PixelMapHandle matte, PixelMapHandle* copy);

/// Whether both are null, or have the same layout and colours. Their pixels are not compared.
bool MattesAreAlike(PixelMapHandle a, PixelMapHandle b);

}  // namespace hvml::media
