#pragma once

#include <optional>

#include "codecs/cvid/training.h"
#include "support/byte_writer.h"

namespace hvml::codecs::cvid {

int64_t MostBytesOfFrame(int width, int height);

struct FrameTask {
  Image source;
  const Image* previous;  ///< Null if there is none.
  int depth;              ///< 8 for indices into `palette`, kGray8Depth for grey levels, and otherwise colour.
  std::span<const uint32_t> palette;
  Qualities qualities;  ///< A temporal quality of 0 asks for a key frame.
  DataRateRecord rate;
  ProgressRecord progress;
};

/// The bytes that a frame should take.
int ByteTargetOf(const FrameTask& task, bool isInterFrame, bool isFirstFrame);

/// Compresses the frames of one sequence, in order.
class Encoder {
 public:
  struct Outcome {
    size_t size;
    int similarity;  ///< 0 for a key frame, and from 1 to 254 for an inter frame.
  };

  /// Writes a frame at the start of `room`. An inter frame becomes a key frame when motion jumps, as at a cut.
  Result<Outcome> Write(const FrameTask& task, ByteSpan room);

 private:
  using StripCodebooks = std::array<TrainedCodebook, 2>;  // V4, V1.

  /// Means over the strips, but for the motion, which is per pixel.
  struct Statistics {
    int spatialQuality;
    int skipFraction;
    int motion;
  };

  Result<Statistics> WriteFrame(const FrameTask& task, bool isInterFrame, ByteWriter& out);
  static Result<StripPlan> WriteStrip(const FrameTask& frame, const StripTask& task, StripCodebooks& codebooks,
                                      ByteWriter& out);
  bool MotionJumps(int motion, int keyFrameRate);

  std::array<StripCodebooks, kMaxStrips> codebooks_ = {};
  bool isFirstFrame_ = true;
  bool needsKeyFrame_ = true;  ///< No decoder has the codebooks.
  int interFrames_ = 0;
  std::optional<int> lastMotion_;
  int averageSpatialQuality_ = 0;
};

}  // namespace hvml::codecs::cvid
