#include <random>

#include "core/handles.h"
#include "harness/movies.h"
#include "harness/worlds.h"
#include "hvml/matrix.h"
#include "hvml/sprites.h"
#include "hvml/track_inputs.h"

namespace hvml {
namespace {

constexpr RgbColor kBlue = {0, 0, 0xFFFF};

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

struct Scene : Pinned {
  Scene(int width, int height, OffscreenWorld background = nullptr, PixelFormat shownAs = PixelFormat::kBgra)
      : screen(shownAs, width, height), layer(PixelFormat::kBgra, width, height) {
    REQUIRE(SpriteWorldCreate(&world, screen.port, layer.port, &kBlue, background) == Error::kNone);
  }
  ~Scene() { SpriteWorldDispose(world); }

  Sprite Add(const Image& image, const TransformMatrix3x3& matrix, int16_t spriteLayer = 0) const {
    Sprite sprite = nullptr;
    REQUIRE(SpriteCreate(&sprite, world, image.description.Get(), image.Row(0), &matrix, true, spriteLayer) ==
            Error::kNone);
    return sprite;
  }

  uint32_t Idle(uint32_t flags = 0) const {
    uint32_t answers = 0;
    CHECK(SpriteWorldIdle(world, flags, &answers) == Error::kNone);
    return answers;
  }

  Sprite HitAt(int h, int v, uint32_t flags = kSpriteHitBounds) const {
    Sprite hit = nullptr;
    REQUIRE(SpriteWorldHitTest(world, flags, PointAt(h, v), &hit) == Error::kNone);
    return hit;
  }

  std::vector<uint8_t> Picture() const { return {screen.Row(0), screen.Row(screen.Bounds().bottom)}; }

  TestWorld screen;
  TestWorld layer;
  SpriteWorld world = nullptr;
};

TEST_CASE_FIXTURE(MoviesStarted, "in a tall world every idle gives the picture of a full redraw") {
  const Image images[] = {Image(0xFF0000), Image(0x00FF00, 45), Image(0xFFFF00)};
  for (const PixelFormat format : {PixelFormat::kBgra, PixelFormat::kL555}) {
    const Scene scene(90, 700, nullptr, format);
    std::minstd_rand random(7);
    const auto anywhere = [&](int degrees) { return At(random() % 110 - 10, 520 + random() % 190, degrees); };
    std::vector<Sprite> sprites;
    for (int i = 0; i < 14; ++i) sprites.push_back(scene.Add(images[i % 3], anywhere(0), i % 4));
    scene.Idle();

    for (int step = 0; step < 30; ++step) {
      CAPTURE(step);
      const Sprite sprite = sprites[random() % sprites.size()];
      const TransformMatrix3x3 matrix = anywhere(step % 5 == 1 ? random() % 360 : 0);
      switch (step % 5) {
        case 2: SpriteSetProperty(sprite, kSpriteVisible, SpriteValue(step % 2)); break;
        case 3: SpriteSetProperty(sprite, kSpriteLayer, SpriteValue(random() % 5)); break;
        case 4: SpriteDispose(sprite), std::erase(sprites, sprite); break;
        default: SpriteSetProperty(sprite, kSpriteMatrix, &matrix);
      }
      scene.Idle();
      const std::vector<uint8_t> piecemeal = scene.Picture();
      SpriteWorldInvalidate(scene.world, nullptr);
      scene.Idle();
      REQUIRE(bool(piecemeal == scene.Picture()));
    }
  }
}

TEST_CASE_FIXTURE(MoviesStarted, "lower layers and newer sprites are drawn and hit in front") {
  const Image red(0xFF0000), green(0x00FF00), yellow(0xFFFF00);
  const Scene scene(64, 64);
  const Sprite middle = scene.Add(green, At(5, 0), 1);
  const Sprite front = scene.Add(yellow, At(10, 0), 1);
  const Sprite back = scene.Add(red, At(0, 0), kBackgroundSpriteLayer);
  const Sprite turned = scene.Add(red, At(40, 30, 90));
  CHECK(scene.HitAt(12, 5) == front);
  CHECK(scene.Idle() == kSpriteIdleDrew);
  CHECK(scene.screen.Rgb(2, 5) == 0xFF0000);
  CHECK(scene.screen.Rgb(7, 5) == 0x00FF00);
  CHECK(scene.screen.Rgb(12, 5) == 0xFFFF00);
  CHECK(scene.screen.Rgb(35, 45) == 0xFF0000);
  CHECK(scene.screen.Rgb(45, 35) == 0x0000FF);
  CHECK(scene.HitAt(35, 45) == turned);
  CHECK(scene.HitAt(45, 35) == nullptr);

  SpriteDispose(front);
  CHECK(scene.HitAt(12, 5) == middle);
  SpriteSetProperty(middle, kSpriteVisible, SpriteValue(false));
  CHECK(scene.HitAt(12, 5, kSpriteHitBounds | kSpriteHitPixels) == back);
  CHECK(scene.HitAt(12, 5, kSpriteHitBounds | kSpriteHitInvisible) == middle);
}

TEST_CASE_FIXTURE(MoviesStarted, "an idle touches only what has changed, and only within the clip") {
  const Image red(0xFF0000);
  const Scene scene(128, 64);
  const Sprite sprite = scene.Add(red, At(2, 2));
  CHECK(scene.Idle(kSpriteIdleQueryOnly) == kSpriteIdleWouldDraw);
  CHECK(scene.Idle(kSpriteIdleComposeOnly) == kSpriteIdleDrew);
  CHECK(scene.layer.Rgb(3, 3) == 0xFF0000);
  CHECK(scene.screen.Rgb(3, 3) == 0);
  scene.Idle();

  TransformMatrix3x3 matrix = At(2, 2);
  SpriteSetProperty(sprite, kSpriteMatrix, &matrix);
  CHECK(scene.Idle() == 0);
  scene.screen.Fill(0x123456);
  matrix = At(4, 2);
  SpriteSetProperty(sprite, kSpriteMatrix, &matrix);
  scene.Idle();
  CHECK(scene.screen.Rgb(3, 3) == 0x0000FF);
  CHECK(scene.screen.Rgb(40, 3) == 0x123456);

  matrix = kIdentityMatrix;
  ComposeScaling(&matrix, 2 * kFixedOne, 2 * kFixedOne, 0, 0);
  SpriteWorldSetMatrix(scene.world, &matrix);
  SpriteWorldSetClip(scene.world, TestRegion({RectOfSize(45, 64)}));
  scene.Idle();
  SpriteInvalidate(sprite);
  scene.Idle();
  CHECK(scene.screen.Rgb(40, 20) == 0xFF0000);
  CHECK(scene.screen.Rgb(46, 20) == 0x123456);
  CHECK(scene.HitAt(40, 20) == sprite);
}

TEST_CASE_FIXTURE(MoviesStarted, "a background sprite stays under the others, which may be transparent") {
  const Image red(0xFF0000), green(0x00FF00);
  green.SetPixel(0, 0, 0xFFFFFF);
  const TestWorld background(PixelFormat::kBgra, 32, 32);
  const Scene scene(32, 32, background.port);
  const Sprite backdrop = scene.Add(red, At(0, 0), kBackgroundSpriteLayer);
  const GraphicsModeInput keyed = {kModeTransparent, {0xFFFF, 0xFFFF, 0xFFFF}};
  SpriteSetProperty(scene.Add(green, At(4, 4)), kSpriteGraphicsMode, &keyed);
  scene.Idle();
  CHECK(background.Rgb(5, 5) == 0xFF0000);
  CHECK(scene.screen.Rgb(4, 4) == 0xFF0000);
  CHECK(scene.screen.Rgb(5, 4) == 0x00FF00);

  SpriteSetProperty(backdrop, kSpriteVisible, SpriteValue(false));
  scene.Idle();
  CHECK(scene.screen.Rgb(4, 4) == 0x0000FF);
}

TEST_CASE_FIXTURE(MoviesStarted, "sprite calls refuse what makes no sense") {
  const Image red(0xFF0000);
  const Scene scene(32, 32);
  const TestWorld shallow(PixelFormat::kL555, 32, 32);
  SpriteWorld other = scene.world;
  CHECK(SpriteWorldCreate(&other, scene.screen.port, scene.layer.port, &kBlue, shallow.port) == Error::kBadSpriteLayer);
  CHECK(other == nullptr);
  CHECK(SpriteWorldCreate(&other, scene.screen.port, scene.layer.port, nullptr, nullptr) == Error::kBadParameter);

  Sprite sprite = nullptr;
  CHECK(SpriteCreate(&sprite, scene.world, red.description.Get(), nullptr, nullptr, true, 0) == Error::kBadParameter);
  CHECK(SpriteSetProperty(scene.Add(red, At(0, 0)), 8, nullptr) == Error::kBadSpriteProperty);
  CHECK(SpriteWorldSetFlags(scene.world, ~0u, kSpriteWorldMapsEachSprite) == Error::kBadParameter);
  CHECK(SpriteWorldHitTest(scene.world, 0, {}, &sprite) == Error::kBadParameter);
}

}  // namespace
}  // namespace hvml
