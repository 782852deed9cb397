#include "components/video/timeline.h"

#include "media/time/rescale.h"

namespace hvml::video_handler {

std::optional<Edit> EditNumbered(const Handler& video, int32_t index) {
  if (index < 1 || index > GetTrackEditCount.KeepingError(video.track)) return std::nullopt;

  Edit edit = {.index = index};
  TimeValue duration = 0;
  if (Failed(GetTrackEditInfo.KeepingError(video.track, index, &edit.start, &duration, &edit.mediaTime,
                                           &edit.mediaDuration, &edit.rate))) {
    return std::nullopt;
  }
  edit.end = Saturate<TimeValue>(int64_t{edit.start} + duration);
  return edit;
}

std::optional<Edit> EditAt(const Handler& video, TimeValue time) {
  int32_t index = TrackTimeToEditIndex.KeepingError(video.track, time);
  if (index == 0 && time > 0 && time == GetTrackDuration.KeepingError(video.track)) {
    index = TrackTimeToEditIndex.KeepingError(video.track, time - 1);
  }
  return EditNumbered(video, index);
}

TimeValue TrackTimeOf(const Handler& video, const Edit& edit, int64_t mediaTime) {
  int64_t sinceStart = media::RescaleWideTime(mediaTime - edit.mediaTime, video.mediaScale, video.movieScale);
  if (edit.rate > 0 && edit.rate != kFixedOne) sinceStart = math::Mul64Ratio(sinceStart, kFixedOne, edit.rate);
  return Saturate<TimeValue>(int64_t{edit.start} + Saturate<TimeValue>(sinceStart));
}

TimeValue TrackTimeOfSample(const Handler& video, const Edit& edit, int32_t sample) {
  const Result<int32_t> mediaTime = ask::StartOf(video, sample);
  return mediaTime ? std::max(TrackTimeOf(video, edit, *mediaTime), edit.start) : edit.start;
}

int32_t SampleAtTrackTime(const Handler& video, TimeValue time) {
  const TimeValue mediaTime = TrackTimeToMediaTime.KeepingError(time, video.track);
  int32_t sample = 0;
  if (mediaTime >= 0) media_handler::SampleAtTime(video.target, mediaTime, &sample, nullptr, nullptr);
  return sample;
}

Result<KeyFrames> KeyFramesAround(const Handler& video, int32_t sample) {
  const samples::Neighbours found = TRY(ask::SyncSamplesOf(video, sample, true));
  // A stored list may be out of order, or start late.
  const int32_t atOrBefore = found.listed ? sample : std::clamp(found.previous, 1, sample);
  return KeyFrames{atOrBefore, found.next > sample ? found.next : atOrBefore};
}

int32_t SampleCount(const Handler& video) {
  int32_t count = 0;
  media_handler::SampleCountInTable(video.target, &count);
  return count;
}

TimeValue MovieTimePerSecond(const Handler& video, Fixed rate) {
  return Saturate<TimeValue>(int64_t{video.movieScale} * math::Magnitude(rate) / kFixedOne);
}

TimeValue Lead(const Handler& video) {
  constexpr int kLeadsPerSecond = 8;
  const bool leads = video.rate > 0 && !video.Has(kPlayHintNoLead) && !(video.videoFlags & kVideoWithoutLead);
  return leads ? MovieTimePerSecond(video, video.rate) / kLeadsPerSecond : 0;
}

void ReadPlaybackRange(Handler& video) {
  if (!video.media) return;
  TimeValue duration = 0;
  GetMediaPlaybackRange.KeepingError(video.media, &video.rangeStart, &duration);
  video.rangeEnd = Saturate<TimeValue>(int64_t{video.rangeStart} + duration);
}

}  // namespace hvml::video_handler
