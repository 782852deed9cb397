// Transcoders, which turn compressed images of a type that has no decompressor into ones of a type that has.
#pragma once

#include "hvml/image_description.h"

namespace hvml {

struct TranscoderRecord;
using Transcoder = TranscoderRecord*;

/// Wanted type 0 stands for any that can be decompressed. The new description is the caller's to free.
inline constexpr Call<3, 111,
                      Error(Transcoder* transcoder, ImageDescriptionHandle source, FourCc wantedType,
                            ImageDescriptionHandle* description, const uint8_t* data, int32_t bufferSize)>
    OpenTranscoder;
inline constexpr Call<3, 112, Error(Transcoder transcoder)> CloseTranscoder;

/// The frame stays the transcoder's, until it is released.
inline constexpr Call<
    3, 113, Error(Transcoder transcoder, const uint8_t* data, int32_t bufferSize, uint8_t** frame, int32_t* frameSize)>
    TranscodeFrame;
inline constexpr Call<3, 114, Error(Transcoder transcoder, uint8_t* frame)> ReleaseTranscodedFrame;

}  // namespace hvml
