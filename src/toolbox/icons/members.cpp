/*
 * Chooses the icon member that suits a rectangle, loads its image and mask, and derives from them
 * the area that the icon covers. A SizeClass settles the size and may adjust the rectangle; the
 * PlacedIcon it hands out must be aligned before its region is taken, since Align moves the
 * rectangle that the region is mapped to. Hit tests go through DrawnArea, which scales the mask to
 * the final size first when it fits a tile. GetIconRegion maps the region of the unscaled mask
 * instead.
 */
#include "toolbox/icons/members.h"

#include <cstring>

#include "hvml/bit_transfer.h"
#include "hvml/geometry.h"
#include "hvml/resources.h"
#include "imaging/transfer/color_scopes.h"
#include "support/byte_order.h"
#include "support/geometry.h"
#include "support/result.h"
#include "toolbox/icons/labels.h"

namespace hvml::icons {
namespace {

enum Size { kLarge, kSmall, kMini, kSizeCount };
constexpr int kSmallSide = 16;
constexpr int kMiniHeight = 12;
constexpr Rect kCells[] = {RectOfSize(kLargeSide, kLargeSide), RectOfSize(kSmallSide, kSmallSide),
                           RectOfSize(kSmallSide, kMiniHeight)};

Size SizeFor(const Rect& rect) {
  // One long side is enough: 40 x 10 is large, while 31 x 31 is small and 20 x 12 is mini.
  if (rect.Width() >= kLargeSide || rect.Height() >= kLargeSide) return kLarge;
  return rect.Height() > kMiniHeight ? kSmall : kMini;
}

Handle LoadedMember(const MemberSource& source, int size, int depth) {
  const Handle member = source.Fetch(kIconMemberTypes[MemberIndex(size, depth)]);
  // A resource handle can exist without its data in memory. If loading fails, callers notice by
  // the member's length.
  if (member && !member.Data()) LoadResourceDataForHandle(member);
  return member;
}

/// The flood fill works on 16-bit words in host order.
Tile EnclosedPixels(const Tile& image, const Rect& cell) {
  uint16_t source[sizeof image.bytes / 2];
  uint16_t enclosed[std::size(source)] = {};
  for (size_t i = 0; i < std::size(source); ++i) source[i] = LoadBig<uint16_t>(&image.bytes[2 * i]);
  // The fill counts its width in words, 2 for a large cell and 1 for the others.
  ComputeEnclosedMask(source, enclosed, Tile::kRowBytes, Tile::kRowBytes, cell.Height(), cell.Width() / 16);
  Tile mask;
  for (size_t i = 0; i < std::size(source); ++i) StoreBig<uint16_t>(&mask.bytes[2 * i], enclosed[i]);
  return mask;
}

/// The pixels that drawing would touch; null when there are none.
OwnedRegion DrawnArea(const Rect& rect, int16_t alignment, const MemberSource& source) {
  SizeClass members(source, rect);
  PlacedIcon icon = members.Placed();
  OwnedRegion area(members && icon.Align(alignment) ? AllocEmptyRegion() : nullptr);
  if (!area) return area;

  // Declared outside the branch because `icon.mask` points into its bytes until the region has
  // been made.
  Tile scaled;
  if (icon.FitsTile()) {
    scaled = icon.Scaled(icon.mask);
    icon.mask = scaled.AsBitMap(icon.rect);
  }
  icon.GetRegion(area.Get());
  return area;
}

}  // namespace

bool PlacedIcon::Align(int16_t alignment) {
  Rect box = BoxOfSetBits(mask);
  // Without a set pixel there is nothing to align, and callers take the false result to mean an
  // empty area.
  if (box.IsEmpty() || rect.IsEmpty()) return false;
  // The box is found in the mask's coordinates but has to be compared with `rect` in the port's.
  MapRectBetweenRects(&box, &mask.bounds, &rect);
  rect = AlignedRect(rect, box, alignment);
  return true;
}

// `rect` must fit a tile, which DrawnArea makes sure of before calling.
Tile PlacedIcon::Scaled(const BitMapRecord& bits) const {
  if (bits.bounds.Width() == rect.Width() && bits.bounds.Height() == rect.Height() && bits.rowBytes <= Tile::kRowBytes)
    return Tile::FromRows({bits.baseAddress, size_t{bits.rowBytes} * rect.Height()}, bits.rowBytes);
  Tile tile;
  // Scaling goes through the current port, so without one the tile stays blank.
  if (!IsPort(GetCurrentPort(nullptr))) return tile;
  const BitMapRecord destination = tile.AsBitMap(rect);
  const imaging::PlainColorsScope plainColors;
  TransferPixelsBetweenMaps(&bits, &destination, &bits.bounds, &rect, kModeCopy, nullptr);
  return tile;
}

Error PlacedIcon::GetRegion(RegionHandle region) const {
  TRY(RegionFromBitImage(region, &mask));
  MapRegionBetweenRects(region, &mask.bounds, &rect);
  return Error::kNone;
}

SizeClass::SizeClass(const MemberSource& source, const Rect& rect) : source_(source), rect_(rect) {
  InitIconUtilities();
  // The suited size comes first, then smaller ones, then larger ones from the nearest up. For a
  // small rectangle the order is small, mini, large.
  const Size suited = SizeFor(rect);
  for (int size = suited; size < kSizeCount; ++size) {
    if (Load(size)) return;
  }
  for (int size = suited - 1; size >= kLarge; --size) {
    if (Load(size)) return;
  }
}

bool SizeClass::Load(int size) {
  // The one-bit member decides whether a size exists at all; colour members alone do not make it
  // usable.
  const ByteView bytes = BytesOf(LoadedMember(source_, size, 1));
  const size_t rowBytes = kCells[size].Width() / 8;
  // A mini image and mask take 2 * 12 * 2 = 48 bytes. Anything longer is read as 16 rows, though
  // `size_` stays mini so that colour members are still fetched by the mini types.
  const bool isTallMini = size == kMini && bytes.size() > 2 * kMiniHeight * rowBytes;
  const Rect cell = kCells[isTallMini ? kSmall : size];
  const size_t imageBytes = rowBytes * cell.Height();
  if (bytes.size() < imageBytes) return false;

  size_ = size;
  cell_ = cell;
  image_ = Tile::FromRows(bytes.first(imageBytes), rowBytes);
  // Data too short for a second image has no full mask, so one is made from the pixels that the
  // image encloses.
  mask_ = bytes.size() < 2 * imageBytes ? EnclosedPixels(image_, cell)
                                        : Tile::FromRows(bytes.subspan(imageBytes, imageBytes), rowBytes);
  if (isTallMini) {
    // The rectangle grows to 16 rows about its middle, so that the icon is not squeezed: 0 to 12
    // becomes -2 to 14.
    rect_.top = (rect_.top + rect_.bottom - kSmallSide) / 2;
    rect_.bottom = rect_.top + kSmallSide;
  }
  return true;
}

Handle SizeClass::ColorMember(int depth) const {
  const Handle member = LoadedMember(source_, size_, depth);
  // A member shorter than its cell needs is refused; 16 x 16 at 4 bits takes 128 bytes.
  return std::ssize(BytesOf(member)) >= cell_.Width() * cell_.Height() * depth / 8 ? member : nullptr;
}

bool IsPointInIcon(Point point, const Rect* rect, int16_t alignment, const MemberSource& source) {
  if (!rect || !Contains(*rect, point)) return false;
  const OwnedRegion area = DrawnArea(*rect, alignment, source);
  return area && IsPointInRegion(point, area.Get());
}

bool DoesRectTouchIcon(const Rect* tested, const Rect* rect, int16_t alignment, const MemberSource& source) {
  if (!tested || !rect || !Overlap(*tested, *rect)) return false;
  const OwnedRegion area = DrawnArea(*rect, alignment, source);
  // A tested rectangle that holds all of `rect` needs no comparison with the region, but the icon
  // must still have pixels.
  return area && (Contains(*tested, *rect) || DoesRectTouchRegion(tested, area.Get()));
}

Error GetIconRegion(RegionHandle region, const Rect* rect, int16_t alignment, const MemberSource& source) {
  if (!region || !rect) return Error::kBadParameter;
  SizeClass members(source, *rect);
  if (!members) return kNoIconMask;
  // Emptied only once a mask is found, so on kNoIconMask the caller's region is unchanged. A mask
  // without pixels gives an empty region and no error.
  MakeRegionEmpty(region);
  PlacedIcon icon = members.Placed();
  return icon.Align(alignment) ? icon.GetRegion(region) : Error::kNone;
}

}  // namespace hvml::icons
