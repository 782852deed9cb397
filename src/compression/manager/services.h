// Small services of the image compression manager.
#pragma once

#include "hvml/image_compression.h"

namespace hvml::compression {

/// A ScaleClass, or 0.
uint8_t ScaleClassOf(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight);

/// Whether a matrix keeps rectangles upright and the right way round.
bool IsPlainScaling(const TransformMatrix3x3& matrix);

/// Whether two resolutions are more than eight pixels per inch apart.
bool ResolutionsDiffer(Fixed a, Fixed b);

Error TransformRegion(const TransformMatrix3x3* matrix, RegionHandle region);

bool IsGrayColorTable(ColorTableHandle table);

Error NewWorldForDepth(OffscreenWorld* world, int16_t depth, const Rect* bounds, ColorTableHandle colors,
                       DeviceHandle device, uint32_t worldFlags);

}  // namespace hvml::compression
