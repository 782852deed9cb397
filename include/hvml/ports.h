// Drawing ports: where drawing goes, and the pen, patterns, colours and clipping that it uses.
//
// Each thread has a current port of its own, on which the calls without a port argument work. A call meant for one kind
// of port does nothing on the other.
#pragma once

#include "hvml/geometry.h"
#include "hvml/patterns.h"
#include "hvml/pixel_maps.h"
#include "hvml/transfer_modes.h"

namespace hvml {

struct FontMetricsRecord;

enum class DrawingVerb : uint8_t {
  kFrame,  ///< Outline with the pen.
  kPaint,  ///< Fill with the pen's pattern and mode.
  kErase,  ///< Fill with the background pattern.
  kInvert,
  kFill,  ///< Fill with the fill pattern.
};

enum ColorPortFlags : uint16_t {
  kForeFromPalette = 1 << 0,
  kBackFromPalette = 1 << 1,
  kPortExtensionReady = 1 << 15,
};

inline constexpr uint16_t kColorPortVersion = kColorPortMark;
inline constexpr uint16_t kWorldPortVersion = kColorPortMark | 1;
/// The fraction of a pixel that a newly placed pen stands at.
inline constexpr uint16_t kHalfPixel = 0x8000;
/// In the mode of saved pen settings: the pen has a caller's pixel pattern.
inline constexpr uint16_t kPenHasPixelPattern = 0x8000;

using BitsRoutine = void(const BitMapRecord* source, const Rect* from, const Rect* to, int16_t mode, RegionHandle mask);
using OpcodeSkipRoutine = void(const Rect* frame, const Rect* destination, uint16_t opcode, int16_t version);

#pragma pack(push, 2)

/// The routines that carry out a port's drawing. Fill one with FillStandardDrawingRoutines, then replace some.
struct DrawingRoutineTable {
  void (*text)(int16_t count, const void* text, Point numerator, Point denominator);
  void (*line)(Point to);
  void (*rect)(DrawingVerb verb, const Rect* rect);
  void (*roundRect)(DrawingVerb verb, const Rect* rect, int16_t ovalWidth, int16_t ovalHeight);
  void (*oval)(DrawingVerb verb, const Rect* rect);
  void (*arc)(DrawingVerb verb, const Rect* rect, int16_t startAngle, int16_t arcAngle);
  void (*polygon)(DrawingVerb verb, PolygonHandle polygon);
  void (*region)(DrawingVerb verb, RegionHandle region);
  BitsRoutine* bits;
  void (*comment)(int16_t kind, int16_t size, Handle data);
  int16_t (*measureText)(int16_t count, const void* text, Point* numerator, Point* denominator,
                         FontMetricsRecord* font);
  void (*getPictureData)(void* destination, int16_t count);
  void (*putPictureData)(const void* source, int16_t count);
};
static_assert(OnTarget(sizeof(DrawingRoutineTable) == 13 * 4));

struct ColorDrawingRoutineTable : DrawingRoutineTable {
  OpcodeSkipRoutine* skipOpcode;
  void* compressedImage;
  void* reserved[5];
};
static_assert(OnTarget(sizeof(ColorDrawingRoutineTable) == 20 * 4));

/// A classic port. Calls that take a port take a colour port too (see AsPort); the fields that the two kinds share have
/// the same names and places.
struct DrawingPort {
  int16_t deviceWord;
  BitMapRecord bits;
  Rect portRect;
  RegionHandle visibleRegion;
  RegionHandle clipRegion;
  Pattern backPattern;
  Pattern fillPattern;
  Point penLocation;
  Point penSize;
  int16_t penMode;
  Pattern penPattern;
  int16_t penVisibility;  ///< The pen draws nothing while this is negative.
  int16_t textFont;
  uint8_t textFace;
  uint8_t reserved;
  int16_t textMode;
  int16_t textSize;
  Fixed spaceExtra;
  uint32_t foreColor;  ///< An EightColor.
  uint32_t backColor;
  int16_t colorPlaneBit;
  int16_t patternStretch;
  Handle recordedPicture;
  uint32_t recordsRegion;
  uint32_t recordsPolygon;
  DrawingRoutineTable* routines;  ///< Null for the standard ones.
};
static_assert(OnTarget(sizeof(DrawingPort) == 108 && offsetof(DrawingPort, penLocation) == 48 &&
                       offsetof(DrawingPort, foreColor) == 80));

struct ColorAdjustment {
  uint32_t selector;
  uint16_t value;
};

struct ColorPortExtension {
  RgbColor operationColor;  ///< For the blending and pinning modes.
  RgbColor highlightColor;
  Handle palette;
  int16_t forePaletteEntry;
  uint32_t reserved18;
  int16_t backPaletteEntry;
  uint16_t flags;  ///< ColorPortFlags.
  DeviceHandle worldDevice;
  Flag isWorld;
  Flag worldUsesTemporaryMemory;
  ColorAdjustment adjustments[2];
  int16_t reserved44;
};
static_assert(OnTarget(sizeof(ColorPortExtension) == 46 && offsetof(ColorPortExtension, worldDevice) == 26));

struct ColorDrawingPort {
  int16_t deviceWord;
  PixelMapHandle pixelMap;
  uint16_t version;
  ColorPortExtension** extension;
  int16_t characterExtra;
  uint16_t penFraction;
  Rect portRect;
  RegionHandle visibleRegion;
  RegionHandle clipRegion;
  PixelPatternHandle backPixelPattern;
  RgbColor foreRgb;
  RgbColor backRgb;
  Point penLocation;
  Point penSize;
  int16_t penMode;
  PixelPatternHandle penPixelPattern;
  PixelPatternHandle fillPixelPattern;
  int16_t penVisibility;
  int16_t textFont;
  uint8_t textFace;
  uint8_t reserved;
  int16_t textMode;
  int16_t textSize;
  Fixed spaceExtra;
  uint32_t foreColor;  ///< A pixel value of the device.
  uint32_t backColor;
  int16_t colorPlaneBit;
  int16_t patternStretch;
  Handle recordedPicture;
  uint32_t recordsRegion;
  uint32_t recordsPolygon;
  ColorDrawingRoutineTable* routines;
};
static_assert(OnTarget(sizeof(ColorDrawingPort) == 108 && offsetof(ColorDrawingPort, penLocation) == 48 &&
                       offsetof(ColorDrawingPort, foreColor) == 80));

struct PenSettingsRecord {
  Point location;
  Point size;
  uint16_t mode;
  union {
    Pattern pattern;
    PixelPatternHandle pixelPattern;  ///< With kPenHasPixelPattern.
  };
};
static_assert(OnTarget(sizeof(PenSettingsRecord) == 18));

#pragma pack(pop)

inline DrawingPort* AsPort(ColorDrawingPort* port) { return reinterpret_cast<DrawingPort*>(port); }
inline const DrawingPort* AsPort(const ColorDrawingPort* port) { return reinterpret_cast<const DrawingPort*>(port); }

inline bool IsColorPort(const DrawingPort* port) { return port->bits.rowBytes & kPixelMapMark; }
/// Null for a classic port.
inline ColorDrawingPort* AsColorPort(DrawingPort* port) {
  return IsColorPort(port) ? reinterpret_cast<ColorDrawingPort*>(port) : nullptr;
}
inline const ColorDrawingPort* AsColorPort(const DrawingPort* port) {
  return AsColorPort(const_cast<DrawingPort*>(port));
}

/// A colour port as the source or the destination of a transfer.
inline const BitMapRecord* PortBits(const ColorDrawingPort* port) { return &AsPort(port)->bits; }

/// Whether this is a port at all: a thread that has no current port is given all one bits in its place.
inline bool IsPort(const void* port) { return port && reinterpret_cast<intptr_t>(port) != -1; }

// Opening and closing. Opening or initialising a port makes it current; it then draws on the current device.

/// Gives a classic port its regions and a one-bit view of the current device's pixels, and makes it current.
inline constexpr Call<30, 2, void(DrawingPort* port)> OpenDrawingPort;
/// The same for a colour port, with a pixel map of its own; kOutOfMemory, with the current port unchanged, when there
/// is no room.
inline constexpr Call<30, 136, void(ColorDrawingPort* port)> OpenColorDrawingPort;
/// Puts an open port back as it was when opened.
inline constexpr Call<30, 3, void(DrawingPort* port)> InitDrawingPort;
/// The same for a colour port; a classic one is left alone.
inline constexpr Call<30, 137, void(ColorDrawingPort* port)> InitColorDrawingPort;
/// Frees what the port owns. No thread's current port changes.
inline constexpr Call<30, 4, void(DrawingPort* port)> CloseDrawingPort;
/// Also frees the patterns, pixel map and extension that the colour port owns.
inline constexpr Call<30, 138, void(ColorDrawingPort* port)> CloseColorDrawingPort;

/// Null stands for the desktop's port.
inline constexpr Call<30, 5, Error(DrawingPort* port)> SetCurrentPort;
/// Also stored in `*port`. See IsPort.
inline constexpr Call<30, 6, DrawingPort*(DrawingPort** port)> GetCurrentPort;

/// Fills the table with the standard drawing routines, which a host may then replace one by one.
inline constexpr Call<30, 117, void(DrawingRoutineTable* table)> FillStandardDrawingRoutines;
/// The same for a colour port's longer table.
inline constexpr Call<30, 176, void(ColorDrawingRoutineTable* table)> FillStandardColorDrawingRoutines;

// Pixels and coordinates.

/// Gives a classic port other pixels; a colour port is left alone.
inline constexpr Call<30, 8, void(const BitMapRecord* bits)> SetPortBitMap;
/// Gives a colour port another pixel map, which stays the caller's; a classic port is left alone.
inline constexpr Call<30, 158, void(PixelMapHandle map)> SetPortPixelMap;
/// Gives the port rectangle this width and height, keeping its top left corner.
inline constexpr Call<30, 9, void(int16_t width, int16_t height)> SetPortSize;
/// Puts the port rectangle's top left corner at this global point.
inline constexpr Call<30, 10, void(int16_t h, int16_t v)> PlacePortAtGlobal;
/// Gives the port rectangle's top left corner these local coordinates. The clip region keeps its own.
inline constexpr Call<30, 11, void(int16_t h, int16_t v)> ChangePortOrigin;
/// Turns a point of the current port's local coordinates into global ones.
inline constexpr Call<30, 107, void(Point* point)> PortPointToGlobal;
/// Turns a global point into the current port's local coordinates.
inline constexpr Call<30, 108, void(Point* point)> GlobalPointToPort;

// Clipping. Regions are copied in and out.

/// Copies the region into the current port's clip region.
inline constexpr Call<30, 12, void(RegionHandle region)> SetPortClipRegion;
/// Copies the current port's clip region into `region`.
inline constexpr Call<30, 13, void(RegionHandle region)> GetPortClipRegion;
/// Makes the clip region this rectangle.
inline constexpr Call<30, 14, void(const Rect* rect)> ClipPortToRect;

// The pen and the patterns. A pixel pattern stays the caller's, and must live while the port uses it.

/// Hides the pen one level more; nothing is drawn while its visibility is below 0.
inline constexpr Call<30, 21, void()> DecrementPenVisibility;
/// Shows it one level again.
inline constexpr Call<30, 22, void()> IncrementPenVisibility;
/// The pen's pattern, copied.
inline constexpr Call<30, 28, void(const Pattern* pattern)> SetPenPattern;
/// The background pattern, copied.
inline constexpr Call<30, 15, void(const Pattern* pattern)> SetBackPattern;
/// The pen's pixel pattern; a classic port takes its one-bit form, and null changes nothing.
inline constexpr Call<30, 145, void(PixelPatternHandle pattern)> SetPenPixelPattern;
/// The same for the background pattern.
inline constexpr Call<30, 146, void(PixelPatternHandle pattern)> SetBackPixelPattern;

// These six do not clear the imaging error.

/// Where the pen stands, in local coordinates.
inline constexpr Call<30, 23, void(Point* location)> ReadPenLocation;
/// The pen's location, size, mode and pattern; a pixel pattern is marked in the mode with kPenHasPixelPattern.
inline constexpr Call<30, 24, void(PenSettingsRecord* settings)> SavePenSettings;
/// Puts back what SavePenSettings saved.
inline constexpr Call<30, 25, void(const PenSettingsRecord* settings)> RestorePenSettings;
/// Width and height in pixels.
inline constexpr Call<30, 26, void(int16_t width, int16_t height)> SetPenSize;
/// A transfer mode.
inline constexpr Call<30, 27, void(int16_t mode)> SetPenMode;
/// One pixel, black, kModePatternCopy.
inline constexpr Call<30, 29, void()> ResetPenToNormal;

// Single pixels. A point outside the port's pixels is neither read nor written.

/// Whether the pixel is not 0 at an indexed depth, or is 0 at a direct one.
inline constexpr Call<30, 111, bool(int16_t h, int16_t v)> TestPortPixel;
/// The colour of the pixel at a local point.
inline constexpr Call<30, 159, void(int16_t h, int16_t v, RgbColor* color)> GetPortPixelRgb;
/// Sets the pixel to the nearest colour, inside the visible and clip regions; while recording, draws it with the pen
/// instead.
inline constexpr Call<30, 157, void(int16_t h, int16_t v, const RgbColor* color)> SetPortPixelRgb;

// The host's side of a port.

/// Begins direct access to a colour port's pixels. Calls nest; pair them on one thread.
inline constexpr Call<30, 221, Error(DrawingPort* port)> LockPortPixels;
/// Ends what LockPortPixels began.
inline constexpr Call<30, 222, Error(DrawingPort* port)> UnlockPortPixels;
/// The HDC, the HBITMAP and the extra GDI object of the port's device, or null.
inline constexpr Call<30, 223, void*(DrawingPort* port)> GetPortHostDC;
/// See GetPortHostDC.
inline constexpr Call<30, 224, void*(DrawingPort* port)> GetPortHostBitmap;
/// See GetPortHostDC.
inline constexpr Call<30, 225, void*(DrawingPort* port)> GetPortHostExtraValue;

}  // namespace hvml
