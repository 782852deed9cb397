// The start and stop of the image compression manager.
#pragma once

#include "hvml/errors.h"

namespace hvml::compression {

Error StartImageCompressionManager();
void StopImageCompressionManager();
void ForgetImageCompressionManager();

void ReleaseImageCompressionObjectsInRange(const void* start, const void* end);

}  // namespace hvml::compression
