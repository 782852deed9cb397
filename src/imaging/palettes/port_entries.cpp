// A port's colours, chosen as entries of its palette.
#include "imaging/color/color_mapping.h"
#include "imaging/color/port_colors.h"
#include "imaging/devices/devices.h"
#include "imaging/error.h"
#include "imaging/palettes/calls.h"
#include "imaging/palettes/palettes.h"
#include "imaging/ports/current_port.h"

namespace hvml::imaging {
namespace {

/// The fore colour or the back colour.
struct PortColor {
  // Pointers to members let SetFromPalette, GetSpec and SetSpec each be written once for both
  // colours.
  uint32_t ColorDrawingPort::*pixel;
  RgbColor ColorDrawingPort::*rgb;
  int16_t ColorPortExtension::*entry;
  // Set in the port's extension while the entry number there is the colour's source.
  ColorPortFlags fromPalette;
  void (*getRgb)(RgbColor* color);
  uint32_t (*setRgb)(const RgbColor* color);
};

constexpr PortColor kFore = {&ColorDrawingPort::foreColor,
                             &ColorDrawingPort::foreRgb,
                             &ColorPortExtension::forePaletteEntry,
                             kForeFromPalette,
                             GetForeRgb,
                             SetForeRgb};
constexpr PortColor kBack = {&ColorDrawingPort::backColor,
                             &ColorDrawingPort::backRgb,
                             &ColorPortExtension::backPaletteEntry,
                             kBackFromPalette,
                             GetBackRgb,
                             SetBackRgb};

// A component of 0x12AB becomes 0x1212. The high byte moves down first because RepeatLowBytes
// looks only at the low one.
RgbColor RepeatHighBytes(const RgbColor& color) {
  const auto high = [](uint16_t component) { return static_cast<uint16_t>(component >> 8); };
  return RepeatLowBytes({high(color.red), high(color.green), high(color.blue)});
}

/// The index that an entry's usage gives it on the current device, whatever its colour.
std::optional<uint32_t> FixedIndexOf(uint16_t usage, int index) {
  const DeviceHandle device = GetCurrentDisplayDevice();
  const PixelMapRecord& map = MapOf(device);
  // A direct device gives no entry a fixed index, and leaving here comes before its colour table
  // is read.
  if ((*device)->type == kDirectDevice) return std::nullopt;

  const uint32_t lastIndex = (*map.colorTable)->lastIndex;
  // On devices of up to 2 bits per pixel these usages pick the two ends of the colour table; if
  // both are set, the first index wins.
  if (map.pixelSize <= 2 && (usage & kFirstOnShallowDevices)) return 0;
  if (map.pixelSize <= 2 && (usage & kLastOnShallowDevices)) return lastIndex;
  // An explicit entry that is also tolerant or animated is matched by its colour instead.
  const bool isExplicit = (usage & (kExplicitEntry | kTolerantEntry | kAnimatedEntry)) == kExplicitEntry;
  // The mask wraps large entry numbers: with a last index of 255, entry 300 becomes 44.
  if (isExplicit && (*device)->Has(kActiveDeviceBit)) return index & lastIndex;
  return std::nullopt;
}

Result<uint32_t> PixelOfEntry(int index) {
  // Without a current colour port the span is empty, so every index fails below.
  const std::span entries = EntriesOf(CurrentColorPort() ? PaletteOf(CurrentPort()) : nullptr);
  if (static_cast<size_t>(index) >= entries.size()) return kNoPaletteEntry;
  const PaletteEntry entry = entries[index];
  if (const std::optional<uint32_t> fixed = FixedIndexOf(entry.usage, index)) return *fixed;
  // Animated entries are matched by their high bytes. Where both bytes are already alike, as
  // SetPaletteEntryRgb stores them, this changes nothing.
  const RgbColor color = entry.usage & kAnimatedEntry ? RepeatHighBytes(entry.rgb) : entry.rgb;
  return RgbToColorIndex(&color);
}

Error SetFromPalette(const PortColor& which, int16_t index) {
  // On failure this returns before the port is touched. Success also proves that there is a
  // current colour port, so the next line may dereference it.
  const uint32_t pixel = TRY(PixelOfEntry(index));
  ColorDrawingPort& port = *CurrentColorPort();
  port.*which.pixel = pixel;
  // The port's RGB becomes what the device shows for the pixel, which can differ from the
  // palette's colour.
  ColorIndexToRgb(pixel, &(port.*which.rgb));
  // A port without an extension still gets its colour, but can't remember the entry; GetSpec then
  // answers with RGB.
  if (!port.extension) return Error::kNone;
  (*port.extension)->*which.entry = index;
  (*port.extension)->flags |= which.fromPalette;
  return Error::kNone;
}

void GetSpec(const PortColor& which, ColorSpecRecord& color) {
  const ColorDrawingPort* port = CurrentColorPort();
  // The entry number counts only while its flag is set.
  if (port && port->extension && ((*port->extension)->flags & which.fromPalette)) {
    color.kind = kPaletteColorSpec;
    color.entry = (*port->extension)->*which.entry;
  } else {
    color.kind = kRgbColorSpec;
    which.getRgb(&color.rgb);
  }
}

void SetSpec(const PortColor& which, const ColorSpecRecord& color) {
  if (color.kind == kRgbColorSpec) {
    which.setRgb(&color.rgb);
  } else {
    // Any kind other than RGB is taken as a palette entry, and a bad entry number sets the imaging
    // error.
    Report(SetFromPalette(which, color.entry));
  }
}

}  // namespace

// If the entry can't be found, the imaging error is set.
uint32_t PaletteEntryToPixel(int16_t entry) { return ValueOrReport(PixelOfEntry(entry)); }

void SetForeFromPalette(int16_t entry) { Report(SetFromPalette(kFore, entry)); }
void SetBackFromPalette(int16_t entry) { Report(SetFromPalette(kBack, entry)); }
void GetForeColorSpec(ColorSpecRecord* color) { GetSpec(kFore, *color); }
void GetBackColorSpec(ColorSpecRecord* color) { GetSpec(kBack, *color); }
void SetForeColorSpec(const ColorSpecRecord* color) { SetSpec(kFore, *color); }
void SetBackColorSpec(const ColorSpecRecord* color) { SetSpec(kBack, *color); }

}  // namespace hvml::imaging
