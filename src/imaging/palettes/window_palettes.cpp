// Attaching palettes to windows, and giving their colours to the screen.
#include "core/windows/window_list.h"
#include "imaging/color/color_tables.h"
#include "imaging/color/device_colors.h"
#include "imaging/devices/devices.h"
#include "imaging/error.h"
#include "imaging/palettes/calls.h"
#include "imaging/palettes/palettes.h"
#include "imaging/scopes.h"

namespace hvml::imaging {
namespace {

/// In the value of a screen's colour.
enum ScreenColorMarks : uint16_t {
  kColorWasCompared = 1 << 11,
  kColorIsNotStandard = 1 << 12,
  kColorIsLeftAlone = 1 << 14,
};

PaletteHandle PaletteInForce(ToolboxWindow window) {
  const PaletteHandle palette = PaletteOf(AsPort(window));
  return palette ? palette : DefaultPalette();
}

void ReleaseIfMarked(PaletteHandle palette) {
  if ((*palette)->flags & kPaletteReleasedWhenReplaced) ReleasePalette(palette);
}

/// A window without a palette follows the last one in front of it that has one.
void InvalidateWindowsThatAsk() {
  PaletteHandle deciding = PaletteInForce(nullptr);
  for (const ToolboxWindow window : windows::WindowChain()) {
    if (!window->visible || windows::NativeHandleFromWindow(window) == GetDesktopWindow()) continue;
    if (const PaletteHandle own = OwnPaletteOf(AsPort(window))) deciding = own;
    const uint16_t asks = window == windows::FirstWindow() ? kPaletteUpdatesInFront : kPaletteUpdatesInBackground;
    if (!deciding || !((*deciding)->flags & asks)) continue;
    const PortScope current(&window->port);
    InvalidateWindowRect(&window->port.portRect);
  }
}

/// The host asks for colours on behalf of the current port's window.
void GiveColorsToScreen(PaletteHandle palette) {
  const DeviceHandle screen = GetMainDisplayDevice();
  const ColorTableHandle colors = MapOf(screen).colorTable;
  // The colours of a shallower screen cannot be changed, and its table must go on telling them.
  if (MapOf(screen).pixelSize < 8) return;
  ExportPaletteColors(palette, colors);
  (*colors)->flags = kDeviceColorTable;

  const DeviceScope current(screen);
  SetDeviceColorEntries(0, (*colors)->lastIndex, (*colors)->Entries().data());
}

void Activate(PaletteHandle palette) {
  // Realising a palette sends messages, which would have this window and the others activate theirs in turn.
  static bool isActivating = false;
  if (!palette || isActivating) return;
  const ScopedValue activating(isActivating, true);

  for (const ToolboxWindow window : windows::WindowChain()) {
    if (PaletteInForce(window) != palette) continue;
    const PortScope current(&window->port);
    GiveColorsToScreen(palette);
    return InvalidateWindowsThatAsk();
  }
}

void AttachToProgram(PaletteHandle palette) {
  const PaletteHandle old = std::exchange(ProgramPalette(), palette);
  if (old && old != palette) ReleaseIfMarked(old);
  if (palette) (*palette)->flags |= kPaletteUpdatesAlways;
  if (const PaletteHandle inForce = PaletteInForce(nullptr)) MarkChanged(inForce);
  ActivateWindowPalette(windows::FrontToolboxWindow());
}

/// Marks each of the screen's colours by whether it is the standard one for its place.
void CompareWithStandardColors(DeviceHandle screen) {
  const DisplayDevice& device = **screen;
  const int depth = MapOf(screen).pixelSize;
  if (!device.Has(kScreenDeviceBit) || !device.Has(kActiveDeviceBit) || device.type != kIndexedDevice) return;

  const int colorBase = depth == 8 ? 0 : kHighlightTableBase;
  const int base = depth == 1 ? 0 : device.Has(kColorDeviceBit) ? colorBase : kGrayTableBase;
  const OwnedColorTable standardTable(GetColorTableById(base + depth));
  const std::span standard = EntriesOf(standardTable.Get());
  const std::span colors = EntriesOf(MapOf(screen).colorTable);
  for (size_t i = 0; i < std::min(colors.size(), standard.size()); ++i) {
    if (colors[i].value & kColorIsLeftAlone) continue;
    colors[i].value |= kColorWasCompared;
    if (colors[i].rgb != standard[i].rgb) colors[i].value |= kColorIsNotStandard;
  }
}

}  // namespace

void AttachPaletteToWindow(ToolboxWindow window, PaletteHandle palette, bool update) {
  if (window == WholeProgram()) return AttachToProgram(palette);
  if (!window || !IsColorPort(AsPort(window)) || !window->port.extension) return;

  const PaletteHandle old = OwnPaletteOf(AsPort(window));
  (*window->port.extension)->palette = palette;
  if (palette) {
    (*palette)->owner = window;
    (*palette)->flags &= ~kPaletteUpdatesAlways;
    (*palette)->flags |= update ? kPaletteUpdatesAlways : uint16_t{kPaletteUpdatesInFront};
  }
  if (old && old != palette) {
    Activate(old);
    ReleaseIfMarked(old);
  }
  ActivateWindowPalette(window);
}

PaletteHandle GetWindowPalette(ToolboxWindow window) {
  if (window == WholeProgram()) return RequireProgramPalette();
  // Whoever asks for a palette may keep it, so it is no longer released behind their back.
  const PaletteHandle palette = OwnPaletteOf(AsPort(window));
  if (palette) (*palette)->flags &= ~kPaletteReleasedWhenReplaced;
  return palette;
}

void ActivateWindowPalette(ToolboxWindow window) {
  Activate(PaletteInForce(window));
  SetImagingError(Error::kBadParameter);
}

void RestoreDeviceColors(DeviceHandle device) {
  if (!DefaultPalette()) return;
  for (const DeviceHandle listed : DeviceChain()) {
    if (!device || listed == device) CompareWithStandardColors(listed);
  }
}

}  // namespace hvml::imaging
