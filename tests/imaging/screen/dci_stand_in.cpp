// Stands in for the system's DCI manager, and serves a screen that a test hands it.
#include "fake_screen.h"

#include <dciddi.h>

namespace {

// Every entry point below but ServeScreen goes through this without a test for null, so
// ServeScreen must be called first. The screen stays the test's own, and must outlive the calls.
hvml::FakeScreen* gScreen = nullptr;

}  // namespace

extern "C" {

__declspec(dllexport) void ServeScreen(hvml::FakeScreen* screen) { gScreen = screen; }

__declspec(dllexport) HDC WINAPI DCIOpenProvider() {
  ++gScreen->openObjects;
  return reinterpret_cast<HDC>(gScreen);
}

__declspec(dllexport) void WINAPI DCICloseProvider(HDC) { --gScreen->openObjects; }

__declspec(dllexport) int WINAPI DCICreatePrimary(HDC, DCISURFACEINFO** surface) {
  const hvml::FakeScreen& screen = *gScreen;
  *surface = new DCISURFACEINFO{.dwMask = {screen.masks[0], screen.masks[1], screen.masks[2]},
                                .dwWidth = screen.kWidth,
                                .dwHeight = screen.kHeight,
                                .lStride = screen.RowBytes(),
                                .dwBitCount = screen.bitCount};
  // The provider and the primary share one count, so it stands at 2 while both are open.
  ++gScreen->openObjects;
  return DCI_OK;
}

__declspec(dllexport) void WINAPI DCIDestroy(DCISURFACEINFO* surface) {
  delete surface;
  --gScreen->openObjects;
}

__declspec(dllexport) int WINAPI DCIBeginAccess(DCISURFACEINFO* surface, int, int, int, int) {
  // Set at each access, so a change of the screen's memory is picked up at the next one.
  surface->dwOffSurface = reinterpret_cast<ULONG_PTR>(gScreen->pixels.data());
  return gScreen->Begin();
}

__declspec(dllexport) void WINAPI DCIEndAccess(DCISURFACEINFO*) { --gScreen->openAccesses; }
}
