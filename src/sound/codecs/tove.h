/*
 * Declares the Tove routines from shared function types, which their definitions must match.
 */
#pragma once

#include "hvml/tove.h"

namespace hvml::sound {

ToveCompress Tove3Compress;
ToveExpand Tove3Expand;
ToveCompress Tove6Compress;
ToveExpand Tove6Expand;

}  // namespace hvml::sound
