/*
 * Checks the searches that tell when the next sample, sync sample or edit begins, in a media, a
 * track or a whole movie. `Check` compares single answers with a table, while `Steps` feeds each
 * answer back in as the next start and compares the whole path. Both take the search as an
 * argument, so one set of expectations can be put to a track and to the movie that holds it.
 */
#include "media/playback/stage.h"

namespace hvml {
namespace {

constexpr uint16_t kHere = kNextMayBeStart;

struct Case {
  uint16_t flags;
  TimeValue time;
  Fixed rate;
  TimeValue found, duration;
};

Error NextOfAnyTrack(Movie movie, uint16_t flags, TimeValue time, Fixed rate, TimeValue* found, TimeValue* duration) {
  return GetMovieNextInterestingTime(movie, flags, 0, nullptr, time, rate, found, duration);
}

void Check(auto search, auto subject, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    INFO("flags ", c.flags, " from ", c.time, " at rate ", c.rate);
    // Several cases expect 0, so the outputs start at 7 to show up a search that succeeds without
    // writing them.
    TimeValue found = 7, duration = 7;
    CHECK(search(subject, c.flags, c.time, c.rate, &found, &duration) == Error::kNone);
    CHECK(found == c.found);
    CHECK(duration == c.duration);
  }
}

/// Every time that stepping from `time` reaches.
std::string Steps(auto search, auto subject, uint16_t flags, TimeValue time, Fixed rate) {
  std::string times;
  // `time` goes in by value as the start and by address for the answer, so each round goes on from
  // the last. The limit on the text ends the loop if a search keeps answering the same time.
  while (search(subject, flags, time, rate, &time, nullptr) == Error::kNone && time != kNoTime && times.size() < 200) {
    times += std::to_string(time) + " ";
  }
  return times;
}

TEST_CASE_FIXTURE(Stage, "a media, its track and their movie agree on samples") {
  const Track track = AddTrack('a', 0, 4);
  // At 250 frame 2 is already playing, so a backward step goes to frame 1 at 100; with kHere frame
  // 2 itself counts, at 200. A sync sample's duration runs to the next one or to the end: 400 to
  // 800, but 800 to 1000.
  const auto cases = {Case{kNextSample, 0, k1, 100, 100},       {kNextSample | kHere, 0, k1, 0, 100},
                      {kNextSample | kHere, 150, k1, 200, 100}, {kNextSample, 850, k1, 900, 100},
                      {kNextSample, 900, k1, kNoTime, 0},       {kNextSample, kWhole, k1, kNoTime, 0},
                      {kNextSample, 250, -k1, 100, 100},        {kNextSample | kHere, 250, -k1, 200, 100},
                      {kNextSample, 0, -k1, kNoTime, 0},        {kNextSyncSample, 0, k1, 400, 400},
                      {kNextSyncSample, 450, k1, 800, 200}};
  Check(GetMediaNextInterestingTime, GetTrackMedia(track), cases);
  Check(GetTrackNextInterestingTime, track, cases);
  Check(NextOfAnyTrack, movie, cases);

  CHECK(GetTrackNextInterestingTime(track, kNextSample, kWhole + 1, k1, nullptr, nullptr) == Error::kInvalidTime);
  CHECK(GetMediaNextInterestingTime(GetTrackMedia(track), kNextTrackEdit, 0, k1, nullptr, nullptr) ==
        Error::kBadParameter);
}

TEST_CASE_FIXTURE(Stage, "stepping follows the edits") {
  // From the middle of frame 1 into frame 3, a gap, and frames 7 to 9 at double speed.
  const Track track = AddTrack('a', 0, 4, {{200, 150, k1}, Gap(100), {150, 700, 2 * k1}});
  const auto check = [](auto search, auto subject) {
    // Frame 2 begins at media time 200, 50 into an edit that starts at 150, so it shows at 50.
    // Frame 8 begins 100 after the last edit's 700, which takes 50 at double speed, so it shows at
    // 300 + 50 = 350.
    CHECK(Steps(search, subject, kNextSample, 0, k1) == "50 150 300 350 400 ");
    CHECK(Steps(search, subject, kNextSample, 450, -k1) == "400 350 300 150 50 0 ");
    // Frame 7 is no sync sample, yet going forward the search stops at 300, where the picture
    // resumes after the gap. Going back it stops at 350 alone.
    CHECK(Steps(search, subject, kNextSyncSample, 0, k1) == "300 350 ");
    CHECK(Steps(search, subject, kNextSyncSample, 420, -k1) == "350 ");
    CHECK(Steps(search, subject, kNextTrackEdit, 0, k1) == "200 300 450 ");
    CHECK(Steps(search, subject, kNextTrackEdit, 300, -k1) == "200 0 ");
  };
  check(GetTrackNextInterestingTime, track);
  check(NextOfAnyTrack, movie);
}

TEST_CASE_FIXTURE(Stage, "stepping lands on the first instant of each sample, whatever the two scales") {
  for (const auto& [scale, sampleDuration] : {std::pair{30'000, 1001}, {7, 1}, {599, 40}, {44'100, 1}}) {
    CAPTURE(scale);
    const Track track = AddEmptyTrack('a', 0, 4, scale);
    // At 44100 a movie unit spans 73.5 samples, so 12 would not last one unit; 300 of them last 4.
    for (int i = 0; i < (scale == 44'100 ? 300 : 12); ++i) AddSample(track, sampleDuration);
    const TimeValue end = GetMediaDuration(GetTrackMedia(track)) * 600 / scale;
    GiveEdits(track, {{end, 0, k1}});

    // This maps through the edit list, so the edits must be in place. At scale 30000 a movie unit
    // is 50 media units: 20 maps to 1000, still in sample 0, and 21 to 1050, in sample 1, so the
    // step must land on 21.
    const auto sampleAt = [&](TimeValue time) { return TrackTimeToMediaTime(time, track) / sampleDuration; };
    std::string forwards, backwards = "0 ";
    for (TimeValue time = 1; time < end; ++time) {
      if (sampleAt(time) == sampleAt(time - 1)) continue;
      forwards += std::to_string(time) + " ";
      backwards.insert(0, std::to_string(time) + " ");
      TimeValue found = 0;
      GetTrackNextInterestingTime(track, kNextSample | kHere, time, k1, &found, nullptr);
      CHECK(found == time);
    }
    CHECK(Steps(GetTrackNextInterestingTime, track, kNextSample, 0, k1) == forwards);
    CHECK(Steps(GetTrackNextInterestingTime, track, kNextSample, end, -k1) == backwards);
  }
}

TEST_CASE_FIXTURE(Stage, "a media edit is a change of description, not of edit") {
  const Track track = AddEmptyTrack('a', 0, 4);
  for (const FourCc format : {"one "_cc, "one "_cc, "one "_cc, "two "_cc, "two "_cc})
    AddSample(track, 100, true, format);
  // The second edit jumps back to media time 0 at track time 100, but within the same format, so
  // that is no answer. The format changes at media time 300, which plays at 100 + 300 = 400.
  GiveEdits(track, {{100, 100, k1}, {500, 0, k1}});
  CHECK(Steps(GetTrackNextInterestingTime, track, kNextMediaEdit, 0, k1) == "400 ");
}

TEST_CASE_FIXTURE(Stage, "answers are cut down to the active segment") {
  const Track track = AddTrack('a', 0, 4);
  // The segment runs from 200 to 550, so the sample at 500 keeps 50 of its 100 units, and the one
  // at 600 is out of reach unless the segment is ignored.
  SetMovieActiveSegment(movie, 200, 350);
  const auto cases = {Case{kNextSample, 400, k1, 500, 50},
                      {kNextSample, 500, k1, kNoTime, 0},
                      {kNextSample | kNextIgnoresActiveSegment, 500, k1, 600, 100},
                      {kNextSample, 300, -k1, 200, 0},
                      {kNextSample, 200, -k1, kNoTime, 0}};
  Check(GetTrackNextInterestingTime, track, cases);
  Check(NextOfAnyTrack, movie, cases);
}

TEST_CASE_FIXTURE(Stage, "a movie steps through the samples of all its enabled tracks of the types asked for") {
  AddTrack('a', 0, 4, {{300, 0, k1}});
  // Starting 30 into frame 0 moves this track's changes to 70, 170 and 270, between the other's at
  // 100 and 200.
  const Track b = AddTrack('b', 0, 4, {{300, 30, k1}});
  CHECK(Steps(NextOfAnyTrack, movie, kNextSample, 0, k1) == "70 100 170 200 270 ");
  SetTrackEnabled(b, false);

  const FourCc types[] = {kVideoMediaType, kPainterType};
  TimeValue found = 0;
  CHECK(GetMovieNextInterestingTime(movie, kNextSample, 2, types, 0, k1, &found, nullptr) == Error::kNone);
  CHECK(found == 100);
  CHECK(GetMovieNextInterestingTime(movie, kNextSample, 1, types, 0, k1, &found, nullptr) == Error::kTrackNotInMovie);
  CHECK(found == kNoTime);
}

TEST_CASE_FIXTURE(Stage, "the steps of a search answer as the searches that they make") {
  const Track track = AddTrack('a', 0, 4);
  // Taken before the segment is set, because afterwards 600 lies outside it and the same call
  // answers kNoTime.
  const TimeValue whole = TrackTimeToMediaTime(600, track);
  SetMovieActiveSegment(movie, 200, 350);
  const FourCc types[] = {kVideoMediaType, kPainterType};

  CHECK(TrackNextInterestingCore(track, kNextSample, 0, k1, 0) == 100);
  CHECK(TrackNextInterestingCore(track, kNextSyncSample, 450, k1, 0) == 800);
  // The step reaches the track's end, which only a search for edits keeps.
  CHECK(TrackNextInterestingCore(track, kNextSample, 900, k1, 0) == GetTrackDuration(track));
  CHECK(MovieNextInterestingCore(movie, kNextSample, 0, k1, 0, 2, types) == 100);
  CHECK(MovieNextInterestingCore(movie, kNextSample, 0, k1, 0, 1, types) == kNoTime);
  CHECK(TrackMatchesMediaTypes(track, 2, types));
  CHECK_FALSE(TrackMatchesMediaTypes(track, 1, types));

  // The values are clipped in place, so they are set anew for each call. True means that the
  // answer stands, even if it has become kNoTime.
  TimeValue time = 500, duration = 100;
  CHECK(ClipToActiveSegment(track, kNextSample, &time, &duration, k1));
  CHECK((time == 500 && duration == 50));
  // A sample that begins before the segment and is not the one that plays at its start must be searched past.
  time = 150, duration = 100;
  CHECK_FALSE(ClipToActiveSegment(track, kNextSample, &time, &duration, k1));
  time = 600, duration = 100;
  CHECK(ClipToActiveSegment(track, kNextSample, &time, &duration, k1));
  CHECK((time == kNoTime && duration == 0));
  time = 600, duration = 100;
  CHECK(ClipToActiveSegment(track, kNextSample | kNextIgnoresActiveSegment, &time, &duration, k1));
  CHECK((time == 600 && duration == 100));

  CHECK(TrackTimeToMediaTime(600, track) == kNoTime);
  CHECK(TrackTimeToMediaTimeWhole(600, track) == whole);
  CHECK(whole != kNoTime);
}

}  // namespace
}  // namespace hvml
