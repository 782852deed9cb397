/*
 * Checks how sprite worlds draw, redraw and hit test, by reading pixels back from small offscreen
 * worlds. An Image supplies a rectangle of plain colour with its description, and a Scene ties a
 * screen, a layer and perhaps a background world into one sprite world. The tests add sprites,
 * change their properties, let the world idle, and then look at single pixels or at the screen's
 * whole memory. The two randomised tests compare that memory with a reference, a full redraw in
 * one and a newly built world in the other, so that an area wrongly left alone shows up as a
 * difference.
 */
#include <random>

#include "core/handles.h"
#include "harness/movies.h"
#include "harness/worlds.h"
#include "hvml/matrix.h"
#include "hvml/sprites.h"
#include "hvml/track_inputs.h"

namespace hvml {
namespace {

// Channels have 16 bits here and 8 in what Rgb returns, so a spot of the screen that shows no
// sprite reads back as 0x0000FF.
constexpr RgbColor kBlue = {0, 0, 0xFFFF};

// Turns about the origin before it moves, so (h, v) is where the image's own top left corner
// lands. A 20 by 10 image at (40, 30), turned by 90 degrees, covers 30 to 40 across and 30 to 50
// down.
TransformMatrix3x3 At(int h, int v, int degrees = 0) {
  TransformMatrix3x3 matrix = kIdentityMatrix;
  ComposeRotation(&matrix, degrees * kFixedOne, 0, 0);
  ComposeTranslation(&matrix, h * kFixedOne, v * kFixedOne);
  return matrix;
}

struct Image : TestWorld {
  explicit Image(uint32_t color, int width = 20) : TestWorld(PixelFormat::kArgb, width, 10) {
    Fill(color);
    REQUIRE(MakeDescriptionForPixMap(port->pixelMap, description.Out()) == Error::kNone);
  }

  OwnedHandleTo<ImageDescription> description;
};

// The screen and the layer are constructed before the constructor's body and destroyed after the
// destructor's, so the sprite world lives only while both of them exist. A background world
// belongs to the caller and has to be declared before the scene.
struct Scene : Pinned {
  Scene(int width, int height, OffscreenWorld background = nullptr, PixelFormat shownAs = PixelFormat::kBgra)
      : screen(shownAs, width, height), layer(PixelFormat::kBgra, width, height) {
    REQUIRE(SpriteWorldCreate(&world, screen.port, layer.port, &kBlue, background) == Error::kNone);
  }
  ~Scene() { SpriteWorldDispose(world); }

  // The sprite is given the address of the image's first row. The tests declare their images
  // before the scene, so the pixels are still there when the scene goes.
  Sprite Add(const Image& image, const TransformMatrix3x3& matrix, int16_t spriteLayer = 0, bool visible = true) const {
    Sprite sprite = nullptr;
    REQUIRE(SpriteCreate(&sprite, world, image.description.Get(), image.Row(0), &matrix, visible, spriteLayer) ==
            Error::kNone);
    return sprite;
  }

  // Returns the world's answer flags, which are 0 when there was nothing to draw.
  uint32_t Idle(uint32_t flags = 0) const {
    uint32_t answers = 0;
    CHECK(SpriteWorldIdle(world, flags, &answers) == Error::kNone);
    return answers;
  }

  // Gives null when no sprite lies under the point, which is not an error.
  Sprite HitAt(int h, int v, uint32_t flags = kSpriteHitBounds) const {
    Sprite hit = nullptr;
    REQUIRE(SpriteWorldHitTest(world, flags, PointAt(h, v), &hit) == Error::kNone);
    return hit;
  }

  // The row numbered by the bottom edge starts just past the last one, so its address serves as
  // the end of the range.
  std::vector<uint8_t> Picture() const { return {screen.Row(0), screen.Row(screen.Bounds().bottom)}; }

  TestWorld screen;
  TestWorld layer;
  SpriteWorld world = nullptr;
};

TEST_CASE_FIXTURE(MoviesStarted, "in a tall world every idle gives the picture of a full redraw") {
  const Image images[] = {Image(0xFF0000), Image(0x00FF00, 45), Image(0xFFFF00)};
  for (const PixelFormat format : {PixelFormat::kBgra, PixelFormat::kL555}) {
    const Scene scene(90, 700, nullptr, format);
    // Seeded inside the loop, so both formats go through the same sequence of changes.
    std::minstd_rand random(7);
    // Gives -10 to 99 across and 520 to 709 down in a world of 90 by 700, so sprites also hang
    // over the left, right and bottom edges or lie outside altogether. The unsigned subtraction
    // wraps, and the conversion to int makes it negative again.
    const auto anywhere = [&](int degrees) { return At(random() % 110 - 10, 520 + random() % 190, degrees); };
    std::vector<Sprite> sprites;
    for (int i = 0; i < 14; ++i) sprites.push_back(scene.Add(images[i % 3], anywhere(0), i % 4));
    scene.Idle();

    for (int step = 0; step < 30; ++step) {
      CAPTURE(step);
      const Sprite sprite = sprites[random() % sprites.size()];
      // Drawn at every step, even when the step changes something other than the matrix.
      const TransformMatrix3x3 matrix = anywhere(step % 5 == 1 ? random() % 360 : 0);
      switch (step % 5) {
        // Steps 2, 12 and 22 hide the sprite and steps 7, 17 and 27 show it, because the step's
        // parity is the value.
        case 2: SpriteSetProperty(sprite, kSpriteVisible, SpriteValue(step % 2)); break;
        case 3: SpriteSetProperty(sprite, kSpriteLayer, SpriteValue(random() % 5)); break;
        // Happens six times in 30 steps, so 8 of the 14 sprites remain and the modulus above never
        // meets an empty list.
        case 4: SpriteDispose(sprite), std::erase(sprites, sprite); break;
        default: SpriteSetProperty(sprite, kSpriteMatrix, &matrix);
      }
      scene.Idle();
      const std::vector<uint8_t> piecemeal = scene.Picture();
      // With null the whole world counts as changed, so the next idle draws the reference picture
      // from the same sprites.
      SpriteWorldInvalidate(scene.world, nullptr);
      scene.Idle();
      // Comparing inside bool keeps the test framework from having to print two whole pictures
      // when they differ.
      REQUIRE(bool(piecemeal == scene.Picture()));
    }
  }
}

TEST_CASE_FIXTURE(MoviesStarted, "lower layers and newer sprites are drawn and hit in front") {
  const Image red(0xFF0000), green(0x00FF00), yellow(0xFFFF00);
  const Scene scene(64, 64);
  // At (12, 5) this sprite, the next and the background one all overlap. The two in layer 1 differ
  // only in age, so the newer one must win there.
  const Sprite middle = scene.Add(green, At(5, 0), 1);
  const Sprite front = scene.Add(yellow, At(10, 0), 1);
  const Sprite back = scene.Add(red, At(0, 0), kBackgroundSpriteLayer);
  const Sprite turned = scene.Add(red, At(40, 30, 90));
  // Asked before the first idle, so hit testing cannot depend on anything having been drawn.
  CHECK(scene.HitAt(12, 5) == front);
  CHECK(scene.Idle() == kSpriteIdleDrew);
  CHECK(scene.screen.Rgb(2, 5) == 0xFF0000);
  CHECK(scene.screen.Rgb(7, 5) == 0x00FF00);
  CHECK(scene.screen.Rgb(12, 5) == 0xFFFF00);
  CHECK(scene.screen.Rgb(35, 45) == 0xFF0000);
  // The turned image would cover this point if it had not been turned, since it would then reach
  // from 40 to 60 across and from 30 to 40 down.
  CHECK(scene.screen.Rgb(45, 35) == 0x0000FF);
  CHECK(scene.HitAt(35, 45) == turned);
  CHECK(scene.HitAt(45, 35) == nullptr);

  SpriteDispose(front);
  CHECK(scene.HitAt(12, 5) == middle);
  SpriteSetProperty(middle, kSpriteVisible, SpriteValue(false));
  // A hidden sprite is passed over, so the one behind it answers, until the next call asks for
  // invisible sprites too.
  CHECK(scene.HitAt(12, 5, kSpriteHitBounds | kSpriteHitPixels) == back);
  CHECK(scene.HitAt(12, 5, kSpriteHitBounds | kSpriteHitInvisible) == middle);
}

TEST_CASE_FIXTURE(MoviesStarted, "an idle touches only what has changed, and only within the clip") {
  const Image red(0xFF0000);
  const Scene scene(128, 64);
  const Sprite sprite = scene.Add(red, At(2, 2));
  CHECK(scene.Idle(kSpriteIdleQueryOnly) == kSpriteIdleWouldDraw);
  // The query before this drew nothing and left the change pending. Composing alone reaches the
  // layer but not the screen, which still holds its initial 0.
  CHECK(scene.Idle(kSpriteIdleComposeOnly) == kSpriteIdleDrew);
  CHECK(scene.layer.Rgb(3, 3) == 0xFF0000);
  CHECK(scene.screen.Rgb(3, 3) == 0);
  scene.Idle();

  TransformMatrix3x3 matrix = At(2, 2);
  // Setting the matrix that the sprite already has must not count as a change.
  SpriteSetProperty(sprite, kSpriteMatrix, &matrix);
  CHECK(scene.Idle() == 0);
  // Painted behind the world's back, so that a pixel still holding this colour is one the world
  // has not touched.
  scene.screen.Fill(0x123456);
  // The sprite goes from 2 to 22 across to 4 to 24. Column 3 is uncovered and turns blue, while
  // column 40 is outside both places and keeps the marker.
  matrix = At(4, 2);
  SpriteSetProperty(sprite, kSpriteMatrix, &matrix);
  scene.Idle();
  CHECK(scene.screen.Rgb(3, 3) == 0x0000FF);
  CHECK(scene.screen.Rgb(40, 3) == 0x123456);

  matrix = kIdentityMatrix;
  // Doubled, the sprite at (4, 2) covers 8 to 48 across and 4 to 24 down. Column 46 is therefore
  // inside the sprite but outside the clip, which ends at 45.
  ComposeScaling(&matrix, 2 * kFixedOne, 2 * kFixedOne, 0, 0);
  SpriteWorldSetMatrix(scene.world, &matrix);
  SpriteWorldSetClip(scene.world, TestRegion({RectOfSize(45, 64)}));
  scene.Idle();
  SpriteInvalidate(sprite);
  scene.Idle();
  CHECK(scene.screen.Rgb(40, 20) == 0xFF0000);
  CHECK(scene.screen.Rgb(46, 20) == 0x123456);
  // The point is outside the sprite's own 4 to 24 across, so the hit test has to take the world's
  // matrix into account.
  CHECK(scene.HitAt(40, 20) == sprite);
}

TEST_CASE_FIXTURE(MoviesStarted, "a background sprite stays under the others, which may be transparent") {
  const Image red(0xFF0000), green(0x00FF00);
  // This one white pixel lands on (4, 4) of the screen, where the keyed mode has to let the sprite
  // behind show through.
  green.SetPixel(0, 0, 0xFFFFFF);
  const TestWorld background(PixelFormat::kBgra, 32, 32);
  const Scene scene(32, 32, background.port);
  const Sprite backdrop = scene.Add(red, At(0, 0), kBackgroundSpriteLayer);
  const GraphicsModeInput keyed = {kModeTransparent, {0xFFFF, 0xFFFF, 0xFFFF}};
  SpriteSetProperty(scene.Add(green, At(4, 4)), kSpriteGraphicsMode, &keyed);
  scene.Idle();
  // The background world holds the backdrop even where the green sprite covers it on the screen.
  CHECK(background.Rgb(5, 5) == 0xFF0000);
  CHECK(scene.screen.Rgb(4, 4) == 0xFF0000);
  CHECK(scene.screen.Rgb(5, 4) == 0x00FF00);

  SpriteSetProperty(backdrop, kSpriteVisible, SpriteValue(false));
  scene.Idle();
  CHECK(scene.screen.Rgb(4, 4) == 0x0000FF);
}

TEST_CASE_FIXTURE(MoviesStarted, "a background sprite that moves or changes leaves nothing of its old picture") {
  const Image images[] = {Image(0xC00000), Image(0xFFFF00), Image(0x00FF00, 12), Image(0xFF00FF, 12)};
  // The test's own record of a sprite. The helpers below change it together with the real sprite,
  // so a fresh world can be built from the records alone.
  struct Placed {
    int image, h, v;
    int16_t layer;
    bool visible = true;
    bool keyed = false;  ///< Yellow is transparent.
    Sprite sprite = nullptr;
  };
  // Indexed by the keyed flag. The first entry must look the same as a sprite whose mode was never
  // set, since the fresh world leaves that property alone.
  const GraphicsModeInput modes[] = {{kModeCopy | kModeDitherFlag, {}}, {kModeTransparent, {0xFFFF, 0xFFFF, 0}}};
  // Two background sprites that overlap, and one in front of them.
  std::vector<Placed> placed = {{0, 4, 4, kBackgroundSpriteLayer}, {2, 14, 8, kBackgroundSpriteLayer}, {1, 30, 30, 1}};
  const TestWorld background(PixelFormat::kBgra, 64, 48);
  const Scene scene(64, 48, background.port);
  for (Placed& p : placed) p.sprite = scene.Add(images[p.image], At(p.h, p.v), p.layer, p.visible);
  scene.Idle();

  // The same sprites, in the same order, in a world that has never been anything else.
  const auto drawnAfresh = [&] {
    // Age decides which of two sprites in one layer is in front, so the records must stay in order
    // of creation. Erasing one and appending another both keep that order.
    const TestWorld freshBackground(PixelFormat::kBgra, 64, 48);
    const Scene fresh(64, 48, freshBackground.port);
    for (const Placed& p : placed) {
      const Sprite sprite = fresh.Add(images[p.image], At(p.h, p.v), p.layer, p.visible);
      if (p.keyed) SpriteSetProperty(sprite, kSpriteGraphicsMode, &modes[1]);
    }
    fresh.Idle();
    return fresh.Picture();
  };
  const auto move = [&](Placed& p, int h, int v) {
    p.h = h, p.v = v;
    const TransformMatrix3x3 matrix = At(h, v);
    SpriteSetProperty(p.sprite, kSpriteMatrix, &matrix);
  };
  const auto setImage = [&](Placed& p, int image) {
    // The larger image's data goes in first, so that no description ever reads past the data it is given.
    const Image &from = images[p.image], &to = images[image];
    // Going from 12 to 20 pixels wide counts as growing and puts the data first. Between equal
    // widths the description goes first.
    const bool grows = to.Bounds().right > from.Bounds().right;
    if (grows) SpriteSetProperty(p.sprite, kSpriteImageData, to.Row(0));
    SpriteSetProperty(p.sprite, kSpriteImageDescription, to.description.Get());
    if (!grows) SpriteSetProperty(p.sprite, kSpriteImageData, to.Row(0));
    p.image = image;
  };
  const auto setLayer = [&](Placed& p, int16_t layer) {
    p.layer = layer;
    SpriteSetProperty(p.sprite, kSpriteLayer, SpriteValue(layer));
  };
  const auto sameAsAfresh = [&] {
    scene.Idle();
    return scene.Picture() == drawnAfresh();
  };

  move(placed[0], 30, 20);
  CHECK(sameAsAfresh());
  CHECK(scene.screen.Rgb(4, 4) == 0x0000FF);
  CHECK(scene.screen.Rgb(31, 21) == 0xC00000);
  // Both changes fall between two idles, so the sprite has already left the background layer when
  // its old picture at (30, 20) has to be removed.
  setLayer(placed[0], 2);
  move(placed[0], 40, 2);
  CHECK(sameAsAfresh());
  CHECK(scene.screen.Rgb(31, 21) == 0x0000FF);
  setLayer(placed[0], kBackgroundSpriteLayer);
  CHECK(sameAsAfresh());
  setImage(placed[1], 0);
  CHECK(sameAsAfresh());
  // Changes the data alone, which is possible because both images are 20 by 10. The record is
  // therefore updated by hand.
  SpriteSetProperty(placed[1].sprite, kSpriteImageData, images[1].Row(0));
  placed[1].image = 1;
  CHECK(sameAsAfresh());

  std::minstd_rand random(11);
  for (int step = 0; step < 60; ++step) {
    CAPTURE(step);
    Placed& p = placed[random() % placed.size()];
    switch (step % 7) {
      case 1: setLayer(p, p.layer == kBackgroundSpriteLayer ? random() % 3 : kBackgroundSpriteLayer); break;
      case 2: setImage(p, random() % 4); break;
      case 3:
        p.visible = !p.visible;
        SpriteSetProperty(p.sprite, kSpriteVisible, SpriteValue(p.visible));
        break;
      case 5:
        p.keyed = !p.keyed;
        SpriteSetProperty(p.sprite, kSpriteGraphicsMode, &modes[p.keyed]);
        break;
      case 4:
        // Alternates between removing and adding, so there are always two or three sprites. Either
        // branch can leave the reference p dangling, so nothing after this case may use it.
        if (placed.size() > 2) {
          SpriteDispose(p.sprite);
          placed.erase(placed.begin() + (&p - placed.data()));
        } else {
          placed.push_back({int(random() % 4), 20, 20, kBackgroundSpriteLayer});
          placed.back().sprite = scene.Add(images[placed.back().image], At(20, 20), kBackgroundSpriteLayer);
        }
        break;
      default: move(p, random() % 70 - 10, random() % 50 - 5);
    }
    REQUIRE(sameAsAfresh());
  }
}

TEST_CASE_FIXTURE(MoviesStarted,
                  "a world that goes leaves its background world as it is, and a sprite that goes does not") {
  const Image red(0xFF0000);
  const TestWorld background(PixelFormat::kBgra, 32, 32);
  {
    const Scene scene(32, 32, background.port);
    scene.Add(red, At(4, 4), kBackgroundSpriteLayer);
    scene.Add(red, At(4, 20), kBackgroundSpriteLayer);
    scene.Idle();
    // The check that follows runs without an idle, so disposing the sprite must itself clear its
    // picture from the background world.
    SpriteDispose(scene.HitAt(5, 21));
    CHECK(background.Rgb(5, 21) == 0x0000FF);
  }
  CHECK(background.Rgb(5, 5) == 0xFF0000);
}

TEST_CASE_FIXTURE(MoviesStarted, "a world's matrix moves every sprite, also while they are out of drawing order") {
  const Image red(0xFF0000), green(0x00FF00), yellow(0xFFFF00);
  const TransformMatrix3x3 shift = At(20, 10);
  const auto drawn = [&](bool shiftFirst) {
    const TestWorld background(PixelFormat::kBgra, 64, 48);
    const Scene scene(64, 48, background.port);
    REQUIRE(SpriteWorldSetFlags(scene.world, kSpriteWorldMapsEachSprite, kSpriteWorldMapsEachSprite) == Error::kNone);
    if (shiftFirst) SpriteWorldSetMatrix(scene.world, &shift);
    // A hidden sprite that leaves the background layer, and one made after the others, keep their places in the list
    // until the world sorts it: here that is when the background sprite is drawn again.
    const Sprite hidden = scene.Add(red, At(0, 0), kBackgroundSpriteLayer, false);
    scene.Add(green, At(0, 20), kBackgroundSpriteLayer);
    scene.Add(yellow, At(30, 0), 5);
    // The sprite leaves the background layer while still hidden, and in one of the two runs the
    // world's matrix changes only after that.
    SpriteSetProperty(hidden, kSpriteLayer, SpriteValue(3));
    if (!shiftFirst) SpriteWorldSetMatrix(scene.world, &shift);
    SpriteSetProperty(hidden, kSpriteVisible, SpriteValue(true));
    scene.Idle();
    CHECK(scene.screen.Rgb(21, 11) == 0xFF0000);
    CHECK(scene.screen.Rgb(21, 31) == 0x00FF00);
    CHECK(scene.screen.Rgb(52, 12) == 0xFFFF00);
    // The yellow sprite would cover this point if it had not been shifted.
    CHECK(scene.screen.Rgb(32, 2) == 0x0000FF);
    return scene.Picture();
  };
  CHECK(bool(drawn(false) == drawn(true)));
}

TEST_CASE_FIXTURE(MoviesStarted, "sprite calls refuse what makes no sense") {
  const Image red(0xFF0000);
  const Scene scene(32, 32);
  const TestWorld shallow(PixelFormat::kL555, 32, 32);
  // Starts out non-null, so that the null found below proves that the failed call cleared it.
  SpriteWorld other = scene.world;
  CHECK(SpriteWorldCreate(&other, scene.screen.port, scene.layer.port, &kBlue, shallow.port) == Error::kBadSpriteLayer);
  CHECK(other == nullptr);
  // Without a background colour there has to be a background world, and this call gives neither.
  CHECK(SpriteWorldCreate(&other, scene.screen.port, scene.layer.port, nullptr, nullptr) == Error::kBadParameter);

  Sprite sprite = nullptr;
  CHECK(SpriteCreate(&sprite, scene.world, red.description.Get(), nullptr, nullptr, true, 0) == Error::kBadParameter);
  CHECK(SpriteSetProperty(scene.Add(red, At(0, 0)), 8, nullptr) == Error::kBadSpriteProperty);
  CHECK(SpriteWorldSetFlags(scene.world, ~0u, kSpriteWorldMapsEachSprite) == Error::kBadParameter);
  CHECK(SpriteWorldHitTest(scene.world, 0, {}, &sprite) == Error::kBadParameter);
}

}  // namespace
}  // namespace hvml
