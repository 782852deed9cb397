// For the routines that play the opcodes above 0x00FF.
//
// Playback hands each such opcode to the `skipOpcode` of the current colour port's routines, or else to that of
// StandardRoutines(). A layer adds opcodes by putting its routine there and passing on to the one that it replaced. The
// routine must take all of the opcode's data from the picture; a failure left in the imaging error ends the playback.
#pragma once

#include "imaging/pictures/stream.h"

namespace hvml::imaging {

/// The picture being played, from its read position on, through the current port's get routine. The stream fails while
/// an imaging error is pending, and advances the read position.
PictureStream PlayedPictureStream();

/// The read position, for whoever calls a get routine without a stream and must then add the count.
int32_t& PicturePlayPosition();

/// Notes a failure that lets the playback go on. It becomes the imaging error at the end, unless another one does.
void DeferPictureError(Error error);

/// How playback finds the fonts that a picture names: 0 for a family that is not there. Set when text starts.
inline int16_t (*gFontNumberOfName)(std::string_view name) = nullptr;

/// The built-in routine: obeys a picture's header, and steps over the data of every other opcode.
void SkipPictureOpcodeData(const Rect* frame, const Rect* destination, uint16_t opcode, int16_t version);

}  // namespace hvml::imaging
