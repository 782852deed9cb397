// The records that the image compression manager exchanges with codecs and with hosts.
#pragma once

#include "hvml/image_description.h"
#include "hvml/matrix.h"
#include "hvml/pixel_maps.h"
#include "hvml/transfer_modes.h"

namespace hvml {

/// Names an open compression or decompression sequence.
struct DecompressionSequence;
using SequenceId = DecompressionSequence*;

/// Pixel formats in order of preference, ending with PixelFormat::kNone.
using PixelFormatList = PixelFormat**;

/// What the caller of a sequence asks of it, or of one frame.
enum SequenceCallerFlags : uint16_t {
  kCallerWantsImageBuffer = 0x0001,
  kCallerWantsScreenBuffer = 0x0002,
  kCallerKeepsPreviousSource = 0x0004,  ///< Compressing: the previous frame is a copy of the source.
  kCallerDrawsBufferOnly = 0x0008,      ///< Into the image buffer and no further, on the first device only.
  kCallerWantsRecompression = 0x0010,   ///< Compressing: only a codec with kCodecRecompresses will do.
  kCallerForbidsBuffer = 0x0020,
  kCallerKeepsPreviousDecoded = 0x0040,  ///< Compressing: the previous frame is the frame as it decompresses.
  kCallerForcesKeyFrame = 0x0080,
  kCallerShowsBufferOnly = 0x0100,  ///< The codec is not asked; what the image buffer holds is drawn.
  kCallerKeysByInterval = 0x0200,   ///< Compressing: a frame does not become a key frame for being unlike the last.
  kCallerForbidsNewBuffer = 0x0400,
  kCallerIsCatchingUp = 0x1000,
  kCallerStopsOnError = 0x2000,  ///< Once a scheduled frame is lost, frames are refused until kCallerResumes.
  kCallerResumes = 0x4000,
  kCallerWantsAllProgress = 0x8000,
};

/// How a frame was drawn.
enum FrameOutFlags : uint16_t {
  kFrameReportedByCodec = 0x0800,  ///< The codec has kCapabilityReportedToCaller.
  kFrameChangesWithTime = 0x1000,
  kFrameInBandsOrBlended = 0x2000,
  kFrameMadeImageBuffer = 0x4000,
  kFrameUsedImageBuffer = 0x8000,
};

/// Where a band stands in its frame, and what has changed since the codec's last band.
enum BandConditions : uint32_t {
  kBandIsFirst = 0x0001,
  kBandIsLast = 0x0002,
  kBandOfFirstFrame = 0x0004,
  kBandHasNewFormat = 0x0008,  ///< Another codec, or another pixel format.
  kBandHasNewMatrix = 0x0010,
  kBandHasNewSourceRect = 0x0020,
  kBandHasNewMask = 0x0040,
  kBandHasNewMatte = 0x0080,
  kBandHasNewMode = 0x0100,
  kBandHasNewColorTable = 0x0200,
  kBandHasNewAccuracy = 0x0400,
  kBandHasNewDestination = 0x0800,
  kBandHasNewDevice = 0x1000,
  kBandShieldsCursor = 0x2000,  ///< The codec is to hide the cursor when it draws.
  kBandIsCatchingUp = 0x4000,
  kBandHasMaskBits = 0x8000,  ///< A codec with kCapabilityMaskBits draws the frame's shape into them.
  kBandHasNewBuffer = 0x10000,
  kBandMadeMask = 0x80000000,  ///< Set by the codec that did.
};

/// What a codec says of itself while it is prepared.
enum CodecCapabilityFlags : uint32_t {
  kCapabilityScales = 0x00000001,
  kCapabilityMasks = 0x00000002,
  kCapabilityMattes = 0x00000004,
  kCapabilityTransforms = 0x00000008,  ///< Flips, rotation and perspective.
  kCapabilityTransferModes = 0x00000010,
  kCapabilityUpdatesPrevious = 0x00000020,  ///< Compressing: keeps the previous frame up to date between key frames.
  kCapabilityClipsVertically = 0x00000080,
  kCapabilityClipsToRegion = 0x00000100,
  kCapabilityMapsColors = 0x00000200,  ///< Onto indexed destinations.
  kCapabilitySkipsUnchanged = 0x00000400,
  kCapabilityPartialSource = 0x00000800,
  kCapabilityAsynchronous = 0x00002000,
  kCapabilityMaskBits = 0x00004000,
  kCapabilityAnyAlignment = 0x00008000,
  kCapabilitySchedules = 0x00010000,
  kCapabilityShieldsCursor = 0x00020000,
  kCapabilityOwnsPrevious = 0x00040000,  ///< Compressing: needs no previous frame from the manager.
  kCapabilityWatchesPort = 0x00080000,
  kCapabilityWantsChain = 0x00200000,  ///< A chained sequence is to draw its output on.
  kCapabilityReadsDestination = 0x00400000,
  kCapabilityChoosesBufferSize = 0x00800000,
  kCapabilityHostDrawnDestination = 0x02000000,
  kCapabilityReportedToCaller = 0x04000000,
  kCapabilityNeedsBuffer = 0x08000000,
  kCapabilityKeepsMaskBits = 0x10000000,
};

/// Those of a decompressor that queues frames for their time.
inline constexpr uint32_t kCapabilitiesOfQueue =
    kCapabilityAsynchronous | kCapabilitySchedules | kCapabilityShieldsCursor;

/// The common scales of a matrix; 0 for any other.
enum ScaleClass : uint8_t {
  kScaleClassHalf = 0x20,
  kScaleClassActual = 0x40,
  kScaleClassDouble = 0x80,
};

enum CompletionFlags : uint16_t {
  kSourceDone = 0x01,  ///< The frame's data may be released.
  kDestinationDone = 0x02,
  kFrameDone = kSourceDone | kDestinationDone,
  kCompletionKeepsCursor = 0x04,  ///< The cursor was not shielded for this report, so it is not to be shown.
  kCompletionFromChain = 0x08,
  kCompletionUnlocks = 0x10,  ///< The codec called LockSequenceDestination, and the manager is to undo that.
  kCompletionFlushesChain = 0x20,
};

/// A whole word, as every argument of a host's routine is.
enum class ProgressMessage : int32_t { kOpen = 0, kUpdate = 1, kClose = 2 };

using CompletionRoutine = void (*)(Error result, uint16_t completionFlags, void* refCon);
/// Anything but Error::kNone cancels the work.
using ProgressRoutine = Error (*)(ProgressMessage message, Fixed fraction, void* refCon);
/// Makes `bytesNeeded` bytes readable at `*data`, which it may move. Null and 0 ask it to start the frame again.
using DataLoadingRoutine = Error (*)(const uint8_t** data, int32_t bytesNeeded, void* refCon);
/// Takes compressed bytes away. Null and 0 ask it to forget the frame, which is then compressed again.
using FlushRoutine = Error (*)(const uint8_t* data, int32_t size, void* refCon);

enum class FloodMethod : int32_t { kNone = 0, kColorIndex = 1, kPen = 2 };

/// Bits of a CodecInfoRecord's two capability words, and so of the component flags of a codec.
inline constexpr uint32_t kCodecDoesTemporal = 0x00000400;
inline constexpr uint32_t kCodecRecompresses = 0x00200000;

/// The depth numbers that the bits of `formatCapabilities` stand for, from bit 0 up.
inline constexpr int16_t kCodecFormatDepths[] = {1, 2, 4, 8, 16, 32, 24, 33, 34, 36, 40};

inline constexpr uint32_t kFrameTimeHasVirtualTime = 0x1;

#pragma pack(push, 2)

/// A routine of the caller's, or none, with the word that it is given last.
template <typename Routine>
struct RoutineRecord {
  Routine routine;
  void* refCon;

  explicit operator bool() const { return routine != nullptr; }
};
using CompletionRecord = RoutineRecord<CompletionRoutine>;
using ProgressRecord = RoutineRecord<ProgressRoutine>;
using DataLoadingRecord = RoutineRecord<DataLoadingRoutine>;
using FlushRecord = RoutineRecord<FlushRoutine>;

/// What a codec says of itself. A 'cdci' resource is this record, big-endian.
struct CodecInfoRecord {
  BoundedPString<31> codecName;
  int16_t version;
  int16_t revision;
  FourCc vendor;
  uint32_t decompressCapabilities;
  uint32_t compressCapabilities;
  uint32_t formatCapabilities;
  uint8_t compressAccuracy;  ///< Larger is more faithful.
  uint8_t decompressAccuracy;
  uint16_t compressSpeed;  ///< Smaller is faster.
  uint16_t decompressSpeed;
  uint8_t compressLevel;  ///< Larger compresses more.
  uint8_t reserved;
  int16_t minimumHeight;
  int16_t minimumWidth;
  int16_t decompressLatency;
  int16_t compressLatency;
  uint32_t privateData;
};

/// Cleared by the manager, and filled by the codec while it is prepared.
struct CodecCapabilities {
  uint32_t flags;       ///< CodecCapabilityFlags.
  int16_t wantedDepth;  ///< 0 when a list of formats says what is wanted.
  int16_t extraColumns;
  int16_t extraRows;
  int16_t bandHeight;  ///< The fewest rows of a band.
  int16_t bandIncrement;
  int16_t reserved;
  uint32_t time;
};

/// When a frame is to appear. A caller's record may end before `frameNumber` or `flags`.
struct FrameTimeRecord {
  int64_t value;
  int32_t scale;
  TimeBaseRecord* timeBase;  ///< Without one the record is ignored.
  int32_t duration;
  Fixed rate;
  int32_t recordSize;
  int32_t frameNumber;  ///< 0 when not given.
  uint32_t flags;
  int64_t virtualStart;
  int32_t virtualDuration;
};

struct VirtualTimeRecord {
  int64_t start;
  int32_t scale;
  int32_t duration;
};

/// The manager hands this to the compressor as the host set it.
struct DataRateRecord {
  int32_t bytesPerSecond;  ///< 0 for no limit.
  int32_t overrun;
  int32_t frameMilliseconds;
  int32_t keyFrameRate;
  int32_t reserved[2];
};

/// Asks for a source's data in the form that `wanted` describes.
using SourceConversionRoutine = Error (*)(void* refCon, int32_t request, ImageDescriptionHandle wanted, Word, Word,
                                          Word, Word);

/// An input of a sequence besides its frames, as far as codecs may read it.
struct SequenceDataSource {
  int32_t recordSize;
  SequenceDataSource* next;
  SequenceId sequence;
  SequenceDataSource* self;
  FourCc type;
  int32_t inputNumber;
  const uint8_t* data;
  Handle description;
  int32_t changeSeed;
  RoutineRecord<SourceConversionRoutine> conversion;
  int32_t dataSize;  ///< 0 when not given.
  void* binding;
  const uint8_t* hostData;
  int32_t hostDataSize;
  Handle hostDescription;
};

struct DecompressParams {
  SequenceId sequence;
  ImageDescriptionHandle description;
  const uint8_t* data;  ///< The codec moves it past what it has read.
  int32_t dataSize;     ///< 0 when unknown. With a data-loading routine, the size of that routine's buffer.
  int32_t frameNumber;
  int32_t firstLine;
  int32_t endLine;       ///< The line after the band.
  uint32_t conditions;   ///< BandConditions.
  uint16_t callerFlags;  ///< SequenceCallerFlags.
  CodecCapabilities* capabilities;
  ProgressRecord progress;
  CompletionRecord completion;
  DataLoadingRecord dataLoading;
  ColorDrawingPort* port;      ///< The image buffer, when the codec draws into that.
  PixelMapRecord destination;  ///< With plain row bytes, and the address of the pixels themselves.
  BitMapRecord* maskBits;
  PixelMapRecord* matte;
  Rect sourceRect;
  const TransformMatrix3x3* matrix;
  CodecQuality accuracy;
  int16_t transferMode;
  const FrameTimeRecord* frameTime;  ///< Null unless the frame is scheduled.
  uint32_t reserved;
  uint8_t scaleClass;  ///< ScaleClass.
  uint8_t matrixKind;  ///< MatrixKind.
  Rect destinationRect;
  uint16_t majorSourceSeed;  ///< Changes when a data source comes or goes.
  uint16_t minorSourceSeed;  ///< Also changes with a source's data.
  SequenceDataSource* sources;
  RegionHandle maskRegion;

  // The codec may answer in these four, and in `changesWithTime`, while it is prepared.
  PixelFormatList wantedFormats;  ///< Stays the codec's.
  FloodMethod floodMethod;
  int32_t floodValue;
  int16_t preferredBufferDepth;

  const VirtualTimeRecord* virtualTime;
  Flag changesWithTime;
  uint8_t codecOptionByte;
  uint8_t reserved2[6];
  ColorDrawingPort* sequencePort;
  int32_t requestedBufferWidth;
  int32_t requestedBufferHeight;

  MatrixKind KindOfMatrix() const { return static_cast<MatrixKind>(matrixKind); }
  int BandLines() const { return endLine - firstLine; }
};

struct CompressParams {
  SequenceId sequence;
  ImageDescriptionHandle description;  ///< The codec leaves the frame's size in it.
  uint8_t* data;
  int32_t dataSize;  ///< The room at `data`; some codecs answer the band's size in it.
  int32_t frameNumber;
  int32_t firstLine;
  int32_t endLine;
  uint32_t conditions;
  uint16_t callerFlags;
  CodecCapabilities* capabilities;
  ProgressRecord progress;
  CompletionRecord completion;
  FlushRecord flush;
  PixelMapRecord source;
  PixelMapRecord previous;  ///< Without a base address when there is no previous frame.
  CodecQuality spatialQuality;
  CodecQuality temporalQuality;  ///< 0 for a key frame.
  Fixed similarity;              ///< The codec's answer: from 0 for a key frame to 255 for no change.
  const DataRateRecord* dataRate;
  uint32_t reserved;
  uint16_t majorSourceSeed;
  uint16_t minorSourceSeed;
  SequenceDataSource* sources;
  int32_t frameParameter;
  int32_t requestedBufferWidth;
  int32_t requestedBufferHeight;
};

#pragma pack(pop)

static_assert(sizeof(CodecInfoRecord) == 72 && sizeof(CodecCapabilities) == 20);
static_assert(sizeof(VirtualTimeRecord) == 16 && sizeof(DataRateRecord) == 24);
static_assert(OnTarget(sizeof(FrameTimeRecord) == 48 && sizeof(SequenceDataSource) == 64));
static_assert(OnTarget(offsetof(DecompressParams, destination) == 66 && offsetof(DecompressParams, frameTime) == 142 &&
                       offsetof(DecompressParams, wantedFormats) == 172 && sizeof(DecompressParams) == 210));
static_assert(OnTarget(offsetof(CompressParams, source) == 62 && offsetof(CompressParams, similarity) == 170 &&
                       sizeof(CompressParams) == 202));

}  // namespace hvml
