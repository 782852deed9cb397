// Pixel patterns, and the patterns of the current port. These only ever set the imaging error.
#pragma once

#include <optional>

#include "core/handles.h"
#include "hvml/ports.h"
#include "imaging/ports/pattern_use.h"

namespace hvml::imaging {

PixelPatternHandle AllocPixelPatternRecord();
void FreePixelPatternHandle(PixelPatternHandle pattern);
void CopyPixelPatternHandle(PixelPatternHandle source, PixelPatternHandle destination);
void MakeRgbPixelPattern(PixelPatternHandle pattern, const RgbColor* color);

using OwnedPixelPattern = Owned<PixelPatternHandle, FreePixelPatternHandle>;

/// The pattern that a verb other than inverting draws with.
constexpr PatternUse PatternUseOf(DrawingVerb verb) {
  return verb == DrawingVerb::kErase  ? PatternUse::kBack
         : verb == DrawingVerb::kFill ? PatternUse::kFill
                                      : PatternUse::kPen;
}

/// Null for a classic port.
PixelPatternHandle PixelPatternOf(const DrawingPort& port, PatternUse use);
/// Nothing when the port has a pixel pattern there, or none at all.
std::optional<Pattern> PatternBitsOf(const DrawingPort& port, PatternUse use);

// These two give the current port, which must exist, a pattern in the form that its kind of port keeps.

/// Answers its outcome instead of reporting it. After a failure the port has the pattern that it had.
Error SetPortPattern(PatternUse use, Pattern pattern);
/// A null handle is ignored.
void SetPortPixelPattern(PatternUse use, PixelPatternHandle pattern);

inline bool IsPortOwned(PixelPatternHandle pattern) { return pattern && (*pattern)->type == kPortOwnedPattern; }
void FreeOwnedPatterns(ColorDrawingPort& port);

/// The fields of a colour port, in the order of PatternUse.
inline constexpr PixelPatternHandle ColorDrawingPort::*kPixelPatternFields[] = {
    &ColorDrawingPort::penPixelPattern, &ColorDrawingPort::backPixelPattern, &ColorDrawingPort::fillPixelPattern};

}  // namespace hvml::imaging
