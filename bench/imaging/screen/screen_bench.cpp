// What drawing into a window costs on a screen that is reached through GDI.
#include "harness/imports.h"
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
  ReportRatio("Copy a 640 x 480 world to a window", copy, "BitBlt", blit, 1.3);

  // GDI is not given mode 1, so the pixel engine draws it into a copy of the window's pixels, read and put back in a
  // blit each.
  constexpr Rect kSquare = {0, 0, 100, 100};
  const auto copySquare = [&](int16_t mode) {
    return SecondsPerRun(kRuns, [&] {
      TransferPixelsBetweenMaps(PortBits(world), PortBits(&window->port), &kSquare, &kSquare, mode, nullptr);
    });
  };
  const double copied = copySquare(kModeCopy);
  ReportRatio("Copy a 100 x 100 world to a window in mode 1", copySquare(kModeOr), "the same in mode 0", copied, 5.5);

  // Each job on a screen that GDI draws takes the window's device context once, whatever its size.
  const bench::DeviceContexts contexts;
  const auto contextsPerJob = [&](const char* what, auto job) {
    const long before = contexts.Taken();
    for (int run = 0; run < kRuns; ++run) job();
    ReportCount(what, static_cast<double>(contexts.Taken() - before) / kRuns, "", "a 640 x 480 window", 1);
  };
  contextsPerJob("Device contexts per copy of a world to a window", [&] {
    TransferPixelsBetweenMaps(PortBits(world), PortBits(&window->port), &kBounds, &kBounds, kModeCopy, nullptr);
  });
  contextsPerJob("Device contexts per paint of the window", [&] { PaintRectShape(&kBounds); });
  contextsPerJob("Device contexts per pattern fill of the window", [&] { FillRectShape(&kBounds, &kGrayPattern); });
  TerminateMediaLayer();
}
