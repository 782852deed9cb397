/*
 * Holds helpers for scaling, regions, gray tables and offscreen worlds that keep no state between
 * calls. The matrix test decides which way a region is transformed: plain scaling goes through
 * rectangles, anything else through the general mapping.
 */
#include "compression/manager/services.h"

#include <cstdlib>

#include "imaging/color/color_tables.h"
#include "imaging/color/standard_tables.h"
#include "imaging/regions/regions.h"
#include "imaging/scopes.h"
#include "support/matrix.h"

namespace hvml::compression {

// Both sides must fit the same class. Halving drops the remainder, so 5 by 5 to 2 by 2 counts as
// half, while 4 by 4 to 8 by 4 gives 0.
uint8_t ScaleClassOf(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight) {
  const auto becomes = [&](int width, int height) { return destinationWidth == width && destinationHeight == height; };
  if (becomes(sourceWidth, sourceHeight)) return kScaleClassActual;
  if (becomes(sourceWidth * 2, sourceHeight * 2)) return kScaleClassDouble;
  if (becomes(sourceWidth / 2, sourceHeight / 2)) return kScaleClassHalf;
  return 0;
}

bool IsPlainScaling(const TransformMatrix3x3& matrix) {
  // A negative scale on either axis would mirror the rectangle, so it does not count as plain.
  return math::MatrixKindOf(matrix) < MatrixKind::kLinear && matrix.m[0][0] >= 0 && matrix.m[1][1] >= 0;
}

bool ResolutionsDiffer(Fixed a, Fixed b) {
  constexpr Fixed kTolerance = 8 * kFixedOne;
  // Widening to 64 bits keeps the difference of two far-apart values from overflowing. Exactly 8
  // apart, such as 72 and 80, does not count as different.
  return std::abs(int64_t{a} - b) > kTolerance;
}

Error TransformRegion(const TransformMatrix3x3* matrix, RegionHandle region) {
  if (!region) return Error::kBadParameter;
  // A null matrix means identity, so the region stays as it is.
  if (!matrix || math::MatrixKindOf(*matrix) == MatrixKind::kIdentity) return Error::kNone;
  if (!IsPlainScaling(*matrix)) return MapRegionThroughMatrix(region, matrix);

  // A copy is needed, since the calls below change the region that holds these bounds.
  const Rect from = (*region)->bounds;
  Rect to = from;
  math::MapIntRect(*matrix, to);
  if (imaging::ViewOf(region).IsRect()) {
    SetRegionToRect(region, &to);
  } else {
    MapRegionBetweenRects(region, &from, &to);
  }
  return Error::kNone;
}

bool IsGrayColorTable(ColorTableHandle table) {
  if (!table || !*table) return false;
  const PixelFormat standardFor = FormatOfDepth((*table)->seed);
  if (standardFor == PixelFormat::kIndexed1 || IsGray(standardFor)) return true;

  const auto entries = imaging::EntriesOf(table);
  if (entries.empty()) return true;
  // The last entry is left out of the test, so a table with one entry passes.
  return std::ranges::all_of(entries.first(entries.size() - 1), imaging::IsGray, &ColorTableEntry::rgb);
}

Error NewWorldForDepth(OffscreenWorld* world, int16_t depth, const Rect* bounds, ColorTableHandle colors,
                       DeviceHandle device, uint32_t worldFlags) {
  OwnedColorTable grays;
  // A depth above the bias asks for grays, and the standard table of that number replaces the
  // caller's colours. The table is owned here and lives until the world has been made.
  if (depth > kGrayDepthBias) {
    grays.Reset(GetColorTableById(depth));
    colors = grays.Get();
  }
  const PixelFormat format = FormatOfDepth(depth == 0 || depth == 24 ? 32 : BitsOfDepth(depth));
  const auto make = [&](uint32_t flags) { return MakeOffscreenWorld(world, format, bounds, colors, device, flags); };
  // Temporary memory is tried first; after a failure of any kind the world is asked for again with
  // the caller's own flags.
  return Failed(make(worldFlags | kWorldInTemporaryMemory)) ? make(worldFlags) : Error::kNone;
}

}  // namespace hvml::compression
