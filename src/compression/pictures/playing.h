// Playing the records of format.h.
#pragma once

#include "hvml/errors.h"
#include "hvml/types.h"

namespace hvml::compression {

/// Adds the manager's own to the standard drawing routines.
Error InstallPictureRoutines();
void* StartImageCompression();

void PlayPictureOpcode8200(const Rect* frame, const Rect* destination, uint16_t opcode, int16_t version);
void PlayPictureOpcode8201(const Rect* frame, const Rect* destination, uint16_t opcode, int16_t version);

}  // namespace hvml::compression
