// A whole copy call between two 32-bit worlds, beside GDI's copy between the same two bitmaps.
#include "harness/imports.h"
#include "harness/stopwatch.h"
#include "hvml/bit_transfer.h"
#include "hvml/library.h"
#include "hvml/offscreen.h"

// Takes BitBlt's time on the worlds' own device contexts as the yardstick for
// TransferPixelsBetweenMaps, so both copy the same 640 x 480 pixels. The timing comes first; a
// separate loop of the same calls is then counted for allocations.
int main() {
  using namespace hvml;
  constexpr int kRuns = 50;
  constexpr Rect kBounds = {0, 0, 480, 640};

  OffscreenWorld worlds[2];
  if (Failed(InitializeMediaLayer(0))) return 1;
  for (OffscreenWorld& world : worlds) {
    if (Failed(MakeOffscreenWorld(&world, PixelFormat::kBgra, &kBounds, nullptr, nullptr, 0))) return 1;
  }
  SetCurrentWorld(worlds[1], nullptr);

  const auto from = static_cast<HDC>(GetPortHostDC(AsPort(worlds[0])));
  const auto to = static_cast<HDC>(GetPortHostDC(AsPort(worlds[1])));
  const auto blit = [&] { return BitBlt(to, 0, 0, kBounds.right, kBounds.bottom, from, 0, 0, SRCCOPY); };
  // SecondsPerRun drops what the blit returns, so its success is checked once here: a BitBlt that
  // failed would be a meaningless yardstick.
  if (!blit()) return 1;

  const double ours = SecondsPerRun(kRuns, [&] {
    TransferPixelsBetweenMaps(PortBits(worlds[0]), PortBits(worlds[1]), &kBounds, &kBounds, kModeCopy, nullptr);
  });
  ReportRatio("Copy between 32-bit worlds", ours, "BitBlt", SecondsPerRun(kRuns, blit), 1.4);

  const bench::Allocations allocations;
  for (int run = 0; run < kRuns; ++run) {
    TransferPixelsBetweenMaps(PortBits(worlds[0]), PortBits(worlds[1]), &kBounds, &kBounds, kModeCopy, nullptr);
  }
  // An average over the 50 calls: one allocation in each gives 1, a single one in the whole loop
  // 0.02.
  ReportCount("Allocations per copy call", static_cast<double>(allocations.Made()) / kRuns, "",
              "the library's heap and C library calls");
  TerminateMediaLayer();
}
