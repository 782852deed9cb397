#include "codecs/cvid/encoder.h"

#include "codecs/common/pixel_map_access.h"
#include "codecs/cvid/strip_writer.h"
#include "support/checked.h"
#include "support/geometry.h"
#include "support/scope.h"

namespace hvml::codecs::cvid {
namespace {

constexpr int kUsualKeyFrameRate = 24;
constexpr int kPixelsPerStrip = 38'400;

/// How long to go on refining. V1 entries cover four times the area, and are worth more rounds.
constexpr int kPatience[] = {200, 2000};

int64_t PixelsOf(int width, int height) { return int64_t{RoundedUpToBlocks(width)} * RoundedUpToBlocks(height); }

int StripHeightOf(int height, int strips) { return RoundedUpToBlocks(height / strips); }

int StripCountOf(int width, int height) {
  int strips = static_cast<int>(
      std::clamp<int64_t>((PixelsOf(width, height) + kPixelsPerStrip / 2) / kPixelsPerStrip, 1, kMaxStrips));
  while ((strips - 1) * StripHeightOf(height, strips) >= height) --strips;
  return strips;
}

}  // namespace

int64_t MostBytesOfFrame(int width, int height) {
  constexpr int kCodebooksAndHeaders = 9396;
  const int64_t blocks = PixelsOf(std::max(width, 0), std::max(height, 0)) / 16;
  return 4 * blocks + blocks / 4 + kCodebooksAndHeaders;
}

int ByteTargetOf(const FrameTask& task, bool isInterFrame, bool isFirstFrame) {
  // An inter frame leaves room for the key frames, which take more: shares of a frame's due, in percent.
  constexpr int kInterFrameShare = 70, kRatedInterFrameShare = 90, kRatedKeyFrameShare = 250;
  // The first frame may take the due of this many.
  constexpr int kFirstFrameDues = 3;
  // A frame gives back this part of what is owed, its own due counted in.
  constexpr int kRepaymentDivisor = 5;
  constexpr int kLeastTarget = 1024;
  constexpr int kColorCodebookBytes = kCodebookEntries * 6;

  const int64_t pixels = PixelsOf(task.source.width, task.source.height);
  if (task.rate.bytesPerSecond <= 0) {
    // From all V1 blocks with one codebook, to nearly all V4 blocks with two.
    const int64_t least = pixels / 16 + kColorCodebookBytes, most = pixels / 4 + pixels / 64 + 2 * kColorCodebookBytes;
    const int64_t target = least + (most - least) * std::min(task.qualities.spatial, kBestQuality) / 1152;
    return Saturate<int>(isInterFrame ? target * kInterFrameShare / 100 : target);
  }

  constexpr int kKilobyte = 1024;
  const int64_t rate = task.rate.bytesPerSecond / kKilobyte * kKilobyte;
  int64_t budget = rate * std::max(task.rate.frameMilliseconds, 0) / 1000;
  if (isFirstFrame) {
    budget = std::max(kFirstFrameDues * budget, pixels / 4);
  } else if (isInterFrame) {
    budget = budget * kRatedInterFrameShare / 100;
  } else if (task.rate.keyFrameRate != 1) {
    budget = budget * kRatedKeyFrameShare / 100;
  }
  const int64_t owed = int64_t{task.rate.bytesPerSecond} + task.rate.overrun - rate;
  return Saturate<int>(std::max<int64_t>(std::min(budget - (owed + budget) / kRepaymentDivisor, budget), kLeastTarget));
}

Result<Encoder::Outcome> Encoder::Write(const FrameTask& task, ByteSpan room) {
  if (task.source.width <= 0 || task.source.height <= 0) return Error::kBadParameter;
  // After a failure the codebooks here are ahead of any decoder's.
  const bool mayBeInterFrame = !std::exchange(needsKeyFrame_, true) && task.qualities.temporal != 0;

  Outcome outcome = {};
  if (mayBeInterFrame) {
    ByteWriter out(room);
    const Statistics statistics = TRY(WriteFrame(task, true, out));
    if (!MotionJumps(statistics.motion, task.rate.bytesPerSecond > 0 ? task.rate.keyFrameRate : 0)) {
      outcome = {out.Size(), std::clamp(statistics.skipFraction, 1, 254)};
    }
    averageSpatialQuality_ = (averageSpatialQuality_ + statistics.spatialQuality) / 2;
  }
  if (outcome.size == 0) {
    ByteWriter out(room);
    averageSpatialQuality_ = TRY(WriteFrame(task, false, out)).spatialQuality;
    interFrames_ = 0;
    outcome.size = out.Size();
  }
  isFirstFrame_ = needsKeyFrame_ = false;
  return outcome;
}

/// The longer ago the last key frame, the smaller the jump that makes one.
bool Encoder::MotionJumps(int motion, int keyFrameRate) {
  constexpr int kJump = 200;
  const int64_t rate = keyFrameRate > 0 ? keyFrameRate : kUsualKeyFrameRate;
  const int change = motion - std::exchange(lastMotion_, motion).value_or(motion);
  return (rate / 2 + change * (rate / 2 + interFrames_++)) / rate > kJump;
}

Result<Encoder::Statistics> Encoder::WriteFrame(const FrameTask& task, bool isInterFrame, ByteWriter& out) {
  const int width = RoundedUpToBlocks(task.source.width), height = RoundedUpToBlocks(task.source.height);
  const int strips = StripCountOf(width, height), stripHeight = StripHeightOf(height, strips);
  const bool isGray = task.depth == kGray8Depth;

  // The target decides the quality; only a later key frame at a data rate is held to that of the frames before it.
  const bool matchesNeighbours = task.rate.bytesPerSecond > 0 && !isInterFrame && !isFirstFrame_;
  StripTask strip = {
      .source = &task.source,
      .previous = isInterFrame ? task.previous : nullptr,
      .width = width,
      .isGray = isGray,
      .entryBytes = isGray || task.depth == 8 ? 4 : 6,
      .byteTarget = ByteTargetOf(task, isInterFrame, isFirstFrame_) / strips,
      .qualities = {matchesNeighbours ? averageSpatialQuality_ : kBestQuality, kBestQuality},
  };

  int spatialSum = 0, skipSum = 0;
  int64_t motionSum = 0;
  {
    const ChunkScope frame(out, isInterFrame ? kInterFrame : kKeyFrame);
    for (const int field : {width, height, strips}) out.U16(static_cast<uint16_t>(field));
    for (int i = 0; i < strips; ++i) {
      strip.top = i * stripHeight;
      strip.height = i == strips - 1 ? height - strip.top : stripHeight;
      // In a key frame each strip but the first starts from the codebooks of the one above.
      strip.isInterStrip = isInterFrame || i > 0;
      if (!isInterFrame) codebooks_[i] = i > 0 ? codebooks_[i - 1] : StripCodebooks{};

      const StripPlan plan = TRY(WriteStrip(task, strip, codebooks_[i], out));
      strip.qualities = plan.qualities;
      spatialSum += plan.qualities.spatial;
      skipSum += plan.skipFraction;
      motionSum += plan.motion;
    }
  }
  if (!out.Ok()) return Error::kCodecDataFlow;
  return Statistics{.spatialQuality = (spatialSum + strips / 2) / strips,
                    .skipFraction = (skipSum + strips / 2) / strips,
                    .motion = static_cast<int>(motionSum / PixelsOf(width, height))};
}

Result<StripPlan> Encoder::WriteStrip(const FrameTask& frame, const StripTask& task, StripCodebooks& codebooks,
                                      ByteWriter& out) {
  const auto tell = [&](ProgressMessage message) {
    if (frame.progress) frame.progress.routine(message, 0, frame.progress.refCon);
  };
  tell(ProgressMessage::kOpen);
  const ScopeExit close([&] { tell(ProgressMessage::kClose); });

  StripPlan plan = TRY(PlanStrip(task));
  const ChunkScope chunk(out, task.isInterStrip ? kInterStrip : kKeyStrip);
  out.Rect(RectOfSize(task.width, task.height));

  Training trainings[2];
  for (const bool isV1 : {false, true}) {
    trainings[isV1] =
        TRY(Train(codebooks[isV1], plan.vectors[isV1], plan.entries[isV1], kPatience[isV1], frame.progress));
    WriteCodebook(out, task, isV1, codebooks[isV1], trainings[isV1].changed, frame.palette);
  }
  WriteBlocks(out, task, plan.blocks, trainings[0].indices, trainings[1].indices);
  return plan;
}

}  // namespace hvml::codecs::cvid
