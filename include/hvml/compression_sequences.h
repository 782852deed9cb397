// Compressing a stream of images into frames, each of which may depend on the one before.
//
// A call that is given a sequence that is not open answers Error::kBadParameter. CloseSequence ends one.
#pragma once

#include "hvml/codec_search.h"

namespace hvml {

/// Fills `description`, which stays the caller's and must outlive the sequence. Null rectangles stand for the source's
/// bounds, and depth 0 for its pixel size. With temporal quality 0 every frame is a key frame; any other needs a
/// compressor with kCodecDoesTemporal, or the answer is Error::kNoCodec. Without `previous` the sequence keeps a
/// previous frame of its own.
inline constexpr Call<3, 10,
                      Error(SequenceId* sequence, PixelMapHandle source, PixelMapHandle previous,
                            const Rect* sourceRect, const Rect* previousRect, int16_t depth, FourCc codecType,
                            CodecChoice codec, CodecQuality spatialQuality, CodecQuality temporalQuality,
                            int32_t keyFrameRate, ColorTableHandle colors, uint16_t callerFlags,
                            ImageDescriptionHandle description)>
    OpenCompressionSequence;

/// `output` has room for what QueryMaxCompressedSize answers. The similarity is 0 for a key frame and up to 255 for a
/// frame that is like the last. With a completion record, both may be stored after the call has returned. The
/// sequence's own previous frame is the last frame compressed with kCallerKeepsPreviousSource or
/// kCallerKeepsPreviousDecoded, and is never filled without them: frames compressed against it are then neither small
/// nor key frames.
inline constexpr Call<3, 11,
                      Error(SequenceId sequence, PixelMapHandle source, const Rect* sourceRect, uint16_t callerFlags,
                            uint8_t* output, int32_t* size, uint8_t* similarity, const CompletionRecord* completion)>
    CompressNextFrame;

/// The qualities that the following frames are compressed at. These setters answer kBadParameter for a sequence that is
/// not open.
inline constexpr Call<3, 23, Error(SequenceId sequence, CodecQuality spatial, CodecQuality temporal)>
    SetCompressionQuality;

/// A key frame at least every so many frames; 0 forces none.
inline constexpr Call<3, 54, Error(SequenceId sequence, int32_t frames)> SetKeyFrameInterval;
/// kBadParameter for a sequence that is not open, or a null output, as for the getters that follow.
inline constexpr Call<3, 75, Error(SequenceId sequence, int32_t* frames)> GetKeyFrameInterval;

/// The number of the next frame, which CompressNextFrame counts on from.
inline constexpr Call<3, 81, Error(SequenceId sequence, int32_t number)> SetCompressionFrameNumber;
/// The number of the next frame. `number` may be null.
inline constexpr Call<3, 84, Error(SequenceId sequence, int32_t* number)> GetCompressionFrameNumber;

/// The data rate that the codec aims at, in `rate`, which is copied.
inline constexpr Call<3, 80, Error(SequenceId sequence, const DataRateRecord* rate)> SetCompressionDataRate;
/// The data rate last set.
inline constexpr Call<3, 83, Error(SequenceId sequence, DataRateRecord* rate)> GetCompressionDataRate;

/// A null rectangle stands for the map's bounds.
inline constexpr Call<3, 24, Error(SequenceId sequence, PixelMapHandle previous, const Rect* rect)>
    SetCompressionPreviousFrame;
/// The sequence's own previous frame; Error::kBadParameter while it has none.
inline constexpr Call<3, 25, Error(SequenceId sequence, ColorDrawingPort** world)> GetCompressionPreviousBuffer;

/// The codec hands its output to `flush` whenever `bufferSize` bytes would not hold it.
inline constexpr Call<3, 51, Error(SequenceId sequence, const FlushRecord* flush, int32_t bufferSize)>
    SetCompressionFlushProc;

/// A word that the codec receives with every frame.
inline constexpr Call<3, 120, Error(SequenceId sequence, int32_t value)> SetSequenceFrameParameter;

/// Draws `sourceRect` of an image that is not in memory at `destinationRect` of the current port.
using PixelSupplier = Error (*)(const Rect* sourceRect, const Rect* destinationRect);

/// Takes one frame through the sequence's compressor, band by band if it must go through a buffer.
inline constexpr Call<3, -20,
                      Error(SequenceId sequence, PixelMapHandle source, uint8_t* output,
                            const CompletionRecord* completion, const ProgressRecord* progress, PixelSupplier supplier)>
    CompressThroughCodec;

/// Makes `description` that of a sequence's frames, without colour table or extensions.
inline constexpr Call<3, -61,
                      Error(SequenceId sequence, const CodecInfoRecord* codec, int16_t width, int16_t height,
                            Fixed horizontalResolution, Fixed verticalResolution, ImageDescriptionHandle description)>
    FillDescriptionForSequence;

}  // namespace hvml
