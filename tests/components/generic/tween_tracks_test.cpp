/*
 * Plays tween tracks whose values are fed into other tracks, and checks the outcome there: pixels
 * for a sprite and a video track, the noted volume for a Painter track. Feed ties a tween to its
 * receiver, so the tracks on both sides must exist before it is called. The second test reads the
 * errors that damaged samples give when served.
 */
#include "components/generic/fixture.h"

namespace hvml {
namespace {

// Moves from (0, v) to (40, v) over the sample, so a quarter of the way through it stands at (10,
// v).
Bytes Slide(int32_t id, int v) { return TweenAtom(id, 7, Joined({StoredTranslation(0, v), StoredTranslation(40, v)})); }

TEST_CASE_FIXTURE(Studio, "a tween track moves a sprite and a video track and fades a volume, alike each time") {
  Painter::Register();
  const Track heard = AddTrack(Painter::kType, {{{0}, 600}});
  // The second key frame begins at 200, in the middle of the tween, and must not put sprite 7 back
  // at its stored place.
  const Track sprites = AddSpriteTrack({{KeyFrameBytes(), 200}, {KeyFrameBytes(), 400}});
  const Track video = AddNumberedTrack(movie, {.box = RectOfSize(16, 8), .color = kWhite});
  SetTrackLayer(sprites, -1);
  // The lower number is in front. Behind the sprite track, the white video would be hidden by the
  // blue background.
  SetTrackLayer(video, -2);

  const Bytes sample = ContainerOf({Slide(1, 0), Slide(2, 10), TweenAtom(3, 1, Shorts({256, 0}))});
  RegisterTestComponent<kReversingCodecRows>(kDataDecompressorType, ReversingCodec::kSubtype);
  const Track tweens = AddTrack(kTweenMediaType, {{ReversingCodec::Reversed(sample), 400}}, ReversingCodec::kSubtype);
  Feed(tweens, sprites, {InputAtom(-4, InputType::kSpriteMatrix, kInputSpriteAtom, 7)});
  // The last argument picks the tween, here 2 and below 3. The sprite's input names none and gets
  // tween 1.
  Feed(tweens, video, {InputAtom(1, InputType::kMatrix, "none"_cc, 0, 2)});
  Feed(tweens, heard, {InputAtom(1, InputType::kVolume, "none"_cc, 0, 3)});

  // The second pass jumps back from 500 to 100 and must not be affected by what the first one left
  // in the receivers.
  for (int pass = 0; pass < 2; ++pass) {
    for (const int quarter : {1, 2, 3}) {
      CAPTURE(quarter);
      Show(quarter * 100);
      const int left = quarter * 10;
      CHECK(screen.Rgb(left, 1) == kRed);
      CHECK(screen.Rgb(left - 1, 1) == kBlue);
      CHECK(screen.Rgb(left, 16) == kWhite);
      CHECK(screen.Rgb(left - 1, 16) == kBlue);
      CHECK(Painter::notes.volume == 256 - quarter * 64);
    }
    // The tween sample ended at 400, so the inputs no longer count: the video is back at the
    // origin, where its 16 by 8 box covers (12, 6), and the volume is full.
    Show(500);
    CHECK(screen.Rgb(12, 6) == kWhite);
    CHECK(Painter::notes.volume == 256);
  }
}

TEST_CASE_FIXTURE(Studio, "damaged tween samples answer an error, compressed or not") {
  const Bytes sound = ContainerOf({Slide(1, 0)});
  // After the intact sample come one cut by a byte, a slide one byte short of two 36-byte
  // matrices, and a well-formed pair of shorts, which is no matrix for the sprite that it is fed
  // to.
  std::vector<StoredSample> samples = {{sound},
                                       {Bytes(sound.begin(), sound.end() - 1)},
                                       {ContainerOf({TweenAtom(1, 7, Bytes(71))})},
                                       {ContainerOf({TweenAtom(1, 1, Bytes(4))})}};
  Error expected[] = {Error::kBadParameter, Error::kAtomNotFound, Error::kBadParameter};
  FourCc decompressor = 0;
  SUBCASE("stored as they are") {}
  SUBCASE("cut short, too large to unpack, or unpacked to no container") {
    RegisterTestComponent<kReversingCodecRows>(kDataDecompressorType, ReversingCodec::kSubtype);
    decompressor = ReversingCodec::kSubtype;
    samples = {{ReversingCodec::Reversed(sound)},
               {Bytes(3)},
               {Joined({Words({0x7FFFFFF0}), Bytes(8)})},
               {ReversingCodec::Reversed(Bytes(31))}};
    expected[1] = Error::kInvalidMovieData;
  }
  const Track tweens = AddTrack(kTweenMediaType, samples, decompressor);
  Feed(tweens, AddSpriteTrack({{KeyFrameBytes()}}), {InputAtom(1, InputType::kSpriteMatrix, kInputSpriteAtom, 7)});
  Show(0);
  CHECK(Serve(tweens, 100) == expected[0]);
  CHECK(Serve(tweens, 200) == expected[1]);
  CHECK(Serve(tweens, 300) == expected[2]);
  // Back inside the first sample, the errors before it must have left no mark.
  CHECK(Serve(tweens, 50) == Error::kNone);
}

}  // namespace
}  // namespace hvml
