/*
 * Keeps the imaging error in low memory, where each set replaces the last.
 */
#include "imaging/error.h"

#include "core/low_memory/low_memory.h"

namespace hvml::imaging {

Error ImagingError() { return gLowMemory.imagingError; }
void SetImagingError(Error error) { gLowMemory.imagingError = error; }

}  // namespace hvml::imaging
