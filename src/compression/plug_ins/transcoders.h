/*
 * Declares the transcoder calls in the order of use: open, transcode and release each frame, then
 * close; all but opening need the transcoder that opening returned.
 */
#pragma once

#include "hvml/transcoders.h"

namespace hvml::compression {

Error OpenTranscoder(Transcoder* transcoder, ImageDescriptionHandle source, FourCc wantedType,
                     ImageDescriptionHandle* description, const uint8_t* data, int32_t bufferSize);
Error CloseTranscoder(Transcoder transcoder);
Error TranscodeFrame(Transcoder transcoder, const uint8_t* data, int32_t bufferSize, uint8_t** frame,
                     int32_t* frameSize);
Error ReleaseTranscodedFrame(Transcoder transcoder, uint8_t* frame);

}  // namespace hvml::compression
