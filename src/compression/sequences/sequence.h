// The record behind every sequence, of either direction, and its life cycle.
#pragma once

#include <vector>

#include "compression/sequences/codec_list.h"
#include "compression/sequences/compression_state.h"
#include "compression/sequences/cursor_shields.h"
#include "compression/sequences/state_flags.h"
#include "hvml/sequences.h"
#include "support/buffer.h"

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

  bool spansDevices = false;
  bool isFirstDevice = true;
  bool searchesColors = false;  ///< A device with colour search routines has been met.

  std::atomic<int32_t> lockCount = 0;
  std::atomic<Error> lockResult = Error::kNone;  ///< Of the outermost lock.
};

struct SequenceClip {
  RegionHandle mask = nullptr;  ///< The caller's.
  OwnedRegion work;             ///< The mask, within the port's regions.
  OwnedRegion onDevice;         ///< That again, within the destination rect and the device's pixels.
  bool isCached = false;        ///< `work` needs no working out.
  bool cachedIsMask = false;    ///< Otherwise `work` is just the destination rect.
};

/// What the last frame saw, by which the next one finds out whether the codec must be prepared again.
struct LastFrame {
  BitMapRecord layout{};
  PixelFormat format = PixelFormat::kNone;
  int32_t colorSeed = 0;
  Rect destinationRect{};
  OwnedRegion mask;
  OwnedRegion visibleRegion;
  Rect portBounds{};
};

/// The mask as a one-bit image, for codecs that want it so.
struct MaskBits {
  BitMapRecord map{};
  Buffer<uint8_t> bits;
  OwnedRegion madeFrom;  ///< The region that the image shows.
  OwnedRegion shape;     ///< Made back from the image, after the codec has drawn the frame's shape into it.
};

/// What came of preparing a decompressor.
struct Preparation {
  bool isPending = false;
  std::vector<PixelFormat> formats;  ///< Those that the codec can draw into, best first.
  int16_t preferredDepth = 0;
  bool needsBuffer = false;
  bool needsTransfer = false;  ///< More than a change of format stands between the codec and the destination.
  bool wantsChain = false;
  bool changesWithTime = false;
  FloodMethod floodMethod = FloodMethod::kNone;
  int32_t floodValue = 0;
  bool isFlooded = false;
  int32_t requestedWidth = 0;
  int32_t requestedHeight = 0;
};

/// The world between a codec and the pixels that it cannot reach by itself.
struct ImageBuffer {
  OffscreenWorld world = nullptr;
  ComponentInstance maker = ComponentInstance::kNone;  ///< The codec that made it, if the manager did not.
  PixelFormat format = PixelFormat::kNone;
  Rect rect{};  ///< The whole image as the codec draws it, of which the world may hold only a band.
  Fixed horizontalScale = kFixedOne;
  Fixed verticalScale = kFixedOne;
  int bandRows = 0;  ///< Rows of the image to a band.
  const uint8_t* lastAddress = nullptr;
  bool mustRebuild = false;
  bool isScreenBuffer = false;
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
  std::atomic<uint16_t> reported = 0;  ///< kSourceDone and kDestinationDone.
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
  TransformMatrix3x3 matrix = kIdentityMatrix;  ///< Change these three with PlaceImage.
  Rect destinationRect{};
  MatrixKind matrixKind = MatrixKind::kIdentity;
  int16_t transferMode = kModeCopy;
  int16_t blitModeOverride = 0;  ///< Unless 0, the mode in which the image buffer reaches the destination.
  RgbColor operationColor{};
  CodecQuality accuracy = 0;
  PixelMapHandle matte = nullptr;
  Rect matteRect{};
  compression::SequenceDestination destination;
  compression::SequenceClip clip;

  // The codec.
  compression::CodecList codecs;
  CodecCapabilities capabilities{};
  void* transcoder = nullptr;
  TimeBaseRecord* timeBase = nullptr;
  compression::CodecMemory* codecMemory = nullptr;

  // Decompressing.
  compression::DrawingTarget target = compression::DrawingTarget::kNone;
  compression::LastFrame last;
  compression::Preparation prepared;
  compression::MaskBits maskBits;
  compression::ImageBuffer buffer;
  compression::SequenceChain chain;

  // Frames under way.
  compression::ClientCompletion completion;
  std::atomic<int32_t> queuedFrames = 0;
  compression::SequenceShield ownShield;
  compression::SequenceShield* shield = &ownShield;  ///< That of the top of the chain.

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

/// Disposes of the sequences and the cursor shields that lie in [start, end).
void DisposeSequencesInRange(const void* start, const void* end);

/// Forgets every sequence and cursor shield, once the heap that held them is gone.
void ForgetSequences();

}  // namespace hvml::compression
