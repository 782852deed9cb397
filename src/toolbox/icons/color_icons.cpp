#include "toolbox/icons/color_icons.h"

#include <cstring>

#include "hvml/bit_transfer.h"
#include "hvml/resources.h"
#include "imaging/error.h"
#include "imaging/transfer/color_scopes.h"
#include "support/geometry.h"
#include "toolbox/icons/drawing.h"
#include "toolbox/icons/icon_colors.h"
#include "toolbox/icons/labels.h"

namespace hvml::icons {
namespace {

OwnedHandle HandleWith(ByteView bytes) {
  OwnedHandle handle(AllocateHandle(bytes.size()));
  if (handle) std::ranges::copy(bytes, handle.Get().Data());
  return handle;
}

ColorIconHandle FailToLoad(Error reason) {
  imaging::SetImagingError(reason);
  return nullptr;
}

/// Keeps an icon in place, with its maps pointing at their pixels.
class LockedIcon : Pinned {
 public:
  explicit LockedIcon(ColorIconHandle icon) : iconLock_(icon), pixelLock_((*icon)->pixels), record_(**icon) {
    record_.map.baseAddress = record_.pixels.Data();
    record_.mask.baseAddress = reinterpret_cast<uint8_t*>(*icon + 1);
    record_.bits.baseAddress = record_.mask.baseAddress + record_.mask.rowBytes * record_.map.bounds.Height();
  }

  const ColorIconRecord* operator->() const { return &record_; }

 private:
  HandleLock iconLock_;
  HandleLock pixelLock_;
  ColorIconRecord& record_;
};

bool CanDraw(const Rect* rect, ColorIconHandle icon) {
  return rect && !rect->IsEmpty() && icon && *icon && !BytesOf((*icon)->pixels).empty() &&
         IsPort(GetCurrentPort(nullptr));
}

/// The icon's own colours, filled up to its depth and changed for the look; null for direct pixels.
OwnedHandleTo<ColorLookupTable> ColorsForLook(const PixelMapRecord& map, const Look& look) {
  if (map.pixelSize > 8 || !map.colorTable) return {};
  const int count = 1 << map.pixelSize;
  OwnedHandleTo<ColorLookupTable> table(AllocateRecordHandle<ColorLookupTable>(count * sizeof(ColorTableEntry)));
  if (!table) return table;
  **table.Get() = {NextColorTableSeed(), kDeviceColorTable, static_cast<int16_t>(count - 1)};

  const auto entries = (*table.Get())->Entries();
  const size_t own = std::min(entries.size(), (*map.colorTable)->Count());
  std::copy_n((*map.colorTable)->Entries().begin(), own, entries.begin());
  FillWithGrayRamp(entries.subspan(own));

  Recoloring recoloring = {LabelColor(look.label), look.selected, look.mode == Look::kDimmed};
  if (map.pixelSize < 8) recoloring.labelEntry = DarkestEntry(entries);
  Recolor(entries, recoloring);
  return table;
}

}  // namespace

ColorIconHandle LoadColorIconResource(int16_t id) {
  imaging::SetImagingError(Error::kNone);
  const Handle resource = ResourceByTypeAndIdInChain("cicn"_cc, id);
  if (const Error lookup = LastResourceError(); !resource)
    return FailToLoad(lookup != Error::kNone ? lookup : Error::kResourceNotFound);
  const HandleLock lock(resource);
  const auto parts = SplitColorIcon(BytesOf(resource));
  if (!parts) return FailToLoad(Error::kBadParameter);

  OwnedHandle icon = HandleWith(parts->headersAndBits);
  OwnedHandle colors = HandleWith(parts->colorTable);
  OwnedHandle pixels = HandleWith(parts->pixels);
  if (!icon || !colors || !pixels) return FailToLoad(Error::kOutOfMemory);

  colors.Get().Data<ColorLookupTable>()->seed = NextColorTableSeed();
  ColorIconRecord& record = *icon.Get().Data<ColorIconRecord>();
  // Nothing stored may decide how the pixels are reached.
  record.map.rowBytes = record.map.RowBytes() | kPixelMapMark;
  record.map.version = kPixelsPlain;
  record.map.pixelFormat = PixelFormat::kNone;
  record.map.extension = nullptr;
  record.map.colorTable = colors.Take().As<ColorLookupTable>();
  record.pixels = pixels.Take();
  return icon.Take().As<ColorIconRecord>();
}

void DestroyColorIcon(ColorIconHandle icon) {
  if (BytesOf(icon).empty()) return;
  ReleaseHandle((*icon)->pixels);
  ReleaseHandle((*icon)->map.colorTable);
  ReleaseHandle(icon);
}

void DrawColorIcon(const Rect* rect, ColorIconHandle handle) {
  if (!CanDraw(rect, handle)) return;
  const LockedIcon icon(handle);
  const imaging::PlainColorsScope plainColors;
  const BitMapRecord* pixels = AsBitMap(&icon->map);
  if (icon->mask.rowBytes == 0)
    return TransferPixelsBetweenMaps(pixels, CurrentPortBits(), &pixels->bounds, rect, kModeCopy, nullptr);
  TransferPixelsWithDeepMask(pixels, &icon->mask, CurrentPortBits(), &pixels->bounds, &icon->mask.bounds, rect,
                             kModeCopy, nullptr);
}

Error DrawIconHandleInRect(const Rect* rect, int16_t alignment, int16_t transform, ColorIconHandle handle) {
  const Look look(transform);
  if (look.label >= kIconLabelCount) return Error::kBadParameter;
  if (!CanDraw(rect, handle)) return Error::kNone;
  if ((alignment == 0 && transform == 0) || (*handle)->mask.rowBytes == 0) {
    DrawColorIcon(rect, handle);
    return Error::kNone;
  }

  const LockedIcon icon(handle);
  PlacedIcon placed = {icon->bits, icon->mask, *rect};
  if (!placed.Align(alignment)) return Error::kNone;
  ForEachDevicePass(placed.rect, look, [&](const DevicePass& pass) {
    PixelMapRecord pixels = icon->map;
    const auto colors = ColorsForLook(pixels, pass.look);
    if (colors) pixels.colorTable = colors.Get();
    const bool inColor = pass.WantsColorMember() && (!colors || ShowsColors(pass.device, colors.Get()));
    if (inColor || icon->bits.rowBytes == 0) return DrawColorMember(placed, pixels, look.mode);
    DrawOneBitMember(placed, pass);
  });
  return Error::kNone;
}

void DrawMonoIcon(const Rect* rect, Handle icon) {
  const ByteView bytes = BytesOf(icon);
  if (!rect || bytes.size() < sizeof(Tile) || !IsPort(GetCurrentPort(nullptr))) return;
  Tile image = Tile::FromRows(bytes.first(sizeof(Tile)), Tile::kRowBytes);
  const BitMapRecord bits = image.AsBitMap(RectOfSize(kLargeSide, kLargeSide));
  TransferPixelsBetweenMaps(&bits, CurrentPortBits(), &bits.bounds, rect, kModeCopy, nullptr);
}

}  // namespace hvml::icons
