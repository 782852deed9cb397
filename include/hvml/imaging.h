// The imaging layer's globals and its error.
//
// Unless a call of the imaging layer says otherwise, it first clears the imaging error and leaves any failure there.
// A call that works on the current port, made by a thread that has none, changes nothing and fails with kBadParameter.
#pragma once

#include "hvml/cursors.h"
#include "hvml/patterns.h"
#include "hvml/pixel_maps.h"
#include "hvml/regions.h"

namespace hvml {

#pragma pack(push, 2)

/// A host may keep one of these. The private fields are used only in the library's own.
struct ImagingGlobals {
  // Private.
  int16_t reserved0[3];
  Fixed lineJustify[2];
  uint16_t penFraction;  ///< Of classic ports.
  Fixed textExtra;
  int16_t reserved20;
  int32_t playPosition;
  void* fontOutput;
  Fixed measuredWidth;
  Point originShift;  ///< Of picture playback.
  uint16_t polygonCapacity;
  Handle recordedPolygon;
  uint16_t colorState;
  PictureHandle playedPicture;
  uint16_t regionCapacity;
  uint16_t regionBytesUsed;
  Handle regionPoints;
  RegionRecord wideOpenRecord;
  RegionRecord* wideOpenMaster;
  RegionHandle wideOpenRegion;

  // Public.
  uint32_t randomSeed;
  BitMapRecord screenBits;
  CursorRecord arrow;
  Pattern darkGray;
  Pattern lightGray;
  Pattern gray;
  Pattern black;
  Pattern white;
  DrawingPort* currentPort;  ///< Only marks the record's end: each thread has a current port of its own.
};
static_assert(OnTarget(sizeof(ImagingGlobals) == 206 && offsetof(ImagingGlobals, colorState) == 44 &&
                       offsetof(ImagingGlobals, randomSeed) == 76 && offsetof(ImagingGlobals, darkGray) == 162));

#pragma pack(pop)

/// Fills the record that ends in `currentPort` and puts it in force. Null stands for the record now in force.
inline constexpr Call<30, 1, void(DrawingPort** currentPort)> InitImagingGlobals;

/// The outcome of the last imaging call.
inline constexpr Call<30, 205, Error()> GetImagingError;

/// Advances the seed of the globals in force and answers a number from -32767 to 32767.
inline constexpr Call<30, 109, int16_t()> NextRandomNumber;

/// The library's 520 bytes of imaging state, which end with its own ImagingGlobals.
inline constexpr Call<29, 10, void*()> ImagingGlobalsAddress;

}  // namespace hvml
