/*
 * Draws the controller's cells, bands and solid areas, in black and white or tinted to match the
 * host or the port. The resources sit in one SharedArt record that counts its users, while each
 * Art copies the band patterns, since it rotates their rows and recolours them for its own bar.
 * Art::Open has to succeed before anything is drawn; UseMono and UseColor then settle the look
 * that the drawing methods follow.
 */
#include "components/controller/art.h"

#include <optional>

#include "hvml/bit_transfer.h"
#include "hvml/color.h"
#include "hvml/component_storage.h"
#include "hvml/shapes.h"
#include "hvml/transfer_modes.h"
#include "storage/resources/scopes.h"
#include "support/byte_reader.h"
#include "support/geometry.h"
#include "support/result.h"

namespace hvml::controller {

/// Outlasts the instances. While none is open its handles may be purged.
struct SharedArt {
  // The Art objects that hold this record. Going from 0 to 1 runs BeginFirstUse, and going back to
  // 0 runs EndLastUse.
  int uses;
  TwoLooks<Handle> strip;
  TwoLooks<VolumePictures> volume;
  TwoLooks<PixelPatternHandle> bands[kBandCount];
  // Loaded at each first use and destroyed at the last, unlike the rest. It may be null, as a
  // failed load is not reported.
  ColorIconHandle badge;

  // The handles that are switched between purgeable and not; the bands and the badge are left out.
  // The colour ones may be null, so callers test each.
  std::array<Handle, 6> Handles() const {
    return {strip.mono, strip.color, volume.mono.frame, volume.mono.thumb, volume.color.frame, volume.color.thumb};
  }
};

namespace {

constexpr FourCc kPictureResource = "PICT"_cc;
constexpr FourCc kStripResource = "mcpm"_cc;
/// The colours that the host gives to controls.
constexpr FourCc kControlColorsResource = "cctb"_cc;

constexpr TwoLooks<int16_t> kStripIds = {-19183, -19182};
constexpr TwoLooks<int16_t> kVolumeFrameIds = {-19182, -19180};
constexpr TwoLooks<int16_t> kVolumeThumbIds = {-19183, -19181};
constexpr TwoLooks<int16_t> kBandIds[kBandCount] = {{-19183, -19182}, {-19181, -19180}};
constexpr int16_t kBadgeId = -19183;

constexpr int16_t kMonoDepth = 1;
constexpr int16_t kColorDepth = 4;

Handle TakeResource(FourCc type, int16_t id) {
  const Handle resource = ResourceByTypeAndIdInCurrentFile(type, id);
  // Once detached, the handle no longer belongs to the resource file and outlives its closing at
  // the end of BeginFirstUse. Release has to free it.
  if (resource) DetachResourceHandle(resource);
  return resource;
}

VolumePictures TakeVolumePictures(int16_t frameId, int16_t thumbId) {
  return {TakeResource(kPictureResource, frameId).As<PictureRecord>(),
          TakeResource(kPictureResource, thumbId).As<PictureRecord>()};
}

void Release(SharedArt& art) {
  for (const Handle handle : art.Handles()) {
    if (handle) ReleaseHandle(handle);
  }
  for (const auto& [mono, color] : art.bands) {
    if (mono) FreePixelPatternHandle(mono);
    if (color) FreePixelPatternHandle(color);
  }
  // This clears `uses` as well, so Release must not run while an Art holds the record. Load is
  // reached only with a count of 0.
  art = {};
}

Error Load(SharedArt& art) {
  Release(art);
  art.strip = {TakeResource(kStripResource, kStripIds.mono), TakeResource(kStripResource, kStripIds.color)};
  art.volume = {TakeVolumePictures(kVolumeFrameIds.mono, kVolumeThumbIds.mono),
                TakeVolumePictures(kVolumeFrameIds.color, kVolumeThumbIds.color)};
  // The colour strip and colour volume pictures may be missing: UseColor then returns early and
  // VolumeInColor answers null. The bands need both looks, because Open copies both.
  bool isWhole = art.strip.mono && art.volume.mono.frame && art.volume.mono.thumb;
  for (size_t i = 0; i < std::size(art.bands); ++i) {
    art.bands[i] = {LoadPixelPatternResource(kBandIds[i].mono), LoadPixelPatternResource(kBandIds[i].color)};
    isWhole = isWhole && art.bands[i].mono && art.bands[i].color;
  }
  if (isWhole) return Error::kNone;
  Release(art);
  return Error::kResourceNotFound;
}

Error BeginFirstUse(SharedArt& art, ComponentInstance self) {
  const CurrentResourceFileScope currentFile;
  const ResourceAutoLoadScope autoLoad(true);
  int16_t file = 0;
  if (Failed(OpenResourceFileOfComponentResolved(self, &file))) return Error::kOutOfMemory;
  const ScopeExit close([&] { CloseResourceFileOfComponent(file); });

  // A purged handle has no data, and one such handle is enough to load the whole set again. The
  // same test catches the very first use, when all are null.
  if (!std::ranges::all_of(art.Handles(), [](Handle handle) { return handle && handle.Data(); })) TRY(Load(art));
  for (const Handle handle : art.Handles()) {
    if (handle) MarkHandleUnpurgeable(handle);
  }
  art.badge = LoadColorIconResource(kBadgeId);
  return Error::kNone;
}

void EndLastUse(SharedArt& art) {
  for (const Handle handle : art.Handles()) {
    if (handle) MarkHandlePurgeable(handle);
  }
  if (art.badge) DestroyColorIcon(std::exchange(art.badge, nullptr));
}

struct ControlColors {
  RgbColor light;
  RgbColor dark;
};

std::optional<ControlColors> HostControlColors() {
  constexpr int16_t kFirstTintingSystem = 0x0700;
  constexpr int kLightEntry = 13;
  constexpr int kDarkEntry = 14;
  if (GetSystemVersionWord() < kFirstTintingSystem) return std::nullopt;

  const Handle resource = ResourceByTypeAndIdInChain(kControlColorsResource, 0);
  // The resource may be known without its data being in memory.
  if (resource && !resource.Data()) LoadResourceDataForHandle(resource);
  // The size is checked before lastIndex is read, and lastIndex before the entries are. A table of
  // 15 entries has lastIndex 14 and just passes.
  if (std::ssize(BytesOf(resource)) < ColorLookupTable::BytesFor(kDarkEntry + 1)) return std::nullopt;
  const ColorLookupTable& table = *resource.Data<ColorLookupTable>();
  if (table.lastIndex < kDarkEntry) return std::nullopt;
  return ControlColors{table.Entries()[kLightEntry].rgb, table.Entries()[kDarkEntry].rgb};
}

bool IsGray(const RgbColor& color) { return color.red == color.green && color.green == color.blue; }

// The value of an Ink is its index in the colour table.
RgbColor& ColorOf(ColorTableHandle table, Ink ink) { return (*table)->Entries()[static_cast<int>(ink)].rgb; }

constexpr uint16_t RgbColor::*kChannels[] = {&RgbColor::red, &RgbColor::green, &RgbColor::blue};

void TintWithControlColors(ColorTableHandle table, const ControlColors& colors) {
  ColorOf(table, Ink::kFace) = colors.light;
  ColorOf(table, Ink::kDark) = colors.dark;
  for (const auto channel : kChannels) {
    // Halfway between the two: 0xC000 and 0x4000 give 0x8000. The sum is made in int, so it cannot
    // overflow 16 bits.
    ColorOf(table, Ink::kMiddle).*channel = (colors.light.*channel + colors.dark.*channel) / 2;
  }
}

/// Black becomes the fore colour, white the back colour.
void TintWithPortColors(ColorTableHandle table, const RgbColor& fore, const RgbColor& back) {
  for (ColorTableEntry& entry : (*table)->Entries()) {
    for (const auto channel : kChannels) {
      // Must be 32 bits and unsigned, as a product can reach 65535 * 65535, too much for int. The
      // weights add up to 65535, so the sum fits too. The shift divides by 65536, so a black entry
      // with a fore channel of 65535 becomes 65534.
      const uint32_t level = entry.rgb.*channel;
      entry.rgb.*channel = ((UINT16_MAX - level) * fore.*channel + level * back.*channel) >> 16;
    }
  }
}

OwnedColorTable TintedGrays(const RgbColor& fore, const RgbColor& back) {
  OwnedColorTable table(GetColorTableById(kGrayTableBase + kColorDepth));
  const std::optional<ControlColors> host = HostControlColors();
  // Without host colours the plain grays are used as they are.
  if (!table || !host) return table;
  // Answering no table leaves colors_.color empty, as UseMono does.
  if (host->light == kBlackRgb) return {};

  if (IsGray(fore) && IsGray(back)) {
    TintWithControlColors(table.Get(), *host);
  } else {
    TintWithPortColors(table.Get(), fore, back);
  }
  (*table.Get())->seed = NextColorTableSeed();
  return table;
}

/// Good for as long as the strip is locked.
PixelMapRecord DescribeStrip(Handle strip, int16_t depth, ColorTableHandle colors) {
  ByteReader header(BytesOf(strip));
  PixelMapRecord map = {};
  map.rowBytes = header.U16();
  map.bounds = header.Rect();
  // The pixels start right after the row bytes and bounds just read. This is a raw pointer into
  // the handle, hence the need for the lock.
  map.baseAddress = strip.Data() + header.Position();
  map.horizontalResolution = map.verticalResolution = kScreenResolution;
  map.pixelSize = map.componentSize = depth;
  map.componentCount = 1;
  map.colorTable = colors;
  return map;
}

void RotateRowsUp(PixelPatternHandle pattern, int rows) {
  const ByteSpan pixels = BytesOf((*pattern)->data);
  std::ranges::rotate(pixels, pixels.begin() + rows * (*(*pattern)->map)->RowBytes());
  MarkPixelPatternChanged(pattern);
}

}  // namespace

Error Art::Open(ComponentInstance self) {
  SharedArt* shared = SharedRecordOf<SharedArt>(self);
  if (!shared) return Error::kOutOfMemory;
  if (shared->uses == 0) TRY(BeginFirstUse(*shared, self));
  // Counted, and noted in shared_, before the copies below can fail, so the destructor gives the
  // use back even after an Open that ended in an error.
  ++shared->uses;
  shared_ = shared;

  const auto copy = [](PixelPatternHandle source, AlignedPattern& own) {
    own.pattern.Reset(AllocPixelPatternRecord());
    if (own.pattern) CopyPixelPatternHandle(source, own.pattern.Get());
    return own.pattern ? Error::kNone : Error::kOutOfMemory;
  };
  for (size_t i = 0; i < std::size(bands_); ++i) {
    TRY(copy(shared->bands[i].mono, bands_[i].mono));
    TRY(copy(shared->bands[i].color, bands_[i].color));
  }
  colors_.mono.Reset(GetColorTableById(kMonoDepth));
  return colors_.mono ? Error::kNone : Error::kOutOfMemory;
}

Art::~Art() {
  if (shared_ && --shared_->uses == 0) EndLastUse(*shared_);
}

void Art::UseMono() {
  colors_.color.Reset();
  tint_ = {};
}

void Art::UseColor(const RgbColor& fore, const RgbColor& back) {
  if (!shared_->strip.color) return;
  // Kept for TintIsStale, which compares it with the host's present light colour.
  tint_ = HostControlColors().value_or(ControlColors{}).light;
  colors_.color = TintedGrays(fore, back);
  if (!IsColor()) return;

  const ByteView table = BytesOf(Colors());
  for (const auto& band : bands_) {
    const PixelPatternHandle pattern = band.color.pattern.Get();
    // Each pattern has a colour table of its own, so the new colours are written into every band
    // and the pattern is marked as changed.
    SetHandleBytes(table.data(), (*(*pattern)->map)->colorTable, table.size());
    MarkPixelPatternChanged(pattern);
  }
}

bool Art::TintIsStale() const {
  const std::optional<ControlColors> host = HostControlColors();
  return host && host->light != tint_;
}

void Art::DrawCell(Cell cell, const Rect& rect, bool pressed, RegionHandle mask) const {
  if (rect.IsEmpty()) return;
  const Handle strip = IsColor() ? shared_->strip.color : shared_->strip.mono;
  const HandleLock lock(strip);
  const PixelMapRecord map = DescribeStrip(strip, IsColor() ? kColorDepth : kMonoDepth, Colors());

  // Cells lie kCellSize apart in the strip even where only kThumbWidth of them is drawn; the
  // pressed versions form a second row below.
  const int width = cell >= Cell::kThumb && cell <= Cell::kChaptersLeft ? kThumbWidth : kCellSize;
  const Rect source = Offset(RectOfSize(width, kCellSize), static_cast<int>(cell) * kCellSize, pressed ? kCellSize : 0);
  DrawingPort* port = nullptr;
  GetCurrentPort(&port);
  TransferPixelsBetweenMaps(AsBitMap(&map), &port->bits, &source, &rect, kModeCopy, mask);
}

void Art::FillWithBand(Band band, const Rect& rect, int top) {
  auto& looks = bands_[static_cast<int>(band)];
  AlignedPattern& aligned = IsColor() ? looks.color : looks.mono;

  // Patterns are anchored to the port, so the rows have to follow the bar.
  constexpr int kPhaseMask = kCellSize - 1;
  if (const int phase = top & kPhaseMask; phase != aligned.phase) {
    // If kCellSize were 16, a bar at top 20 would have phase 4. Coming from phase 0, the rows
    // rotate up by (0 - 4) & 15 = 12, which in 16 rows is the same as down by 4. The mask works
    // only while kCellSize is a power of two.
    RotateRowsUp(aligned.pattern.Get(), (aligned.phase - phase) & kPhaseMask);
    aligned.phase = phase;
  }
  FillRectShapeWithPixelPattern(&rect, aligned.pattern.Get());
}

RgbColor Art::RgbOf(Ink ink) const {
  if (IsColor()) return ColorOf(Colors(), ink);
  // With two colours only, the inks before kMiddle turn white and the rest black.
  return ink < Ink::kMiddle ? kWhiteRgb : kBlackRgb;
}

void Art::Paint(Ink ink, const Rect& rect) const {
  const RgbColor color = RgbOf(ink);
  SetForeRgb(&color);
  FillRectShape(&rect, &kBlackPattern);
  // The fore colour is left black, not put back to what it was.
  SetForeRgb(&kBlackRgb);
}

const VolumePictures* Art::VolumeInColor() const {
  const VolumePictures& pictures = shared_->volume.color;
  // A frame without its thumb is of no use, so it takes both to answer anything but null.
  return pictures.frame && pictures.thumb ? &pictures : nullptr;
}

// Can be a reference because Load fails unless both mono pictures are there.
const VolumePictures& Art::VolumeInMono() const { return shared_->volume.mono; }

ColorIconHandle Art::BadgeIcon() const { return shared_->badge; }

}  // namespace hvml::controller
