// Making, describing and copying pixel maps. These only ever set the imaging error.
#pragma once

#include "core/handles.h"
#include "hvml/pixel_maps.h"

namespace hvml::imaging {

PixelMapHandle AllocPixelMapRecord();
void FreePixelMapHandle(PixelMapHandle map);
void CopyPixelMapHandle(PixelMapHandle source, PixelMapHandle destination);
void CopyPixelMapFields(const PixelMapRecord* source, PixelMapRecord* destination);

using OwnedPixelMap = Owned<PixelMapHandle, FreePixelMapHandle>;

/// The bits per pixel of a built-in or registered format; 0 for any other.
int DepthOfFormat(PixelFormat format);

/// Describes pixels, yet to be made, in rows padded to whole words. The map keeps only its colour table and its
/// extension. Longer rows than a map can describe are cut short: ask FitsPixelMap first.
void DescribePixels(PixelMapRecord& map, const Rect& bounds, int depth, PixelFormat format);
/// Whether `bounds` has pixels, and not too many for the fields of a map.
bool FitsPixelMap(const Rect& bounds, int depth);

/// The same pixels as a classic port sees them.
BitMapRecord OneBitViewOf(const PixelMapRecord& map);

/// Where the pixels are now, whatever the storage state; null when they have been purged.
uint8_t* PixelAddressOf(const PixelMapRecord& map);

inline bool IsHostDrawn(const PixelMapRecord& map) { return map.extension && ((*map.extension)->flags & kHostDrawn); }

/// The base address of a screen that only GDI can reach.
inline uint8_t* HostDrawnBase() { return reinterpret_cast<uint8_t*>(-1); }

}  // namespace hvml::imaging
