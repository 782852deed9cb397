// The pixel formats that the manager knows, from its start to its stop.
#pragma once

#include "hvml/image_compression.h"

namespace hvml::compression {

void RegisterStandardPixelFormats();
void UnregisterAllPixelFormats();

int16_t PixelFormatDepth(PixelFormat format);
Error GetPixelFormatInfo(PixelFormat format, PixelFormatInfo* info);

}  // namespace hvml::compression
