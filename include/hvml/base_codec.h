// The base decompressor, which does a codec's bookkeeping so that the codec need only understand its own data.
//
// A client opens an instance of it, makes itself that instance's target, and passes PrepareDecompress, DecompressBand,
// QueryBusy, FlushQueuedBands and CompleteQueuedBand on to it. The base calls back with the operations below.
#pragma once

#include "hvml/codecs.h"

namespace hvml {

inline constexpr FourCc kBaseCodecSubtype = "base"_cc;

/// What a drawing routine is to do with a frame.
enum BaseDrawingFlags : uint32_t {
  kDrawingRenders = 0x01,
  kDrawingCloses = 0x02,
  kDrawingIsImmediate = 0x04,
  kDrawingIsSkipped = 0x10,
};

#pragma pack(push, 2)

/// A frame as the client sees it.
struct BaseClientFrame {
  uint8_t* destination;  ///< The top-left pixel of the destination rect.
  int32_t rowBytes;
  const uint8_t* data;
  ProgressRecord progress;
  DataLoadingRecord dataLoading;
  void* clientData;  ///< `frameDataSize` bytes that belong to this frame.
};

/// A frame as a drawing routine sees it. The client's data follow it.
struct BaseFrameRecord {
  int32_t headerSize;
  int32_t recordSize;
  uint32_t drawingFlags;  ///< BaseDrawingFlags.
  int16_t skipped;
  int16_t spare;
  void* links[2];
  CompletionRecord completion;
  void* baseStorage;
  BaseClientFrame frame;
  Rect destinationRect;
  Fixed rate;
  int32_t time;  ///< -1 for a frame that is drawn at once.
  int32_t timeScale;
  Flag shieldsCursor;
  Flag queued;
};

/// Draws a frame in the place of RenderFrame. The base closes and reports the frame when it returns.
using BaseDrawingRoutine = void (*)(void* refCon, BaseFrameRecord* record);

struct BaseClientInfo {
  int32_t baseSize;
  int32_t frameDataSize;
  uint16_t canQueue;  ///< Cleared by a client that cannot draw a frame later than it opens it.
  BaseDrawingRoutine drawingRoutine;
  void* drawingRefCon;
};

#pragma pack(pop)

static_assert(OnTarget(sizeof(BaseClientFrame) == 32 && sizeof(BaseClientInfo) == 18));

/// The last step of every PrepareDecompress, whose answer it gives.
inline constexpr ComponentCall<0x200, Error(DecompressParams* params)> NegotiateDecompress;

/// Sent once, before the first NegotiateDecompress.
inline constexpr ComponentCall<0x201, Error(BaseClientInfo* info)> DescribeClient;

/// Takes from `params` what drawing will need. Runs on the caller's thread, perhaps while an earlier frame is drawn.
inline constexpr ComponentCall<0x202, Error(DecompressParams* params, BaseClientFrame* frame, uint32_t flags)>
    OpenFrame;

/// Draws the frame into the locked destination. For a scheduled frame this runs on the clock's thread.
inline constexpr ComponentCall<0x203, Error(BaseClientFrame* frame)> RenderFrame;

/// Ends every frame that was opened, drawn or not. It may move the frame's data address past the frame.
inline constexpr ComponentCall<0x204, Error(BaseClientFrame* frame, Error result, uint32_t flags)> CloseFrame;

/// These two enclose the time during which frames are queued.
inline constexpr ComponentCall<0x205, Error()> HoldResources;
/// Sent when the queue empties: what HoldResources kept may be let go.
inline constexpr ComponentCall<0x206, Error()> ReleaseResources;

}  // namespace hvml
