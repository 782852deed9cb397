// What drawing into a window costs on a screen that is reached through GDI.
#include "harness/stopwatch.h"
#include "hvml/bit_transfer.h"
#include "hvml/library.h"
#include "hvml/offscreen.h"
#include "hvml/shapes.h"
#include "hvml/window_manager.h"

int main() {
  using namespace hvml;
  constexpr int kRuns = 20;
  constexpr Rect kBounds = {0, 0, 480, 640};

  OffscreenWorld world;
  if (Failed(InitializeMediaLayer(kStartWithGdiOnly))) return 1;
  if (Failed(MakeOffscreenWorld(&world, PixelFormat::kBgra, &kBounds, nullptr, nullptr, 0))) return 1;
  const HWND native = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, kBounds.right, kBounds.bottom,
                                      nullptr, nullptr, nullptr, nullptr);
  const ToolboxWindow window = AdoptNativeWindow(native, nullptr);
  if (!window) return 1;
  SetCurrentWorld(&window->port, nullptr);

  const auto from = static_cast<HDC>(GetPortHostDC(AsPort(world)));
  const auto blitRows = [&](int top, int count) {
    const HDC to = GetDC(native);
    BitBlt(to, 0, top, kBounds.right, count, from, 0, top, SRCCOPY);
    GdiFlush();
    ReleaseDC(native, to);
  };
  const double blit = SecondsPerRun(kRuns, [&] { blitRows(0, kBounds.bottom); });
  const double copy = SecondsPerRun(kRuns, [&] {
    TransferPixelsBetweenMaps(PortBits(world), PortBits(&window->port), &kBounds, &kBounds, kModeCopy, nullptr);
  });
  ReportRatio("Copy a 640 x 480 world to a window", copy, "BitBlt", blit, 1.5);

  // What a fill would cost if it took a device context for each row, instead of once.
  const double contexts = SecondsPerRun(kRuns, [&] {
    for (int row = 0; row < kBounds.bottom; ++row) blitRows(row, 1);
  });
  const double solid = SecondsPerRun(kRuns, [&] { PaintRectShape(&kBounds); });
  const double patterned = SecondsPerRun(kRuns, [&] { FillRectShape(&kBounds, &kGrayPattern); });
  ReportRatio("Paint the window", solid, "a context and a blit per row", contexts, 1);
  ReportRatio("Fill it with a pattern", patterned, "a context and a blit per row", contexts, 1);
  TerminateMediaLayer();
}
