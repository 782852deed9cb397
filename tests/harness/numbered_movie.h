// Movies whose every frame shows its own number, for tests and benchmarks.
//
//   NumberedMovie movie({.count = 30, .codec = "rle "_cc, .keyEvery = 10});
//   movie.DrawInto(world.port);
//   movie.ShowFrame(17);
//   CHECK(FrameNumberIn(world) == 17);
//
// The upper half of a frame is a row of black and white cells: a white one, a black one, and the number in binary. It
// survives scaling and lossy codecs, and a frame that is decoded onto the wrong one shows the wrong number. The lower
// half is of one colour. Frames are numbered from 0.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "core/handles.h"
#include "hvml/color.h"
#include "hvml/compression_sequences.h"
#include "hvml/data_handlers.h"
#include "hvml/media_handlers.h"
#include "hvml/movie_editing.h"
#include "hvml/movie_files.h"
#include "hvml/movie_layout.h"
#include "hvml/movie_loading.h"
#include "hvml/movie_playback.h"
#include "hvml/offscreen.h"
#include "hvml/sequences.h"
#include "hvml/shapes.h"
#include "support/byte_order.h"
#include "support/geometry.h"

namespace hvml {

inline constexpr TimeValue kFrameDuration = kDefaultMovieTimeScale / 30;
inline constexpr Rect kNumberedBox = RectOfSize(64, 16);
inline constexpr int kNumberCells = 16;
inline constexpr int kNoFrame = -1;

struct NumberedFrames {
  int count = 30;
  int first = 0;  ///< The number of the first.
  FourCc codec = kRawCodecType;
  int keyEvery = 1;  ///< More than 1 needs a codec with inter frames.
  int16_t depth = 32;
  Rect box = kNumberedBox;
  uint32_t color = 0xFF0000;  ///< Of the lower half.
};

/// Stops the program when the making of a fixture fails.
inline void Must(Error error, int line = __builtin_LINE(), const char* file = __builtin_FILE()) {
  if (!Failed(error)) return;
  std::fprintf(stderr, "%s:%d: error %d\n", file, line, static_cast<int>(error));
  std::_Exit(1);
}

/// The number of the frame that fills `box` in anything that has `Rgb(x, y)`: a TestWorld or a Snapshot.
int FrameNumberIn(const auto& picture, const Rect& box = kNumberedBox) {
  int cells = 0;
  for (int cell = 0; cell < kNumberCells; ++cell) {
    const int x = box.left + (2 * cell + 1) * box.Width() / (2 * kNumberCells);
    cells = cells << 1 | (picture.Rgb(x, box.top + box.Height() / 4) >> 15 & 1);
  }
  constexpr int kNumberBits = kNumberCells - 2;
  return cells >> kNumberBits == 0b10 ? cells & ((1 << kNumberBits) - 1) : kNoFrame;
}

/// Draws into the current port.
inline void DrawNumberedFrame(const NumberedFrames& frames, int number) {
  const auto channel = [&](int shift) { return static_cast<uint16_t>((frames.color >> shift & 0xFF) * 0x101); };
  const RgbColor color = {channel(16), channel(8), channel(0)};
  SetForeRgb(&color);
  PaintRectShape(&frames.box);

  const int cells = 1 << (kNumberCells - 1) | number;
  const int width = frames.box.Width() / kNumberCells;
  for (int cell = 0; cell < kNumberCells; ++cell) {
    const Rect rect = RectOf(0, cell * width, frames.box.Height() / 2, (cell + 1) * width);
    SetForeRgb(cells >> (kNumberCells - 1 - cell) & 1 ? &kWhiteRgb : &kBlackRgb);
    PaintRectShape(&rect);
  }
  SetForeRgb(&kBlackRgb);
}

/// Adds the frames to a media, and to the end of its track.
inline void AppendNumberedFrames(Track track, const NumberedFrames& frames) {
  ColorDrawingPort* previous = nullptr;
  GetCurrentWorld(&previous, nullptr);
  OffscreenWorld world = nullptr;
  Must(MakeOffscreenWorld(&world, PixelFormat::kArgb, &frames.box, nullptr, nullptr, 0));
  SetCurrentWorld(world, nullptr);

  const PixelMapHandle pixels = world->pixelMap;
  const OwnedHandleTo<ImageDescription> description(AllocateRecordHandle<ImageDescription>());
  SequenceId sequence = nullptr;
  Must(OpenCompressionSequence(&sequence, pixels, nullptr, nullptr, nullptr, frames.depth, frames.codec, kFirstCodec,
                               kQualityLossless, frames.keyEvery > 1 ? kQualityLossless : 0, frames.keyEvery, nullptr,
                               0, description.Get()));
  int32_t size = 0;
  Must(QueryMaxCompressedSize(pixels, nullptr, frames.depth, kQualityLossless, frames.codec, kFirstCodec, &size));
  const OwnedHandle data(AllocateHandle(size));

  const Media media = GetTrackMedia(track);
  const TimeValue start = GetMediaDuration(media);
  Must(BeginMediaEditing(media));
  for (int i = 0; i < frames.count; ++i) {
    DrawNumberedFrame(frames, frames.first + i);
    uint8_t similarity = 0;
    Must(CompressNextFrame(sequence, pixels, nullptr, kCallerKeepsPreviousSource | kCallerKeysByInterval,
                           data.Get().Data(), &size, &similarity, nullptr));
    Must(AddMediaSample(media, data.Get(), 0, size, kFrameDuration, description.Get(), 1,
                        similarity == 0 ? 0 : kSampleNotSync, nullptr));
  }
  Must(EndMediaEditing(media));
  Must(InsertMediaIntoTrack(track, kNoTime, start, frames.count * kFrameDuration, kFixedOne));

  CloseSequence(sequence);
  SetCurrentWorld(previous, nullptr);
  DestroyOffscreenWorld(world);
}

/// The media handler of the track's media.
inline ComponentInstance HandlerOf(Track track) { return GetMediaHandler(GetTrackMedia(track)); }

/// Where a new track's data goes: the movie's file if it has one, and otherwise memory.
struct TrackDataReference {
  OwnedHandle reference;
  FourCc type = 0;
};

inline TrackDataReference DataReferenceFor(Movie movie) {
  TrackDataReference found;
  GetMovieDefaultDataRef(movie, found.reference.Out(), &found.type);
  if (!found.reference) {
    found.reference.Reset(AllocateClearedHandle(sizeof(Handle)));
    found.type = kHandleDataReference;
  }
  return found;
}

/// The data goes to the movie's file if it has one, and otherwise stays in memory.
inline Track AddNumberedTrack(Movie movie, const NumberedFrames& frames) {
  const TrackDataReference where = DataReferenceFor(movie);
  const Track track = NewMovieTrackSized(movie, frames.box.Width() * kFixedOne, frames.box.Height() * kFixedOne, 0);
  NewTrackMediaChecked(track, kVideoMediaType, kDefaultMovieTimeScale, where.reference.Get(), where.type);
  Must(GetAndClearMediaError());
  AppendNumberedFrames(track, frames);
  return track;
}

/// Completes a movie made by CreateMovieFile, whose media went into the file's data atom, and closes both.
inline void FinishMovieFile(FileRefNum file, Movie movie) {
  int32_t dataAtomSize = 0;
  Must(GetOpenMovieFileSize(file, &dataAtomSize));
  dataAtomSize = ByteSwapped(dataAtomSize);
  Must(WriteOpenMovieFile(file, sizeof dataAtomSize, &dataAtomSize, 0, nullptr));
  int16_t place = kMovieInDataFork;
  Must(AddMovieResource(movie, file, &place, nullptr));
  DisposeMovie(movie);
  Must(CloseMovieFile(file));
}

/// Writes a movie with a track for each of `tracks`, complete in one file.
inline void WriteNumberedMovie(const FileSpec& spec, std::initializer_list<NumberedFrames> tracks) {
  FileRefNum file = 0;
  Movie movie = nullptr;
  Must(CreateMovieFile(&spec, 0, 0, kCreateDeletingExisting | kCreateWithoutResourceFork, &file, &movie));
  for (const NumberedFrames& frames : tracks) AddNumberedTrack(movie, frames);
  FinishMovieFile(file, movie);
}

/// An active movie for the length of a scope, which passes for a Movie. Declare it after what it draws into.
class NumberedMovie : Pinned {
 public:
  explicit NumberedMovie(const NumberedFrames& frames = {}) : movie_(NewEmptyMovie(kNewMovieActive)) {
    AddNumberedTrack(movie_, frames);
  }

  explicit NumberedMovie(const FileSpec& file) { Must(NewMovieFromDataFork(&movie_, &file, kNewMovieActive, nullptr)); }
  /// Takes over a movie that was made otherwise.
  explicit NumberedMovie(Movie movie) : movie_(movie) {}

  ~NumberedMovie() { DisposeMovie(movie_); }

  operator Movie() const { return movie_; }
  Track TrackAt(int index = 1) const { return GetMovieIndexedTrack(movie_, index); }
  Media MediaAt(int index = 1) const { return GetTrackMedia(TrackAt(index)); }
  ComponentInstance HandlerAt(int index = 1) const { return GetMediaHandler(MediaAt(index)); }

  void DrawInto(ColorDrawingPort* port) const { SetMovieDestination(movie_, port, nullptr); }
  void Serve() const { MovieServiceTask(movie_, 0); }

  /// Jumps to the time at which an unedited movie shows this frame, and serves the movie.
  void ShowFrame(int number) const {
    SetMovieTimeValue(movie_, number * kFrameDuration);
    Serve();
  }

  void Loop() const {
    SetTimeBaseFlags(AttachMovieTimeCallbacks(movie_), kTimeBaseLoops);
    SetMovieMediaFlags(movie_, kPlayHintLooping, kPlayHintLooping);
  }

 private:
  Movie movie_ = nullptr;
};

}  // namespace hvml
