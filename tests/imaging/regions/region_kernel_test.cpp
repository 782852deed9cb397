#include <bitset>
#include <cmath>
#include <random>

#include "harness/test.h"
#include "imaging/regions/line_edges.h"
#include "imaging/regions/region_algebra.h"
#include "imaging/regions/region_resample.h"
#include "imaging/regions/row_walker.h"
#include "support/geometry.h"
#include "support/matrix.h"

namespace hvml::imaging {
namespace {

constexpr int kSide = 48;
constexpr Rect kField = RectOf(-20, -13, -20 + kSide, -13 + kSide);

/// The plain model: a bit for every pixel of the field.
using Model = std::bitset<kSide * kSide>;

template <typename IsSet>
Model ModelOf(IsSet isSet) {
  Model model;
  for (int i = 0; i < kSide * kSide; ++i) model[i] = isSet(PointAt(kField.left + i % kSide, kField.top + i / kSide));
  return model;
}

Model ModelOf(const Rect& rect) {
  return ModelOf([&](Point p) { return hvml::Contains(rect, p); });
}

bool Has(const Model& model, int h, int v) {
  return hvml::Contains(kField, PointAt(h, v)) && model[(v - kField.top) * kSide + h - kField.left];
}

RegionShape ShapeOf(const Model& model) {
  constexpr int kRowBytes = kSide / 8;
  uint8_t pixels[kRowBytes * kSide] = {};
  for (int i = 0; i < kSide * kSide; ++i) pixels[i / 8] |= model[i] << (7 - i % 8);
  return *ShapeOfBitImage(pixels, kRowBytes, kField);
}

/// The same pixels, and the one record that stands for them.
bool Matches(const RegionView& region, const Model& model) {
  return ModelOf([&](Point p) { return Contains(region, p); }) == model && SameRegion(region, ShapeOf(model).View());
}

struct Random {
  int Between(int low, int high) { return std::uniform_int_distribution(low, high)(engine); }

  /// Keeps a margin, for shapes to grow and move into.
  Rect SomeRect() {
    const auto corner = [&] { return kField.TopLeft() + PointAt(Between(4, kSide - 4), Between(4, kSide - 4)); };
    const Point corners[] = {corner(), corner()};
    return BoundsOf(corners);
  }

  Model SomeModel() {
    Model model;
    for (int count = Between(0, 5); count > 0; --count) model ^= ModelOf(SomeRect());
    return model;
  }

  std::mt19937 engine{7};
};

TEST_CASE("two overlapping rectangles unite into the expected scan lines") {
  const auto united = CombineShapes(RegionOperation::kUnion, {RectOf(0, 0, 4, 4)}, {RectOf(2, 2, 6, 6)});
  constexpr int16_t kEnd = kRegionEndMark;
  const int16_t expected[] = {0, 0, 4, kEnd, 2, 4, 6, kEnd, 4, 0, 2, kEnd, 6, 2, 6, kEnd, kEnd};
  CHECK(SameRegion(united->View(), {RectOf(0, 0, 6, 6), expected}));

  const auto joined = CombineShapes(RegionOperation::kUnion, {RectOf(0, 0, 4, 4)}, {RectOf(0, 4, 4, 32767)});
  CHECK(SameRegion(joined->View(), {RectOf(0, 0, 4, 32766)}));
}

TEST_CASE_FIXTURE(Random, "the set operations equal those on bit maps") {
  using enum RegionOperation;
  for (int round = 0; round < 150; ++round) {
    const Model a = SomeModel();
    const Model b = round % 10 == 0 ? a : SomeModel();
    const RegionShape shapeA = ShapeOf(a);
    const RegionShape shapeB = ShapeOf(b);
    for (const auto& [operation, expected] :
         {std::pair(kIntersection, a & b), {kDifference, a & ~b}, {kUnion, a | b}, {kExclusiveOr, a ^ b}}) {
      CHECK(Matches(CombineShapes(operation, shapeA.View(), shapeB.View())->View(), expected));
      if (const auto atOnce = CombineAtOnce(operation, shapeA.View(), shapeB.View())) CHECK(Matches(*atOnce, expected));
    }
  }
}

/// Shrinks or grows along one direction.
Model InsetModel(const Model& model, int amount, int dh, int dv) {
  return ModelOf([&](Point p) {
    int set = 0;
    for (int i = -std::abs(amount); i <= std::abs(amount); ++i) set += Has(model, p.h + i * dh, p.v + i * dv);
    return amount < 0 ? set > 0 : set == 2 * amount + 1;
  });
}

TEST_CASE_FIXTURE(Random, "insetting and moving equal those on bit maps") {
  for (int round = 0; round < 100; ++round) {
    const Model model = SomeModel();
    if (model.none()) continue;
    const RegionShape shape = ShapeOf(model);
    const int dh = Between(-3, 3);
    const int dv = Between(-3, 3);
    CHECK(Matches(InsetShape(shape.View(), dh, dv)->View(), InsetModel(InsetModel(model, dh, 1, 0), dv, 0, 1)));
    CHECK(Matches(OffsetShape(shape.View(), dh, dv)->View(),
                  ModelOf([&](Point p) { return Has(model, p.h - dh, p.v - dv); })));
  }
}

TEST_CASE_FIXTURE(Random, "a rectangle is touched and classified as on a bit map") {
  int narrowed = 0;
  for (int round = 0; round < 600; ++round) {
    const Model model = SomeModel();
    const RegionShape shape = ShapeOf(model);
    const Rect asked = SomeRect();
    const Model inside = model & ModelOf(asked);
    CHECK(Touches(shape.View(), asked) == inside.any());

    Rect rect = asked;
    const Coverage coverage = ClassifyRectInRegion(shape.View(), rect);
    CHECK((coverage == Coverage::kNothing) == inside.none());
    if (inside.any() && inside == ModelOf(asked)) CHECK(coverage == Coverage::kWhole);
    if (coverage == Coverage::kWhole) CHECK(inside == ModelOf(rect));
    narrowed += coverage == Coverage::kWhole && rect != asked && !shape.View().IsRect();
  }
  CHECK(narrowed > 0);
}

TEST_CASE_FIXTURE(Random, "the walker gives any row's mask, from above or from below") {
  for (int round = 0; round < 100; ++round) {
    const Model model = SomeModel();
    const RegionShape shape = ShapeOf(model);
    const Rect span = SomeRect();
    const int origin = span.left - Between(0, 31);
    Bytes mask(RegionRowWalker::MaskBytes(span.right, origin), 0xEE);
    RegionRowWalker walker(shape.View(), mask, span.left, span.right, origin);

    const auto maskOfRow = [&](int y) {
      Bytes row(mask.size());
      for (int x = span.left; x < span.right; ++x) row[(x - origin) / 8] |= Has(model, x, y) << (7 - (x - origin) % 8);
      return row;
    };
    for (int step = 0; step < 20; ++step) {
      const int y = Between(kField.top, kField.bottom);
      walker.Seek(y);
      CHECK(mask == maskOfRow(y));
      CHECK(mask == maskOfRow(walker.SameFrom()));
      CHECK(mask == maskOfRow(walker.SameUntil() - 1));
    }
  }
}

TEST_CASE("coordinates are pinned short of the end mark, and points that meet cancel") {
  const auto steps = CombineShapes(RegionOperation::kUnion, {RectOf(0, 0, 4, 4)}, {RectOf(4, 100, 8, 200)});
  CHECK(SameRegion(OffsetShape(steps->View(), 32700, 0)->View(), {RectOf(0, 32700, 4, 32704)}));

  const auto stretch = RectMapping::Between(RectOfSize(1, 1), RectOfSize(1000, 1));
  CHECK(SameRegion(MapShape(steps->View(), *stretch)->View(), {RectOf(0, 0, 4, 4000)}));
  CHECK(MapShape({kWideOpenRect}, *stretch)->bounds == kWideOpenRect);
}

TEST_CASE("shapes too intricate for a record or for a row are refused") {
  Bytes checks(32 * 256);
  for (size_t i = 0; i < checks.size(); ++i) checks[i] = i / 32 % 2 ? 0xAA : 0x00;
  CHECK(ShapeOfBitImage(checks.data(), 32, RectOfSize(256, 256)).error() == Error::kRegionTooLarge);

  const Bytes stripes(512, 0xAA);
  const auto comb = ShapeOfBitImage(stripes.data(), stripes.size(), RectOfSize(4096, 1));
  REQUIRE(comb);
  CHECK(CombineShapes(RegionOperation::kUnion, comb->View(), {RectOf(5, 0, 6, 1)}).error() == Error::kRegionTooLarge);
}

TEST_CASE("a line becomes the same staircase from either end") {
  using Steps = std::vector<std::array<int, 3>>;
  const struct {
    Point from, to;
    Steps steps;
  } kLines[] = {
      {{0, 3}, {9, 3}, {}},
      {{2, 0}, {2, 5}, {{2, 0, 5}}},
      {{0, 0}, {2, 2}, {{0, 0, 1}, {1, 1, 2}, {2, 2, 2}}},
      {{0, 0}, {2, 8}, {{0, 0, 2}, {1, 2, 6}, {2, 6, 8}}},
      {{0, 8}, {2, 0}, {{0, 8, 7}, {1, 7, 3}, {2, 3, 0}}},
      {{0, 0}, {8, 2}, {{1, 0, 1}, {5, 1, 2}, {8, 2, 2}}},
  };
  const auto stepsOf = [](Point from, Point to) {
    Steps steps;
    ForEachStairStep(from, to, [&](int y, int x1, int x2) { steps.push_back({y, x1, x2}); });
    return steps;
  };
  for (const auto& line : kLines) {
    CHECK(stepsOf(line.from, line.to) == line.steps);
    if (line.from.v != line.to.v) CHECK(stepsOf(line.to, line.from) == line.steps);
  }
}

constexpr math::Matrix MatrixOf(Fixed m00, Fixed m01, Fixed m10, Fixed m11, int dx, int dy) {
  return {{{m00, m01, 0}, {m10, m11, 0}, {dx * kFixedOne, dy * kFixedOne, kFractOne}}};
}

TEST_CASE("a mirrored or turned region keeps every column and row, and maps as its rectangles do") {
  // A bar four wide and twenty high, with a foot ten wide.
  const Rect bar = RectOf(0, 0, 20, 4);
  const Rect foot = RectOf(16, 0, 20, 10);
  const RegionShape shape = *CombineShapes(RegionOperation::kUnion, {bar}, {foot});
  const struct {
    const char* name;
    math::Matrix matrix;
    Rect bar, foot;
  } kCases[] = {
      {"x' = 100 - x", MatrixOf(-kFixedOne, 0, 0, kFixedOne, 100, 0), RectOf(0, 96, 20, 100), RectOf(16, 90, 20, 100)},
      {"a quarter turn", MatrixOf(0, kFixedOne, -kFixedOne, 0, 20, 0), RectOf(0, 0, 4, 20), RectOf(0, 0, 10, 4)},
      {"y' = 30 - y", MatrixOf(kFixedOne, 0, 0, -kFixedOne, 0, 30), RectOf(10, 0, 30, 4), RectOf(10, 0, 14, 10)},
      {"a half turn", MatrixOf(-kFixedOne, 0, 0, -kFixedOne, 10, 20), RectOf(0, 6, 20, 10), RectOf(0, 0, 4, 10)},
  };
  for (const auto& [name, matrix, barImage, footImage] : kCases) {
    const std::string mapping = name;
    CAPTURE(mapping);
    const Rect box = ImageBoxOf(shape.bounds, matrix);
    CHECK(box == Enclosing(barImage, footImage));
    const auto image = ResampleShape(shape.View(), matrix, box);
    REQUIRE(image);
    CHECK(image->bounds == box);
    CHECK(SameRegion(image->View(), CombineShapes(RegionOperation::kUnion, {barImage}, {footImage})->View()));
    for (const Rect& rect : {bar, foot}) {
      CHECK(ResampleShape({rect}, matrix, ImageBoxOf(rect, matrix))->bounds == ImageBoxOf(rect, matrix));
    }
  }
}

/// The plain model of resampling: the region's pixel under the centre of each pixel, mapped back in floating point,
/// which is exact for the affine matrices that the test uses.
Model ResampledModel(const Model& model, const math::Matrix& inverse) {
  const auto& m = inverse.m;
  return ModelOf([&](Point p) {
    const double x = p.h + 0.5;
    const double y = p.v + 0.5;
    const double h = (m[0][0] * x + m[1][0] * y + m[2][0]) / kFixedOne;
    const double v = (m[0][1] * x + m[1][1] * y + m[2][1]) / kFixedOne;
    return Has(model, static_cast<int>(std::floor(h)), static_cast<int>(std::floor(v)));
  });
}

TEST_CASE_FIXTURE(Random, "resampling takes each pixel from the region's pixel under its centre") {
  // About the middle of the field, so that most of each image stays in it.
  const Fixed cx = (kField.left + kSide / 2) * kFixedOne;
  const Fixed cy = (kField.top + kSide / 2) * kFixedOne;
  std::vector<math::Matrix> matrices;
  const auto add = [&](auto compose) {
    math::Matrix matrix = kIdentityMatrix;
    compose(matrix);
    matrices.push_back(matrix);
  };
  for (const int degrees : {90, 180, 270, 30}) {
    add([&](auto& m) { math::ComposeRotation(m, degrees * kFixedOne, cx, cy); });
  }
  for (const auto& [sx, sy] : {std::pair(-kFixedOne, kFixedOne),
                               {kFixedOne, -kFixedOne},
                               {2 * kFixedOne, kFixedOne / 2},
                               {kFixedOne * 3 / 2, -kFixedOne * 5 / 4}}) {
    add([&](auto& m) { math::ComposeScaling(m, sx, sy, cx, cy); });
  }
  add([&](auto& m) { math::ComposeSkew(m, kFixedOne / 2, 0, cx, cy); });
  add([&](auto& m) {
    m = MatrixOf(0, kFixedOne, kFixedOne, 0, cx / kFixedOne - cy / kFixedOne, cy / kFixedOne - cx / kFixedOne);
  });

  for (const math::Matrix& matrix : matrices) {
    math::Matrix inverse;
    REQUIRE(math::InverseOfMatrix(matrix, inverse));
    for (int round = 0; round < 30; ++round) {
      const Model model = SomeModel();
      const auto image = ResampleShape(ShapeOf(model).View(), matrix, kField);
      REQUIRE(image);
      CHECK(Matches(image->View(), ResampledModel(model, inverse)));
    }
  }
}

}  // namespace
}  // namespace hvml::imaging
