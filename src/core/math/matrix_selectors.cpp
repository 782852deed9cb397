// The matrix calls: each follows its pointers and forwards to support/matrix.h.
#include "core/dispatch/serve.h"
#include "support/matrix.h"

namespace hvml {
namespace {

using math::Matrix;
using math::OrIdentity;

// Throughout these adapters, a matrix that is only read passes through OrIdentity, while one that
// is written is dereferenced directly and so must not be null.
MatrixKind KindOf(const Matrix* matrix) { return math::MatrixKindOf(OrIdentity(matrix)); }
void Reset(Matrix* matrix) { *matrix = kIdentityMatrix; }
void Copy(const Matrix* source, Matrix* copy) { *copy = OrIdentity(source); }
bool Match(const Matrix* a, const Matrix* b) { return OrIdentity(a) == OrIdentity(b); }
// The answer is that of InverseOfMatrix, which also receives the destination to fill.
bool Invert(const Matrix* matrix, Matrix* inverse) { return math::InverseOfMatrix(OrIdentity(matrix), *inverse); }

// One adapter serves steps with two, three or four amounts, because the rows list the amount
// types: two for a translation, three for a rotation, four for a scaling.
template <auto kCompose, typename... Amounts>
void AddStep(Matrix* matrix, Amounts... amounts) {
  kCompose(*matrix, amounts...);
}

// The step comes first and the matrix that it changes second, the reverse of the other composing
// calls.
void AddMatrix(const Matrix* step, Matrix* matrix) { math::ComposeMatrices(OrIdentity(step), *matrix); }
// Hands the existing matrix to the mapping routine, whereas SetRectMapping overwrites it without
// looking at what it held.
void AddRectMapping(Matrix* matrix, const Rect* from, const Rect* to) { math::MatrixFromRectPair(*matrix, *from, *to); }
void SetRectMapping(Matrix* matrix, const Rect* from, const Rect* to) { *matrix = math::RectMapping(*from, *to); }
void MoveImage(Matrix* matrix, const Rect* rect, Fixed x, Fixed y) { math::MapRectThenMoveTo(*matrix, *rect, x, y); }

// Points are mapped in place, in the caller's array.
template <auto kMap, typename PointType>
Error MapPoints(const Matrix* matrix, PointType* points, int32_t count) {
  // The span's size is unsigned, so a negative count would turn into a huge one. Clamping makes -3
  // an empty span.
  return kMap(OrIdentity(matrix), std::span(points, std::max(count, 0)));
}

// The rectangle is dereferenced here and must exist; `corners` is handed on as a pointer, leaving
// its treatment to the mapping function.
template <auto kMap, typename RectType>
bool MapRectangle(const Matrix* matrix, RectType* rect, FixedPoint* corners) {
  return kMap(OrIdentity(matrix), *rect, corners);
}

// MapPoints and MapRectangle serve both the fixed-point and the integer calls; their element type
// is deduced from the function type that Serve expects.
constexpr Row kRows[] = {
    Serve<MatrixKindOf, KindOf>,
    Serve<ResetToIdentity, Reset>,
    Serve<DuplicateMatrix, Copy>,
    Serve<MatricesMatch, Match>,
    Serve<InverseOfMatrix, Invert>,

    Serve<ComposeRotation, AddStep<math::ComposeRotation, Fixed, Fixed, Fixed>>,
    Serve<ComposeScaling, AddStep<math::ComposeScaling, Fixed, Fixed, Fixed, Fixed>>,
    Serve<ComposeSkew, AddStep<math::ComposeSkew, Fixed, Fixed, Fixed, Fixed>>,
    Serve<ComposeTranslation, AddStep<math::ComposeTranslation, Fixed, Fixed>>,
    Serve<StoreTranslation, AddStep<math::StoreTranslation, Fixed, Fixed>>,
    Serve<ComposeMatrices, AddMatrix>,
    Serve<MatrixFromRectPair, AddRectMapping>,
    Serve<ResetAndMapRect, SetRectMapping>,
    Serve<MapRectThenMoveTo, MoveImage>,

    Serve<MapFixedPoints, MapPoints<math::MapFixedPoints>>,
    Serve<MapIntPoints, MapPoints<math::MapIntPoints>>,
    Serve<MapFixedRect, MapRectangle<math::MapFixedRect>>,
    Serve<MapIntRect, MapRectangle<math::MapIntRect>>,
};

}  // namespace

extern constexpr SelectorGroup kMatrixSelectors = kRows;

}  // namespace hvml
