// Which frames a service decodes, when it draws them itself.
#include "components/video/fixture.h"
#include "hvml/media.h"
#include "hvml/media_handler_samples.h"
#include "hvml/media_handler_types.h"
#include "hvml/memory.h"

namespace hvml {
namespace {

/// Appends three samples over the bytes of the first two frames: the first cut short by six bytes, then one of no
/// bytes, then the second whole; each lasts a frame. Answers the sizes that the first two frames have.
std::pair<int32_t, int32_t> AppendCutSamples(const NumberedMovie& movie) {
  const Media media = movie.MediaAt();
  int32_t offsets[2] = {}, sizes[2] = {};
  for (int frame = 0; frame < 2; ++frame) {
    // Finds where the frame's bytes lie, so that the new samples can point into them instead of
    // adding data.
    REQUIRE(ReadMediaSampleReference(media, &offsets[frame], &sizes[frame], frame * kFrameDuration, nullptr, nullptr,
                                     nullptr, nullptr, 1, nullptr, nullptr) == Error::kNone);
  }
  const OwnedHandle description(AllocateHandle(0));
  REQUIRE(GetMediaSampleDescription(media, 1, description.Get()) == Error::kNone);
  TimeValue first = 0, time = 0;
  const TimeValue end = GetMediaDuration(media);
  REQUIRE(AddMediaSampleReference(media, offsets[0], sizes[0] - 6, kFrameDuration, description.Get(), 1, 0, &first) ==
          Error::kNone);
  REQUIRE(AddMediaSampleReference(media, offsets[1], 0, kFrameDuration, description.Get(), 1, 0, &time) ==
          Error::kNone);
  REQUIRE(AddMediaSampleReference(media, offsets[1], sizes[1], kFrameDuration, description.Get(), 1, 0, &time) ==
          Error::kNone);
  // Callers count on the samples following the last frame directly: in a movie of 60 frames they
  // are frames 60, 61 and 62.
  REQUIRE(first == end);
  // Until this insertion the samples belong to the media alone. kNoTime puts them at the end of
  // the track.
  REQUIRE(InsertMediaIntoTrack(movie.TrackAt(), kNoTime, first, 3 * kFrameDuration, kFixedOne) == Error::kNone);
  return {sizes[0], sizes[1]};
}

/// Serves the movie at the frame's time until no draw is pending, as a host does; false if that takes more turns than
/// a draw of one frame should.
bool DrawsInTime(const NumberedMovie& movie, int frame) {
  SetMovieTimeValue(movie, frame * kFrameDuration);
  Flag pending = true;
  // The limit turns a draw that never finishes into a false answer instead of a hang.
  for (int turn = 0; pending && turn < 100; ++turn) {
    REQUIRE(IsMovieDrawPending(movie, nullptr, 0, &pending) == Error::kNone);
    if (pending) movie.Serve();
  }
  return !pending;
}

// Draws into an offscreen world, where the service decodes the frames itself and the log lists
// them in order. The constructor does not settle the movie, so frame 0 is still undrawn when a
// test begins.
struct Offscreen : Clocked {
  Offscreen() {
    codec.TakeOver(movie.MediaAt());
    movie.DrawInto(world.port);
    Drive(movie);
  }

  std::string FramesToShow(int frame) {
    SetMovieTimeValue(movie, frame * kFrameDuration);
    Settle(movie);
    return codec.TakeLog();
  }

  // Asks the media handler directly, at the frame's media time, so the movie's own time does not
  // move. The result is the set of flags that the handler answers with, 0 if there are none.
  uint32_t AnswersTo(uint32_t flags, int frame, Error expected = Error::kNone) const {
    uint32_t answers = 0;
    CHECK(media_handler::ServiceAtTime(movie.HandlerAt(), flags, &answers, frame * kFrameDuration, nullptr) ==
          expected);
    return answers;
  }

  TestWorld world{PixelFormat::kArgb, kNumberedBox};
  LoggingCodec codec;
  // Key frames are 10 apart, at 0, 10, 20 and so on; the frames between them need those before
  // them decoded first.
  NumberedMovie movie{kWithInterFrames};
};

TEST_CASE_FIXTURE(Offscreen, "a jump decodes from the key frame, or from the frame that is at hand") {
  CHECK(FramesToShow(0) == "0 ");
  CHECK(FramesToShow(14) == Text(Run(10, 14)));
  CHECK(FramesToShow(14) == "");
  // Frame 14 is at hand, so decoding goes on at 15. The step back to 12 cannot build on 17 and
  // starts over at key frame 10.
  CHECK(FramesToShow(17) == Text(Run(15, 17)));
  CHECK(FramesToShow(12) == Text(Run(10, 12)));
  CHECK(FramesToShow(30) == "30 ");
  // Time 60 is the end of the movie, where the last frame, 59, is shown, led up to from key frame
  // 50.
  CHECK(FramesToShow(60) == Text(Run(50, 59)));
}

TEST_CASE_FIXTURE(Offscreen, "playing decodes each frame once, and a long way behind goes on from a key frame") {
  Settle(movie);
  StartMovie(movie);
  for (int frame = 0; frame < 12; ++frame) Pass(movie, 1);
  // Frame 0 comes from Settle, and 1 to 12 from the passes.
  CHECK(codec.TakeLog() == Text(Run(0, 12)));

  Pass(movie, 3);
  CHECK(codec.TakeLog() == Text(Run(13, 15)));
  Pass(movie, 17);
  // On the way from 15 to 32 lies key frame 30, so decoding restarts there and 16 to 29 are left
  // out.
  CHECK(codec.TakeLog() == Text(Run(30, 32)));
}

TEST_CASE_FIXTURE(Offscreen, "a query tells whether another frame is due, and draws nothing") {
  FramesToShow(20);
  CHECK(AnswersTo(kServiceQueryOnly, 20) == 0);
  CHECK(AnswersTo(kServiceQueryOnly, 21) == kServiceWouldDraw);
  CHECK(codec.TakeLog() == "");

  CHECK(AnswersTo(0, 20) == 0);
  // A plain service has nothing to do for a frame that is already shown. The forced redraw takes
  // one decode, because 20 is a key frame.
  CHECK(AnswersTo(kServiceMustDraw, 20) == kServiceDrew);
  CHECK(codec.TakeLog() == "20 ");
}

TEST_CASE_FIXTURE(Offscreen, "a frame that the codec refuses is tried once, and again only when a redraw is asked") {
  FramesToShow(10);
  codec.refused = 20;
  // The log notes refused attempts too, so a second try while the movie settles would show as
  // another 20.
  CHECK(FramesToShow(20) == "20 ");
  CHECK(GetTrackStatus(movie.TrackAt()) == Widen(Error::kBadCodecData));
  // The query repeats the remembered error without trying the codec. The single 20 logged below
  // comes from the forced redraw.
  CHECK(AnswersTo(kServiceQueryOnly, 20, Error::kBadCodecData) == 0);

  CHECK(AnswersTo(kServiceMustDraw, 20, Error::kBadCodecData) == 0);
  CHECK(codec.TakeLog() == "20 ");
  codec.refused = -1;
  CHECK(AnswersTo(kServiceMustDraw, 20) == kServiceDrew);
  CHECK(codec.TakeLog() == "20 ");
  CHECK(GetTrackStatus(movie.TrackAt()) == 0);
  // The redraw that succeeded made 20 the frame at hand, so 21 needs no lead-up.
  CHECK(FramesToShow(21) == "21 ");
}

TEST_CASE_FIXTURE(Offscreen, "after an empty edit the same frame is drawn again") {
  // The gap runs from 0.5 to 5.5 frames, so time 2 falls inside it, and frame 0 is left and then
  // come back to.
  REQUIRE(InsertEmptyTrackSegment(movie.TrackAt(), kFrameDuration / 2, 5 * kFrameDuration) == Error::kNone);
  CHECK(FramesToShow(0) == "0 ");
  CHECK(FramesToShow(2) == "");
  CHECK(FramesToShow(0) == "0 ");
}

TEST_CASE_FIXTURE(Offscreen,
                  "a frame goes to the codec with its sample's stored size, and one of no bytes not at all") {
  const auto [first, second] = AppendCutSamples(movie);
  const auto shown = [&](int frame) {
    SetMovieTimeValue(movie, frame * kFrameDuration);
    Settle(movie);
    std::string sizes;
    // Taking the log here limits each answer to the frames decoded in one call.
    for (const LoggingCodec::Band& band : std::exchange(codec.log, {})) sizes += std::to_string(band.dataSize) + ' ';
    return sizes;
  };
  CHECK(shown(60) == std::to_string(first - 6) + ' ');
  CHECK(shown(61) == "");
  CHECK(shown(62) == std::to_string(second) + ' ');
}

TEST_CASE_FIXTURE(Offscreen, "a frame of no bytes, or of more than memory holds, ends the draw and leaves the last") {
  AppendCutSamples(movie);
  const Media media = movie.MediaAt();
  const OwnedHandle description(AllocateHandle(0));
  REQUIRE(GetMediaSampleDescription(media, 1, description.Get()) == Error::kNone);
  TimeValue time = 0;
  // The sample claims nearly 2 GiB. It follows the three cut samples and so becomes frame 63.
  REQUIRE(AddMediaSampleReference(media, 0, 0x7FFFFFF0, kFrameDuration, description.Get(), 1, 0, &time) ==
          Error::kNone);
  REQUIRE(InsertMediaIntoTrack(movie.TrackAt(), kNoTime, time, kFrameDuration, kFixedOne) == Error::kNone);

  for (const int frame : {61, 63}) {
    CAPTURE(frame);
    FramesToShow(60);
    CHECK(DrawsInTime(movie, frame));
    CHECK(codec.TakeLog() == "");
    // Both draws end, but the empty sample at 61 counts as no error, while the one at 63 leaves
    // its error in the movie's status.
    CHECK((GetMovieStatus(movie, nullptr) == 0) == (frame == 61));
  }
}

TEST_CASE_FIXTURE(Clocked, "a frame that a real codec finds nothing to draw in ends the draw and leaves the last") {
  TestWorld world{PixelFormat::kArgb, kNumberedBox};
  const NumberedMovie movie;
  movie.DrawInto(world.port);
  Drive(movie);
  movie.ShowFrame(0);
  const OwnedHandle description(AllocateHandle(0));
  REQUIRE(GetMediaSampleDescription(movie.MediaAt(), 1, description.Get()) == Error::kNone);
  description.Get().Data<ImageDescription>()->width = 0;
  // Frame 0 is on show before the width becomes 0, so finding 0 in the world afterwards proves
  // that frame 1 left the picture alone.
  REQUIRE(SetMediaSampleDescription(movie.MediaAt(), 1, description.Get()) == Error::kNone);
  CHECK(DrawsInTime(movie, 1));
  CHECK(FrameNumberIn(world) == 0);
}

TEST_CASE_FIXTURE(Offscreen, "scrubbing first shows the key frame that it comes upon") {
  FramesToShow(0);
  SetMovieMediaFlags(movie, kPlayHintScrubbing, kPlayHintScrubbing);
  movie.ShowFrame(45);
  // From 0 to 45 the last key frame passed is 40. On the way back to 15 it is 20, not the 10 from
  // which 15 would be decoded.
  CHECK(codec.TakeLog() == "40 ");
  movie.ShowFrame(15);
  CHECK(codec.TakeLog() == "20 ");
}

TEST_CASE_FIXTURE(Offscreen, "descriptions that differ only in name share a sequence; others get a new one") {
  const Media media = movie.MediaAt();
  const OwnedHandle description(AllocateHandle(0));
  const OwnedHandle data(AllocateClearedHandle(16));
  GetMediaSampleDescription(media, 1, description.Get());
  // Taken only after the handle has been filled, since growing an empty handle may move its data.
  ImageDescription& image = *description.Get().Data<ImageDescription>();
  const auto append = [&] {
    TimeValue time = 0;
    std::ranges::fill(image.reserved, 0);
    BeginMediaEditing(media);
    REQUIRE(AddMediaSample(media, data.Get(), 0, 16, kFrameDuration, description.Get(), 1, 0, &time) == Error::kNone);
    EndMediaEditing(media);
    InsertMediaIntoTrack(movie.TrackAt(), kNoTime, time, kFrameDuration, kFixedOne);
  };
  image.name.Assign("Another");
  append();
  image.width = 32;
  append();
  // Makes sure that a new name alone did give a separate description; otherwise the shared
  // sequence would prove nothing.
  REQUIRE(CountMediaSampleDescriptions(media) == 3);

  FramesToShow(0);
  const int opened = codec.opened;
  CHECK(FramesToShow(60) == "60 ");
  CHECK(codec.opened == opened);
  CHECK(FramesToShow(61) == "61 ");
  CHECK(codec.opened > opened);
}

TEST_CASE_FIXTURE(Offscreen, "frames whose data was purged while the movie stood are read again") {
  Settle(movie);
  StartMovie(movie);
  Pass(movie, 3);
  StopMovie(movie);
  Settle(movie);
  PurgeBytes(kPurgeEverything);
  codec.TakeLog();

  // Only the end is compared, which leaves room for decoding to start over at key frame 0 before
  // it reaches 4.
  CHECK(FramesToShow(6).ends_with(Text(Run(4, 6))));
  CHECK(GetTrackStatus(movie.TrackAt()) == 0);
}

TEST_CASE_FIXTURE(Offscreen, "a preload holds its chunks until it ends, and then leaves them to be purged") {
  const Media media = movie.MediaAt();
  const auto states = [&] {
    std::string states;
    Handle buffer = nullptr;
    for (int32_t chunk = 1;; ++chunk) {
      const int32_t found = media_handler::GetChunkData(movie.HandlerAt(), chunk, &buffer, 0);
      // Chunks are numbered from 1, and a negative answer ends the walk. Each chunk adds one
      // letter: L for locked, p for purgeable, o for neither, and a dot if it is not loaded.
      if (found < 0) return states;
      const int8_t state = GetHandleState(buffer);
      states += found != kChunkLoaded ? '.' : state & kHandleLocked ? 'L' : state & kHandlePurgeable ? 'p' : 'o';
    }
  };
  REQUIRE(LoadMediaIntoMemory(media, 0, GetMediaDuration(media), 0) == Error::kNone);
  const std::string preloaded = states();
  // Without any chunks, the comparisons below would hold between empty strings and prove nothing.
  REQUIRE(!preloaded.empty());
  CHECK(preloaded == std::string(preloaded.size(), 'L'));

  REQUIRE(EndMediaPreload(media) == Error::kNone);
  CHECK(states() == std::string(preloaded.size(), 'p'));
  PurgeBytes(kPurgeEverything);
  CHECK(states() == std::string(preloaded.size(), '.'));
  // With no chunk left in memory, the frames from key frame 10 on have to be read again.
  CHECK(FramesToShow(12) == Text(Run(10, 12)));
}

TEST_CASE_FIXTURE(Clocked, "a real codec given a sample cut short or of no bytes draws or refuses it, and goes on") {
  for (const auto& [codecType, depth] : {std::pair{"rle "_cc, 32}, {"smc "_cc, 8}, {"cvid"_cc, 24}}) {
    CAPTURE(codecType >> 24);
    TestWorld world{PixelFormat::kArgb, kNumberedBox};
    const NumberedMovie movie{{.count = 2, .codec = codecType, .depth = static_cast<int16_t>(depth)}};
    // After the movie's two frames, the cut sample is frame 2, the empty one 3 and the whole one
    // 4.
    AppendCutSamples(movie);
    movie.DrawInto(world.port);
    Drive(movie);
    for (const int frame : {2, 3}) {
      SetMovieTimeValue(movie, frame * kFrameDuration);
      // Nothing is checked after these two frames, since drawing and refusing are both allowed.
      Settle(movie);
    }
    SetMovieTimeValue(movie, 4 * kFrameDuration);
    Settle(movie);
    // Frame 4 has the bytes of the second frame, whose number is 1.
    CHECK(FrameNumberIn(world) == 1);
  }
}

}  // namespace
}  // namespace hvml
