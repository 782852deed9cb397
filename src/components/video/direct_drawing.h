// Drawing frames that are read on the spot.
#pragma once

#include "components/video/handler.h"
#include "media/playback/kept_pixels.h"

namespace hvml::video_handler {

/// A run of frames that goes straight into the world, the key frame or the frames after it before the wanted one: if
/// a frame of it cannot be drawn, the run is taken back, so that the world shows what it showed.
class VisibleRun {
 public:
  /// Before the run's first frame; again changes nothing.
  void Begin(const Handler& video);
  /// After a run that failed.
  void TakeBack(Handler& video);

 private:
  std::optional<media::KeptPixels> kept_;
  int32_t shown_ = 0;
};

/// Draws the sample that plays at `time`, or gets as near as the ticks allow. Answers whether it showed anything.
Result<bool> DrawSample(Handler& video, int32_t sample, TimeValue time, int32_t ticks);

/// Makes the sample that plays at `time` the pending one.
Error DecodeSampleHidden(Handler& video, int32_t sample, TimeValue time);

/// Shows the key frame that scrubbing comes upon on its way to `time`. False when the time's own frame is called for.
bool ShowScrubFrame(Handler& video, TimeValue time);

}  // namespace hvml::video_handler
