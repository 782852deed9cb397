// Runs on screens of 24, 16 and 8 bits, so it keeps to colours that all of them have.
#include <functional>
#include <string_view>
#include <utility>

#include "harness/host_window.h"
#include "hvml/bit_transfer.h"
#include "hvml/screen.h"
#include "hvml/shapes.h"

namespace hvml {
namespace {

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kYellow = 0xFFFF00;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr RgbColor kRedRgb = {0xFFFF, 0, 0};
constexpr RgbColor kBlueRgb = {0, 0, 0xFFFF};
constexpr Rect kTile = {0, 0, 8, 8};

/// Red on the left and blue on the right.
struct TwoColors : TestWorld {
  explicit TwoColors(PixelFormat format) : TestWorld(format, kTile) {
    ColorDrawingPort* previous = nullptr;
    GetCurrentWorld(&previous, nullptr);
    // RgbToColorIndex answers for the current world, so this one is current while its two pixel
    // values are worked out. The earlier world is put back afterwards.
    SetCurrentWorld(port, nullptr);
    const uint32_t pixels[] = {RgbToColorIndex(&kRedRgb), RgbToColorIndex(&kBlueRgb)};
    Paint([&](int h, int) { return pixels[h / 4]; });
    SetCurrentWorld(previous, nullptr);
  }

  void CopyTo(const HostWindow& host, const Rect& to, int16_t mode = kModeCopy, RegionHandle mask = nullptr) const {
    TransferPixelsBetweenMaps(Bits(), host.Bits(), &kTile, &to, mode, mask);
  }
};

// Splits r down the middle and also looks just past its right and bottom edges, which catches a
// copy that runs over. The surroundings must therefore be white. For kTile the halves meet at
// column 4, and the extra looks are at (8, 0) and (0, 8).
bool ShowsTwoColors(const Snapshot& shown, const Rect& r) {
  const int middle = (r.left + r.right) / 2;
  return shown.IsAll(RectOf(r.top, r.left, r.bottom, middle), kRed) &&
         shown.IsAll(RectOf(r.top, middle, r.bottom, r.right), kBlue) && shown.Rgb(r.right, r.top) == kWhite &&
         shown.Rgb(r.left, r.bottom) == kWhite;
}

void CheckPainting(const HostWindow& host) {
  // Both rectangles are 30 by 10. The gray pattern gives half of kChecked the fore colour and half
  // the back, 150 each, so the window holds 300 + 150 = 450 red pixels.
  constexpr Rect kSolid = {5, 10, 15, 40};
  constexpr Rect kChecked = {20, 10, 30, 40};
  SetForeRgb(&kRedRgb);
  PaintRectShape(&kSolid);
  SetBackRgb(&kBlueRgb);
  FillRectShape(&kChecked, &kGrayPattern);
  SetForeRgb(&kBlackRgb);
  SetBackRgb(&kWhiteRgb);
  // The line includes both of its ends: from (60, 5) to (69, 14) is 10 pixels.
  PlacePenAt(60, 5);
  DrawLineByOffset(9, 9);
  SetPortPixelRgb(50, 7, &kBlueRgb);

  const Snapshot shown = Snapshot::FromScreen(host.native);
  CHECK(shown.IsAll(kSolid, kRed));
  CHECK(shown.Count(kChecked, kBlue) == 150);
  CHECK(shown.Count(host.Bounds(), kRed) == 450);
  CHECK(shown.Rgb(50, 7) == kBlue);
  CHECK((shown.Count(host.Bounds(), 0) == 10 && shown.Rgb(69, 14) == 0));
  RgbColor read;
  GetPortPixelRgb(10, 5, &read);
  CHECK(ArgbOf(read) == kRed);
}

void CheckCopies(const HostWindow& host) {
  using enum PixelFormat;
  Rect place = {40, 0, 48, 8};
  for (const PixelFormat format : {kIndexed8, kB555, kL555, kL565, kRgb, kBgr, kArgb, kBgra, kRgba}) {
    CAPTURE(static_cast<uint32_t>(format));
    // Moved before use, so the nine copies start at columns 10, 20 and on to 90. Each is 8 wide,
    // which leaves the white gap that ShowsTwoColors needs.
    place = Offset(place, 10, 0);
    TwoColors(format).CopyTo(host, place);
    CHECK(ShowsTwoColors(Snapshot::FromScreen(host.native), place));
  }

  const TwoColors source(kBgra);
  for (const Rect& scaled : {Rect{60, 10, 76, 34}, Rect{60, 40, 64, 44}}) {
    source.CopyTo(host, scaled);
    CHECK(ShowsTwoColors(Snapshot::FromScreen(host.native), scaled));
  }
  // The tile doubles to 16 by 16, red up to column 58. The mask lets through 4 by 2 of the red,
  // and of its second rectangle only the 6 by 6 that lies within the copy, all blue. That makes 8
  // and 36.
  source.CopyTo(host, {60, 50, 76, 66}, kModeCopy, TestRegion{{60, 50, 62, 54}, {70, 60, 90, 90}});
  const Snapshot shown = Snapshot::FromScreen(host.native);
  CHECK(shown.Count({60, 50, 90, 90}, kRed) == 8);
  CHECK(shown.Count({60, 50, 90, 90}, kBlue) == 36);
}

void CheckOriginClipAndScrolling(const HostWindow& host) {
  const TwoColors source(PixelFormat::kBgra);
  // The window's corner is now (1000, 500) to the port, so a copy to column 1010 and row 600 shows
  // at (10, 100). Snapshots keep to the window's own coordinates.
  ChangePortOrigin(1000, 500);
  ClipPortToRect(&kWideOpenRect);
  source.CopyTo(host, {600, 1010, 608, 1018});
  CHECK(ShowsTwoColors(Snapshot::FromScreen(host.native), {100, 10, 108, 18}));

  constexpr Rect kClip = {600, 1030, 604, 1100};
  // Only rows 600 to 603 are open, so the lower half of the tile is cut off and the row below must
  // stay white.
  ClipPortToRect(&kClip);
  source.CopyTo(host, {600, 1030, 608, 1038});
  CHECK(ShowsTwoColors(Snapshot::FromScreen(host.native), {100, 30, 104, 38}));
  ScrollPixelsInRect(&kClip, 20, 0, TestRegion());
  CHECK(ShowsTwoColors(Snapshot::FromScreen(host.native), {100, 50, 104, 58}));
  CHECK(Snapshot::FromScreen(host.native).Rgb(30, 100) == kWhite);

  TestWorld copy(PixelFormat::kBgra, 8, 4);
  copy.MakeCurrent();
  constexpr Rect kScrolled = {600, 1050, 604, 1058};
  TransferPixelsBetweenMaps(host.Bits(), copy.Bits(), &kScrolled, &copy.Bounds(), kModeCopy, nullptr);
  CHECK((copy.Rgb(3, 3) == kRed && copy.Rgb(4, 0) == kBlue));
}

TEST_CASE_FIXTURE(Started, "drawing shows in a host's window") {
  SUBCASE("through GDI") {}
  SUBCASE("through DirectDraw") { REQUIRE(ReselectScreenAccess(nullptr, nullptr, 0) == Error::kNone); }
  const HostWindow host(160, 120);
  host.WaitUntilOnScreen();
  // The order matters. CheckPainting counts colours over the whole window, so nothing else may
  // have been drawn yet, and the last check leaves the origin and the clip changed.
  CheckPainting(host);
  CheckCopies(host);
  CheckOriginClipAndScrolling(host);
}

/// Counts the window device contexts that the library takes, by taking its import of GetDC for the length of a scope.
class ContextCount : Pinned {
 public:
  ContextCount() : slot_(ImportSlot("GetDC")) {
    REQUIRE(slot_);
    // The count is static because Counting must have GetDC's signature, with no room for an
    // object. So only one ContextCount may live at a time.
    gTaken = 0;
    Replace(reinterpret_cast<void*>(&Counting));
  }
  ~ContextCount() { Replace(original_); }

  int Taken() const { return gTaken; }

 private:
  static HDC WINAPI Counting(HWND window) {
    ++gTaken;
    // Only the library's import is replaced. This call goes through the test's own import and
    // reaches the real GetDC.
    return GetDC(window);
  }

  // Walks the import directory of the loaded hvml.dll, whose offsets count from the module's base.
  // The loader has written addresses over FirstThunk, so the names come from OriginalFirstThunk,
  // and both lists advance in step. Answers null if no import has the name.
  static void** ImportSlot(const char* name) {
    auto* const base = reinterpret_cast<uint8_t*>(GetModuleHandleA("hvml.dll"));
    const auto* headers =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const DWORD imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports); library->Name; ++library) {
      auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
      auto* slots = reinterpret_cast<void**>(base + library->FirstThunk);
      for (; names->u1.AddressOfData; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        const auto* named = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        if (std::string_view(reinterpret_cast<const char*>(named->Name)) == name) return slots;
      }
    }
    return nullptr;
  }

  // The page may be read-only, so it is opened for the write and then given back its protection.
  // VirtualProtect fails without a place for the old value, hence the last argument. The first
  // call keeps the real routine, which the destructor puts back.
  void Replace(void* routine) {
    DWORD protection;
    VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
    void* const previous = std::exchange(*slot_, routine);
    if (!original_) original_ = previous;
    VirtualProtect(slot_, sizeof *slot_, protection, &protection);
  }

  static inline int gTaken = 0;
  void** const slot_;
  void* original_ = nullptr;
};

TEST_CASE_FIXTURE(Started, "on a GDI screen a drawing takes the window's device context once, not per row") {
  const HostWindow host(200, 150);
  const Rect whole = host.Bounds();
  const TwoColors source(PixelFormat::kRgb);
  const std::function<void()> jobs[] = {
      [&] { PaintRectShape(&whole); },
      [&] { FillRectShape(&whole, &kGrayPattern); },
      [&] { InvertRectShape(&whole); },
      [&] {
        PlacePenAt(0, 0);
        DrawLineByOffset(150, 100);
      },
      [&] { source.CopyTo(host, whole); },
  };
  for (size_t job = 0; job < std::size(jobs); ++job) {
    CAPTURE(job);
    // Made anew for each job, after the window and the source, so that their making is not
    // counted. One context per row would give 150 for the first job.
    const ContextCount contexts;
    jobs[job]();
    CHECK(contexts.Taken() == 1);
  }
}

TEST_CASE_FIXTURE(Started, "on a GDI screen a transfer draws in every mode, and inverts colours, not indices") {
  const HostWindow host(40, 40);
  const TwoColors source(PixelFormat::kBgra);
  // Red and blue, not black, leave white as it is. An indexed screen has its indices combined, as any indexed map.
  if ((*host.Port()->pixelMap)->pixelSize > 8) {
    source.CopyTo(host, kTile, kModeXor);
    CHECK(ShowsTwoColors(Snapshot(host.native), kTile));
  }
  source.CopyTo(host, kTile, kModeNotCopy);
  CHECK(host.Rgb(0, 0) == 0x00FFFF);
  CHECK(host.Rgb(7, 0) == kYellow);
}

TEST_CASE_FIXTURE(Started, "a bit map with short rows, and a world on a caller's buffer, reach the window") {
  const HostWindow host(40, 40);
  // Each row has 2 bytes, where a Windows bitmap wants a multiple of 4. The bits set in 0x80, 0x40
  // and 0x20 are columns 0, 1 and 2, which makes three black pixels.
  uint8_t rows[] = {0x80, 0x00, 0x40, 0x00, 0x20, 0x00};
  const BitMapRecord diagonal = {rows, 2, {0, 0, 3, 3}};
  TransferPixelsBetweenMaps(&diagonal, host.Bits(), &diagonal.bounds, &diagonal.bounds, kModeCopy, nullptr);

  std::vector<uint32_t> buffer(8 * 8, kYellow);
  OffscreenWorld world = nullptr;
  MakeOffscreenWorldOnBuffer(&world, PixelFormat::kBgra, &kTile, nullptr, nullptr, 0, buffer.data());
  const Rect place = Offset(kTile, 20, 20);
  TransferPixelsBetweenMaps(PortBits(world), host.Bits(), &kTile, &place, kModeCopy, nullptr);
  DestroyOffscreenWorld(world);

  const Snapshot shown(host.native);
  CHECK((shown.Count(host.Bounds(), 0) == 3 && shown.Rgb(2, 2) == 0));
  CHECK(shown.IsAll(place, kYellow));
}

TEST_CASE_FIXTURE(Started, "a toolbox cursor becomes the host's, and replaces the one before") {
  // Black, white, inverting and clear, from the left.
  const CursorRecord record = {.image = {0x00A0}, .mask = {0x00C0}, .hotSpot = {3, 5}};
  SetToolboxCursor(&record);
  const HCURSOR first = GetCursor();
  ICONINFO about;
  REQUIRE(GetIconInfo(first, &about));
  CHECK((about.xHotspot == 5 && about.yHotspot == 3));

  // A monochrome cursor's mask bitmap holds two planes, AND above XOR. As AND and XOR bits, black
  // is 0 and 0, white 0 and 1, inverting 1 and 1, and clear 1 and 0. So the first bytes are 0011
  // 1111 and 0110 0000, and the other AND bytes stay 0xFF.
  const int planeBytes = GetSystemMetrics(SM_CXCURSOR) / 8 * GetSystemMetrics(SM_CYCURSOR);
  Bytes planes(2 * planeBytes);
  GetBitmapBits(about.hbmMask, planes.size(), planes.data());
  CHECK((planes[0] == 0x3F && planes[planeBytes] == 0x60));
  CHECK(std::ranges::count(planes, 0xFF) == planeBytes - 1);
  DeleteObject(about.hbmMask);

  ColorCursorRecord colored = {.plain = record};
  ColorCursorRecord* master = &colored;
  SetColorCursorImage(&master);
  CHECK(GetCursor() != first);
  // GetIconInfo fails on a cursor that has been destroyed, so this shows that the replaced one was
  // let go.
  CHECK_FALSE(GetIconInfo(first, &about));
}

}  // namespace
}  // namespace hvml
