/*
 * Reads and changes the pen of the current port, and sets its patterns through SetPortPattern and
 * SetPortPixelPattern. SavePenSettings and RestorePenSettings use the kPenHasPixelPattern bit of
 * the saved mode to tell which form of pattern the record holds.
 */
#include "imaging/ports/pen.h"

#include "imaging/error.h"
#include "imaging/ports/current_port.h"
#include "imaging/ports/patterns.h"

namespace hvml::imaging {

// The count is not clamped, so each decrement needs one increment to undo it.
void DecrementPenVisibility() { --CurrentPort()->penVisibility; }
void IncrementPenVisibility() { ++CurrentPort()->penVisibility; }
void ReadPenLocation(Point* location) { *location = CurrentPort()->penLocation; }
// A Point has its vertical part first, hence height before width.
void SetPenSize(int16_t width, int16_t height) { CurrentPort()->penSize = {height, width}; }
void SetPenMode(int16_t mode) { CurrentPort()->penMode = mode; }

void ResetPenToNormal() {
  SetPenSize(1, 1);
  SetPenMode(kModePatternCopy);
  SetPenPattern(&kBlackPattern);
}

void SavePenSettings(PenSettingsRecord* settings) {
  const DrawingPort* port = CurrentPort();
  settings->location = port->penLocation;
  settings->size = port->penSize;
  settings->mode = port->penMode;
  if (!IsColorPort(port)) {
    settings->pattern = port->penPattern;
  } else if (const PixelPatternHandle pattern = AsColorPort(port)->penPixelPattern; IsPortOwned(pattern)) {
    // An owned pattern is saved by its bits, as its handle may be rewritten or freed by the next
    // pattern set.
    settings->pattern = *(*pattern)->data.Data<Pattern>();
  } else {
    settings->mode |= kPenHasPixelPattern;
    settings->pixelPattern = pattern;
  }
}

void RestorePenSettings(const PenSettingsRecord* settings) {
  DrawingPort& port = *CurrentPort();
  port.penLocation = settings->location;
  port.penSize = settings->size;
  // The marker bit belongs to the saved record and must not reach the port's mode.
  port.penMode = settings->mode & ~kPenHasPixelPattern;
  if (settings->mode & kPenHasPixelPattern) {
    // A saved null handle is ignored, which leaves the port's present pattern.
    SetPenPixelPattern(settings->pixelPattern);
  } else {
    SetPenPattern(&settings->pattern);
  }
}

void SetPenPattern(const Pattern* pattern) { Report(SetPortPattern(PatternUse::kPen, *pattern)); }
void SetBackPattern(const Pattern* pattern) { Report(SetPortPattern(PatternUse::kBack, *pattern)); }
void SetPenPixelPattern(PixelPatternHandle pattern) { SetPortPixelPattern(PatternUse::kPen, pattern); }
void SetBackPixelPattern(PixelPatternHandle pattern) { SetPortPixelPattern(PatternUse::kBack, pattern); }

}  // namespace hvml::imaging
