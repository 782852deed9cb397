// The host's font families, numbered in the order in which it reported them at start-up.
#pragma once

#include "hvml/types.h"

namespace hvml::imaging {

void BuildFontTable();
void FreeFontFamilies();

/// That of the first family for a number that none has; empty if there are no families.
std::string_view FaceNameOfNumber(int16_t font);
void GetFontNameOfNumber(int16_t font, PString* name);
/// By the host's name or the platform's, in any case; 0 for a family that is not there.
int16_t GetFontNumberOfName(std::string_view name);
/// Appends the host's name of every family, each with a length byte.
void ListFontFaceNames(Handle names);

}  // namespace hvml::imaging
