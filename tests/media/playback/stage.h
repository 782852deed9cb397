// A movie on a clock of the test's, whose tracks paint plain colours onto a strip of pixels.
#pragma once

#include <cctype>
#include <string>

#include "harness/movies.h"
#include "harness/worlds.h"
#include "hvml/media_handlers.h"
#include "hvml/movie_playback.h"
#include "hvml/shapes.h"
#include "media/edits/track_edits.h"
#include "support/matrix.h"

namespace hvml {

inline constexpr FourCc kPainterType = "pntr"_cc;
inline constexpr Fixed k1 = kFixedOne;
inline constexpr TimeValue kFrame = 100;
inline constexpr int kFrameCount = 10;
inline constexpr TimeValue kWhole = kFrame * kFrameCount;

/// A media handler that fills its clip whenever its frame changes: with its letter as the blue level and the frame's
/// number as the green one. One that is not opaque inverts what lies behind, so that drawing twice shows.
struct Painter : DerivedStorage {
  // Frames count from 0, so this never equals one, and the next `Service` within an edit draws.
  static constexpr int kNoFrame = -1;

  char letter = 'a';
  bool opaque = true;
  bool still = false;  ///< It has only one frame.
  // `Service` returns this before it paints, `Record` after it has painted.
  Error failure = Error::kNone;
  Error prerollFailure = Error::kNone;  ///< What it answers when told where and how fast it is to play.
  Fixed estimate = 0;
  ComponentInstance clock = ComponentId::kNone;
  std::optional<TransformMatrix3x3> extraMatrix;
  TimeValue shrinksAt = kNoTime;  ///< From then on its shape is one pixel.

  // Set by the Stage once the media exists; `Service` and `NextBoundsChange` rely on it.
  Track track = nullptr;
  OwnedRegion clip;
  int shownFrame = kNoFrame;
  int draws = 0;
  TimeValue servedAt = kNoTime;
  uint32_t servedFlags = 0;
  ColorDrawingPort* world = nullptr;
  std::string log;

  // Opens a standard media handler as the delegate behind the painter's own storage.
  static Error Open(ComponentInstance self) {
    return NewStorage<Painter>(self)->OpenDelegate(kMediaHandlerType, kStandardMediaType);
  }

  std::string TakeLog() { return std::exchange(log, {}); }

  // Appends one entry, the letter and then the numbers: `Note<'P'>(0, 5)` adds "P 0 5;", and
  // without numbers `Note<'F'>()` adds "F;".
  template <char kLetter, typename... Numbers>
  Error Note(Numbers... numbers) {
    log += kLetter;
    ((log += " " + std::to_string(numbers)), ...);
    log += ";";
    return Error::kNone;
  }

  void Paint(int frame) {
    const TestRegion everywhere({kWideOpenRect});
    const RegionHandle area = clip ? clip.Get() : everywhere;
    if (!opaque) return InvertRegionShape(area);
    // Multiplying by 0x101 puts the value in both bytes of a 16-bit component, so it comes back
    // unchanged from an 8-bit pixel: 'a' is 0x61, then 0x6161, then 0x61.
    const RgbColor color = {0, static_cast<uint16_t>(frame * 0x101), static_cast<uint16_t>(letter * 0x101)};
    SetForeRgb(&color);
    PaintRegionShape(area);
  }

  Error Service(uint32_t flags, uint32_t* answers, int32_t time, const TimeRecord*) {
    servedAt = time;
    servedFlags = flags;
    // An edit's end is not part of it, so at the end the instant before is looked up: 1000 becomes
    // 999, which is frame 9.
    const TimeValue mediaTime = TrackTimeToMediaTime.KeepingError(flags & kServiceAtEnd ? time - 1 : time, track);
    const int frame = still ? 0 : mediaTime / kFrame;
    // In a gap there is nothing to draw, and `failure` is then kNone unless a test has set it.
    if (Failed(failure) || mediaTime == kNoTime) return failure;
    if (frame == shownFrame && !(flags & kServiceMustDraw)) return Error::kNone;

    *answers = flags & kServiceQueryOnly ? kServiceWouldDraw : kServiceDrew;
    // A query leaves `shownFrame` as it was, so the real call after it still draws.
    if (flags & kServiceQueryOnly) return Error::kNone;
    Paint(shownFrame = frame);
    ++draws;
    return Error::kNone;
  }

  Error Preroll(int32_t time, Fixed rate) {
    Note<'P'>(time, rate);
    return prerollFailure;
  }

  // Paints for a picture from a media time, and leaves `shownFrame` and `draws` alone, so that the
  // state of the screen is not disturbed.
  Error Record(uint32_t, int32_t mediaTime, const TimeRecord*) {
    Paint(mediaTime / kFrame);
    return failure;
  }

  Error Invalidate(RegionHandle) {
    shownFrame = kNoFrame;
    return Error::kNone;
  }

  Error SetClip(RegionHandle region, Flag* kept) {
    // The comparison needs the old clip, so it comes before the reset. The painter then owns the
    // new region and says so through `kept`.
    if (!region || !clip || !RegionsEqual(region, clip.Get())) shownFrame = kNoFrame;
    clip.Reset(region);
    *kept = true;
    return Error::kNone;
  }

  Error SetWorld(ColorDrawingPort* port, DeviceHandle) {
    world = port;
    return Invalidate(nullptr);
  }

  // Announces the shrinking until both the last service and the movie's time have reached it, then
  // answers that no change is to come.
  Error NextBoundsChange(int32_t* time) {
    *time =
        servedAt < shrinksAt && GetMovieTime.KeepingError((*track)->movie, nullptr) < shrinksAt ? shrinksAt : kNoTime;
    return Error::kNone;
  }

  // Before `shrinksAt` the region is left as the caller passed it.
  Error Shape(RegionHandle region, int32_t mediaTime) {
    if (shrinksAt != kNoTime && mediaTime >= shrinksAt) SetRegionToCoords(region, 0, 0, 1, 1);
    return Error::kNone;
  }

  Error Transformation(int32_t* seed, TransformMatrix3x3* matrix) {
    if (!extraMatrix) return Error::kFailed;
    *seed = 1;
    *matrix = *extraMatrix;
    return Error::kNone;
  }

  // Answers a query straight from the field named in the template, so a test sets the answer by
  // assigning to the field.
  template <typename T, auto kField>
  Error Tell(T* value) {
    *value = static_cast<T>(this->*kField);
    return Error::kNone;
  }
};

// Ties the calls of a media handler to the painter's methods. The letters given to `Note` here are
// the ones that tests look for in `log`.
inline constexpr ComponentRow<Painter> kPainterRows[] = {
    Serves<ComponentOpen, Painter::Open>,
    Serves<ComponentClose, CloseStorage<Painter>>,
    Serves<media_handler::ServiceAtTime, &Painter::Service>,
    Serves<media_handler::PrepareForTime, &Painter::Record>,
    Serves<media_handler::InvalidateArea, &Painter::Invalidate>,
    Serves<media_handler::SetClip, &Painter::SetClip>,
    Serves<media_handler::SetDrawingTarget, &Painter::SetWorld>,
    Serves<media_handler::NextBoundsChange, &Painter::NextBoundsChange>,
    Serves<media_handler::GetSourceRegion, &Painter::Shape>,
    Serves<media_handler::GetTransformation, &Painter::Transformation>,
    Serves<media_handler::IsOpaque, &Painter::Tell<Flag, &Painter::opaque>>,
    Serves<media_handler::GetStatus, &Painter::Tell<int32_t, &Painter::failure>>,
    Serves<media_handler::GetRateEstimate, &Painter::Tell<Fixed, &Painter::estimate>>,
    Serves<media_handler::GetSoundClock, &Painter::Tell<ComponentInstance, &Painter::clock>>,
    Serves<media_handler::SetActive, &Painter::Note<'A', bool>>,
    Serves<media_handler::SetRate, &Painter::Note<'R', Fixed>>,
    Serves<media_handler::SetVolume, &Painter::Note<'V', int16_t>>,
    Serves<media_handler::SetPlaybackTime, &Painter::Preroll>,
    Serves<media_handler::FlushPlayback, &Painter::Note<'F'>>,
    Serves<media_handler::ResetPlayback, &Painter::Note<'J'>>,
    Serves<media_handler::PrepareForMovie, &Painter::Note<'S', int32_t, int32_t>>,
};

// The cast is unchecked, so the track's media must have a painter as its handler.
inline Painter& PainterOf(Track track) {
  return *static_cast<Painter*>(InstanceStorageGet(GetTrackMediaHandler(track)));
}

/// A painter's letter, as a capital where it is inverted; '.' for white and '#' for black.
inline char Glyph(uint32_t rgb) {
  if (rgb == kRgbBits || rgb == 0) return rgb ? '.' : '#';
  // Plain paint has no red, so red means an inverted pixel: 0x000061 becomes 0xFFFF9E, whose
  // complement gives 'a' again, shown as 'A'.
  return static_cast<char>(rgb >> 16 ? std::toupper(~rgb & 0xFF) : rgb & 0xFF);
}

/// The first row of a world, or of anything else that has an Rgb.
inline std::string Strip(const auto& pixels, int width = 12) {
  std::string text;
  for (int h = 0; h < width; ++h) text += Glyph(pixels.Rgb(h, 0));
  return text;
}

// Reads the green level, so it holds for opaque painters alone: white gives 255, and an inverted
// frame 2 gives 253.
inline int FrameAt(const TestWorld& world, int h) { return world.Rgb(h, 0) >> 8 & 0xFF; }

inline constexpr Rect Columns(int left, int right) { return RectOf(0, left, 2, right); }

/// The bounds of a region that a call has made, which is released.
inline Rect Spent(RegionHandle region) {
  REQUIRE(region);
  const OwnedRegion owner(region);
  return (*region)->bounds;
}

// The fixture that the tests build on. Its members are initialised in the order in which they are
// declared, so the clock, the painter component and the world exist before the constructor makes a
// movie that needs them.
struct Stage : MoviesStarted {
  using Edits = std::vector<media::EditListEntry>;

  Stage() {
    world.Fill(kRgbBits);
    // The world is made current before the movie is made, because a new movie draws into the
    // current port.
    world.MakeCurrent();
    movie = NewMovie();
  }

  Movie NewMovie() const {
    const Movie made = NewEmptyMovie(kNewMovieActive);
    // On this clock the movie's time moves just when `After` advances it, so results do not depend
    // on how fast a test runs.
    REQUIRE(SetMovieMasterClock(made, clock, nullptr) == Error::kNone);
    return made;
  }

  /// In front of the tracks so far, and two pixels high. Its media has no samples yet.
  Track AddEmptyTrack(char letter, int left, int right, TimeScale scale = kDefaultMovieTimeScale) const {
    const Track track = NewMovieTrackSized(movie, (right - left) * k1, 2 * k1, kFullVolume);
    math::ComposeTranslation(*GetTrackMatrixAddress(track), left * k1, 0);
    // The data reference holds a null handle, since painters never read sample data. It is
    // released on return.
    const OwnedHandle reference(AllocateClearedHandle(sizeof(Handle)));
    const Media media = NewTrackMedia(track, kPainterType, reference.Get(), "hndl"_cc, nullptr, nullptr);
    REQUIRE(media);
    (*media)->header.timeScale = scale;
    PainterOf(track).track = track;
    PainterOf(track).letter = letter;
    RetargetMediaDrawing(media, movie);
    AttachMovieTimeCallbacks(movie);
    return track;
  }

  /// Every fourth frame is a sync sample.
  Track AddTrack(char letter, int left, int right, const Edits& edits = {{kWhole, 0, k1}}) const {
    const Track track = AddEmptyTrack(letter, left, right);
    for (int frame = 0; frame < kFrameCount; ++frame) AddSample(track, kFrame, frame % 4 == 0);
    GiveEdits(track, edits);
    // Drops what setting up the track has logged, so that a test sees its own calls alone.
    PainterOf(track).log.clear();
    return track;
  }

  Track AddSeeThroughTrack(int left, int right, const Edits& edits = {{kWhole, 0, k1}}) const {
    const Track track = AddTrack('-', left, right, edits);
    PainterOf(track).opaque = false;
    return track;
  }

  static void AddSample(Track track, TimeValue duration, bool sync = true, FourCc format = "flat"_cc) {
    const OwnedHandleTo<SampleDescriptionHeader> description(AllocateRecordHandle<SampleDescriptionHeader>());
    **description.Get() = {sizeof(SampleDescriptionHeader), format};
    const Media media = GetTrackMedia(track);
    // The number of samples so far serves as the offset, so each sample has a byte of its own.
    // Sync is the default, and the flag marks the exceptions.
    REQUIRE(AddMediaSampleReference(media, CountMediaSamples(media), 1, duration, description.Get(), 1,
                                    sync ? 0 : kSampleNotSync, nullptr) == Error::kNone);
  }

  static void GiveEdits(Track track, const Edits& edits) {
    (*track)->edits.Assign(edits);
    (*track)->header.duration = (*track)->edits.Duration();
    // The list was written directly into the track, so the duration is worked out anew and the
    // change announced over the whole of it.
    media::NoteTrackEdited(track, 0, (*track)->header.duration);
  }

  /// What the world shows once the clock has run on and the movie has had its turn.
  std::string After(TimeValue ticks = 0) const {
    // The movie is serviced once after the whole leap, so it gets no turn at the times in between.
    ManualClock::now += ticks;
    MovieServiceTask(movie, 0);
    return Strip(world);
  }

  Component clock = ManualClock::Register();
  Component painter = RegisterTestComponent<kPainterRows>(kMediaHandlerType, kPainterType);
  TestWorld world{PixelFormat::kArgb, 12, 4};
  Movie movie = nullptr;
};

inline constexpr media::EditListEntry Gap(TimeValue duration) { return media::EditListEntry::Empty(duration); }

}  // namespace hvml
