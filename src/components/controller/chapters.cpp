/*
 * Reads a movie's chapters out of the text track that names them, and keeps the current one up to
 * date. ScanChapters finds the track, then counts the chapters and measures their names;
 * FollowChapters later moves the current number along with the time. Both rest on ForEachChapter,
 * which walks the track anew at each call, as starts and names are read again when needed. Numbers
 * begin at 1.
 */
#include "components/controller/chapters.h"

#include "components/controller/bar.h"
#include "components/controller/formats.h"
#include "components/controller/ports.h"
#include "hvml/media.h"
#include "hvml/movies.h"
#include "hvml/text.h"

namespace hvml::controller {
namespace {

/// The reference from a track to the text track that names its chapters.
constexpr FourCc kChapterTrackReference = "chap"_cc;

/// Gives `visit` the start of each chapter, until it answers false.
void ForEachChapter(Track track, auto visit) {
  if (!track) return;
  const TimeValue duration = GetTrackDuration(track);
  for (TimeValue time = 0; time < duration;) {
    // Stretches of the track without media are passed over, so they get no number.
    if (TrackTimeToMediaTime(time, track) != kNoTime && !visit(time)) return;
    TimeValue next = kNoTime;
    GetTrackNextInterestingTime(track, kNextSample | kNextIgnoresActiveSegment, time, kFixedOne, &next, nullptr);
    // A next time that does not advance ends the walk; otherwise the loop might not finish.
    if (next <= time) return;
    time = next;
  }
}

PString NameAt(Track track, TimeValue time) {
  const TimeValue mediaTime = TrackTimeToMediaTime(time, track);
  const OwnedHandle sample(AllocateHandle(0));
  int32_t size = 0;
  if (mediaTime == kNoTime || !sample ||
      Failed(ReadMediaSample(GetTrackMedia(track), sample.Get(), 0, &size, mediaTime, nullptr, nullptr, nullptr,
                             nullptr, 1, nullptr, nullptr))) {
    return {};
  }
  return PString::From(NameInChapterSample(BytesOf(sample.Get())));
}

Track FindChapterTrack(Movie movie) {
  // Only enabled tracks are asked for their chapters, and the first that has a reference decides.
  for (int index = 1; index <= GetMovieTrackCount(movie); ++index) {
    const Track track = GetMovieIndexedTrack(movie, index);
    const Track chapters = GetTrackEnabled(track) ? GetTrackReference(track, kChapterTrackReference, 1) : nullptr;
    if (chapters) return chapters;
  }
  return nullptr;
}

/// Beyond the end of the chapter track, this is a number that no chapter has.
int ChapterAt(Track track, TimeValue time) {
  int number = 0;
  ForEachChapter(track, [&](TimeValue start) {
    // With starts at 0, 100 and 250, time 120 gives 2 and time 250 gives 3.
    if (start <= time) ++number;
    return start <= time;
  });
  return time > GetTrackDuration(track) ? number + 1 : number;
}

/// The end of the chapter track, or of what is being played, still belongs to the chapter before it.
TimeValue WithinChapters(const Controller& c, TimeValue time) {
  Selection segment;
  GetMovieActiveSegment(c.movie, &segment.start, &segment.duration);
  const bool isAtEnd = time == GetTrackDuration(c.chapters.track) || (segment.duration > 0 && time == segment.End());
  return isAtEnd ? time - 1 : time;
}

}  // namespace

void ScanChapters(Controller& c) {
  Chapters& chapters = c.chapters;
  chapters = {.track = FindChapterTrack(c.movie)};
  // Names are measured in the movie's port, so without one the chapters are not counted either.
  if (!chapters.track || !c.moviePort) return;

  const WorldScope world(c.moviePort);
  const SmallTextScope font;
  int widest = 0;
  ForEachChapter(chapters.track, [&](TimeValue start) {
    const PString name = NameAt(chapters.track, start);
    widest = std::max<int>(widest, MeasureStringWidth(&name));
    ++chapters.count;
    return true;
  });
  chapters.fieldWidth = widest + 2 * kChapterMargin;
  chapters.current = ChapterAt(chapters.track, c.Now());
}

TimeValue ChapterStart(const Controller& c, int number) {
  TimeValue found = c.chapters.track ? GetTrackDuration(c.chapters.track) : 0;
  // Counts down to the wanted chapter. The number after the last never gets to zero, so it gives
  // the track's duration, which serves as the end of the last chapter.
  ForEachChapter(c.chapters.track, [&](TimeValue start) {
    if (--number == 0) found = start;
    return number > 0;
  });
  return found;
}

PString ChapterName(const Controller& c, int number) {
  if (number < 1 || number > c.chapters.count) return {};
  return NameAt(c.chapters.track, ChapterStart(c, number));
}

void FollowChapters(Controller& c, TimeValue time) {
  Chapters& chapters = c.chapters;
  if (!chapters.track) return;
  time = WithinChapters(c, time);
  int32_t sample = 0;
  if (const TimeValue mediaTime = TrackTimeToMediaTime(time, chapters.track); mediaTime != kNoTime) {
    MediaTimeToSample(GetTrackMedia(chapters.track), mediaTime, &sample, nullptr, nullptr);
  }
  // Only a change of sample calls for a new number and a redraw; the same sample ends here, before
  // the track is walked and the field drawn.
  if (std::exchange(chapters.currentSample, sample) == sample) return;
  chapters.current = ChapterAt(chapters.track, time);
  RedrawPart(c, Part::kChapters);
}

}  // namespace hvml::controller
