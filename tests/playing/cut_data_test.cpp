// Movies whose file ends before their media data, or inside it: what cannot be read answers kEndOfFile, from video
// and from sound alike.
#include "hvml/movie_files.h"
#include "playing/cut_movie.h"

namespace hvml {
namespace {

constexpr uint32_t kMarker = 0x3366CC;
constexpr int kShortFrames = 20;

/// A short movie of numbered frames beside a ramp of sound, flattened with its movie atom first.
Bytes ShortMovieFirst(const TempFile& file, FourCc codec) {
  {
    const NumberedMovie made({.count = kShortFrames, .codec = codec});
    const Track sound = AddRampMedia(made, kShortFrames * kFrameDuration);
    Insert(sound, 0, kShortFrames * kFrameDuration);
    DisposeMovie(
        FlattenMovieData(made, kFlattenIntoDataFork | kFlattenMovieFirst, &file.spec, 0, 0, kCreateDeletingExisting));
  }
  return file.Read();
}

int64_t MovieAtomEnd(const Bytes& file) {
  REQUIRE(std::string_view(reinterpret_cast<const char*>(&file[4]), 4) == "moov");
  return int64_t{file[0]} << 24 | file[1] << 16 | file[2] << 8 | file[3];
}

/// The roads by which a host opens the same bytes.
enum class Road { kDataFork, kMovieFile, kHandle };

struct OpenedMovie : Pinned {
  OpenedMovie(const TempFile& file, Road road) {
    if (road == Road::kHandle) {
      const Bytes bytes = file.Read();
      REQUIRE(HandleFromBytes(bytes.data(), data.Out(), bytes.size()) == Error::kNone);
      const OwnedHandle reference(AllocateHandle(sizeof(Handle)));
      *reference.Get().Data<Handle>() = data.Get();
      REQUIRE(NewMovieFromDataRef(&movie, kNewMovieActive, nullptr, reference.Get(), kHandleDataReference) ==
              Error::kNone);
    } else if (road == Road::kMovieFile) {
      FileRefNum opened = 0;
      REQUIRE(OpenMovieFile(&file.spec, &opened, kPermissionRead) == Error::kNone);
      REQUIRE(NewMovieFromFile(&movie, opened, nullptr, nullptr, kNewMovieActive, nullptr) == Error::kNone);
      CloseMovieFile(opened);
    } else {
      REQUIRE(NewMovieFromDataFork(&movie, &file.spec, kNewMovieActive, nullptr) == Error::kNone);
    }
  }
  ~OpenedMovie() { DisposeMovie(movie); }

  /// Serves the movie at the frame's time until no draw is pending.
  void Draw(int frame) const {
    SetMovieTimeValue(movie, frame * kFrameDuration);
    Flag pending = true;
    for (int turn = 0; turn < 1000 && pending; ++turn) {
      if (Failed(IsMovieDrawPending(movie, nullptr, 0, &pending))) break;
      if (pending) MovieServiceTask(movie, 0);
    }
    REQUIRE(!pending);
  }

  OwnedHandle data;  ///< Outlives the movie, which reads it.
  Movie movie = nullptr;
};

/// Draws frames of the cut movie and reads samples of its two media, as a host does.
void CheckCut(const OpenedMovie& opened, int64_t size, bool drawsFrames) {
  const Track video = GetMovieIndexedTrack(opened.movie, 1);
  const int readable = WholeIn(GetTrackMedia(video), size).end / kFrameDuration;
  const std::vector<int> frames = drawsFrames ? std::vector{0, kShortFrames / 2, kShortFrames - 1} : std::vector<int>{};
  for (const int frame : frames) {
    CAPTURE(frame);
    const Error expected = frame < readable ? Error::kNone : Error::kEndOfFile;
    const TestWorld into(PixelFormat::kArgb, kNumberedBox);
    into.Fill(kMarker);
    SetMovieDestination(opened.movie, into.port, nullptr);
    opened.Draw(frame);
    CHECK(GetAndClearMediaError() == expected);
    CHECK(GetMovieStatus(opened.movie, nullptr) == Widen(expected));
    CHECK(GetTrackStatus(video) == Widen(expected));
    CHECK(FrameNumberIn(into) == (frame < readable ? frame : kNoFrame));
  }
  for (const int index : {1, 2}) {
    CAPTURE(index);
    const Media media = GetTrackMedia(GetMovieIndexedTrack(opened.movie, index));
    const ComponentInstance handler = GetMediaHandler(media);
    const OwnedHandle data(AllocateHandle(0));
    const TimeValue last = GetMediaDuration(media) - 1;
    CHECK(ReadMediaSample(media, data.Get(), 0, nullptr, last, nullptr, nullptr, nullptr, nullptr, 1, nullptr,
                          nullptr) == (WholeIn(media, size).end > last ? Error::kNone : Error::kEndOfFile));
    int32_t chunkSize = 0, chunkOffset = 0;
    REQUIRE(media_handler::ChunkOffsetAndSize(handler, 1, &chunkSize, &chunkOffset) == Error::kNone);
    Handle buffer = nullptr;
    CHECK(media_handler::ScheduleChunkRead(handler, 1, &buffer, nullptr, nullptr) ==
          (chunkOffset + chunkSize <= size ? kChunkBufferMade : Widen(Error::kEndOfFile)));
  }
}

TEST_CASE_FIXTURE(Stage, "a file cut before its media data answers kEndOfFile for every frame and sample") {
  // Each chunk of sound is larger than all that is left of the file, and so is each raw frame: all lie past its end.
  for (const FourCc codec : {kRunLength, kRawCodecType}) {
    CAPTURE(codec);
    const Bytes whole = ShortMovieFirst(file, codec);
    const int64_t movieEnd = MovieAtomEnd(whole);
    const TempFile cut = File("cut.mov");
    for (const int64_t size : {movieEnd, movieEnd + 5, movieEnd + 8 + 40}) {
      CAPTURE(size);
      cut.Write(ByteView(whole).first(size));
      for (const Road road : {Road::kDataFork, Road::kMovieFile, Road::kHandle}) {
        CAPTURE(static_cast<int>(road));
        CheckCut(OpenedMovie(cut, road), size, true);
      }
    }
  }
}

constexpr int32_t kSoundRate = 11025;
constexpr TimeValue kSoundDuration = 3 * kDefaultMovieTimeScale;
constexpr TimeValue kTurn = 8;  ///< Of the movie's time: 147 frames of sound.
constexpr int32_t kTurnFrames = kTurn * kSoundRate / kDefaultMovieTimeScale;

/// Three seconds of 'sowt' sound in each of `tracks` sound tracks and nothing else, flattened with its movie atom
/// first, and cut in the middle of its media data.
void WriteCutSound(const TempFile& file, int tracks) {
  Samples ramp(kSoundDuration * kSoundRate / kDefaultMovieTimeScale);
  for (size_t frame = 0; frame < ramp.size(); ++frame) ramp[frame] = RampAt(frame);
  {
    const Movie made = NewEmptyMovie(0);
    for (int track = 0; track < tracks; ++track) {
      const ByteView bytes(reinterpret_cast<const uint8_t*>(ramp.data()), 2 * ramp.size());
      const Track sound = AddSoundTrack(made, {kSoundLittleEndian, 1, 16, kSoundRate}, bytes, ramp.size());
      Must(InsertMediaIntoTrack(sound, 0, 0, ramp.size(), kFixedOne));
    }
    DisposeMovie(
        FlattenMovieData(made, kFlattenIntoDataFork | kFlattenMovieFirst, &file.spec, 0, 0, kCreateDeletingExisting));
    DisposeMovie(made);
  }
  Bytes bytes = file.Read();
  const int64_t movieEnd = MovieAtomEnd(bytes);
  bytes.resize(movieEnd + (std::ssize(bytes) - movieEnd) / 2);
  file.Write(bytes);
}

/// A sound-only movie cut short, played on the test's clock through a device that the test pulls.
struct CutSoundOnly : TempFolder, MoviesStarted {
  /// `inMemory` reads the same bytes from a handle.
  explicit CutSoundOnly(int tracks = 1, bool inMemory = false) {
    capture.MakeDefault();
    WriteCutSound(file, tracks);
    if (inMemory) {
      const Bytes bytes = file.Read();
      REQUIRE(HandleFromBytes(bytes.data(), data.Out(), bytes.size()) == Error::kNone);
      const OwnedHandle reference(AllocateHandle(sizeof(Handle)));
      *reference.Get().Data<Handle>() = data.Get();
      REQUIRE(NewMovieFromDataRef(&movie, kNewMovieActive, nullptr, reference.Get(), kHandleDataReference) ==
              Error::kNone);
    } else {
      REQUIRE(NewMovieFromDataFork(&movie, &file.spec, kNewMovieActive, nullptr) == Error::kNone);
    }
    for (int index = 1; index <= GetMovieTrackCount(movie); ++index) {
      const Media media = GetTrackMedia(GetMovieIndexedTrack(movie, index));
      // A chunk that the file holds only in part is not played at all.
      const TimeValue heard = WholeIn(media, file.Read().size()).partStart;
      REQUIRE(heard > 0);
      REQUIRE(heard < GetMediaDuration(media));
      firstUnreadFrame = std::min(firstUnreadFrame, heard);
      unreadFrom.push_back(heard * kDefaultMovieTimeScale / kSoundRate);
      ComponentInstance reader = ComponentId::kNone;
      REQUIRE(media_handler::GetDataHandler(GetMediaHandler(media), 1, &reader) == Error::kNone);
      readers.push_back(reader);
    }
    REQUIRE(SetMovieMasterClock(movie, manualClock, nullptr) == Error::kNone);
  }
  ~CutSoundOnly() { DisposeMovie(movie); }

  struct Turn {
    TimeValue time;
    Error mediaError;
    std::vector<int32_t> statuses;  ///< Of each track.
    Samples heard;                  ///< Of the left side.
  };

  /// A mixer none of whose sources has been started yet gives no block at all.
  Samples Pull() const {
    const Samples block = capture.Pull(kTurnFrames);
    return block.empty() ? Samples(2 * kTurnFrames) : block;
  }

  /// Starts the movie as a host does and serves it a turn at a time until it is done.
  std::vector<Turn> PlayToEnd() const {
    StartMovie(movie);
    GetAndClearMediaError();
    std::vector<Turn> turns;
    while (!IsMovieDone(movie)) {
      REQUIRE(turns.size() < 2 * kSoundDuration / kTurn);
      // The test's clock outruns the reads' deadlines, which are in real time, so each turn has the reads done.
      for (const ComponentInstance reader : readers) data_handler::FinishRead(reader, nullptr, false);
      Turn turn = {GetMovieTime(movie, nullptr)};
      MovieServiceTask(movie, 0);
      turn.mediaError = GetAndClearMediaError();
      for (int index = 1; index <= GetMovieTrackCount(movie); ++index) {
        turn.statuses.push_back(GetTrackStatus(GetMovieIndexedTrack(movie, index)));
      }
      Samples block = Pull();
      // The timer's thread may be about to start the sound.
      for (int tries = 0; turns.empty() && block[0] == 0 && tries < 5000; ++tries) {
        Sleep(1);
        MovieServiceTask(movie, 0);
        block = Pull();
      }
      turn.heard = SideOf(block, 0);
      turns.push_back(turn);
      ManualClock::now += kTurn;
    }
    return turns;
  }

  const TempFile file = File("sound.mov");
  SoundCapture capture{kSoundRate << 16, kTurnFrames};
  const Component manualClock = ManualClock::Register();
  OwnedHandle data;  ///< Outlives the movie, which reads it.
  Movie movie = nullptr;
  std::vector<ComponentInstance> readers;
  int32_t firstUnreadFrame = INT32_MAX;  ///< Where the first chunk that cannot be read starts, of any track.
  std::vector<TimeValue> unreadFrom;     ///< The same in the movie's time, for each track.
};

struct CutSoundTwice : CutSoundOnly {
  CutSoundTwice() : CutSoundOnly(2) {}
};

struct CutSoundInMemory : CutSoundOnly {
  CutSoundInMemory() : CutSoundOnly(1, true) {}
};

/// From the time of a track's first sound that cannot be read, every turn has that track report it, and none
/// before unless `mayTellEarlier`. The media error tells of it too.
void CheckReported(const std::vector<CutSoundOnly::Turn>& turns, const std::vector<TimeValue>& unreadFrom,
                   bool mayTellEarlier = false) {
  const TimeValue first = std::ranges::min(unreadFrom);
  bool told = false;
  for (const CutSoundOnly::Turn& turn : turns) {
    CAPTURE(turn.time);
    if (turn.time < first && !mayTellEarlier) CHECK(turn.mediaError == Error::kNone);
    told |= turn.mediaError == Error::kEndOfFile;
    for (size_t track = 0; track < unreadFrom.size(); ++track) {
      CAPTURE(track);
      if (turn.time >= unreadFrom[track]) {
        CHECK(turn.statuses[track] == Widen(Error::kEndOfFile));
      } else if (!mayTellEarlier) {
        CHECK(turn.statuses[track] == 0);
      }
    }
  }
  CHECK(told);
}

/// Plays the movie to its end: it tells of the cut and ends with the read's error, and what the file holds is heard
/// up to the first chunk that it holds only in part, and silence after it.
void CheckPlayedCut(const CutSoundOnly& cut, bool mayTellEarlier = false) {
  const std::vector<CutSoundOnly::Turn> turns = cut.PlayToEnd();
  CheckReported(turns, cut.unreadFrom, mayTellEarlier);
  CHECK(GetMovieStatus(cut.movie, nullptr) == Widen(Error::kEndOfFile));

  Samples heard;
  for (const CutSoundOnly::Turn& turn : turns) heard.insert(heard.end(), turn.heard.begin(), turn.heard.end());
  Samples wanted(heard.size());
  for (int32_t frame = 0; frame < cut.firstUnreadFrame && frame < std::ssize(wanted); ++frame)
    wanted[frame] = RampAt(frame);
  const auto [is, should] = std::ranges::mismatch(heard, wanted);
  if (is != heard.end()) FAIL_CHECK("frame ", is - heard.begin(), " is ", *is, ", not ", *should);
}

TEST_CASE_FIXTURE(CutSoundOnly, "sound cut short plays what the file holds, and the movie ends with the read's error") {
  CheckPlayedCut(*this);
}

TEST_CASE_FIXTURE(CutSoundInMemory, "sound cut short in a handle plays and tells of the cut as from a file") {
  // A handle refuses the read of the cut chunk as soon as it is scheduled, some two seconds ahead, and the schedule
  // keeps that error as the track's status from then on.
  CheckPlayedCut(*this, true);
}

TEST_CASE_FIXTURE(CutSoundTwice, "of two sound tracks cut short, each reports the read's error") {
  CheckReported(PlayToEnd(), unreadFrom);
  CHECK(GetMovieStatus(movie, nullptr) == Widen(Error::kEndOfFile));
}

}  // namespace
}  // namespace hvml
