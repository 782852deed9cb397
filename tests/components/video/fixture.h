// A decompressor that draws nothing and remembers what it was given, and a clock that the test moves.
#pragma once

#include <deque>

#include "harness/movies.h"
#include "harness/numbered_movie.h"
#include "harness/worlds.h"
#include "hvml/codecs.h"
#include "support/result.h"

namespace hvml {

inline constexpr FourCc kRunLength = "rle "_cc;
inline constexpr NumberedFrames kWithInterFrames = {.count = 60, .codec = kRunLength, .keyEvery = 10};

/// Gives the first description of a media another codec type.
inline void Retype(Media media, FourCc type) {
  // The first call fills the empty handle, the new type is written into it there, and the second
  // call hands the description back to the media.
  const OwnedHandle description(AllocateHandle(0));
  REQUIRE(GetMediaSampleDescription(media, 1, description.Get()) == Error::kNone);
  description.Get().Data<ImageDescription>()->codecType = type;
  REQUIRE(SetMediaSampleDescription(media, 1, description.Get()) == Error::kNone);
}

using Frames = std::vector<int>;

/// From `first` to `last`, both included.
inline Frames Run(int first, int last) {
  // Steps up or down as needed: Run(3, 1) gives 3, 2, 1, and equal ends give a single frame.
  Frames frames = {first};
  while (first != last) frames.push_back(first += first < last ? 1 : -1);
  return frames;
}

// A space follows the last number too, so {4, 5} becomes "4 5 " and an expected log has to end the
// same way.
inline std::string Text(const Frames& frames) {
  std::string text;
  for (const int frame : frames) text += std::to_string(frame) + ' ';
  return text;
}

// Open gives this one object to every instance of the component as its storage, so they share its
// log, queue and settings. It must keep its address, because the component's refcon points to it.
struct LoggingCodec : Pinned {
  struct Band {
    int frame;  ///< From 0.
    uint16_t flags;
    // Empty for a frame that came without a time, and also for a refused one, which is logged
    // before its time is noted.
    std::optional<FrameTimeRecord> time;
    const uint8_t* data;
    int32_t dataSize;
    SequenceId sequence;
    CompletionRecord completion;
  };

  explicit LoggingCodec(FourCc type = "log "_cc);
  // Instances are closed first, since their storage is this object.
  ~LoggingCodec() { CloseInstancesThenUnregister(component); }

  void TakeOver(Media media) const { Retype(media, type); }

  /// The frames since the last time that this was asked, as text.
  std::string TakeLog() {
    Frames frames;
    for (const Band& band : std::exchange(log, {})) frames.push_back(band.frame);
    return Text(frames);
  }

  /// Reports the queued frames that are due by this time as drawn.
  void DrawUpTo(TimeValue time) {
    while (!queue.empty() && queue.front().time->value <= time) Report(Error::kNone);
  }

  void Report(Error result) {
    // The band is copied and removed before the signal, so the queue is already up to date if the
    // completion leads back into the codec. The queue must not be empty.
    const Band band = queue.front();
    queue.pop_front();
    SignalBandComplete(band.sequence, result, kFrameDone, &band.completion);
  }

  const FourCc type;
  Component component;
  std::vector<Band> log;
  // Holds only bands with a time, so DrawUpTo may read it unchecked. DrawUpTo stops at the first
  // band that is not due, and so relies on frames arriving in order of time.
  std::deque<Band> queue;
  int opened = 0;
  Error answerToScheduled = Error::kNone;
  bool hasStopped = false;
  int refused = -1;  ///< A frame that it finds damaged.
  bool lendsMemory = false;
  std::vector<void*> lent;
  RoutineRecord<MemoryNoticeRoutine> notice{};
  // Points at the caller's list from the latest Decompress, even one answered with an error, and
  // is good only as long as the caller keeps that list.
  const SequenceDataSource* sources = nullptr;
  // Prepare writes the destination's format into the first entry; the second stays zero and ends
  // the list.
  OwnedHandleTo<PixelFormat> wanted{AllocateClearedHandle(2 * sizeof(PixelFormat)).As<PixelFormat>()};

  /// Milliseconds for 320 x 200 pixels.
  static inline uint16_t speed = 100;

  static Error Open(ComponentInstance self) {
    InstanceStoragePut(self, ComponentRefconGet(self));
    return Error::kNone;
  }
  static Error Describe(CodecInfoRecord* info) {
    *info = {.decompressSpeed = speed};
    return Error::kNone;
  }
  Error Attach(TimeBaseRecord*) {
    ++opened;
    return Error::kNone;
  }
  Error Prepare(DecompressParams* params) {
    constexpr uint32_t kDrawsAnywhere = kCapabilityScales | kCapabilityMasks | kCapabilityMapsColors |
                                        kCapabilityAnyAlignment | kCapabilityHostDrawnDestination;
    *params->capabilities = {.flags = kCapabilitiesOfQueue | kDrawsAnywhere, .bandHeight = 16, .bandIncrement = 16};
    **wanted.Get() = params->destination.pixelFormat;
    params->wantedFormats = wanted.Get();
    return Error::kNone;
  }
  Error Decompress(DecompressParams* params) {
    Band band = {params->frameNumber - 1, params->callerFlags, {}, params->data, params->dataSize,
                 params->sequence,        params->completion};
    sources = params->sources;
    // Comes before the test below, so that the call that resumes is itself accepted.
    if (params->callerFlags & kCallerResumes) hasStopped = false;
    if (hasStopped) return Error::kCodecNotScheduling;
    // The error is the whole answer here: no completion is signalled, though the attempt is
    // logged.
    if (band.frame == refused) {
      log.push_back(band);
      return Error::kBadCodecData;
    }
    if (params->frameTime) {
      // An error returned here leaves no trace of the frame in the queue or the log.
      TRY(answerToScheduled);
      band.time = *params->frameTime;
      queue.push_back(band);
    } else {
      SignalBandComplete(band.sequence, Error::kNone, kFrameDone, &band.completion);
    }
    log.push_back(band);
    return Error::kNone;
  }
  Error Flush() {
    while (!queue.empty()) Report(Error::kFailed);
    return Error::kNone;
  }
  Error Lend(void** block, int32_t size, int32_t, MemoryNoticeRoutine routine, void* refCon) {
    if (!lendsMemory) return Error::kCodecUnimplemented;
    lent.push_back(*block = std::malloc(size));
    notice = {routine, refCon};
    return Error::kNone;
  }
  Error TakeBack(void* block) {
    // A count of 0 would mean a block that was never lent or has already come back.
    CHECK(std::erase(lent, block) == 1);
    std::free(block);
    return Error::kNone;
  }
};

inline constexpr ComponentRow<LoggingCodec> kLoggingCodecRows[] = {
    Serves<ComponentOpen, &LoggingCodec::Open>,
    Answers<ComponentClose>,
    Serves<DescribeCodec, &LoggingCodec::Describe>,
    Serves<AttachTimeBase, &LoggingCodec::Attach>,
    Serves<PrepareDecompress, &LoggingCodec::Prepare>,
    Serves<DecompressBand, &LoggingCodec::Decompress>,
    Answers<QueryBusy>,
    Serves<FlushQueuedBands, &LoggingCodec::Flush>,
    Serves<AllocateCodecMemory, &LoggingCodec::Lend>,
    Serves<FreeCodecMemory, &LoggingCodec::TakeBack>,
};

// Stands after the table because it names it, and the table in turn needs the complete class.
inline LoggingCodec::LoggingCodec(FourCc type)
    : type(type), component(RegisterTestComponent<kLoggingCodecRows>(kDecompressorType, type)) {
  ComponentRefconPut(component, this);
}

struct Clocked : MoviesStarted {
  /// A service gives up when it has taken a few ticks, so on a busy machine it may take several to get anywhere.
  static void Settle(const NumberedMovie& movie) {
    for (int turn = 0; turn < 12; ++turn) movie.Serve();
  }

  void Drive(Movie movie) const { REQUIRE(SetMovieMasterClock(movie, clock, nullptr) == Error::kNone); }

  // Moves the clock first and serves afterwards; with 0 frames it only serves. The clock's time is
  // static, so every movie driven by it moves along.
  static void Pass(const NumberedMovie& movie, int frames) {
    ManualClock::now += frames * kFrameDuration;
    Settle(movie);
  }

  const Component clock = ManualClock::Register();
};

}  // namespace hvml
