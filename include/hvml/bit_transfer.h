// Copying pixels from one map to another, scrolling them, and finding the areas that they enclose.
//
// A map is a bit map, a pixel map, or the bits field of a port. A transfer scales the source rect onto the destination
// rect and converts between any two depths. It uses the colours of the current port, and the port's visible and clip
// regions when the destination is that port's pixels. Whatever lies outside a map is left out. Failures are left for
// GetImagingError; an empty rect or an invalid mode draws nothing and is no failure.
#pragma once

#include "hvml/call.h"
#include "hvml/transfer_modes.h"

namespace hvml {

struct BitMapRecord;

/// Draws only inside `maskRegion`, if there is one. A transfer into the current port goes through its bits routine.
inline constexpr Call<30, 88,
                      void(const BitMapRecord* source, const BitMapRecord* destination, const Rect* sourceRect,
                           const Rect* destinationRect, int16_t mode, RegionHandle maskRegion)>
    TransferPixelsBetweenMaps;

/// Copies where `mask` is black; everywhere when it is null.
inline constexpr Call<30, 91,
                      void(const BitMapRecord* source, const BitMapRecord* mask, const BitMapRecord* destination,
                           const Rect* sourceRect, const Rect* maskRect, const Rect* destinationRect)>
    TransferPixelsWithMask;

/// The same in any mode. The dark pixels of a deeper mask count as black.
inline constexpr Call<30, 206,
                      void(const BitMapRecord* source, const BitMapRecord* mask, const BitMapRecord* destination,
                           const Rect* sourceRect, const Rect* maskRect, const Rect* destinationRect, int16_t mode,
                           RegionHandle maskRegion)>
    TransferPixelsWithDeepMask;

/// The standard bits routine: records the transfer in the current port's picture, and draws it unless the pen is
/// hidden.
inline constexpr Call<30, 124,
                      void(const BitMapRecord* source, const Rect* sourceRect, const Rect* destinationRect,
                           int16_t mode, RegionHandle maskRegion)>
    DefaultBitsDrawing;

/// Goes straight to the engine with the current device, past the port's bits routine and the split over the screens.
inline constexpr Call<23, 17,
                      void(const BitMapRecord* source, const BitMapRecord* mask, const BitMapRecord* destination,
                           const Rect* sourceRect, const Rect* maskRect, const Rect* destinationRect, int16_t mode,
                           const void* unused, RegionHandle maskRegion, RegionHandle unused2, RegionHandle unused3,
                           int32_t unused4)>
    PixelTransferRequestEntry;

/// Moves the current port's pixels inside `rect`. The area left behind is stored in `updateRegion` and erased, if that
/// is not null.
inline constexpr Call<30, 87, void(const Rect* rect, int16_t dh, int16_t dv, RegionHandle updateRegion)>
    ScrollPixelsInRect;

// Flood fills of one-bit images made of 16-bit words in host order, bit 15 leftmost. A source 1 is a boundary.

/// Sets exactly the pixels that can be reached from the seed.
inline constexpr Call<30, 89,
                      void(const uint16_t* source, uint16_t* destination, int16_t sourceRowBytes,
                           int16_t destinationRowBytes, int16_t height, int16_t words, int16_t seedH, int16_t seedV)>
    SeedFillBits;

/// Sets exactly the pixels that cannot be reached from the edges.
inline constexpr Call<30, 90,
                      void(const uint16_t* source, uint16_t* destination, int16_t sourceRowBytes,
                           int16_t destinationRowBytes, int16_t height, int16_t words)>
    ComputeEnclosedMask;

// Flood fills of a map of any depth, into a bit map.

/// Stores 1 for a boundary colour and 0 for any other, and answers true. While it runs, the client value of the
/// current device points to a ColorMatchRecord.
using ColorMatchRoutine = Flag (*)(RgbColor* color, uint32_t* isBoundary);

#pragma pack(push, 2)
struct ColorMatchRecord {
  RgbColor target;
  int32_t clientData;
};
#pragma pack(pop)
static_assert(sizeof(ColorMatchRecord) == 10);

/// The target is the colour of the current port at the seed. Without a routine, every other colour is a boundary.
inline constexpr Call<30, 162,
                      void(const BitMapRecord* source, const BitMapRecord* destination, const Rect* sourceRect,
                           const Rect* destinationRect, int16_t seedH, int16_t seedV, ColorMatchRoutine match,
                           int32_t clientData)>
    SeedFillColor;

/// Without a routine, the target colour alone is a boundary.
inline constexpr Call<30, 163,
                      void(const BitMapRecord* source, const BitMapRecord* destination, const Rect* sourceRect,
                           const Rect* destinationRect, const RgbColor* target, ColorMatchRoutine match,
                           int32_t clientData)>
    ComputeColorMask;

}  // namespace hvml
