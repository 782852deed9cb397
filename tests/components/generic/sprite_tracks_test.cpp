/*
 * Builds sprite tracks from small hand-made samples, shows them at chosen times and compares a few
 * pixels with the colours that the samples call for. Story supplies a run of four samples and
 * Glance reads four telling points; the Studio fixture holds the movie and the screen that these
 * helpers work on. The tests of damaged samples take the error from Serve instead, then go back to
 * time 0 to see that an intact sample still draws.
 */
#include "components/generic/fixture.h"
#include "hvml/movie_pictures.h"
#include "hvml/pictures.h"

namespace hvml {
namespace {

StoredSample Override(std::initializer_list<Bytes> sprites) { return {ContainerOf(sprites), 100, false}; }

// A key frame, two overrides and a second key frame. The second override says nothing of the place
// that the first one gave sprite 7, so the picture at 200 tells whether changes add up from sample
// to sample.
std::vector<StoredSample> Story() {
  return {{KeyFrameBytes()},
          Override({SpriteAtom(7, {Place(30, 0)})}),
          Override({SpriteAtom(7, {Shows(2)}), SpriteAtom(9, {Visible(false)})}),
          {KeyFrameBytes(kBackgroundSpriteLayer)}};
}

/// The colours at the corner, below it where only the red image reaches, at (30, 0) and at (0, 20).
std::array<uint32_t, 4> Glance(const TestWorld& screen) {
  return {screen.Rgb(1, 1), screen.Rgb(1, 6), screen.Rgb(31, 1), screen.Rgb(1, 21)};
}

constexpr std::array<uint32_t, 4> kAtKeyFrame = {kRed, kRed, kBlue, kGreen};

TEST_CASE_FIXTURE(Studio, "a sprite track plays forwards and backwards") {
  // One entry for each hundred units from 0 to 400, where the samples end. At 200 the override is
  // applied to the key frame alone: sprite 7 is back at the corner with the green image, and
  // hiding sprite 9 leaves blue at (1, 21).
  std::array<uint32_t, 4> expected[] = {
      kAtKeyFrame, {kBlue, kBlue, kRed, kGreen}, {kGreen, kBlue, kBlue, kBlue}, kAtKeyFrame, kAtKeyFrame};
  SUBCASE("with overrides") { AddSpriteTrack(Story()); }
  SUBCASE("with cumulative samples") {
    AddSpriteTrack(Story(), 4);
    // Here the move made at 100 still holds at 200, so the green is at (31, 1) and the corner is
    // blue.
    expected[2] = {kBlue, kBlue, kGreen, kBlue};
  }
  SUBCASE("with compressed samples") {
    RegisterTestComponent<kReversingCodecRows>(kDataDecompressorType, ReversingCodec::kSubtype);
    std::vector<StoredSample> samples = Story();
    for (StoredSample& sample : samples) sample.data = ReversingCodec::Reversed(sample.data);
    AddSpriteTrack(samples, 2, ReversingCodec::kSubtype);
  }
  // The steps from 4 back to 2 and from 0 straight to 2 cannot build on what was shown last. The
  // track has to start again from the key frame and, with cumulative samples, go through sample 1
  // as well.
  for (const int sample : {0, 1, 2, 3, 4, 2, 1, 0, 2}) {
    CAPTURE(sample);
    Show(sample * 100);
    CHECK(Glance(screen) == expected[sample]);
  }
}

/// What a host does to have a time drawn, as docs/hosts.md shows it: serve the movie until no draw is pending. False
/// when that takes more turns than any draw of these tracks should.
bool DrawsAt(Movie movie, TimeValue time) {
  constexpr int kMostTurns = 100;
  SetMovieTimeValue(movie, time);
  Flag pending = true;
  for (int turn = 0; turn < kMostTurns; ++turn) {
    // Asked before the first service, so a time with nothing to draw needs no turn. A failed query
    // ends the wait too and also gives true; callers that care look at the media error.
    if (Failed(IsMovieDrawPending(movie, nullptr, 0, &pending)) || !pending) return true;
    MovieServiceTask(movie, 0);
  }
  return false;
}

TEST_CASE_FIXTURE(Studio, "a sprite track that its matrix puts off the plane ends its draw with an error") {
  const Track track = AddSpriteTrack(Story());
  TransformMatrix3x3 matrix = {};
  SUBCASE("all to one point") {}
  SUBCASE("seen from behind") { matrix.m[0][0] = matrix.m[1][1] = kFixedOne, matrix.m[2][2] = -kFractOne; }
  SetTrackMatrix(track, &matrix);
  screen.Fill(kWhite);
  // The second 100 shows that drawing the same time again reports the error again. Clearing the
  // media error on each turn keeps an older one from passing for it.
  for (const TimeValue time : {0, 100, 100}) {
    CAPTURE(time);
    GetAndClearMediaError();
    CHECK(DrawsAt(movie, time));
    CHECK(GetAndClearMediaError() == Error::kCodecCannotDo);
    CHECK(GetTrackStatus(track) == Widen(Error::kCodecCannotDo));
  }
  // Still the white of the Fill above: a draw that ends in this error leaves the corner unpainted,
  // background included.
  CHECK(screen.Rgb(1, 1) == kWhite);

  SetTrackMatrix(track, &kIdentityMatrix);
  CHECK(DrawsAt(movie, 0));
  CHECK(GetTrackStatus(track) == 0);
  CHECK(Glance(screen) == kAtKeyFrame);
}

TEST_CASE_FIXTURE(Studio, "a sprite track follows its matrix, and draws into pictures") {
  const Track track = AddSpriteTrack(Story());
  Show(0);
  // Taken for time 100 while the screen shows 0, so the colours below can only come from the time
  // asked for.
  const OwnedHandleTo<PictureRecord> picture(GetMoviePicture(movie, 100));
  REQUIRE(picture);
  TestWorld paper(PixelFormat::kBgra, 64, 32);
  // PlayPicture is given no world, so the paper has to be the current one.
  paper.MakeCurrent();
  PlayPicture(picture.Get(), &paper.Bounds());
  CHECK(Glance(paper) == std::array{kBlue, kBlue, kRed, kGreen});

  TransformMatrix3x3 matrix = kIdentityMatrix;
  ComposeScaling(&matrix, 2 * kFixedOne, 2 * kFixedOne, 0, 0);
  SetTrackMatrix(track, &matrix);
  for (const uint8_t mapsEachSprite : {0, 1}) {
    Must(SetMediaPropertyAtoms(GetTrackMedia(track), HandleOf(ContainerOf({Leaf(104, {mapsEachSprite})})).Get()));
    // White is neither of the colours looked for, so both points must be painted anew for each
    // value of the property.
    screen.Fill(kWhite);
    Show(0);
    // At double size, 15 and 17 across come from 7.5 and 8.5 of the unscaled picture. The edge
    // between them must land at 16 whichever value atom 104 has.
    CHECK(screen.Rgb(15, 15) == kRed);
    CHECK(screen.Rgb(17, 15) == 0);
  }
}

TEST_CASE_FIXTURE(Studio, "a host finds and changes the sprites of a track") {
  using namespace sprite_media;
  const ComponentInstance handler = HandlerOf(AddSpriteTrack(Story()));
  Show(0);
  int16_t number = 0;
  CHECK((Must(CountSprites(handler, &number)), number) == 2);
  CHECK((Must(SpriteAtPoint(handler, kSpriteHitBounds, PointAt(10, 21), &number)), number) == 9);
  // The number still holds 9 from the call before, so the 0 for "no sprite here" has to be written
  // by this one.
  CHECK((Must(SpriteAtPoint(handler, kSpriteHitBounds, PointAt(10, 10), &number)), number) == 0);

  OwnedHandle link;
  Must(media_handler::GetLinkAt(handler, PointAt(10, 21), link.Out()));
  CHECK(AsText(BytesOf(link.Get())) == "x");
  // A point without a link is no error, and the link found before must not be left in place.
  Must(media_handler::GetLinkAt(handler, PointAt(1, 1), link.Out()));
  CHECK(!link);

  const OwnedHandleTo<ImageDescription> description(AllocateRecordHandle<ImageDescription>());
  Must(GetImageDescription(handler, 2, description.Get()));
  CHECK((*description.Get())->width == 16);
  // The key frame has two images, counted from 1, so 3 is refused here and as a property value
  // alike.
  CHECK(GetImageDescription(handler, 3, description.Get()) == Error::kBadSpriteImageIndex);
  CHECK(SetSpriteProperty(handler, 7, kSpriteImageIndex, SpriteValue(3)) == Error::kBadSpriteImageIndex);
  CHECK(SetSpriteProperty(handler, 8, kSpriteVisible, nullptr) == Error::kNoSuchSprite);

  Must(SetSpriteProperty(handler, 9, kSpriteImageIndex, SpriteValue(1)));
  // The sample at 100 changes sprite 7 alone, so the host's change to sprite 9 must outlast it.
  // Sprite 9 stands at (0, 20), and 6 rows down only the red image reaches.
  Show(100);
  CHECK(screen.Rgb(1, 26) == kRed);
}

TEST_CASE_FIXTURE(Studio, "a video track stands in for an image while it lasts") {
  const Track sprites = AddSpriteTrack({{KeyFrameBytes(), 600}});
  Feed(AddNumberedTrack(movie, {.count = 5}), sprites, {InputAtom(1, InputType::kImage, kInputImageAtom, 1)});
  for (const int frame : {0, 3, 1}) {
    Show(frame * kFrameDuration);
    CHECK(FrameNumberIn(screen) == frame);
  }
  // The five frames are over while the sprite sample lasts until 600, so the stored image has to
  // come back.
  Show(300);
  CHECK(Glance(screen) == kAtKeyFrame);
}

TEST_CASE_FIXTURE(Studio, "damaged sprite samples answer an error or draw nothing, and the track recovers") {
  Bytes cut = KeyFrameBytes();
  cut.pop_back();
  const Bytes shortImage = Parent("imct"_cc, 1, {Parent("imag"_cc, 1, {Leaf("imda"_cc, Words({4000}))})});
  // The container itself is intact, which is why time 300 gives no error. What it holds cannot be
  // used: a matrix of 35 bytes where nine numbers take 36, and an image index of -3. Both sprites
  // are left out and the blue background is drawn.
  const Bytes unusable = ContainerOf({SpriteAtom(1, {Visible(true), Shows(1), Leaf(kSpriteMatrix, Bytes(35))}),
                                      SpriteAtom(2, {Visible(true), Shows(-3)}), Parent("dflt"_cc, 1, {shortImage})});
  const Track track = AddSpriteTrack({{KeyFrameBytes()}, {cut}, {Bytes(31)}, {unusable}});
  Show(0);
  CHECK(Serve(track, 100) == Error::kBadParameter);
  CHECK(Serve(track, 200) == Error::kBadParameter);
  CHECK(Serve(track, 300) == Error::kNone);
  CHECK(Glance(screen) == std::array{kBlue, kBlue, kBlue, kBlue});
  Show(0);
  CHECK(Glance(screen) == kAtKeyFrame);
}

TEST_CASE_FIXTURE(Studio, "damaged compressed sprite samples answer an error, and the track recovers") {
  RegisterTestComponent<kReversingCodecRows>(kDataDecompressorType, ReversingCodec::kSubtype);
  // Sizes that 8 bytes cannot unpack to, by far: one that memory could not hold, and one that it could.
  const Bytes tooBig = Joined({Words({0x7FFFFFF0}), Bytes(8)});
  const Bytes tooBigForItsData = Joined({Words({8 << 20}), Bytes(8)});
  // Three bytes are too few for the size in front of the data, and 31 unpacked bytes make no
  // container: both give kBadParameter. A size out of all proportion to the data gives
  // kInvalidMovieData.
  const Track track = AddSpriteTrack({{ReversingCodec::Reversed(KeyFrameBytes())},
                                      {Bytes(3)},
                                      {tooBig},
                                      {ReversingCodec::Reversed(Bytes(31))},
                                      {tooBigForItsData}},
                                     2, ReversingCodec::kSubtype);
  Show(0);
  CHECK(Glance(screen) == kAtKeyFrame);
  CHECK(Serve(track, 100) == Error::kBadParameter);
  CHECK(Serve(track, 200) == Error::kInvalidMovieData);
  CHECK(Serve(track, 300) == Error::kBadParameter);
  CHECK(Serve(track, 400) == Error::kInvalidMovieData);
  Show(0);
  CHECK(Glance(screen) == kAtKeyFrame);
}

}  // namespace
}  // namespace hvml
