#define CINTERFACE
#include "harness/host_window.h"

#include <ddraw.h>

#include "fake_screen.h"
#include "hvml/atom_containers.h"
#include "hvml/media_layer.h"
#include "hvml/screen.h"
#include "hvml/shapes.h"

namespace hvml {
namespace {

constexpr RgbColor kOrange = {0xFFFF, 0x8080, 0x1010};
// Rect runs top, left, bottom, right, so this is 80 wide and 50 high, or 4000 pixels, and lies
// inside the fake's 128 by 96.
constexpr Rect kCorner = {10, 20, 60, 100};

const PixelMapRecord& ScreenMap() { return **(*GetMainDisplayDevice())->pixelMap; }
uint32_t ScreenFlags() { return (*(*GetMainDisplayDevice())->host)->flags; }

/// In memory only. Answers the preference as it was.
Bytes ExchangePreference(const Bytes& preference) {
  AtomContainer all = nullptr;
  REQUIRE(OpenMediaPrefs(&all) == Error::kNone);
  Bytes old;
  if (const AtomRef atom = FindChildAtomByID(all, kRootAtom, kDisplayPreference, 1, nullptr)) {
    int32_t size = 0;
    uint8_t* data = nullptr;
    GetAtomDataPointer(all, atom, &size, &data);
    old.assign(data, data + size);
    RemoveAtom(all, atom);
  }
  InsertChildAtom(all, kRootAtom, kDisplayPreference, 1, 0, preference.size(), preference.data(), nullptr);
  CloseMediaPrefs(all, false);
  return old;
}

void PaintOrange(const HostWindow& host) {
  SetForeRgb(&kOrange);
  PaintRectShape(&host.Bounds());
}

/// A host's DirectDraw objects. Anything that the library should not call is null.
struct FakeDirectDraw : IDirectDrawSurface, FakeScreen {
  FakeDirectDraw() {
    lpVtbl = &calls;
    calls.GetSurfaceDesc = [](IDirectDrawSurface* self, DDSURFACEDESC* about) WINAPI -> HRESULT {
      const FakeScreen& screen = Of(self);
      about->dwWidth = kWidth;
      about->dwHeight = kHeight;
      about->lPitch = screen.RowBytes();
      about->ddpfPixelFormat.dwRGBBitCount = screen.bitCount;
      about->ddpfPixelFormat.dwRBitMask = screen.masks[0];
      about->ddpfPixelFormat.dwGBitMask = screen.masks[1];
      about->ddpfPixelFormat.dwBBitMask = screen.masks[2];
      return DD_OK;
    };
    calls.Lock = [](IDirectDrawSurface* self, RECT*, DDSURFACEDESC* locked, DWORD, HANDLE) WINAPI {
      locked->lpSurface = Of(self).pixels.data();
      return Of(self).Begin();
    };
    calls.Unlock = [](IDirectDrawSurface* self, void*) WINAPI -> HRESULT {
      --Of(self).openAccesses;
      return DD_OK;
    };
  }

  static FakeScreen& Of(IDirectDrawSurface* self) { return *static_cast<FakeDirectDraw*>(self); }
  Error Select(uint32_t flags = 0) { return ReselectScreenAccess(&object, this, flags); }

  IDirectDraw object = {};
  IDirectDrawSurfaceVtbl calls = {};
};

/// The fake outlives the library.
struct OnFakeDirectDraw : FakeDirectDraw, Started {};

struct StartedForDirectAccess : FakeDirectDraw, Pinned {
  StartedForDirectAccess() { REQUIRE(InitializeMediaLayer(0) == Error::kNone); }
  ~StartedForDirectAccess() { TerminateMediaLayer(); }
};

TEST_CASE("DirectDraw is chosen unless start-up forbids it") {
  IDirectDraw* object = nullptr;
  REQUIRE(InitializeMediaLayer(0) == Error::kNone);
  CHECK(ScreenFlags() == (kHostSurface | kHostDirectDraw | kHostMethodChosen));
  CHECK(GetScreenAccessDirectDraw(&object) == Error::kNone);
  CHECK(object != nullptr);
  TerminateMediaLayer();

  const Started gdiOnly;
  CHECK(ScreenFlags() == (kHostDrawn | kHostGdi | kHostMethodChosen));
  CHECK(GetScreenAccessDirectDraw(&object) == Error::kNoScreenMethod);
  // The pointer still holds the value from the first half, so this shows that a failure clears it.
  CHECK(object == nullptr);
}

TEST_CASE_FIXTURE(OnFakeDirectDraw, "a surface's layout gives the screen its format") {
  const struct {
    DWORD bitCount;
    DWORD masks[3];
    PixelFormat format;
  } cases[] = {
      {15, {0x7C00, 0x3E0, 0x1F}, PixelFormat::kL555},
      {16, {0x7C00, 0x3E0, 0x1F}, PixelFormat::kL555},
      {16, {0xF800, 0x7E0, 0x1F}, PixelFormat::kL565},
      {24, {0xFF0000, 0xFF00, 0xFF}, PixelFormat::kBgr},
      {24, {0xFF, 0xFF00, 0xFF0000}, PixelFormat::kRgb},
      {32, {0xFF00, 0xFF0000, 0xFF000000}, PixelFormat::kArgb},
      {8, {0, 0, 0}, PixelFormat::kIndexed8},
  };
  for (const auto& layout : cases) {
    // These are the fixture's own fields, which GetSurfaceDesc reports at the next Select. The
    // masks decide between layouts of one depth: 16 bits with green at 0x3E0 is kL555, and with
    // 0x7E0 it is kL565.
    bitCount = layout.bitCount;
    std::ranges::copy(layout.masks, masks);
    CHECK(Select() == Error::kNone);
    CHECK(ScreenMap().pixelFormat == layout.format);
    CHECK(ScreenMap().bounds == RectOfSize(kWidth, kHeight));
  }
  CHECK(Select(kSurfaceNeedsNoLock | kSurfaceNeedsNoWindowCheck) == Error::kNone);
  CHECK(ScreenFlags() == (kHostNoWindowCheck | kHostCallerStorage | kHostDirectDraw | kHostMethodChosen));

  // No format answers to 12 bits, so Select fails and the screen goes back to GDI, with no lock
  // left open.
  bitCount = 12;
  CHECK(Select() == Error::kOutOfMemory);
  CHECK(ScreenFlags() == (kHostDrawn | kHostGdi | kHostMethodChosen));
  CHECK(openAccesses == 0);
}

TEST_CASE_FIXTURE(OnFakeDirectDraw, "locks nest, and tell what has happened to the window") {
  const HostWindow host(kCorner);
  DrawingPort* port = AsPort(host.window);
  REQUIRE(Select() == Error::kNone);
  // Zeroed after Select, so that only the locks below count. The second lock and the painting add
  // no access, and the surface is let go at the second unlock.
  accesses = 0;
  CHECK(LockPortPixels(port) == Error::kNone);
  CHECK(LockPortPixels(port) == Error::kNone);
  PaintOrange(host);
  UnlockPortPixels(port);
  CHECK(openAccesses == 1);
  UnlockPortPixels(port);
  CHECK((accesses == 1 && openAccesses == 0));
  CHECK(std::ranges::count(pixels, 0xFF8010) == kCorner.Width() * kCorner.Height());
  CHECK(pixels[kCorner.top * kWidth + kCorner.left] == 0xFF8010);

  // DefWindowProcA takes the messages while the window moves, so the lock has to notice the change
  // by itself. The unlock runs after the result is formed, whatever that is.
  const auto lockAfterMove = [&](int x, int width) {
    // Behind the library's back.
    const LONG procedure = SetWindowLongA(host.native, GWL_WNDPROC, reinterpret_cast<LONG>(DefWindowProcA));
    MoveWindow(host.native, x, kCorner.top, width, kCorner.Height(), false);
    SetWindowLongA(host.native, GWL_WNDPROC, procedure);
    const ScopeExit unlock([&] { UnlockPortPixels(port); });
    return LockPortPixels(port);
  };
  // The window began at x 20 with a width of 80. A move to 30 is told once, and the next lock
  // finds nothing new. A width of 70 is told as a changed clip instead.
  CHECK(lockAfterMove(30, 80) == Error::kDestinationMoved);
  CHECK(lockAfterMove(30, 80) == Error::kNone);
  CHECK(lockAfterMove(30, 70) == Error::kDestinationClipChanged);
  CHECK(host.Bounds().Width() == 70);
}

TEST_CASE_FIXTURE(StartedForDirectAccess, "a surface that is lost is found again, and one that moves is given up") {
  const HostWindow host(kCorner);
  DrawingPort* port = AsPort(host.window);
  const auto tryLock = [&] {
    const ScopeExit unlock([&] { UnlockPortPixels(port); });
    return LockPortPixels(port);
  };
  REQUIRE(Select() == Error::kNone);
  // Begin clears the failure as it returns it, so each value spoils one attempt.
  failure = DDERR_GENERIC;
  CHECK(tryLock() == Error::kScreenSurfaceLost);
  failure = DDERR_SURFACELOST;
  CHECK(tryLock() == Error::kScreenUnavailable);
  CHECK(tryLock() == Error::kNone);
  CHECK((ScreenFlags() & kHostDirectDraw));

  // The new vector is made while the old one lives, so its address differs, as if the surface had
  // moved. The old memory stays in abandoned, where a stray write would show.
  const std::vector<uint32_t> abandoned = std::exchange(pixels, std::vector<uint32_t>(pixels.size()));
  PaintOrange(host);
  CHECK((ScreenFlags() & kHostGdi));
  CHECK(openAccesses == 0);
  CHECK(std::ranges::count(abandoned, 0xFF8010) == 0);
  CHECK(host.Rgb(5, 5) == 0xFF8010);
  CHECK(Select() == Error::kNone);
}

TEST_CASE_FIXTURE(OnFakeDirectDraw, "the preference can forbid direct access, and a malformed one is replaced") {
  ExchangePreference({1, 0, 0, 1});
  CHECK(Select() == Error::kOutOfMemory);
  CHECK(accesses == 0);
  ExchangePreference({1, 1, 1});
  CHECK(Select() == Error::kNone);
  CHECK(ExchangePreference({0, 0, 0, 1}) == Bytes{0, 0, 0, 1});
}

TEST_CASE("DCI serves when DirectDraw may not") {
  char program[MAX_PATH];
  const std::string path(program, GetModuleFileNameA(nullptr, program, sizeof program));
  const HMODULE standIn = LoadLibraryA((path.substr(0, path.rfind('\\')) + "\\stand_ins\\dciman32.dll").c_str());
  REQUIRE(standIn);
  FakeScreen screen;
  auto* serveScreen = reinterpret_cast<void*>(GetProcAddress(standIn, "ServeScreen"));
  REQUIRE(serveScreen);
  reinterpret_cast<void (*)(FakeScreen*)>(serveScreen)(&screen);
  {
    const StartedForDirectAccess library;
    const HostWindow host(kCorner);
    ExchangePreference({0, 0, 1, 1});
    screen.bitCount = 12;
    ReselectScreenAccess(nullptr, nullptr, 0);
    CHECK((ScreenFlags() & kHostGdi));
    CHECK(screen.openObjects == 0);

    screen.bitCount = 32;
    CHECK(ReselectScreenAccess(nullptr, nullptr, 0) == Error::kOutOfMemory);
    CHECK(ScreenFlags() == (kHostSurface | kHostDci | kHostMethodChosen));
    // The first access fails, yet the painting must arrive whole. The two open objects are the
    // provider and the primary surface.
    screen.failure = -1;
    PaintOrange(host);
    CHECK(std::ranges::count(screen.pixels, 0xFF8010) == kCorner.Width() * kCorner.Height());
    CHECK((screen.openAccesses == 0 && screen.openObjects == 2));
  }
  CHECK(screen.openObjects == 0);
  FreeLibrary(standIn);
}

}  // namespace
}  // namespace hvml
