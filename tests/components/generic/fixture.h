// Movies whose tracks are made of hand-built samples.
#pragma once

#include "harness/atom_trees.h"
#include "harness/movies.h"
#include "harness/numbered_movie.h"
#include "harness/worlds.h"
#include "hvml/data_codecs.h"
#include "hvml/derived_media_handlers.h"
#include "hvml/media_handler_types.h"
#include "hvml/sprites.h"
#include "hvml/track_inputs.h"

namespace hvml {

inline constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

inline OwnedHandle HandleOf(const Bytes& bytes) {
  OwnedHandle handle(AllocateHandle(bytes.size()));
  std::ranges::copy(bytes, handle.Get().Data());
  return handle;
}

// An image description followed by raw pixels of four bytes each, so 8 by 8 gives 256 bytes of
// data.
inline Bytes ImageBytes(int width, int height, uint32_t color) {
  Bytes bytes = DescriptionBytes(kRawCodecType, ImageDescriptionFields(width, height, 32, width * height * 4));
  for (int i = 0; i < width * height; ++i) Extend(bytes, Words({color}));
  return bytes;
}

inline Bytes Place(int h, int v) { return Leaf(kSpriteMatrix, StoredTranslation(h, v)); }
// Counts from 1, in the order of the images in the key frame.
inline Bytes Shows(int image) { return Leaf(kSpriteImageIndex, Shorts({image})); }
inline Bytes Visible(bool visible) { return Leaf(kSpriteVisible, Shorts({visible})); }
inline Bytes SpriteAtom(int32_t id, std::initializer_list<Bytes> settings) { return Parent("sprt"_cc, id, settings); }

/// Sprite 7 is red, 8 by 8, at the corner; sprite 9 is green, 16 by 4 with a link, at (0, 20).
inline Bytes KeyFrameBytes(int layerOfSecond = 0) {
  const Bytes images =
      Parent("imct"_cc, 1,
             {Parent("imag"_cc, 1, {Leaf("imda"_cc, ImageBytes(8, 8, kRed))}),
              Parent("imag"_cc, 2, {Leaf("imda"_cc, ImageBytes(16, 4, kGreen)), Leaf("url "_cc, {'x'})})});
  return ContainerOf(
      {SpriteAtom(7, {Visible(true), Shows(1), Place(0, 0)}),
       SpriteAtom(9, {Visible(true), Shows(2), Place(0, 20), Leaf(kSpriteLayer, Shorts({layerOfSecond}))}),
       Parent("dflt"_cc, 1, {images})});
}

// A leaf is written even when the caller has no value to give; it then has the type 'none' and
// holds 0.
inline Bytes InputAtom(int32_t id, InputType type, FourCc leaf = "none"_cc, int32_t value = 0, int32_t tween = 1) {
  return Parent(kInputAtom, id,
                {Leaf(kInputTypeAtom, Words({static_cast<uint32_t>(type)})), Leaf(leaf, Words({value})),
                 Leaf(kInputTweenAtom, Words({tween}))});
}

/// Undoes Reversed.
struct ReversingCodec {
  static constexpr FourCc kSubtype = "back"_cc;

  // Puts the length in front of the reversed bytes: {1, 2, 3} becomes the word 3, then 3, 2, 1.
  static Bytes Reversed(const Bytes& bytes) {
    return Joined({Words({std::ssize(bytes)}), {bytes.rbegin(), bytes.rend()}});
  }

  static Error Decompress(const void* source, int32_t sourceSize, void* destination, int32_t size) {
    // The source is expected without the length word; with it, it would be four bytes longer than
    // the result and be refused.
    if (size != sourceSize) return Error::kBadCodecData;
    std::ranges::reverse_copy(ByteView(static_cast<const uint8_t*>(source), size), static_cast<uint8_t*>(destination));
    return Error::kNone;
  }
};

inline constexpr ComponentRow<ReversingCodec> kReversingCodecRows[] = {
    Answers<ComponentOpen>,
    Answers<ComponentClose>,
    Serves<data_codec::Decompress, ReversingCodec::Decompress>,
};

/// A sample description that holds no more than the media's type and, for media that compress, a decompressor.
inline OwnedHandle PlainSampleDescription(FourCc type, FourCc decompressor = 0) {
  // The header comes first and its size covers the whole record, including the two fields added
  // here.
  struct Description {
    SampleDescriptionHeader header;
    int32_t version;
    FourCc decompressor;
  };
  OwnedHandleTo<Description> description(AllocateRecordHandle<Description>());
  **description.Get() = {{sizeof(Description), type}, 0, decompressor};
  return OwnedHandle(description.Take());
}

/// An active movie that draws into a world of 64 by 32.
struct Studio : MoviesStarted {
  // The library is the base class, so it is started before the members make the world and the
  // movie.
  Studio() { SetMovieDestination(movie, screen.port, nullptr); }
  // Runs before the members are destroyed, so the movie is gone before the world that it draws
  // into.
  ~Studio() { DisposeMovie(movie); }

  // Puts the samples into the media one after another, all with the same description, and only
  // then inserts the media's whole duration into the track at time 0. Until that insertion the
  // track would have nothing to show.
  Track AddTrack(FourCc type, const std::vector<StoredSample>& samples, FourCc decompressor = 0) const {
    const OwnedHandle description = PlainSampleDescription(type, decompressor);
    const Track track = NewMovieTrackSized(movie, 64 * kFixedOne, 32 * kFixedOne, 256);
    // The media's data is kept in memory: the reference is of the handle kind, and its content is
    // a cleared handle.
    const OwnedHandle reference(AllocateClearedHandle(sizeof(Handle)));
    NewTrackMediaChecked(track, type, kDefaultMovieTimeScale, reference.Get(), kHandleDataReference);
    const Media media = GetTrackMedia(track);
    Must(BeginMediaEditing(media));
    for (const StoredSample& sample : samples) {
      // A sample that is not a sync sample builds on those before it, so it must follow its key
      // frame in the list.
      Must(AddMediaSample(media, HandleOf(sample.data).Get(), 0, sample.data.size(), sample.duration, description.Get(),
                          1, sample.sync ? 0 : kSampleNotSync, nullptr));
    }
    Must(EndMediaEditing(media));
    Must(InsertMediaIntoTrack(track, 0, 0, GetMediaDuration(media), kFixedOne));
    return track;
  }

  /// Its background is blue.
  Track AddSpriteTrack(const std::vector<StoredSample>& samples, int format = 2, FourCc decompressor = 0) const {
    const Track track = AddTrack(kSpriteMediaType, samples, decompressor);
    const Bytes properties = ContainerOf({Leaf(101, Shorts({0, 0, 0xFFFF})), Leaf(103, Words({format}))});
    Must(SetMediaPropertyAtoms(GetTrackMedia(track), HandleOf(properties).Get()));
    return track;
  }

  // The map says what the receiver does with an input, and the track reference says where the
  // input comes from; both are needed. An atom's ID is matched with the reference's index, so a
  // first source goes with ID 1.
  static void Feed(Track source, Track receiver, std::initializer_list<Bytes> inputs) {
    Must(SetMediaInputMap(GetTrackMedia(receiver), HandleOf(ContainerOf(inputs)).Get()));
    int32_t index = 0;
    Must(AddTrackReference(receiver, source, kSourceTrackReference, &index));
  }

  // One service call is enough to draw, so a test can look at the pixels, or at a handler's notes,
  // right after this.
  void Show(TimeValue time) const {
    SetMovieTimeValue(movie, time);
    MovieServiceTask(movie, 0);
  }

  /// What a track's handler answers when it is served at a time.
  static Error Serve(Track track, TimeValue time) {
    // Goes to the handler directly and not through the movie, so its error comes back to the test.
    uint32_t answers = 0;
    return media_handler::ServiceAtTime(HandlerOf(track), 0, &answers, time, nullptr);
  }

  TestWorld screen{PixelFormat::kBgra, 64, 32};
  Movie movie = NewEmptyMovie(kNewMovieActive);
};

/// Built on the generic handler: paints the track green, and notes what it is told.
struct Painter : DerivedStorage {
  static constexpr FourCc kType = "pant"_cc;
  // Shared by all instances, because Render and SetVolume are static and have no storage at hand.
  // With several such tracks a field shows the latest call, whichever track it was for.
  static inline struct Notes {
    int renders;
    int16_t volume;
    int16_t balance;
  } notes;

  // Defined after kPainterRows, which in turn needs the complete type.
  static void Register();

  static Error Open(ComponentInstance self) {
    return NewStorage<Painter>(self)->OpenDelegate(kMediaHandlerType, kGenericMediaType);
  }
  Error Initialize(const TrackStateRecord*) const {
    // The second argument is the mask: just this one capability is changed.
    return media_handler::SetCapabilities(delegate, kMediaDraws, kMediaDraws);
  }
  static Error Render(int32_t, uint32_t, uint32_t* answers, const TimeRecord*) {
    constexpr RgbColor kColor = {0, 0xFFFF, 0};
    // Far larger than the tracks here, so the painting stays within a track only if the caller has
    // clipped it.
    constexpr Rect kEverywhere = RectOfSize(1000, 1000);
    SetForeRgb(&kColor);
    PaintRectShape(&kEverywhere);
    // Puts the port's colour back to black, so that later drawing is not tinted green.
    SetForeRgb(&kBlackRgb);
    ++notes.renders;
    *answers = kServiceDrew;
    return Error::kNone;
  }
  // Notes the volume and goes no further, whereas the balance below is also passed on to the
  // generic handler.
  static Error SetVolume(int16_t volume) { return notes.volume = volume, Error::kNone; }
  Error SetBalance(int16_t balance) const { return media_handler::SetBalance(delegate, notes.balance = balance); }
};

inline constexpr ComponentRow<Painter> kPainterRows[] = {
    Serves<ComponentOpen, Painter::Open>,
    Serves<ComponentClose, CloseStorage<Painter>>,
    Serves<media_handler::DerivedInitialize, &Painter::Initialize>,
    Serves<media_handler::DerivedRender, Painter::Render>,
    Serves<media_handler::DerivedSetVolume, Painter::SetVolume>,
    Serves<media_handler::SetBalance, &Painter::SetBalance>,
};

inline void Painter::Register() {
  // The notes outlive a test, so without this the counts of an earlier one would carry over.
  notes = {};
  RegisterTestComponent<kPainterRows>(kMediaHandlerType, kType);
}

}  // namespace hvml
