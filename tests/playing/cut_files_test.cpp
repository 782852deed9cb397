// A movie whose data ends early: what can be read plays, and the rest is an error.
#include "hvml/movie_pictures.h"
#include "hvml/pictures.h"
#include "playing/cut_movie.h"

namespace hvml {
namespace {

constexpr uint32_t kMarker = 0x3366CC;
constexpr int kTimes[] = {6, 30, 48, 75, 105};  ///< Frames at 0.2, 1.0, 1.6, 2.5 and 3.5 s.

bool IsAll(const TestWorld& world, uint32_t rgb) {
  for (int v = world.Bounds().top; v < world.Bounds().bottom; ++v) {
    for (int h = world.Bounds().left; h < world.Bounds().right; ++h) {
      if (world.Rgb(h, v) != rgb) return false;
    }
  }
  return true;
}

/// The cut movie, from its file or from the same bytes in memory.
struct CutMovie : Pinned {
  explicit CutMovie(const TempFile& file, bool inMemory)
      : data(inMemory ? HandleOf(file.Read()) : nullptr),
        movie(inMemory ? MovieInMemory(data.Get()) : OpenedMovie(file)),
        readable(WholeIn(movie.MediaAt(), file.Read().size()).end / kFrameDuration) {
    REQUIRE(readable > kTimes[1]);
    REQUIRE(readable < kTimes[2]);
  }

  static Handle HandleOf(const Bytes& bytes) {
    Handle handle = nullptr;
    Must(HandleFromBytes(bytes.data(), &handle, bytes.size()));
    return handle;
  }

  static Movie MovieInMemory(Handle data) {
    const OwnedHandle reference(AllocateHandle(sizeof data));
    *reference.Get().Data<Handle>() = data;
    Movie movie = nullptr;
    Must(NewMovieFromDataRef(&movie, kNewMovieActive, nullptr, reference.Get(), kHandleDataReference));
    return movie;
  }

  static Movie OpenedMovie(const TempFile& file) {
    Movie movie = nullptr;
    Must(NewMovieFromDataFork(&movie, &file.spec, kNewMovieActive, nullptr));
    return movie;
  }

  /// What a host does to have the frame of a time drawn: serve the movie until no draw is pending. False when that
  /// takes more turns than any frame of this movie should.
  bool Draws(int frame) const {
    constexpr int kMostTurns = 1000;
    SetMovieTimeValue(movie, frame * kFrameDuration);
    Flag pending = true;
    for (int turn = 0; turn < kMostTurns; ++turn) {
      if (Failed(IsMovieDrawPending(movie, nullptr, 0, &pending)) || !pending) return true;
      MovieServiceTask(movie, 0);
    }
    return false;
  }

  const OwnedHandle data;  ///< Outlives the movie, which reads it.
  NumberedMovie movie;
  int readable;  ///< The frames that lie whole in the file.
};

struct CutFile : Stage {
  CutFile() { WriteCutMovie(file, &whole); }

  /// The frame as the movie shows it when its file is whole.
  bool ShowsFrameOfWholeFile(const TestWorld& shown, int frame) const {
    const TestWorld drawn(PixelFormat::kArgb, kNumberedBox);
    const NumberedMovie movie(whole.spec);
    movie.DrawInto(drawn.port);
    movie.ShowFrame(frame);
    for (int v = 0; v < kNumberedBox.bottom; ++v) {
      for (int h = 0; h < kNumberedBox.right; ++h) {
        if (shown.Pixel(h, v) != drawn.Pixel(h, v)) return false;
      }
    }
    return FrameNumberIn(drawn) == frame;
  }

  const TempFile whole = File("whole.mov");

  /// Runs the test over the movie from its file and from memory.
  template <typename Test>
  void ForEachSource(Test test) const {
    for (const bool inMemory : {true, false}) {
      CAPTURE(inMemory);
      const CutMovie cut(file, inMemory);
      test(cut);
    }
  }
};

TEST_CASE_FIXTURE(CutFile, "a frame past the end of the data ends the draw with the read's error and draws nothing") {
  ForEachSource([&](const CutMovie& cut) {
    for (const int frame : kTimes) {
      CAPTURE(frame);
      const TestWorld into(PixelFormat::kArgb, kNumberedBox);
      into.Fill(kMarker);
      cut.movie.DrawInto(into.port);
      REQUIRE(cut.Draws(frame));
      const Error expected = frame < cut.readable ? Error::kNone : Error::kEndOfFile;
      CHECK(GetAndClearMediaError() == expected);
      CHECK(GetMovieStatus(cut.movie, nullptr) == Widen(expected));
      CHECK(GetTrackStatus(cut.movie.TrackAt()) == Widen(expected));
      if (frame < cut.readable) {
        CHECK(ShowsFrameOfWholeFile(into, frame));
      } else {
        CHECK(IsAll(into, kMarker));
      }
    }
  });
}

TEST_CASE_FIXTURE(CutFile, "drawn into one world in turn, a frame that can be read draws after one that cannot") {
  ForEachSource([&](const CutMovie& cut) {
    world.Fill(kMarker);
    cut.movie.DrawInto(world.port);
    int onScreen = kNoFrame;
    for (const int frame : {6, 48, 30, 75, 105, 44, 105, 105, 0}) {
      CAPTURE(frame);
      REQUIRE(cut.Draws(frame));
      const bool isReadable = frame < cut.readable;
      if (isReadable) onScreen = frame;
      CHECK(FrameNumberIn(world) == onScreen);
      CHECK(GetMovieStatus(cut.movie, nullptr) == (isReadable ? 0 : Widen(Error::kEndOfFile)));
    }
  });
}

TEST_CASE_FIXTURE(CutFile, "playing on from frames that cannot be read, the movie shows the next one that can") {
  ForEachSource([&](const CutMovie& cut) {
    // After the end, the first frames once more.
    REQUIRE(InsertMediaIntoTrack(cut.movie.TrackAt(), kNoTime, 0, 10 * kFrameDuration, kFixedOne) == Error::kNone);
    world.Fill(kMarker);
    cut.movie.DrawInto(world.port);
    Drive(cut.movie);
    const int first = kCutMovieFrames - 5;
    SetMovieTimeValue(cut.movie, first * kFrameDuration);
    SetMovieRate(cut.movie, kFixedOne);
    for (int frame = first; frame < kCutMovieFrames + 10; ++frame) {
      CAPTURE(frame);
      Settle(cut.movie);
      const bool isReadable = frame >= kCutMovieFrames;
      CHECK(FrameNumberIn(world) == (isReadable ? frame - kCutMovieFrames : kNoFrame));
      CHECK(GetTrackStatus(cut.movie.TrackAt()) == (isReadable ? 0 : Widen(Error::kEndOfFile)));
      ManualClock::now += kFrameDuration;
    }
  });
}

std::string TypeText(FourCc type) {
  return {static_cast<char>(type >> 24), static_cast<char>(type >> 16), static_cast<char>(type >> 8),
          static_cast<char>(type)};
}

/// The ways in which a host comes to a frame.
enum class Road { kHostPixels, kTimeFirst, kAfterReadableFrame, kPrerolled, kPlayedThenStopped };

/// The key frame and the frames after it can be read, and only the one that is wanted cannot: none of them reaches
/// the world.
TEST_CASE_FIXTURE(Stage, "a frame whose data is cut leaves the world as it was, whatever the codec and the road") {
  struct Case {
    FourCc codec;
    int16_t depth;
    int frame;
    bool lastByte;
  };
  for (const Case c : {Case{"cvid"_cc, 24, 14, false}, Case{"cvid"_cc, 32, 14, false}, Case{"smc "_cc, 8, 14, false},
                       Case{kRunLength, 32, 14, false}, Case{kRunLength, 32, 19, true},
                       Case{kRawCodecType, 32, 14, false}, Case{"yuv2"_cc, 24, 14, false}}) {
    CAPTURE(TypeText(c.codec));
    CAPTURE(c.frame);
    const CutInsideFrame files(*this, c.codec, c.depth, c.frame, c.lastByte);
    const TimeValue time = c.frame * kFrameDuration + kFrameDuration / 2;
    for (const bool inMemory : {false, true}) {
      CAPTURE(inMemory);
      const OwnedHandle data(inMemory ? CutMovie::HandleOf(files.cut.Read()) : nullptr);
      const auto open = [&] {
        return inMemory ? CutMovie::MovieInMemory(data.Get()) : CutMovie::OpenedMovie(files.cut);
      };
      for (const Road road : {Road::kHostPixels, Road::kTimeFirst, Road::kAfterReadableFrame, Road::kPrerolled,
                              Road::kPlayedThenStopped}) {
        CAPTURE(static_cast<int>(road));
        const NumberedMovie movie(open());
        // The host's own pixels, as docs/hosts.md draws them: 'BGRA', read here as 0xAARRGGBB.
        std::vector<uint32_t> pixels(kCutFrameBox.Width() * kCutFrameBox.Height(), kMarker);
        OffscreenWorld hostWorld = nullptr;
        REQUIRE(MakeOffscreenWorldOnBuffer(&hostWorld, PixelFormat::kBgra, &kCutFrameBox, nullptr, nullptr, 0,
                                           pixels.data()) == Error::kNone);
        const TestWorld into(PixelFormat::kArgb, kCutFrameBox);
        into.Fill(kMarker);
        const auto serve = [&] {
          Flag pending = true;
          for (int turn = 0; turn < 1000 && pending; ++turn) {
            if (Failed(IsMovieDrawPending(movie, nullptr, 0, &pending))) break;
            MovieServiceTask(movie, 0);
          }
          return !pending;
        };

        if (road == Road::kTimeFirst) SetMovieTimeValue(movie, time);
        movie.DrawInto(road == Road::kHostPixels ? hostWorld : into.port);
        if (road == Road::kAfterReadableFrame) {
          SetMovieTimeValue(movie, 3 * kFrameDuration);
          REQUIRE(serve());
          REQUIRE(FrameNumberIn(into) == 3);
        }
        SetMovieTimeValue(movie, time);
        if (road == Road::kPrerolled) PrerollMovie(movie, time, kFixedOne);
        if (road == Road::kPlayedThenStopped) {
          Drive(movie);
          SetMovieRate(movie, kFixedOne);
          for (int turn = 0; turn < 5; ++turn) MovieServiceTask(movie, 0);
          SetMovieRate(movie, 0);
        }
        REQUIRE(serve());

        CHECK(GetMovieStatus(movie, nullptr) == Widen(Error::kEndOfFile));
        if (road == Road::kHostPixels) {
          CHECK(std::ranges::count(pixels, kMarker) == std::ssize(pixels));
        } else if (road == Road::kAfterReadableFrame) {
          CHECK(FrameNumberIn(into) == 3);
        } else {
          CHECK(IsAll(into, kMarker));
        }
        SetMovieDestination(movie, into.port, nullptr);
        DestroyOffscreenWorld(hostWorld);
      }

      // A picture of the frame is none, and one of the frame before it is that frame.
      const NumberedMovie movie(open());
      GetAndClearMediaError();
      CHECK(!GetMoviePicture(movie, time));
      CHECK(GetAndClearMediaError() == Error::kEndOfFile);
      const OwnedHandleTo<PictureRecord> before(GetMoviePicture(movie, time - kFrameDuration));
      REQUIRE(before);
      TestWorld print(PixelFormat::kArgb, kCutFrameBox);
      print.MakeCurrent();
      PlayPicture(before.Get(), &kCutFrameBox);
      CHECK(FrameNumberIn(print) == c.frame - 1);
    }
  }
}

/// A movie drawn into the host's own pixels by the loop of docs/hosts.md: 'BGRA', read here as 0xAARRGGBB, and filled
/// with the marker first.
struct HostDrawing : Pinned {
  /// `after` is the destination that the movie has when the pixels are gone.
  HostDrawing(const NumberedMovie& movie, ColorDrawingPort* after)
      : movie(movie), after(after), pixels(kCutFrameBox.Width() * kCutFrameBox.Height(), kMarker) {
    REQUIRE(MakeOffscreenWorldOnBuffer(&world, PixelFormat::kBgra, &kCutFrameBox, nullptr, nullptr, 0, pixels.data()) ==
            Error::kNone);
    movie.DrawInto(world);
  }
  ~HostDrawing() {
    SetMovieDestination(movie, after, nullptr);
    DestroyOffscreenWorld(world);
  }

  /// False when the draw is still pending after more turns than any frame of these movies should take.
  bool Draws(TimeValue time) const {
    SetMovieTimeValue(movie, time);
    Flag pending = true;
    for (int turn = 0; turn < 1000 && pending; ++turn) {
      if (Failed(IsMovieDrawPending(movie, nullptr, 0, &pending))) break;
      MovieServiceTask(movie, 0);
    }
    return !pending;
  }

  int ChangedSince(const std::vector<uint32_t>& before) const {
    int changed = 0;
    for (size_t at = 0; at < pixels.size(); ++at) changed += pixels[at] != before[at];
    return changed;
  }

  uint32_t Rgb(int x, int y) const { return pixels[y * kCutFrameBox.Width() + x] & 0xFFFFFF; }

  const NumberedMovie& movie;
  ColorDrawingPort* const after;
  std::vector<uint32_t> pixels;
  OffscreenWorld world = nullptr;
};

/// A movie that composes erases what is to change before its tracks draw there: that too waits for a frame that can be
/// read. The world is the host's own pixels, or one that shows a frame already.
TEST_CASE_FIXTURE(Stage, "a composed movie whose frame is cut leaves the world as it was") {
  for (const FourCc codec : {kRunLength, kRawCodecType}) {
    CAPTURE(TypeText(codec));
    const CutInsideFrame files(*this, codec, 32, 14, false);
    for (const bool shownBefore : {false, true}) {
      CAPTURE(shownBefore);
      const NumberedMovie movie(CutMovie::OpenedMovie(files.cut));
      // Blending over the background makes the track draw over what lies behind it, so the movie composes.
      const RgbColor half = {0x8000, 0x8000, 0x8000};
      REQUIRE(media_handler::SetTransferMode(movie.HandlerAt(), kModeBlend, &half) == Error::kNone);
      const HostDrawing host(movie, world.port);
      if (shownBefore) {
        REQUIRE(host.Draws(3 * kFrameDuration));
        REQUIRE(GetMovieStatus(movie, nullptr) == 0);
        REQUIRE(std::ranges::count(host.pixels, kMarker) == 0);
      }
      const std::vector<uint32_t> before = host.pixels;
      REQUIRE(host.Draws(14 * kFrameDuration + kFrameDuration / 2));
      CHECK(GetMovieStatus(movie, nullptr) == Widen(Error::kEndOfFile));
      CHECK(host.ChangedSince(before) == 0);
    }
  }
}

/// The key frame and the difference frames that lead to a frame that its codec refuses are not drawn on the way, into
/// a world of the host's own or one that shows an earlier frame; nor, drawn in order after the frame before it, does
/// the refused one draw any of itself. The frame is in the file whole, its first four bytes damaged.
TEST_CASE_FIXTURE(Stage, "a frame that its codec refuses leaves the world as it was, whatever the road") {
  struct Case {
    FourCc codec;
    int16_t depth;
  };
  for (const Case c : {Case{kRunLength, 32}, Case{kRunLength, 8}, Case{"smc "_cc, 8}}) {
    CAPTURE(TypeText(c.codec));
    CAPTURE(c.depth);
    const TempFile damaged = File("damaged.mov");
    const auto [offset, size] = WriteMovieOfCodec(damaged, c.codec, c.depth, 14);
    Bytes bytes = damaged.Read();
    std::fill_n(bytes.begin() + offset, 4, uint8_t{0xFF});
    damaged.Write(bytes);

    for (const int before : {0, 3, 13}) {
      CAPTURE(before);
      const NumberedMovie movie(CutMovie::OpenedMovie(damaged));
      const HostDrawing host(movie, world.port);
      if (before != 0) {
        REQUIRE(host.Draws(before * kFrameDuration));
        REQUIRE(GetMovieStatus(movie, nullptr) == 0);
      }
      const std::vector<uint32_t> shown = host.pixels;
      REQUIRE(host.Draws(14 * kFrameDuration + kFrameDuration / 2));
      CHECK(GetMovieStatus(movie, nullptr) == Widen(Error::kCodecUnimplemented));
      CHECK(host.ChangedSince(shown) == 0);

      // What the world shows is known again: a run that needs no refused frame draws whole.
      REQUIRE(host.Draws(13 * kFrameDuration));
      CHECK(GetMovieStatus(movie, nullptr) == 0);
      CHECK(FrameNumberIn(host, kCutFrameBox) == 13);
    }
  }
}

/// The cut movie, played on the test's clock through a device that the test pulls.
struct CutSound : TempFolder, SoundStage {
  CutSound() {
    const TempFile file = File("cut.mov");
    WriteCutMovie(file);
    DisposeMovie(movie);
    Must(NewMovieFromDataFork(&movie, &file.spec, kNewMovieActive, nullptr));
    const Media media = GetTrackMedia(GetMovieIndexedTrack(movie, 2));
    FourCc type = 0;
    GetMediaHandlerDescription(media, &type, nullptr, nullptr);
    REQUIRE(type == kSoundMediaType);
    // A chunk that the file holds only in part is not played at all.
    heardUpTo = WholeIn(media, file.Read().size()).partStart;
    REQUIRE(heardUpTo > 0);
    REQUIRE(heardUpTo < GetMediaDuration(media));
    Must(media_handler::GetDataHandler(GetMediaHandler(media), 1, &reader));
  }

  ~CutSound() { DisposeMovie(std::exchange(movie, NewEmptyMovie(0))); }

  ComponentInstance reader = ComponentId::kNone;
  TimeValue heardUpTo = 0;  ///< In frames of sound.
};

TEST_CASE_FIXTURE(CutSound, "of a sound cut short, what the file holds is heard, and then silence") {
  Start();
  // The first step waits for the sound to start. The test's clock outruns the reads' deadlines, which are in real
  // time, so each step has the reads done.
  Samples heard = Hear(kStep);
  for (TimeValue passed = kStep; passed < kCutMovieFrames * kFrameDuration + 120; passed += kStep) {
    data_handler::FinishRead(reader, nullptr, false);
    MovieServiceTask(movie, 0);
    const Samples block = SideOf(PullStep(), 0);
    heard.insert(heard.end(), block.begin(), block.end());
    ManualClock::now += kStep;
  }
  Samples wanted(heard.size());
  for (int32_t frame = 0; frame < heardUpTo; ++frame) wanted[frame] = RampAt(frame);
  REQUIRE(heard.size() == wanted.size());
  const auto [is, should] = std::ranges::mismatch(heard, wanted);
  if (is != heard.end()) FAIL_CHECK("frame ", is - heard.begin(), " is ", *is, ", not ", *should);
}

}  // namespace
}  // namespace hvml
