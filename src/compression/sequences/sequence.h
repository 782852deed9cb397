// The record behind every sequence, of either direction, and its life cycle.
#pragma once

#include <vector>

#include "compression/sequences/codec_list.h"
#include "compression/sequences/compression_state.h"
#include "compression/sequences/cursor_shields.h"
#include "compression/sequences/region_snapshot.h"
#include "compression/sequences/state_flags.h"
#include "hvml/image_compression.h"
#include "hvml/sequences.h"
#include "hvml/transcoders.h"

namespace hvml::compression {

struct CodecMemory;

/// What a sequence is for, or what one call of PrepareSequenceDraw is to do. Each is the number of the call that asks.
enum class SequenceKind : int16_t {
  kNone = 0,
  kCompressImage = 6,
  kCompressImageWithProgress = 7,
  kCompression = 10,
  kCompressFrame = 11,
  kDecompression = 13,
  kDecompressFrame = 14,
  kRecompressImage = 52,
  kPreview = 59,
  kDecompressImage = 61,
};

enum class DrawingTarget : int16_t { kNone = 0, kBuffer = 1, kDestination = 3 };

/// The port that a sequence draws into, or that was current when a compression sequence was opened.
struct SequenceDestination {
  ColorDrawingPort* port = nullptr;
  DeviceHandle device = nullptr;
  PixelMapHandle pixels = nullptr;

  DrawingPort* classicPort = nullptr;  ///< When there is one, `port` is a colour port that the sequence made round it.
  OwnedColorTable classicColors;

  bool spansDevices = false;
  bool isFirstDevice = true;

  // What the codec was prepared for, and its locks. Codecs reach these from their own threads.
  RegionSnapshot visibleRegion;
  Rect bounds{};
  std::atomic<int32_t> locks = 0;
  std::atomic<int32_t> bufferLocks = 0;
};

/// The caller's mask, and what is left of it within the port's regions.
struct SequenceClip {
  RegionHandle mask = nullptr;
  OwnedRegion work;
  bool isCached = false;  ///< `work` is taken as it is.

  // What `work` was made of.
  RegionSnapshot ofMask;
  RegionSnapshot ofVisible;
  RegionSnapshot ofClip;
};

/// The part of the destination rect that is to be drawn on one device.
struct DeviceMask {
  OwnedRegion region;
  bool isNeeded = false;  ///< Otherwise the region is the whole destination rect.
  TemporaryMaskBitMap bits{};

  // What `region` was made of.
  RegionSnapshot ofClip;
  Rect ofRect{};
};

/// What the last frame saw, by which the next one finds out whether the codec must be prepared again.
struct LastFrame {
  const uint8_t* baseAddress = nullptr;
  int rowBytes = 0;
  Rect bounds{};
  PixelFormat format = PixelFormat::kNone;
  int32_t colorSeed = 0;
  Rect destinationRect{};
};

/// What came of preparing a decompressor.
struct Preparation {
  bool isPending = true;
  uint32_t untoldChanges = 0;  ///< BandConditions that no band has carried to the codec yet.
  ComponentInstance codec = ComponentInstance::kNone;
  DrawingTarget aim = DrawingTarget::kNone;  ///< The pixels that the codec was last prepared for.

  std::vector<PixelFormat> formats;  ///< Those that the codec can draw into, best first.
  bool drawsDestinationFormat = false;
  bool needsBuffer = false;
  bool needsTransfer = false;  ///< More than a change of format stands between the codec and the destination.
  bool changesWithTime = false;
  FloodMethod floodMethod = FloodMethod::kNone;
  int32_t floodValue = 0;
  bool isFlooded = false;
  int32_t requestedWidth = 0;
  int32_t requestedHeight = 0;
};

/// One step of an image's way to its destination.
struct Placement {
  Rect from{};
  TransformMatrix3x3 matrix = kIdentityMatrix;
  Rect to{};
  int16_t mode = kModeCopy;

  friend bool operator==(const Placement&, const Placement&) = default;
};

/// The world between a codec and the pixels that it cannot reach by itself.
struct ImageBuffer {
  OffscreenWorld world = nullptr;
  ComponentInstance maker = ComponentInstance::kNone;  ///< The codec that made it, if the manager did not.
  PixelFormat format = PixelFormat::kNone;
  int width = 0;
  int rows = 0;  ///< Those asked for. The world may have fewer, and then holds one band at a time.
  int32_t colorSeed = 0;
  bool isScreenBuffer = false;

  // Decompressing.
  const uint8_t* address = nullptr;  ///< Of the pixels, when the codec was told of them.
  bool isCurrent = false;            ///< The rest is as the codec's preparation calls for.
  Placement decoding;
  Placement transfer;
  OwnedRegion outline;  ///< The mask of the transfer, when the codec leaves corners of the buffer untouched.
  TemporaryMaskBitMap changedBits{};
};

/// The sequences above and below: each draws its parent's image buffer on.
struct SequenceChain {
  SequenceId parent = nullptr;
  SequenceId chained = nullptr;
  bool isRefused = false;  ///< A chained sequence was met whose codec wanted a chain of its own.
  std::atomic<bool> flushPending = false;

  // A chained sequence's frames are scheduled by their count, on a clock that its parent's finished frames advance.
  TimeBaseRecord* timeBase = nullptr;
  ComponentInstance clock = ComponentInstance::kNone;
  std::atomic<int32_t> framesScheduled = 0;
  std::atomic<int32_t> framesReleased = 0;
};

/// The client's completion routine for the frame that is not scheduled, and what it has been told.
struct ClientCompletion {
  CompletionRecord client{};
  uint16_t reported = 0;  ///< kSourceDone and kDestinationDone.
  Error heldFailure = Error::kNone;

  std::atomic<uint32_t> bandThread = 0;  ///< The thread that is inside DecompressBand.
  bool bandWasReported = false;          ///< On that thread.
  std::atomic<int32_t> flushes = 0;      ///< Under way.
};

struct DataSources {
  SequenceDataSource* first = nullptr;
  uint16_t majorSeed = 0;
  uint16_t minorSeed = 0;
};

}  // namespace hvml::compression

namespace hvml {

struct DecompressionSequence : Pinned {
  bool HasCapability(uint32_t any) const { return (capabilities.flags & any) != 0; }
  bool CallerAsks(uint32_t any) const { return (callerFlags & any) != 0; }

  compression::SequenceKind kind = compression::SequenceKind::kNone;
  bool isTemporary = true;  ///< On the stack of a call that handles one image.
  compression::StateFlags state;
  uint32_t flags = 0;  ///< SequenceFlags.

  // The frames.
  FourCc codecType = 0;
  ImageDescriptionHandle description = nullptr;  ///< The copy when decompressing, the caller's when compressing.
  OwnedHandleTo<ImageDescription> descriptionCopy;
  int16_t depth = 0;
  int32_t dataSizeLimit = 0;  ///< The size of a frame's data, or the most that a compressed frame may take.
  int32_t frameNumber = 0;
  bool firstFrameDone = false;
  uint16_t callerFlags = 0;
  DataLoadingRecord dataLoading{};
  ProgressRecord progress{};
  Word timeCodeFormat = 0;
  Word timeCode = 0;
  compression::DataSources sources;

  // How they are drawn.
  Rect sourceRect{};
  TransformMatrix3x3 matrix = kIdentityMatrix;  ///< Change these four with PlaceImage.
  Rect destinationRect{};
  MatrixKind matrixKind = MatrixKind::kIdentity;
  /// Whether the matrix takes the whole source to the same side of the horizon and into the plane of coordinates.
  /// An image that does not fit there is not drawn: its rectangle would span the plane.
  bool imageFits = true;
  int16_t transferMode = kModeCopy;
  int16_t blitModeOverride = 0;  ///< Unless 0, the mode in which the image buffer reaches the destination.
  RgbColor operationColor{};
  CodecQuality accuracy = 0;
  PixelMapHandle matte = nullptr;
  Rect matteRect{};
  /// Receives the image buffer in place of the destination. kNoCustomTransfer once a device has had search routines.
  BitsRoutine* customTransfer = nullptr;
  compression::SequenceDestination destination;
  compression::SequenceClip clip;

  // The codec.
  compression::CodecList codecs;
  CodecCapabilities capabilities{};
  Transcoder transcoder = nullptr;
  TimeBaseRecord* timeBase = nullptr;
  std::vector<compression::CodecMemory*> codecMemory;  ///< The blocks that the sequence's codecs have lent it.

  // Decompressing.
  compression::DrawingTarget target = compression::DrawingTarget::kNone;
  compression::LastFrame last;
  compression::Preparation prepared;
  compression::DeviceMask deviceMask;
  compression::ImageBuffer buffer;
  compression::SequenceChain chain;

  // Frames under way.
  compression::ClientCompletion completion;
  std::atomic<int32_t> queuedFrames = 0;
  compression::SequenceShield shield;  ///< That of the top of a chain serves all of it.

  compression::CompressionState compressing;
};

}  // namespace hvml

namespace hvml::compression {

using Sequence = DecompressionSequence;

/// Whether a caller's word names a sequence that is open.
bool IsOpenSequence(SequenceId sequence);

/// The open sequences, oldest first.
std::vector<SequenceId> OpenSequences();

/// Null when there is no room.
SequenceId NewSequenceRecord(FourCc codecType);
Error DisposeSequenceRecord(SequenceId sequence);
using OwnedSequence = Owned<SequenceId, DisposeSequenceRecord>;

/// Makes an open sequence in `storage`, which holds none.
Error InitSequenceRecord(SequenceId storage);
/// Lets go of all that the sequence holds, and ends the record's life.
void TearDownSequence(SequenceId sequence);

/// A sequence for the length of a scope.
class TemporarySequence : Pinned {
 public:
  TemporarySequence(SequenceKind kind, FourCc codecType) {
    InitSequenceRecord(&record_);
    record_.kind = kind;
    record_.codecType = codecType;
  }
  ~TemporarySequence() { TearDownSequence(&record_); }

  Sequence& operator*() { return record_; }
  Sequence* operator->() { return &record_; }

 private:
  union {
    Sequence record_;
  };
};

/// Sets the source rect and the matrix, and all that follows from them.
void PlaceImage(Sequence& sequence, const Rect& sourceRect, const TransformMatrix3x3& matrix);

/// The top of the sequence's chain.
Sequence& FirstOfChain(Sequence& sequence);

/// Disposes of the sequences and the cursor shields that lie in [start, end).
void DisposeSequencesInRange(const void* start, const void* end);

/// Forgets every sequence and cursor shield, once the heap that held them is gone.
void ForgetSequences();

}  // namespace hvml::compression
