#include "harness/worlds.h"

namespace hvml {
namespace {

TEST_CASE_FIXTURE(Started, "points and rectangles take their arguments in the documented order") {
  Rect a, b, result;
  SetRectCoords(&a, 1, 2, 30, 40);
  OffsetRectBy(&a, 10, 100);
  InsetRectBy(&a, 1, 2);
  CHECK(a == Rect{104, 12, 138, 39});

  Point point;
  SetPointValue(&point, 39, 7);
  AddPointTo({100, 2}, &point);
  SubtractPointFrom({3, 2}, &point);
  CHECK(PointsEqual(point, {104, 39}));
  CHECK(!IsPointInRect(point, &a));

  RectFromTwoPoints({200, 50}, point, &b);
  CHECK(b == Rect{104, 39, 200, 50});
  UnionOfTwoRects(&a, &b, &result);
  CHECK(result == Rect{104, 12, 200, 50});
  CHECK(!IntersectTwoRects(&a, &b, &result));
  CHECK(result == Rect{});
}

TEST_CASE_FIXTURE(Started, "mapping rounds away from the origin, saturates, and refuses a side of no length") {
  constexpr Rect kFrom = {10, 10, 20, 20}, kTo = {0, 100, 15, 120}, kFlat = {0, 0, 10, 0};
  Rect rect = {9, 12, 11, 30000};
  MapRectBetweenRects(&rect, &kFrom, &kTo);
  CHECK(rect == Rect{-2, 104, 2, 32767});

  Point point = {1, 1};
  MapPointBetweenRects(&point, &kFlat, &kTo);
  CHECK(GetImagingError() == Error::kBadParameter);
  CHECK(point == Point{1, 1});

  constexpr Rect kLarge = RectOfSize(1000, 1000);
  Point size = {1, -5};
  ScaleSizeBetweenRects(&size, &kLarge, &kFrom);
  CHECK(size == Point{1, 0});
}

TEST_CASE_FIXTURE(Started, "angles run clockwise from the top, with a rectangle's corners at 45 degrees") {
  constexpr Rect kWide = {-10, -40, 10, 40};
  const std::pair<Point, int> kCases[] = {{{-10, 0}, 0},   {{-10, 40}, 45},   {{0, 9}, 90},
                                          {{10, 40}, 135}, {{10, 0}, 180},    {{10, -40}, 225},
                                          {{0, -9}, 270},  {{-10, -40}, 315}, {{-9000, -1}, 0}};
  for (const auto& [point, expected] : kCases) {
    int16_t angle = -1;
    CHECK(AngleOfPointInRect(&kWide, point, &angle) == expected);
    CHECK(angle == expected);
  }

  CHECK(SlopeOfDegrees(45) == -kFixedOne);
  CHECK(SlopeOfDegrees(-45) == kFixedOne);
  CHECK(SlopeOfDegrees(270) == INT32_MAX);
  CHECK(SlopeOfDegrees(91) == 3754544);
  for (int16_t angle = 1; angle <= 180; ++angle) CHECK(DegreesOfSlope(SlopeOfDegrees(angle)) == angle);
}

}  // namespace
}  // namespace hvml
