// Bringing the imaging layer up and down.
#pragma once

#include "hvml/imaging.h"

namespace hvml::imaging {

Error StartImagingLayer();
void StopImagingLayer();
void ForgetImagingLayer();

/// Opens the library's own colour port on the main device, and makes it the starting thread's current port.
void OpenLibraryColorPort();

void InitImagingGlobals(DrawingPort** currentPort);
void* ImagingGlobalsAddress();
int16_t NextRandomNumber();

}  // namespace hvml::imaging
