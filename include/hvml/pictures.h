// Pictures: recorded drawing, to be played back into any rectangle of any port.
#pragma once

#include "hvml/call.h"

namespace hvml {

/// The 'PICT' resource of this id, or null. Leaves the imaging error alone.
inline constexpr Call<30, 212, PictureHandle(int16_t id)> LoadPictureResource;

// The standard drawing routines that concern pictures.

/// Records a comment in the picture that the current port is recording, if any.
inline constexpr Call<30, 125, void(int16_t kind, int16_t size, Handle data)> DefaultCommentDrawing;
/// Copies bytes from the read position of the picture being played.
inline constexpr Call<30, 126, void(void* destination, int16_t count)> DefaultGetPictureData;
/// Appends bytes to the picture being recorded.
inline constexpr Call<30, 127, void(const void* source, int16_t count)> DefaultPutPictureData;

}  // namespace hvml
