#include "toolbox/icons/drawing.h"

#include "hvml/bit_transfer.h"
#include "hvml/offscreen.h"
#include "hvml/shapes.h"
#include "imaging/palettes/color_fit.h"
#include "imaging/ports/pixel_maps.h"
#include "imaging/transfer/color_scopes.h"
#include "toolbox/icons/icon_colors.h"
#include "toolbox/icons/labels.h"

namespace hvml::icons {
namespace {

constexpr RgbColor kOpenBackColor = {52266, 52266, 65322};

void Transfer(const BitMapRecord& bits, const Rect& rect, TransferMode mode) {
  TransferPixelsBetweenMaps(&bits, CurrentPortBits(), &bits.bounds, &rect, mode, nullptr);
}

void DrawThroughMask(const BitMapRecord& image, const PlacedIcon& icon) {
  TransferPixelsWithMask(&image, &icon.mask, CurrentPortBits(), &image.bounds, &icon.mask.bounds, &icon.rect);
}

void ClearMaskAndSet(const BitMapRecord& image, const PlacedIcon& icon) {
  Transfer(icon.mask, icon.rect, kModeBic);
  Transfer(image, icon.rect, kModeOr);
}

/// How a mode shows on an icon that is too large for a tile.
void PaintModeOverRegion(const PlacedIcon& icon, Look::Mode mode) {
  const OwnedRegion region(AllocEmptyRegion());
  if (!region || icon.GetRegion(region.Get()) != Error::kNone) return;
  if (mode == Look::kOpen) {
    FillRegionShape(region.Get(), &kBlackPattern);
    InsetRegionBy(region.Get(), 1, 1);
    FillRegionShape(region.Get(), &kLightGrayPattern);
    return;
  }
  PenSettingsRecord pen;
  SavePenSettings(&pen);
  SetPenPattern(mode == Look::kDimmed ? &kGrayPattern : &kLightGrayPattern);
  SetPenMode(mode == Look::kDimmed ? kModePatternBic : kModePatternOr);
  PaintRegionShape(region.Get());
  RestorePenSettings(&pen);
}

struct Inks {
  RgbColor fore;
  RgbColor back;

  static Inks OfCurrentPort() {
    Inks inks;
    GetForeRgb(&inks.fore);
    GetBackRgb(&inks.back);
    return inks;
  }

  void Use() const {
    SetForeRgb(&fore);
    SetBackRgb(&back);
  }
};

/// Changes `inks` for the look, and answers the mode that is still to be shown by a pattern.
Look::Mode ChooseInks(const DevicePass& pass, Inks& inks) {
  const Look& look = pass.look;
  if (pass.depth == 1) {
    if (look.selected) std::swap(inks.fore, inks.back);
    return look.mode;
  }
  if (pass.depth > 2) inks.fore = LabelColor(look.label).value_or(inks.fore);
  if (look.mode == Look::kOpen) inks.back = kOpenBackColor;
  const bool dimsByColor = look.mode == Look::kDimmed && (pass.depth > 4 || !look.label) &&
                           imaging::FindDeviceMidColor(pass.device, &inks.back, &inks.fore);
  if (look.selected) inks.back = DarkenedForSelection(inks.back);
  if (look.selected && pass.depth > 4) inks.fore = DarkenedForSelection(inks.fore);
  return dimsByColor ? Look::kPlain : look.mode;
}

/// False when the family has no member in colours that the device can show.
bool DrawBestColorMember(const SizeClass& members, const PlacedIcon& icon, const DevicePass& pass, Purpose purpose) {
  for (const int depth : {8, 4}) {
    const ColorTableHandle colors = depth <= pass.depth ? LabelTableFor(pass.device, depth, pass.look) : nullptr;
    const Handle member = colors ? members.ColorMember(depth) : nullptr;
    if (!member) continue;

    const HandleLock lock(member);
    PixelMapRecord pixels = {.colorTable = colors};
    imaging::DescribePixels(pixels, icon.mask.bounds, depth, PixelFormat::kNone);
    pixels.baseAddress = member.Data();
    if (purpose == Purpose::kDraw) DrawColorMember(icon, pixels, pass.look.mode);
    return true;
  }
  return false;
}

}  // namespace

bool DevicePass::WantsColorMember() const {
  if (look.mode == Look::kOpen) return false;
  return depth > 4 || (depth == 4 && !look.selected && look.mode != Look::kDimmed);
}

void ForEachDevicePass(const Rect& rect, const Look& look, void (*draw)(const DevicePass&, const void* context),
                       const void* context) {
  DrawingPort* port = GetCurrentPort(nullptr);
  if (!IsPort(port)) return;
  const ColorDrawingPort* colorPort = AsColorPort(port);
  if (!colorPort) return draw({nullptr, 1, look}, context);

  auto drawOn = [&](DeviceHandle device) {
    DevicePass pass = {device, (*(*device)->pixelMap)->pixelSize, look};
    if (!(*device)->Has(kColorDeviceBit)) pass.look.label = 0;
    draw(pass, context);
  };
  if (colorPort->version == kWorldPortVersion) return drawOn(GetCurrentDisplayDevice());

  const OwnedRegion area(AllocEmptyRegion());
  SetRegionToRect(area.Get(), &rect);
  ForEachScreenDevice(
      area.Get(),
      [](int16_t, uint16_t, DeviceHandle device, void* body) { (*static_cast<decltype(drawOn)*>(body))(device); },
      &drawOn, 0);
}

const BitMapRecord* CurrentPortBits() { return &GetCurrentPort(nullptr)->bits; }

void DrawOneBitMember(const PlacedIcon& icon, const DevicePass& pass) {
  const Inks saved = Inks::OfCurrentPort();
  Inks inks = saved;
  const Look::Mode mode = ChooseInks(pass, inks);
  inks.Use();

  if (mode != Look::kPlain && icon.FitsTile()) {
    Tile shown = TransformedImage(icon.Scaled(icon.image), icon.Scaled(icon.mask), icon.rect.Height(), mode);
    ClearMaskAndSet(shown.AsBitMap(icon.rect), icon);
  } else {
    const Rect& cell = icon.mask.bounds;
    const bool isUnscaled = cell.Width() == icon.rect.Width() && cell.Height() == icon.rect.Height();
    if (mode != Look::kOpen) (isUnscaled ? DrawThroughMask : ClearMaskAndSet)(icon.image, icon);
    if (mode != Look::kPlain) PaintModeOverRegion(icon, mode);
  }
  saved.Use();
}

void DrawColorMember(const PlacedIcon& icon, const PixelMapRecord& pixels, Look::Mode mode) {
  const imaging::PlainColorsScope plainColors;
  DrawThroughMask(*AsBitMap(&pixels), icon);
  if (mode != Look::kOffline) return;
  if (!icon.FitsTile()) return PaintModeOverRegion(icon, mode);
  Tile dots = TransformedImage({}, icon.Scaled(icon.mask), icon.rect.Height(), mode);
  Transfer(dots.AsBitMap(icon.rect), icon.rect, kModeOr);
}

Error DrawIconThroughGetter(const Rect* rect, int16_t alignment, int16_t transform, const MemberSource& source,
                            Purpose purpose) {
  const Look look(transform);
  if (!rect || look.label >= kIconLabelCount) return Error::kBadParameter;
  SizeClass members(source, *rect);
  PlacedIcon icon = members.Placed();
  if (!members || !icon.Align(alignment)) return Error::kNone;

  ForEachDevicePass(icon.rect, look, [&](const DevicePass& pass) {
    if (pass.WantsColorMember() && DrawBestColorMember(members, icon, pass, purpose)) return;
    if (purpose == Purpose::kDraw) DrawOneBitMember(icon, pass);
  });
  return Error::kNone;
}

}  // namespace hvml::icons
