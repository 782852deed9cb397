// The video media handler, which presents a track's frames through a decompression sequence.
//
// A frame gets there in one of three ways. While a movie plays on the screen, frames are read ahead into the schedule
// and handed to the codec with their times (read_ahead, hand_over). Otherwise each service decodes the frame that is
// due: out of the schedule if it is there (scheduled_drawing), or else straight from the media (direct_drawing).
//
// A frame that depends on earlier ones is reached by decoding a run of them, either onto the screen or hidden in the
// sequence's image buffer. The frame that each of the two holds is remembered, so that a later run can start from it.
#pragma once

#include <optional>

#include "components/common/ask_target.h"
#include "components/common/drawing_inputs.h"
#include "components/common/receivers.h"
#include "components/outputs.h"
#include "components/video/frame_ring.h"
#include "core/host/clocks.h"
#include "hvml/codec_search.h"
#include "hvml/low_memory.h"
#include "hvml/movie_playback.h"
#include "hvml/sequences.h"
#include "support/checked.h"

namespace hvml::video_handler {

/// In the video flags: no frame is shown before its time.
inline constexpr uint32_t kVideoWithoutLead = 0x1;

/// How long the handler waits for a codec that does not report.
inline constexpr int32_t kPatienceTicks = 180;

/// A length of time that began when this was made.
class TickBudget {
 public:
  static constexpr int32_t kUnlimited = INT32_MAX;

  explicit TickBudget(int32_t ticks, uint32_t start = UpdateTickCount()) : ticks_(ticks), start_(start) {}

  bool IsSpent() const { return ticks_ != kUnlimited && std::cmp_greater_equal(host::TicksSince(start_), ticks_); }

 private:
  int32_t ticks_;
  uint32_t start_;
};

struct Placement {
  Rect trackRect{};
  TransformMatrix3x3 trackMatrix = kIdentityMatrix;
  ColorDrawingPort* port = nullptr;
  DeviceHandle device = nullptr;
  bool onScreen = false;
  OwnedRegion clip;
  PixelMapHandle matte = nullptr;
  std::optional<bool> isCovered;  ///< Nothing of the track shows, and another is drawn after it. Found on first need.
};

struct CodecSetting {
  FourCc codecType = 0;
  CodecQuality accuracy = kQualityNormal;
  CodecChoice codec = kFastestCodec;
};

struct Decoder {
  SequenceId sequence = nullptr;
  int32_t descriptionIndex = 0;
  FourCc codecType = 0;
  Rect imageRect{};
  bool needsOrder = false;  ///< A frame can only be decoded right after the one before it.

  // What the last frame taught.
  bool bufferIsPartial = false;  ///< The image buffer does not hold a frame that could be shown later.
  bool changesWithTime = false;
  bool hidesDependentFrames = false;
  bool hasStopped = false;  ///< It has lost a scheduled frame, and refuses more until it is told to resume.
  bool resumes = false;
};

/// Where decoding stands. These are sample numbers, or 0.
struct Position {
  int32_t shown = 0;
  int32_t pending = 0;  ///< In the image buffer.
  int32_t lastDecoded = 0;
  TimeValue lastDecodedTime = 0;

  bool needsBuffer = false;  ///< A frame could not be drawn without the image buffer.
  /// A frame that could not be read or decoded, and what stopped it. It is not tried again, nor reported as due,
  /// until the track is to be drawn anew or another frame is wanted; meanwhile a service answers that error.
  struct {
    int32_t sample = 0;
    Error error = Error::kNone;
  } unreadable;
  std::optional<TimeValue> catchUpLimit;  ///< Earlier frames have been seen, and must not be shown again on the way.
};

struct Schedule {
  FrameRing frames;
  FrameReports reports;
  bool forward = true;  ///< The order of the frames.
  bool capacityIsStale = false;
  int32_t framesInCodec = 0;
  TimeValue lastHandedTime = kNoTime;
  int32_t demotion = 0;  ///< How far the priority of the last read lay below that of a key frame.

  TimeValue aheadTime = 0;  ///< How early the data handlers want to hear of a read.
  bool refused = false;     ///< The sequence takes no frames ahead of their time.
  bool prerolled = false;   ///< The frames were read for a start that is still to come.

  int32_t skipCount = 0;  ///< How many frames are left out after each that is handed over.
  int32_t skipCountdown = 0;
};

struct Dependants {
  Buffer<inputs::Receiver> receivers;
  bool haveFrame = false;
  bool haveQueuedFrames = false;
};

struct Input;

struct Handler : DerivedStorage {
  Movie movie = nullptr;
  Track track = nullptr;
  Media media = nullptr;
  TimeBase timeBase = nullptr;
  TimeScale movieScale = 0;
  TimeScale mediaScale = 0;
  TimeValue rangeStart = 0;  ///< The part of the track that plays. Negative when none does.
  TimeValue rangeEnd = 0;
  bool allKeyFrames = false;  ///< Known only of a media that has been built up from nothing.

  GraphicsModeInput trackMode = inputs::kDefaultGraphicsMode;
  uint32_t videoFlags = kVideoWithoutLead;
  uint32_t hints = 0;
  int32_t extraBudget = 0;
  Buffer<CodecSetting> codecSettings;
  CodecChoice lastChosenCodec = kFastestCodec;
  Placement placement;

  Fixed rate = 0;
  bool stoppedAfterPlay = false;
  bool synchronous = true;  ///< Frames are drawn only during a service.
  std::optional<TimeValue> prerollTime;
  Fixed lastServiceRate = 0;
  TimeValue lastServiceTime = 0;
  Error lastResult = Error::kNone;
  int32_t framesShown = 0;
  uint32_t countingSince = 0;
  bool drewUnserved = false;  ///< The codec has shown a frame of which no service has told.

  Decoder decoder;
  Position position;
  Schedule schedule;

  /// Reads end inside any call of a data handler. While this is set, that leads to nothing further.
  bool busy = false;
  bool preloading = false;
  Handle bufferInUse = nullptr;  ///< By a SampleData.
  int32_t firstSpareChunk = 0;   ///< These two bound the chunks that were left in the cache, or are 0.
  int32_t lastSpareChunk = 0;

  Dependants dependants;
  AtomContainer inputMap = nullptr;
  Buffer<Input*> inputList;
  inputs::DrawingInputs drawingInputs;

  bool Has(PlayHints hint) const { return hints & hint; }
  bool HasDependants() const { return !dependants.receivers.empty(); }
  bool PlaysNothing() const { return rangeStart < 0; }
  bool MayHandAhead() const { return rate != 0 && !synchronous && !schedule.refused; }
  GraphicsModeInput Mode() const { return drawingInputs.Mode().value_or(trackMode); }
  TimeValue Now() const { return GetMovieTime.KeepingError(movie, nullptr); }

  /// Whether the codec can go on from `held`, the shown or the pending frame.
  bool CanContinueFrom(int32_t held) const {
    return held != 0 && (!decoder.needsOrder || position.lastDecoded == held);
  }

  void NoteShown(int32_t sample) {
    position.shown = sample;
    framesShown = WrappingAdd(framesShown, 1);
  }
};

}  // namespace hvml::video_handler
