/*
 * Helps the direct screen methods judge a surface: which format its masks mean, whether it can be
 * drawn on, and whether its memory is slow to reach across banks. The last is found by timing
 * reads, so the surface must be accessible then.
 */
#include "imaging/screen/direct_access.h"

#include <mmsystem.h>

#include "imaging/host/dib.h"

namespace hvml::imaging {
namespace {

constexpr int kBankBytes = 0x10000;
constexpr DWORD kShortestTrialMilliseconds = 30;
/// Doubled until a trial lasts long enough to be timed.
constexpr uint32_t kFirstTrialPasses = 50;
constexpr DWORD kSlowFactor = 8;

// The volatile pointers keep the compiler from dropping reads whose values go unused.
DWORD TimeReading(const volatile uint32_t* first, const volatile uint32_t* second, uint32_t passes) {
  const DWORD start = timeGetTime();
  for (uint32_t pass = 0; pass < passes; ++pass) {
    [[maybe_unused]] const uint32_t words[] = {*first, *second};
  }
  return timeGetTime() - start;
}

}  // namespace

const DirectMethod* DirectMethodOf(const DeviceHostRecord& host) {
  // DirectDraw wins if both flags are set.
  if (host.flags & kHostDirectDraw) return &kDirectDraw;
  return host.flags & kHostDci ? &kDci : nullptr;
}

PixelFormat SurfaceFormatOf(DWORD bitCount, DWORD redMask, DWORD greenMask, DWORD blueMask) {
  const ColorMasks masks = {redMask, greenMask, blueMask};
  if (bitCount == 8) return masks == ColorMasks{} ? PixelFormat::kIndexed8 : PixelFormat::kNone;
  // A depth of 15 is looked up as 16, leaving the masks to tell the layouts apart.
  return FormatWithMasks(bitCount == 15 ? 16 : bitCount, masks);
}

bool IsDrawable(const ScreenDescription& screen) {
  if (screen.format == PixelFormat::kNone || !screen.baseAddress || screen.width <= 0 || screen.height <= 0)
    return false;
  // A row must hold all its pixels: 800 at 16 bits need 1600 bytes. The 64-bit product cannot
  // overflow.
  return screen.rowBytes <= kRowBytesMask && screen.rowBytes >= int64_t{screen.width} * DepthOf(screen.format) / 8;
}

bool HasSlowMemory(const ScreenDescription& screen) {
  // The distant word must lie within the surface.
  if (screen.rowBytes * screen.height < kBankBytes + static_cast<int>(sizeof(uint32_t))) return false;
  const auto* first = reinterpret_cast<const uint32_t*>(screen.baseAddress);
  const auto* distant = reinterpret_cast<const uint32_t*>(screen.baseAddress + kBankBytes);

  uint32_t passes = kFirstTrialPasses;
  DWORD inOneBank;
  while ((inOneBank = TimeReading(first, first, passes)) < kShortestTrialMilliseconds && passes < INT32_MAX)
    passes *= 2;
  // Division rounds down: against 30 ms in one bank, 247 ms is not slow, but 248 is.
  return TimeReading(first, distant, passes) / kSlowFactor > inOneBank;
}

}  // namespace hvml::imaging
