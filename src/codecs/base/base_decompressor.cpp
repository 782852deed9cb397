// The base decompressor: frame records, scheduling and reports on behalf of a client codec. See hvml/base_codec.h.
#include <atomic>

#include "codecs/common/band.h"
#include "codecs/common/frame_queue.h"
#include "codecs/common/pixel_map_access.h"
#include "hvml/base_codec.h"
#include "hvml/component_storage.h"
#include "hvml/component_table.h"
#include "support/buffer.h"

namespace hvml::codecs {
namespace {

constexpr int32_t kVersion = 0x00020000;

// The sizes by which a client may tell these records from later ones.
constexpr int32_t kClientInfoBaseSize = 10;
constexpr int32_t kDrawingHeaderSize = 16;
constexpr int32_t kFrameRecordSize = 94;

// Rounds up to whole words: 5 bytes give (5 + 3) / 4 = 2 words, and 0 bytes give 0.
constexpr uint32_t WordsFor(uint64_t bytes) { return static_cast<uint32_t>((bytes + 3) / 4); }
constexpr uint32_t kRecordWords = WordsFor(sizeof(BaseFrameRecord));

// Keeps one record for each slot of the queue and hands frames on to the target component.
// StartFrame fills a record, opens the frame and submits its slot; the queue then answers through
// DrawFrame or DropFrame, and each of those closes the frame again.
class BaseDecompressor : public TargetedStorage {
 public:
  Error Prepare(DecompressParams* params) {
    // The client is asked about itself once. An error before the records are allocated leaves them
    // empty, so the next Prepare asks again.
    if (records_.empty()) TRY(MeetClient());

    CodecCapabilities& capabilities = *params->capabilities;
    // These values must be in place before the negotiation, so that the client finds them filled
    // in. A band is as high as the image, so each frame comes as one band.
    capabilities.flags = client_.canQueue ? kCapabilitiesOfQueue : 0;
    capabilities.bandHeight = capabilities.bandIncrement = (*params->description)->height;
    return NegotiateDecompress(target, params);
  }

  Error Decompress(DecompressParams* params) {
    const Error result = StartFrame(*params);
    // A frame that could not start is reported from here, with the flag that leaves the cursor
    // alone.
    if (Failed(result)) ReportBand(params->sequence, result, kFrameDone | kCompletionKeepsCursor, params->completion);
    ReportProgress(params->progress, ProgressMessage::kUpdate, kFixedOne);
    ReportProgress(params->progress, ProgressMessage::kClose);
    return result;
  }

  int32_t IsBusy(SequenceId) { return queue_.IsBusy(); }

  Error Flush() {
    queue_.Flush();
    return Error::kNone;
  }

  Error DropNewest() {
    queue_.DropNewest();
    return Error::kNone;
  }

  // For the queue.

  void DrawFrame(int slot, const PixelMapRecord& destination) {
    BaseFrameRecord& record = RecordIn(slot);
    // FillRecord has aimed the record already, but the map passed in here may have another address
    // or row size than the one in the request.
    Aim(record, destination);
    record.shieldsCursor = false;
    record.drawingFlags = kDrawingRenders | kDrawingCloses | (record.queued ? 0u : kDrawingIsImmediate);
    // A client with its own routine receives the whole record with the flags above. Any other
    // client is called through its component and sees the frame alone.
    if (client_.drawingRoutine) {
      client_.drawingRoutine(client_.drawingRefCon, &record);
    } else {
      RenderFrame(target, &record.frame);
    }
    // Pairs with the OpenFrame in StartFrame, whichever way the frame was drawn.
    CloseFrame(target, &record.frame, Error::kNone, 0);
  }

  // Closes a frame that was not drawn. A lost destination also stops the codec if the latest
  // request asked for that: StartFrame then answers kCodecNotScheduling until a caller passes
  // kCallerResumes.
  void DropFrame(int slot, FrameQueue::Drop why) {
    CloseFrame(target, &RecordIn(slot).frame, Error::kFailed, 0);
    if (why == FrameQueue::Drop::kDestinationLost && stopsOnError_) stopped_ = true;
  }

  void HoldResources() { hvml::HoldResources(target); }
  void ReleaseResources() { hvml::ReleaseResources(target); }

 private:
  Error MeetClient() {
    // A client that leaves canQueue alone is taken to be able to queue.
    client_ = {.baseSize = kClientInfoBaseSize, .canQueue = true};
    TRY(DescribeClient(target, &client_));
    // A negative size would turn into a huge unsigned one in WordsFor.
    if (client_.frameDataSize < 0) return Error::kBadParameter;

    slotWords_ = kRecordWords + WordsFor(client_.frameDataSize);
    const int slots = client_.canQueue ? FrameQueue::kSlots : 1;
    // The product is worked out in 64 bits, so that a large client size cannot wrap round to a
    // small allocation.
    return records_.Resize(uint64_t{slotWords_} * slots) ? Error::kNone : Error::kOutOfMemory;
  }

  Error StartFrame(DecompressParams& params) {
    if (stopped_ && !(params.callerFlags & kCallerResumes)) return Error::kCodecNotScheduling;
    stopped_ = false;
    // Kept for DropFrame, which may run after this request has returned.
    stopsOnError_ = params.callerFlags & kCallerStopsOnError;
    ReportProgress(params.progress, ProgressMessage::kOpen);

    // The records are empty until a Prepare has succeeded in meeting the client.
    if (records_.empty() || !params.data) return Error::kBadParameter;
    // Such a client has memory for the immediate slot alone, so a queued slot would lie beyond the
    // end of the records.
    if (FrameQueue::IsScheduled(params) && !client_.canQueue) return Error::kCodecQueueFull;
    const int slot = TRY(queue_.Reserve(params));
    BaseClientFrame& frame = FillRecord(slot, params).frame;
    OpenFrame(target, &params, &frame, 0);

    // Once it is queued, the frame belongs to the clock's thread.
    const uint8_t* const dataAsOpened = frame.data;
    // A frame that the queue refuses gets no callback to close it, so it is closed here with the
    // queue's error.
    if (const Error error = queue_.Submit(slot); Failed(error)) {
      CloseFrame(target, &frame, error, 0);
      return error;
    }
    // An immediate frame is read back after Submit, so the caller sees how far its data pointer
    // has moved. For a queued frame the copy from before Submit is used, as the record may already
    // be in use on another thread.
    params.data = slot == FrameQueue::kImmediateSlot ? frame.data : dataAsOpened;
    return Error::kNone;
  }

  BaseFrameRecord& FillRecord(int slot, const DecompressParams& params) {
    // The immediate slot ignores any time in the request, which leaves the record with time -1,
    // rate 0 and queued false.
    const FrameTimeRecord* when = slot == FrameQueue::kImmediateSlot ? nullptr : params.frameTime;
    BaseFrameRecord& record = RecordIn(slot);
    // The whole record is replaced, so no field survives from the slot's last frame. The client's
    // data behind it is not touched and keeps its contents.
    record = {
        .headerSize = kDrawingHeaderSize,
        .recordSize = kFrameRecordSize,
        .completion = params.completion,
        .baseStorage = this,
        .frame = {.data = params.data,
                  .progress = params.progress,
                  .dataLoading = params.dataLoading,
                  .clientData = WordsOf(slot) + kRecordWords},
        .destinationRect = params.destinationRect,
        .rate = when ? when->rate : 0,
        .time = when ? static_cast<int32_t>(when->value) : -1,
        .timeScale = when ? when->scale : 0,
        .shieldsCursor = (params.conditions & kBandShieldsCursor) != 0,
        .queued = when != nullptr,
    };
    // Needs the destinationRect that was set just above.
    Aim(record, params.destination);
    return record;
  }

  static void Aim(BaseFrameRecord& record, const PixelMapRecord& destination) {
    record.frame.destination = AddressOfPixel(destination, record.destinationRect.TopLeft());
    record.frame.rowBytes = destination.RowBytes();
  }

  /// The immediate slot comes first, since a client that cannot queue has no other.
  uint32_t* WordsOf(int slot) { return records_.data() + (FrameQueue::kImmediateSlot - slot) * slotWords_; }
  // Slots count down from the immediate one: kImmediateSlot is at word 0, and kImmediateSlot - 1
  // is slotWords_ words further on. A number above kImmediateSlot would point outside the buffer.
  BaseFrameRecord& RecordIn(int slot) { return *reinterpret_cast<BaseFrameRecord*>(WordsOf(slot)); }

  BaseClientInfo client_{};
  Buffer<uint32_t> records_;  ///< For each slot a BaseFrameRecord, and the client's data behind it.
  uint32_t slotWords_ = 0;
  // Both flags are shared by StartFrame and DropFrame, which may run on different threads.
  std::atomic<bool> stopsOnError_ = false;
  std::atomic<bool> stopped_ = false;
  // Declared last and so destroyed first, while the records that its callbacks use still exist.
  FrameQueue queue_{*this};
};

// Opening creates the storage without any frame records; those wait for the first Prepare, when
// the client can state its size.
constexpr ComponentRow<BaseDecompressor> kRows[] = {
    Serves<ComponentOpen, OpenStorage<BaseDecompressor>>,
    Serves<ComponentClose, CloseStorage<BaseDecompressor>>,
    Answers<ComponentVersion, kVersion>,
    Serves<ComponentSetTarget, &BaseDecompressor::SetTarget>,
    Serves<PrepareDecompress, &BaseDecompressor::Prepare>,
    Serves<DecompressBand, &BaseDecompressor::Decompress>,
    Serves<QueryBusy, &BaseDecompressor::IsBusy>,
    Serves<FlushQueuedBands, &BaseDecompressor::Flush>,
    Serves<CompleteQueuedBand, &BaseDecompressor::DropNewest>,
    Answers<DescribeCodec, Error::kCodecUnimplemented>,
    Answers<MeasureCompressedImage, Error::kCodecUnimplemented>,
    Answers<MeasureSimilarity, Error::kCodecUnimplemented>,
    Answers<TrimCompressedImage, Error::kCodecUnimplemented>,
};

}  // namespace

extern "C" int32_t Base_CDComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return ComponentTable<kRows>::Dispatch(block, storage);
}

}  // namespace hvml::codecs
