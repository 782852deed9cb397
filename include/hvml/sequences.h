// Decompression sequences: a stream of compressed frames of one description, drawn into a port.
//
// Every call that takes a sequence answers Error::kBadParameter for one that is not open. Regions, mattes and data stay
// the caller's, and must live for as long as the sequence uses them. See hvml/codec_services.h for FlushSequence,
// LockSequenceDestination and GetChainedSequence.
#pragma once

#include <cstddef>

#include "hvml/codec_services.h"

namespace hvml {

/// In place of a completion record: the frame may be drawn after the call has returned, and nobody is told.
inline const CompletionRecord* const kCompleteSilently = reinterpret_cast<const CompletionRecord*>(intptr_t{-1});

// Opening and closing.

/// The description is copied. Null stands for the current port and device, the whole image, the identity, and no mask.
/// `codec` is a component or an open instance; anything else leaves the choice to the manager.
inline constexpr Call<3, 13,
                      Error(SequenceId* sequence, ImageDescriptionHandle description, ColorDrawingPort* port,
                            DeviceHandle device, const Rect* sourceRect, const TransformMatrix3x3* matrix, int16_t mode,
                            RegionHandle mask, uint16_t callerFlags, CodecQuality accuracy, Component codec)>
    OpenDecompressionSequence;

/// Given a frame, this also prepares the codec and makes any image buffer that it needs. The frame is not drawn.
inline constexpr Call<3, 93,
                      Error(SequenceId* sequence, ImageDescriptionHandle description, const uint8_t* data,
                            int32_t dataSize, ColorDrawingPort* port, DeviceHandle device, const Rect* sourceRect,
                            const TransformMatrix3x3* matrix, int16_t mode, RegionHandle mask, uint16_t callerFlags,
                            CodecQuality accuracy, Component codec)>
    OpenDecompressionSequenceSized;

/// Closes a sequence of either direction. Frames that are still queued complete with Error::kFailed.
inline constexpr Call<3, 27, Error(SequenceId sequence)> CloseSequence;

/// Whether the sequence can go on, as it is, with frames of this description.
inline constexpr Call<3, 101, Error(SequenceId sequence, ImageDescriptionHandle description, Flag* equivalent)>
    IsDescriptionEquivalent;

// Frames. `outFlags` receives FrameOutFlags. With a completion record a frame may be drawn after the call has returned.
// Error::kCodecNothingToDraw means that no part of the frame can be seen.

/// Decompresses the next frame, whose size the codec reads from the data, and draws it.
inline constexpr Call<3, 14,
                      Error(SequenceId sequence, const uint8_t* data, uint16_t callerFlags, uint16_t* outFlags,
                            const CompletionRecord* completion)>
    DecompressNextFrame;

/// The codec reads no more than `dataSize` bytes, unless that is 0.
inline constexpr Call<3, 71,
                      Error(SequenceId sequence, const uint8_t* data, int32_t dataSize, uint16_t callerFlags,
                            uint16_t* outFlags, const CompletionRecord* completion)>
    DecompressNextFrameSized;

/// Queues the frame, to be drawn and completed on the clock's thread when its time comes. After
/// Error::kCodecCannotSchedule draw the frame without a time; after Error::kCodecQueueFull offer it again later.
/// A frame without a time drops those that are queued.
inline constexpr Call<3, 94,
                      Error(SequenceId sequence, const uint8_t* data, int32_t dataSize, uint16_t callerFlags,
                            uint16_t* outFlags, const CompletionRecord* completion, const FrameTimeRecord* frameTime)>
    DecompressNextFrameTimed;

/// Positive while a codec of the sequence is at work; negative for an error.
inline constexpr Call<3, 26, Error(SequenceId sequence)> IsSequenceBusy;

/// Whether the frame in `data` draws the pixel at `point`.
inline constexpr Call<3, 108, Error(SequenceId sequence, const uint8_t* data, Word testFlags, Point point, Flag* hit)>
    HitTestSequenceData;

// Changes, which hold from the next frame on.

/// Null stands for the identity. kBadParameter, as for every change here, for a sequence that is not open.
inline constexpr Call<3, 16, Error(SequenceId sequence, const TransformMatrix3x3* matrix)> SetSequenceMatrix;
/// A null rect stands for the matte's bounds. A frame drawn with a matte and a matrix that does more than move and
/// scale the image answers Error::kNoCodec; with a compressed matte, which only the drawing of compressed pixels
/// decompresses, Error::kBadParameter. Either draws nothing.
inline constexpr Call<3, 17, Error(SequenceId sequence, PixelMapHandle matte, const Rect* matteRect)> SetSequenceMatte;
/// The mask stays the caller's; null takes it away.
inline constexpr Call<3, 18, Error(SequenceId sequence, RegionHandle mask)> SetSequenceMask;
/// The colour is the key of the transparent mode, or the weights or limits of the others. Null keeps the last one.
inline constexpr Call<3, 19, Error(SequenceId sequence, int16_t mode, const RgbColor* operationColor)>
    SetSequenceTransferMode;
/// A null record stops loading piece by piece. `bufferSize` bounds what the codec reads at once.
inline constexpr Call<3, 20, Error(SequenceId sequence, const DataLoadingRecord* dataLoading, int32_t bufferSize)>
    SetSequenceDataLoadingProc;
/// Also for the sequences chained behind it.
inline constexpr Call<3, 52, Error(SequenceId sequence, CodecQuality accuracy)> SetSequenceAccuracy;
/// The part of the image that is drawn; null changes nothing.
inline constexpr Call<3, 53, Error(SequenceId sequence, const Rect* sourceRect)> SetSequenceSourceRect;
/// The progress routine of a compression sequence; null takes it away.
inline constexpr Call<3, 86, Error(SequenceId sequence, const ProgressRecord* progress)> SetCompressionCallbackRecord;
/// The time base by which scheduled frames are timed, handed on to every codec of the sequence.
inline constexpr Call<3, 121, Error(SequenceId sequence, TimeBaseRecord* timeBase)> SetSequenceTimeBase;
/// For the next frame only.
inline constexpr Call<3, 100, Error(SequenceId sequence, Word format, Word timeCode)> SetNextFrameTimeCode;
/// If the codec has the destination flooded before it draws, the next frame does so again.
inline constexpr Call<3, 115, Error(SequenceId sequence)> ClearSequenceFrameFlag;

enum SequenceFlags : uint32_t {
  kSequenceUsesSlotCache = 0x01,  ///< Has no effect on this platform.
  kSequenceAllowsMaskBits = 0x02,
  kSequenceCachesClip = 0x04,  ///< The clip is worked out once, and again only after SetSequenceMask.
  kSequenceRefusesChainedBuffers = 0x08,
  kSequenceCodecOption = 0x10,  ///< Passed to the codec.
};

/// Changes the SequenceFlags that are set in `mask`.
inline constexpr Call<3, 87, Error(SequenceId sequence, uint32_t flags, uint32_t mask)> SetSequenceFlags;

// The world between the codec and the destination, if there is one. It stays the sequence's.

/// kBadParameter when the sequence has no such world.
inline constexpr Call<3, 21, Error(SequenceId sequence, ColorDrawingPort** world)> GetSequenceImageBuffer;
/// The same world, once a frame has asked for it with kCallerWantsScreenBuffer.
inline constexpr Call<3, 22, Error(SequenceId sequence, ColorDrawingPort** world)> GetSequenceScreenBuffer;

// Data sources: further inputs for the codec of a sequence of either direction.

inline constexpr FourCc kMaskSourceType = "mask"_cc;
inline constexpr FourCc kBackgroundSourceType = "back"_cc;

/// `conversion`, if given, is offered each of the codec's requests for another form of the data before the manager.
inline constexpr Call<3, 104,
                      Error(SequenceId sequence, SequenceDataSource** source, FourCc type, int32_t inputNumber,
                            Handle description, SourceConversionRoutine conversion, void* refCon)>
    NewSequenceDataSource;
/// Takes the source from its sequence and frees it. kBadParameter for one that is not known.
inline constexpr Call<3, 105, Error(SequenceDataSource* source)> DisposeSequenceDataSource;
/// Null, and no error, when there is none.
inline constexpr Call<3, 127, Error(SequenceId sequence, SequenceDataSource** source, FourCc type, int32_t inputNumber)>
    FindSequenceDataSource;
/// Gives the source new data, which stay the caller's, and tells the codec. kBadParameter for a source that is not
/// known.
inline constexpr Call<3, 106, Error(SequenceDataSource* source, const uint8_t* data, int32_t size)> SetDataSourceData;
/// For data that have changed in place.
inline constexpr Call<3, 107, Error(SequenceDataSource* source)> MarkDataSourceChanged;
/// Gives the codec `binding`, which only it understands, in place of data.
inline constexpr Call<3, 123, Error(SequenceDataSource* source, void* binding)> RebindDataSource;

// Memory from the sequence's codec, such as that of a display card.

/// `notice` is called once if the codec takes the block back, even if it asks for the block again meanwhile.
/// Error::kCodecUnimplemented when it has none to give; each instance of a codec that the sequence opens is asked that
/// once.
inline constexpr Call<3, 102,
                      Error(SequenceId sequence, void** block, int32_t size, int32_t kind,
                            void (*notice)(void* block, void* refCon), void* refCon)>
    AllocateSequenceCodecMemory;
/// Gives a block back to the codec. kBadParameter for a block that the sequence did not get.
inline constexpr Call<3, 103, Error(SequenceId sequence, void* block)> FreeSequenceCodecMemory;

// Field sequences, which make compressed frames out of the interlaced fields of others.

inline constexpr FourCc kFieldSequenceTag = "ifs "_cc;

#pragma pack(push, 2)

/// Made and freed by the manager. Every call that takes one answers Error::kBadParameter for one that is not open and
/// tagged.
struct FieldSequenceRecord {
  FourCc tag;  ///< kFieldSequenceTag.
  ComponentInstance compressor;
  ImageDescriptionHandle first;   ///< Each of the three a copy.
  ImageDescriptionHandle second;  ///< Null when there is none.
  ImageDescriptionHandle output;
};

#pragma pack(pop)

static_assert(OnTarget(sizeof(FieldSequenceRecord) == 20 && offsetof(FieldSequenceRecord, compressor) == 4 &&
                       offsetof(FieldSequenceRecord, output) == 16));

/// Copies the descriptions, `second` being optional, and opens the first compressor of the output's type.
inline constexpr Call<3, 109,
                      Error(FieldSequenceRecord** sequence, ImageDescriptionHandle first, ImageDescriptionHandle second,
                            ImageDescriptionHandle output)>
    OpenFieldSequence;
/// kBadParameter for a sequence that is not open.
inline constexpr Call<3, 118, Error(FieldSequenceRecord* sequence)> CloseFieldSequence;
/// `fieldFlags` are the FieldCopyFlags of hvml/codecs.h; at least one must name the first source.
inline constexpr Call<3, 117,
                      Error(FieldSequenceRecord* sequence, uint32_t fieldFlags, const uint8_t* first, int32_t firstSize,
                            const uint8_t* second, int32_t secondSize, uint8_t* output, int32_t* outputSize)>
    CombineFieldsStep;

}  // namespace hvml
