/*
 * Converts between whole degrees and slopes through one table of tangents for the first quarter
 * turn. Both directions fold the other quarter onto it by sign: negative slopes belong to angles
 * below 90, positive ones to those above. AngleInRect builds on DegreesOfSlope, after scaling the
 * slope as if the rectangle were square.
 */
#include "imaging/geometry/angles.h"

#include "support/fixed_point.h"

namespace hvml::imaging {
namespace {

constexpr int kQuarterTurn = 90;
constexpr int kHalfTurn = 180;
constexpr int kFullTurn = 360;

/// Those of 81 and of 86 to 89 degrees are not the nearest values; the shapes of arcs depend on them as they are.
constexpr Fixed kTangents[kQuarterTurn] = {
    0,      1144,   2289,   3435,   4583,   5734,   6888,   8047,   9210,   10380,   11556,   12739,  13930,
    15130,  16340,  17560,  18792,  20036,  21294,  22566,  23853,  25157,  26478,   27818,   29179,  30560,
    31964,  33392,  34846,  36327,  37837,  39378,  40951,  42560,  44205,  45889,   47615,   49385,  51202,
    53070,  54991,  56970,  59009,  61113,  63287,  65536,  67865,  70279,  72785,   75391,   78103,  80930,
    83882,  86969,  90203,  93595,  97161,  100917, 104880, 109070, 113512, 118230,  123255,  128622, 134369,
    140542, 147196, 154393, 162207, 170727, 180059, 190330, 201699, 214359, 228551,  244584,  262851, 283868,
    308323, 337153, 371673, 413777, 466313, 533748, 623533, 749080, 937205, 1250493, 1876695, 3754544};

/// How far short of a slope an angle's own may fall and still be taken for it.
constexpr Fixed kSlopeTolerance = 500;

}  // namespace

Fixed SlopeOfDegrees(int16_t angle) {
  // The second remainder brings negative angles into range: -45 becomes 135, whose slope is 65536,
  // or 1.0.
  const int reduced = (angle % kHalfTurn + kHalfTurn) % kHalfTurn;
  if (reduced == kQuarterTurn) return INT32_MAX;
  return reduced < kQuarterTurn ? -kTangents[reduced] : kTangents[kHalfTurn - reduced];
}

int16_t DegreesOfSlope(Fixed slope) {
  // For 65536 the target is 65036; entry 44 (63287) is short of it and entry 45 is not, so the
  // answer is 45 or 135 by sign.
  const int64_t target = int64_t{math::Magnitude(slope)} - kSlopeTolerance;
  int fromVertical = 0;
  while (fromVertical < kQuarterTurn && kTangents[fromVertical] < target) ++fromVertical;
  return slope < 0 ? fromVertical : kHalfTurn - fromVertical;
}

Result<int16_t> AngleInRect(const Rect& rect, Point point) {
  const int dv = point.v - ((rect.top + rect.bottom) >> 1);
  const int dh = point.h - ((rect.left + rect.right) >> 1);
  if (dh == 0) return dv > 0 ? kHalfTurn : 0;
  if (rect.Width() == 0) return Error::kBadParameter;

  // In a rectangle 100 wide and 50 high, the top right corner has dh 50 and dv -25: -2.0 times 0.5
  // is -1.0, so corners lie at 45 degrees.
  const Fixed aspect = math::DivideFixed(rect.Height(), rect.Width());
  const Fixed slope = math::MultiplyFixed(math::DivideFixed(dh, dv), aspect);
  // A point just left of straight up can give 180 + 180, which must wrap to 0.
  return (DegreesOfSlope(slope) + (dh < 0 ? kHalfTurn : 0)) % kFullTurn;
}

}  // namespace hvml::imaging
