// Transcoders, which turn compressed images of a type that has no decompressor into ones of a type that has.
#pragma once

#include "hvml/component_call.h"
#include "hvml/image_description.h"

namespace hvml {

struct TranscoderRecord;
using Transcoder = TranscoderRecord*;

/// Wanted type 0 stands for any that can be decompressed. The new description is the caller's to free.
inline constexpr Call<3, 111,
                      Error(Transcoder* transcoder, ImageDescriptionHandle source, FourCc wantedType,
                            ImageDescriptionHandle* description, const uint8_t* data, int32_t bufferSize)>
    OpenTranscoder;
/// Ends the work and closes the component. kBadParameter for a null transcoder.
inline constexpr Call<3, 112, Error(Transcoder transcoder)> CloseTranscoder;

/// The frame stays the transcoder's, until it is released.
inline constexpr Call<
    3, 113, Error(Transcoder transcoder, const uint8_t* data, int32_t bufferSize, uint8_t** frame, int32_t* frameSize)>
    TranscodeFrame;
/// Gives a frame back to the component. kBadParameter when either is null.
inline constexpr Call<3, 114, Error(Transcoder transcoder, uint8_t* frame)> ReleaseTranscodedFrame;

/// A transcoder component's subtype is the codec type that it takes, and its manufacturer the one that it makes.
inline constexpr FourCc kTranscoderComponentType = "imtc"_cc;

namespace transcoding {

/// Readies the work from the source description and its first data, and gives a new description of what will be made.
inline constexpr ComponentCall<1, Error(ImageDescriptionHandle source, ImageDescriptionHandle* description,
                                        const uint8_t* data, int32_t bufferSize)>
    BeginTranscode;
/// Makes one frame from `data`; the frame stays the component's until DisposeTranscodedData.
inline constexpr ComponentCall<2, Error(const uint8_t* data, int32_t bufferSize, uint8_t** frame, int32_t* frameSize)>
    TranscodeData;
/// Frees a frame that TranscodeData made.
inline constexpr ComponentCall<3, Error(uint8_t* frame)> DisposeTranscodedData;
/// Ends the work, before the instance is closed.
inline constexpr ComponentCall<4, Error()> EndTranscode;

}  // namespace transcoding
}  // namespace hvml
