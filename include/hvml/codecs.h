// The interface of image codecs: compressors and decompressors, as the image compression manager calls them.
//
// A codec is prepared whenever something about a sequence changes, and is then given each frame in one or more bands.
// For an operation that it lacks it answers Error::kBadSelector or Error::kCodecUnimplemented. See
// hvml/codec_services.h for what a codec may ask of the manager, and hvml/base_codec.h for an easier way to write one.
#pragma once

#include "hvml/codec_records.h"
#include "hvml/component_call.h"

namespace hvml {

inline constexpr FourCc kCompressorType = "imco"_cc;
inline constexpr FourCc kDecompressorType = "imdc"_cc;

/// Fills in the codec's name, version, capabilities and speeds.
inline constexpr ComponentCall<0, Error(CodecInfoRecord* info)> DescribeCodec;

// Compression.

/// Corrects the qualities to those that the codec would use. The time is in milliseconds; 0 when unknown.
inline constexpr ComponentCall<1, Error(PixelMapHandle source, const Rect* rect, int16_t depth,
                                        CodecQuality* spatialQuality, CodecQuality* temporalQuality, uint32_t* time)>
    EstimateCompression;

/// The most bytes that one frame of the area may take at that depth and quality.
inline constexpr ComponentCall<2, Error(PixelMapHandle source, const Rect* rect, int16_t depth, CodecQuality quality,
                                        int32_t* size)>
    MaxCompressedSize;

/// The same, for a frame whose sequence has data sources.
inline constexpr ComponentCall<22, Error(PixelMapHandle source, const Rect* rect, int16_t depth, CodecQuality quality,
                                         const SequenceDataSource* sources, int32_t* size)>
    MaxCompressedSizeWithSources;

/// Fills in the capabilities. After an error the manager tries the next compressor.
inline constexpr ComponentCall<3, Error(CompressParams* params)> PrepareCompress;
/// Compresses the band into `params->data`, and sets the size that it took.
inline constexpr ComponentCall<4, Error(CompressParams* params)> CompressBand;

/// Which fields CombineFields copies, and where to. Shifted left by kSecondSourceShift, they name the second source's.
enum FieldCopyFlags : uint32_t {
  kEvenFieldToEven = 0x1,
  kEvenFieldToOdd = 0x2,
  kOddFieldToEven = 0x4,
  kOddFieldToOdd = 0x8,
};
inline constexpr int kSecondSourceShift = 4;

/// Makes one compressed frame of the fields of one or two others.
inline constexpr ComponentCall<21, Error(uint32_t fieldFlags, const uint8_t* first, int32_t firstSize,
                                         ImageDescriptionHandle firstDescription, const uint8_t* second,
                                         int32_t secondSize, ImageDescriptionHandle secondDescription, uint8_t* output,
                                         int32_t* outputSize, ImageDescriptionHandle outputDescription)>
    CombineFields;

// Decompression.

/// Fills in the capabilities and the formats wanted. After an error the manager tries the next decompressor. The
/// pixels that the codec is then given to draw into are of `wantedDepth`, whatever the destination's: the destination
/// itself where it has those pixels and nothing is asked that the codec's flags do not claim, and otherwise a buffer
/// of the manager's at the image's size, which the manager then draws into the destination.
inline constexpr ComponentCall<5, Error(DecompressParams* params)> PrepareDecompress;

/// Draws the band, or queues it if it has a frame time. An asynchronous codec reports with SignalBandComplete. The
/// band is the image's lines from `firstLine` up to `endLine`. `destination.baseAddress` is the pixel at the top left
/// of `destination.bounds`, and `destinationRect`, where the image goes, is in the same coordinates. The codec moves
/// `data` past what it has read.
inline constexpr ComponentCall<6, Error(DecompressParams* params)> DecompressBand;

/// Positive while the codec is at work.
inline constexpr ComponentCall<7, int32_t(SequenceId sequence)> QueryBusy;

/// Drops every queued band, reporting each with Error::kFailed.
inline constexpr ComponentCall<14, Error()> FlushQueuedBands;

/// The same for the band that was queued last.
inline constexpr ComponentCall<25, Error()> CompleteQueuedBand;

/// The time code of the frame about to be drawn, sent once before it.
inline constexpr ComponentCall<15, Error(Word format, Word timeCode)> SetFrameTimeCode;
/// The time base of the sequence, to which scheduled frames are timed; null for none.
inline constexpr ComponentCall<23, Error(TimeBaseRecord* timeBase)> AttachTimeBase;

/// Whether the codec can go on with a new description as it is.
inline constexpr ComponentCall<16, Error(ImageDescriptionHandle description, Flag* equivalent)>
    CompareImageDescriptions;

/// The sequence's data sources, or one of them, changed; the seeds tell which: the major one counts changes to the
/// list.
inline constexpr ComponentCall<24, Error(uint16_t majorSeed, uint16_t minorSeed, SequenceDataSource* sources,
                                         uint32_t* answerFlags)>
    SourcesChanged;

// Questions about compressed data.

/// The bytes that the image at `data` takes. `bufferSize` is how many of them the buffer holds, 0 when that is not
/// known; a codec reads no further than it, or asks `dataLoading` for more, and answers kCodecUnimplemented when what
/// it needs is not there.
inline constexpr ComponentCall<8, Error(ImageDescriptionHandle description, const uint8_t* data, int32_t bufferSize,
                                        const DataLoadingRecord* dataLoading, int32_t* size)>
    MeasureCompressedImage;

/// How closely the compressed image matches the pixels. No built-in codec serves it.
inline constexpr ComponentCall<9, Error(PixelMapHandle pixels, const Rect* rect, ImageDescriptionHandle description,
                                        const uint8_t* data, Fixed* similarity)>
    MeasureSimilarity;

/// Cuts the image down to about `rect`, which it corrects.
inline constexpr ComponentCall<10, Error(ImageDescriptionHandle description, const uint8_t* input, int32_t inputSize,
                                         const DataLoadingRecord* dataLoading, uint8_t* output, int32_t outputSize,
                                         const FlushRecord* flush, Rect* rect, const ProgressRecord* progress)>
    TrimCompressedImage;

/// Whether the frame draws the pixel at `point`.
inline constexpr ComponentCall<19, Error(ImageDescriptionHandle description, const uint8_t* data, Word testFlags,
                                         Point point, Flag* hit)>
    HitTestImage;

// Memory that a codec provides.

/// Tells the holder of a block that the codec is taking it back.
using MemoryNoticeRoutine = void (*)(void* block, void* refCon);

/// A block of the codec's memory, for a sequence to use. The codec calls `notice` before it takes the block back.
inline constexpr ComponentCall<17, Error(void** block, int32_t size, int32_t kind, MemoryNoticeRoutine notice,
                                         void* refCon)>
    AllocateCodecMemory;
/// Frees a block from AllocateCodecMemory or AllocateImageBuffer.
inline constexpr ComponentCall<18, Error(void* block)> FreeCodecMemory;

/// Leaves the buffer's address and row bytes in the destination map of `params`. FreeCodecMemory frees it.
inline constexpr ComponentCall<20, Error(DecompressParams* params, uint32_t flags, MemoryNoticeRoutine notice,
                                         void* refCon)>
    AllocateImageBuffer;

/// An offscreen world that holds the frame as the codec would have it.
inline constexpr ComponentCall<33, Error(DecompressParams* params, ColorDrawingPort** world, uint32_t flags)>
    MakeImageWorld;
/// Disposes of a world from MakeImageWorld.
inline constexpr ComponentCall<34, Error(ColorDrawingPort* world)> DisposeImageWorld;

}  // namespace hvml
