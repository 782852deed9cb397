// A map on the screen stands for all screens at once. With several, a transfer is run for each of them.
#include "core/low_memory/low_memory.h"
#include "imaging/color/port_colors.h"
#include "imaging/devices/devices.h"
#include "imaging/error.h"
#include "imaging/ports/current_port.h"
#include "imaging/scopes.h"
#include "imaging/transfer/blit_preparation.h"
#include "imaging/transfer/color_scopes.h"
#include "imaging/transfer/transfer_request.h"
#include "pixels/scratch_stack.h"
#include "support/geometry.h"

namespace hvml::imaging {
namespace {

bool IsActive(DeviceHandle device) { return (*device)->Has(kActiveDeviceBit); }

/// Runs one request several times, each time with the highlighting and the port colours that the first would have had.
class TransferPasses : Pinned {
 public:
  explicit TransferPasses(const PixelTransferRequest& request) : request_(request) {}

  void Run(DeviceHandle source, DeviceHandle destination) {
    const DeviceScope drawing(destination);
    gLowMemory.highlightModeFlags = highlightFlags_;
    const int32_t seed = ColorSeedOf(destination);
    if (std::exchange(matchedSeed_, seed) != seed) RemapPortColors();
    RunPixelTransfer(request_, source);
  }

 private:
  const PixelTransferRequest& request_;
  const PortPixelsScope keepPixels_{*CurrentPort()};
  const uint8_t highlightFlags_ = gLowMemory.highlightModeFlags;
  int32_t matchedSeed_ = ColorSeedOf(GetCurrentDisplayDevice());
};

/// Which way pixels move from one part of the screens to another.
struct Movement {
  bool overlaps;
  bool up;
  bool left;

  static Movement Between(const Rect& from, const Rect& to) {
    const bool apart = to.bottom <= from.top || to.right <= from.left || to.top > from.bottom || to.left > from.right;
    return {!apart, to.top < from.top, to.left < from.left};
  }

  /// A screen that lies further along must be drawn first, while the pixels that it needs are still there.
  bool DevicePrecedes(const Rect& screen, const Rect& other) const {
    const bool furtherVertically = up ? screen.bottom <= other.top : other.bottom <= screen.top;
    const bool furtherHorizontally = left ? screen.right <= other.left : other.right <= screen.left;
    return overlaps && (furtherVertically || furtherHorizontally);
  }
};

Rect GlobalRectOf(const TransferArea& area) { return Offset(area.rect, -area.map.bounds.left, -area.map.bounds.top); }

/// The active screens that meet a global rectangle, in the order in which they are to be handled. In scratch memory.
Result<std::span<DeviceHandle>> ScreensMeeting(const Rect& global, const Movement& movement) {
  size_t room = 0;
  for ([[maybe_unused]] const DeviceHandle device : DeviceChain()) ++room;
  const std::span<DeviceHandle> screens = TRY(pixels::ScratchAlloc<DeviceHandle>(room));

  auto end = screens.begin();
  for (const DeviceHandle device : DeviceChain()) {
    if (!IsActive(device) || !Overlap((*device)->rect, global)) continue;
    const auto place = std::find_if(screens.begin(), end, [&](DeviceHandle earlier) {
      return movement.DevicePrecedes((*device)->rect, (*earlier)->rect);
    });
    *end = device;
    std::rotate(place, end, end + 1);
    ++end;
  }
  return std::span(screens.begin(), end);
}

Error TransferScreenToScreen(const PixelTransferRequest& request) {
  const pixels::ScratchMark mark;
  const Rect from = GlobalRectOf(request.source);
  const Rect to = GlobalRectOf(request.destination);
  const Movement movement = Movement::Between(from, to);
  const std::span<DeviceHandle> sources = TRY(ScreensMeeting(from, movement));
  const std::span<DeviceHandle> destinations = TRY(ScreensMeeting(to, movement));

  TransferPasses passes(request);
  for (const DeviceHandle source : sources) {
    for (const DeviceHandle destination : destinations) {
      // Screens that show the same area each move their own pixels.
      const bool mirrors = source != destination && Overlap((*source)->rect, (*destination)->rect);
      if (!mirrors) passes.Run(source, destination);
    }
  }
  return Error::kNone;
}

void TransferWithEachScreen(const PixelTransferRequest& request, bool screenIsSource) {
  const DeviceHandle current = GetCurrentDisplayDevice();
  TransferPasses passes(request);
  for (const DeviceHandle screen : DeviceChain()) {
    if (IsActive(screen)) passes.Run(screenIsSource ? screen : current, screenIsSource ? current : screen);
  }
}

}  // namespace

void DispatchTransferAcrossDevices(PixelTransferRequest request) {
  request.destinationIsPort = TargetsPort(request, *CurrentPort());
  const DeviceHandle first = GetFirstDisplayDevice();
  const bool fromScreen = IsScreen(request.source.Bits());
  const bool toScreen = IsScreen(request.destination.Bits());

  if (!(*first)->next || (!fromScreen && !toScreen)) {
    const DeviceScope drawing(toScreen ? first : GetCurrentDisplayDevice());
    RunPixelTransfer(request, first);
  } else if (fromScreen && toScreen) {
    Report(TransferScreenToScreen(request));
  } else {
    TransferWithEachScreen(request, fromScreen);
  }
  gLowMemory.highlightModeFlags |= kHighlightOff;
}

}  // namespace hvml::imaging
