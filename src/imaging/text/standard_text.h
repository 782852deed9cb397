// The standard text routines of ports. They need a current port, and only ever set the imaging error.
#pragma once

#include "hvml/text.h"

namespace hvml::imaging {

/// A port keeps its character extra as 4.12 fixed point: this many bits fewer than a Fixed.
inline constexpr int kCharacterExtraShift = 4;

void DefaultTextDrawing(int16_t count, const void* text, Point numerator, Point denominator);
int16_t DefaultTextMeasure(int16_t count, const void* text, Point* numerator, Point* denominator,
                           FontMetricsRecord* metrics);

}  // namespace hvml::imaging
