// Transformation matrices as plain values. hvml/matrix.h documents the operations.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "hvml/matrix.h"
#include "support/fixed_point.h"

namespace hvml::math {

using Matrix = TransformMatrix3x3;

/// Clockwise from the top left.
using Corners = std::array<FixedPoint, 4>;

// Answers a reference, either to the caller's matrix or to the shared identity, so it must not
// outlive the matrix passed in.
constexpr const Matrix& OrIdentity(const Matrix* matrix) { return matrix ? *matrix : kIdentityMatrix; }

// Point stores v before h and FixedPoint x before y, so the order changes here and in Rounded.
constexpr FixedPoint ToFixed(Point p) { return {LongToFixed(p.h), LongToFixed(p.v)}; }

constexpr FixedRect ToFixed(const Rect& r) {
  return {LongToFixed(r.left), LongToFixed(r.top), LongToFixed(r.right), LongToFixed(r.bottom)};
}

constexpr Point Rounded(FixedPoint p) { return {RoundFixedToShort(p.y), RoundFixedToShort(p.x)}; }

// Each edge is rounded by itself and saturates at 16 bits, so the width can differ from the
// rounded exact width.
constexpr Rect Rounded(const FixedRect& r) {
  return {RoundFixedToShort(r.top), RoundFixedToShort(r.left), RoundFixedToShort(r.bottom), RoundFixedToShort(r.right)};
}

// MapFixedRect relies on this order: corners 0 and 2 are the top left and the bottom right.
constexpr Corners CornersOf(const FixedRect& r) {
  return {{{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}}};
}

FixedRect BoundsOf(const Corners& corners);

MatrixKind MatrixKindOf(const Matrix& matrix);

// Each of these adds a step after the matrix's mapping.

void ComposeRotation(Matrix& matrix, Fixed degrees, Fixed cx = 0, Fixed cy = 0);
// The point (cx, cy) stays where it is; by default that is the origin.
void ComposeScaling(Matrix& matrix, Fixed sx, Fixed sy, Fixed cx = 0, Fixed cy = 0);
void ComposeSkew(Matrix& matrix, Fixed kx, Fixed ky, Fixed cx = 0, Fixed cy = 0);
void ComposeTranslation(Matrix& matrix, Fixed dx, Fixed dy);
void ComposeMatrices(const Matrix& step, Matrix& matrix);
void MatrixFromRectPair(Matrix& matrix, const Rect& from, const Rect& to);
void StoreTranslation(Matrix& matrix, Fixed x, Fixed y);
void MapRectThenMoveTo(Matrix& matrix, const Rect& rect, Fixed x, Fixed y);

/// The matrix that maps `from` onto `to`.
Matrix RectMapping(const Rect& from, const Rect& to);

/// The two may be the same matrix.
bool InverseOfMatrix(const Matrix& matrix, Matrix& inverse);

// Points are replaced in place. The first one that cannot be mapped ends the work, with those
// before it already changed.
Error MapFixedPoints(const Matrix& matrix, std::span<FixedPoint> points);
Error MapIntPoints(const Matrix& matrix, std::span<Point> points);
// True if the matrix keeps edges upright, so that rect is the whole image and not just its bounds.
// A non-null corners needs room for four points.
bool MapFixedRect(const Matrix& matrix, FixedRect& rect, FixedPoint* corners = nullptr);
bool MapIntRect(const Matrix& matrix, Rect& rect, FixedPoint* corners = nullptr);

}  // namespace hvml::math
