// Choosing among a family's sizes, and the shape that the chosen mask has in a rectangle.
#pragma once

#include "core/handles.h"
#include "toolbox/icons/families.h"
#include "toolbox/icons/icon_bits.h"

namespace hvml::icons {

/// A one-bit image and its mask, and the rectangle that they are to fill.
struct PlacedIcon {
  BitMapRecord image;
  BitMapRecord mask;
  Rect rect;

  /// False when the mask is empty.
  bool Align(int16_t alignment);
  /// Such an icon's transforms and hit tests are worked out pixel by pixel, and a larger one's with regions.
  bool FitsTile() const { return rect.Width() <= kLargeSide && rect.Height() <= kLargeSide; }
  /// The image or the mask, scaled to the rectangle.
  Tile Scaled(const BitMapRecord& bits) const;
  Error GetRegion(RegionHandle region) const;
};

using OwnedRegion = Owned<RegionHandle, ReleaseRegion>;

/// The members of one size.
class SizeClass : Pinned {
 public:
  /// The size that suits `rect`, or else a smaller or else a larger one that has a one-bit member.
  SizeClass(const MemberSource& source, const Rect& rect);

  explicit operator bool() const { return !cell_.IsEmpty(); }
  PlacedIcon Placed() { return {image_.AsBitMap(cell_), mask_.AsBitMap(cell_), rect_}; }
  /// The member of 4 or 8 bits, loaded; null if it is absent or too short.
  Handle ColorMember(int depth) const;

 private:
  bool Load(int size);

  MemberSource source_;
  Rect rect_;
  int size_ = 0;
  Rect cell_ = {};
  Tile image_;
  Tile mask_;
};

bool IsPointInIcon(Point point, const Rect* rect, int16_t alignment, const MemberSource& source);
bool DoesRectTouchIcon(const Rect* tested, const Rect* rect, int16_t alignment, const MemberSource& source);
Error GetIconRegion(RegionHandle region, const Rect* rect, int16_t alignment, const MemberSource& source);

}  // namespace hvml::icons
