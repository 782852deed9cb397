// The pen and the background of the current port, which must exist. These only ever set the imaging error.
#pragma once

#include "hvml/ports.h"

namespace hvml::imaging {

void DecrementPenVisibility();
void IncrementPenVisibility();
void ReadPenLocation(Point* location);
void SetPenSize(int16_t width, int16_t height);
void SetPenMode(int16_t mode);
void ResetPenToNormal();
void SavePenSettings(PenSettingsRecord* settings);
void RestorePenSettings(const PenSettingsRecord* settings);

void SetPenPattern(const Pattern* pattern);
void SetBackPattern(const Pattern* pattern);
void SetPenPixelPattern(PixelPatternHandle pattern);
void SetBackPixelPattern(PixelPatternHandle pattern);

}  // namespace hvml::imaging
