/*
 * Makes, copies and frees pixel patterns, and puts patterns into the current port. A classic port
 * holds eight-byte patterns in place and a colour port holds handles, so SetPortPattern and
 * SetPortPixelPattern convert what they are given to the form the port keeps. A pattern of type
 * kPortOwnedPattern is made here for a port, reused by later calls of SetPortPattern, and freed
 * when it is replaced or the port closes. Patterns of other types belong to whoever made them, and
 * the port only refers to them.
 */
#include "imaging/ports/patterns.h"

#include <bit>

#include "imaging/blocks.h"
#include "imaging/color/color_tables.h"
#include "imaging/error.h"
#include "imaging/globals.h"
#include "imaging/ports/current_port.h"
#include "imaging/ports/pixel_maps.h"
#include "imaging/ports/port_list.h"
#include "imaging/ports/stored_pattern.h"
#include "support/geometry.h"

namespace hvml::imaging {
namespace {

// Indexed by PatternUse, so the order must stay pen, back, fill, like that of kPixelPatternFields.
constexpr Pattern DrawingPort::*kPatternFields[] = {&DrawingPort::penPattern, &DrawingPort::backPattern,
                                                    &DrawingPort::fillPattern};

/// From the darkest to the lightest.
constexpr Pattern kHalfTones[] = {
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0x77, 0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD},
    {0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF}, {0x55, 0xBB, 0x55, 0xEE, 0x55, 0xBB, 0x55, 0xEE},
    {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}, {0x55, 0x22, 0xFF, 0x88, 0x55, 0x22, 0xFF, 0x88},
    {0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00, 0x88}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
};

/// Two rows that use all four indices of a two-bit map, four times over.
constexpr uint8_t kRgbPatternPixels[] = {0xBB, 0xBB, 0x11, 0x11, 0xBB, 0xBB, 0x11, 0x11,
                                         0xBB, 0xBB, 0x11, 0x11, 0xBB, 0xBB, 0x11, 0x11};

// Only an RGB pattern is turned into a half tone by its luminance; the others use their stored
// fallback.
Pattern OneBitFormOf(const PixelPatternRecord& pattern) {
  if (pattern.type != kRgbPattern) return pattern.fallback;
  const std::span colors = EntriesOf((*pattern.map)->colorTable);
  // A table too short to hold the wanted colour must not be indexed.
  if (colors.size() <= kRgbPatternEntry) return pattern.fallback;
  const RgbColor color = colors[kRgbPatternEntry].rgb;
  // Weights that sum to just under 65536 keep the luminance within 32 bits; its top bits choose the tone.
  constexpr int kToneShift = 32 - std::bit_width(std::size(kHalfTones) - 1);
  // The weights add up to 65534, so white gives 65535 * 65534 = 4294770690, which still fits. With
  // eight tones the shift is 29: white gives tone 7, all clear, black gives tone 0, all set, and
  // pure red gives 19660 * 65535 >> 29 = 2.
  const uint32_t luminance = 19660u * color.red + 38666u * color.green + 7208u * color.blue;
  return kHalfTones[luminance >> kToneShift];
}

/// Makes a pattern's map that of eight by eight pixels without padding. It keeps its colours and its extension.
void DescribeTile(PixelMapRecord& map, int depth) {
  DescribePixels(map, RectOfSize(8, 8), depth, PixelFormat::kNone);
  // Eight pixels of `depth` bits fill exactly `depth` bytes, so a two-bit tile has rows of 2
  // bytes. This has to follow DescribePixels, which sets a padded width.
  map.rowBytes = depth;
}

// Takes over `colors` whatever the outcome. A map without a table adopts the handle; otherwise the
// contents are copied into the table it has, whose handle stays the same, and `colors` is freed.
// Null counts as a failed allocation, so callers can pass an allocator's result straight in.
Error ReplaceColors(PixelMapRecord& map, ColorTableHandle colors) {
  if (!colors) return Error::kOutOfMemory;
  if (!map.colorTable) {
    map.colorTable = colors;
    return Error::kNone;
  }
  const OwnedHandle spent(colors);
  return CopyHandleContents(colors, map.colorTable);
}

// The pattern gets its own copy of the one-bit colours, since freeing the pattern frees its table
// too.
Result<PixelPatternHandle> MakeOwnedPattern() {
  OwnedPixelPattern pattern(AllocPixelPatternRecord());
  if (!pattern) return Error::kOutOfMemory;
  PixelPatternRecord& record = **pattern.Get();
  TRY(ReplaceColors(**record.map, CopyColorTable(OneBitColorTable())));
  (*(*record.map)->colorTable)->flags = 0;
  DescribeTile(**record.map, 1);
  // This type is what makes IsPortOwned true, and so lets the port free the pattern.
  record.type = kPortOwnedPattern;
  return pattern.Take();
}

// The steps that can fail come first, so the type and the map's layout change only once the
// colours and pixels are in place.
Error MakeRgbPattern(PixelPatternRecord& pattern, RgbColor color) {
  const ColorTableHandle colors = AllocColorTable(kRgbPatternEntry + 1, NextColorTableSeed());
  // The colour goes into the last entry of the table, where OneBitFormOf looks for it.
  if (colors) (*colors)->Entries()[kRgbPatternEntry] = {kRgbPatternEntry, color};
  TRY(ReplaceColors(**pattern.map, colors));
  TRY(SetHandleBytes(kRgbPatternPixels, pattern.data, sizeof kRgbPatternPixels));

  ReleaseHandles(std::exchange((*pattern.map)->extension, nullptr));
  DescribeTile(**pattern.map, 2);
  pattern.type = kRgbPattern;
  pattern.expansionState = kPatternNotExpanded;
  pattern.fallback = kGrayPattern;
  return Error::kNone;
}

// Looks at all three fields, as one handle may serve several uses.
void TakeOutOf(ColorDrawingPort& port, PixelPatternHandle pattern) {
  for (const auto field : kPixelPatternFields) {
    if (port.*field == pattern) port.*field = nullptr;
  }
}

/// The port need not be a listed one.
void FreeIfOwned(ColorDrawingPort& port, PixelPatternHandle pattern) {
  if (!IsPortOwned(pattern)) return;
  // Has to be done here, because FreePixelPatternHandle clears only the ports on the open list,
  // and a port being closed has already left it. `pattern` is a copy, so clearing the field it
  // came from does not lose it.
  TakeOutOf(port, pattern);
  FreePixelPatternHandle(pattern);
}

}  // namespace

PixelPatternHandle AllocPixelPatternRecord() {
  OwnedPixelPattern pattern(AllocateRecordHandle<PixelPatternRecord>());
  if (pattern) {
    const PixelPatternRecord& record = **pattern.Get() = {.type = kFullPixelPattern,
                                                          .map = AllocPixelMapRecord(),
                                                          .data = AllocateClearedHandle(sizeof(Pattern)),
                                                          .expandedData = AllocateHandle(0),
                                                          .expansionState = kPatternNotExpanded,
                                                          .expandedMap = AllocateClearedHandle(kExpandedMapBytes),
                                                          .fallback = kGrayPattern};
    // If any part is missing, the owner frees the record along with the parts that were made.
    if (record.map && record.data && record.expandedData && record.expandedMap) return pattern.Take();
  }
  SetImagingError(Error::kOutOfMemory);
  return nullptr;
}

void FreePixelPatternHandle(PixelPatternHandle pattern) {
  if (!pattern) return;
  FreePixelMapHandle((*pattern)->map);
  ReleaseHandles((*pattern)->data, (*pattern)->expandedData, (*pattern)->expandedMap, pattern);

  // Open colour ports must not keep a handle that is gone. Only the handle's value is compared
  // here; the freed record is not read.
  for (DrawingPort* port : OpenPorts()) {
    if (IsColorPort(port)) TakeOutOf(*AsColorPort(port), pattern);
  }
}

// The destination keeps its own handles and receives the contents, so the two patterns can be
// freed separately. A failed copy is reported, and the remaining parts are still copied.
void CopyPixelPatternHandle(PixelPatternHandle source, PixelPatternHandle destination) {
  if (!source || !destination) return SetImagingError(Error::kBadParameter);
  const PixelPatternRecord& from = **source;
  PixelPatternRecord& to = **destination;
  to.type = from.type;
  to.expansionState = from.expansionState;
  to.fallback = from.fallback;
  CopyPixelMapHandle(from.map, to.map);
  Report(CopyHandleContents(from.data, to.data));
  Report(CopyHandleContents(from.expandedData, to.expandedData));
  Report(CopyHandleContents(from.expandedMap, to.expandedMap));
}

// A null pattern is ignored, but with a pattern `color` must point to a colour.
void MakeRgbPixelPattern(PixelPatternHandle pattern, const RgbColor* color) {
  if (pattern) Report(MakeRgbPattern(**pattern, *color));
}

PixelPatternHandle PixelPatternOf(const DrawingPort& port, PatternUse use) {
  return IsColorPort(&port) ? AsColorPort(&port)->*kPixelPatternFields[static_cast<int>(use)] : nullptr;
}

std::optional<Pattern> PatternBitsOf(const DrawingPort& port, PatternUse use) {
  if (!IsColorPort(&port)) return port.*kPatternFields[static_cast<int>(use)];
  const PixelPatternHandle pattern = PixelPatternOf(port, use);
  // Only the data of a port-owned pattern is known to be a plain eight-byte pattern; the size is
  // checked before it is read as one.
  if (!IsPortOwned(pattern) || BytesOf((*pattern)->data).size() < sizeof(Pattern)) return std::nullopt;
  return *(*pattern)->data.Data<Pattern>();
}

Error SetPortPattern(PatternUse use, Pattern pattern) {
  ColorDrawingPort* port = CurrentColorPort();
  if (!port) {
    CurrentPort()->*kPatternFields[static_cast<int>(use)] = pattern;
    return Error::kNone;
  }

  PixelPatternHandle& field = port->*kPixelPatternFields[static_cast<int>(use)];
  // A pattern that the port owns is overwritten in place. Any other is left untouched for its
  // owner, and a new one takes its place in the field.
  if (!IsPortOwned(field)) field = TRY(MakeOwnedPattern());
  TRY(SetHandleBytes(&pattern, (*field)->data, sizeof pattern));
  (*field)->fallback = pattern;
  (*field)->expansionState = kPatternNotExpanded;
  return Error::kNone;
}

void SetPortPixelPattern(PatternUse use, PixelPatternHandle pattern) {
  if (!pattern) return;
  ColorDrawingPort* port = CurrentColorPort();
  if (!port) {
    // The outcome can be dropped, since SetPortPattern does not fail for a classic port.
    SetPortPattern(use, OneBitFormOf(**pattern));
    return;
  }

  PixelPatternHandle& field = port->*kPixelPatternFields[static_cast<int>(use)];
  // Setting the pattern that is already there must not free it. Otherwise an owned one is released
  // before its handle is overwritten.
  if (field != pattern) FreeIfOwned(*port, field);
  field = pattern;
}

void FreeOwnedPatterns(ColorDrawingPort& port) {
  // A handle found in two fields is freed once, because FreeIfOwned clears both on the first pass.
  for (const auto field : kPixelPatternFields) FreeIfOwned(port, port.*field);
}

}  // namespace hvml::imaging
