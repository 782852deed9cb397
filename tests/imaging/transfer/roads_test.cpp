// Every copy that GDI may make is made again by the pixel engine, with GDI refused, and the two must give the same
// pixels. Runs on screens of 24, 16 and 8 bits.
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "harness/host_window.h"
#include "hvml/bit_transfer.h"
#include "hvml/color.h"
#include "hvml/devices.h"
#include "hvml/regions.h"
#include "hvml/screen.h"
#include "imaging/gdi/host_blit.h"
#include "imaging/transfer/chart.h"

namespace hvml {
namespace {

using enum PixelFormat;

constexpr int16_t kModes[] = {
    kModeCopy,
    kModeOr,
    kModeXor,
    kModeBic,
    kModeNotCopy,
    kModeNotOr,
    kModeNotXor,
    kModeNotBic,
    kModeBlend,
    kModeAddPin,
    kModeAddOver,
    kModeSubtractPin,
    kModeTransparent,
    kModeMax,
    kModeSubtractOver,
    kModeMin,
    kModeHighlight,
    kModeDitherFlag,
    kModeDitherFlag | kModeNotCopy,
};

/// Depths 1, 8, 16 and 32, in the formats that have DIBs and those that have none.
constexpr PixelFormat kFormats[] = {kIndexed1, kIndexed8, kL555, kB555, kBgra, kArgb};

/// Colours that the standard tables hold, and some that they do not.
constexpr uint32_t kColors[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF,
                                0xFF00FF, 0x996633, 0x336699, 0x808080, 0x123456, 0x7F7F7F, 0x0A0A0A,
                                0xF0E0D0, 0x4080C0, 0x19334C, 0xE61A80, 0x2DB36B};

RgbColor ColorAt(int h, int v, int seed) {
  const uint32_t rgb = kColors[(h * 5 + v * 7 + seed * 3) % std::size(kColors)];
  const auto wide = [](uint32_t channel) { return static_cast<uint16_t>((channel & 0xFF) * 0x101); };
  return {wide(rgb >> 16), wide(rgb >> 8), wide(rgb)};
}

/// What the port and the device bring to a copy besides its pixels.
enum class Setting { kPlain, kColored, kSearching };
constexpr Setting kSettings[] = {Setting::kPlain, Setting::kColored, Setting::kSearching};

/// Chooses 5 for every colour.
Flag AnswersFive(RgbColor*, uint32_t* value) {
  *value = 5;
  return true;
}

/// Puts a setting on the current port and device for the length of a scope.
class SettingScope : Pinned {
 public:
  explicit SettingScope(Setting setting) : setting_(setting) {
    if (setting == Setting::kColored) {
      SetForeRgb(&kRedRgb);
      SetBackRgb(&kBlueRgb);
    } else {
      SetForeRgb(&kBlackRgb);
      SetBackRgb(&kWhiteRgb);
    }
    if (setting == Setting::kSearching) AddColorSearchRoutine(AnswersFive);
  }
  ~SettingScope() {
    if (setting_ == Setting::kSearching) RemoveColorSearchRoutine(AnswersFive);
    SetForeRgb(&kBlackRgb);
    SetBackRgb(&kWhiteRgb);
  }

 private:
  Setting setting_;
};

/// Where a copy is cut besides its rectangle.
enum class Cut { kNone, kWholeMask, kHoledMask, kHoledClip, kHoledVisible };
constexpr Cut kCuts[] = {Cut::kNone, Cut::kWholeMask, Cut::kHoledMask, Cut::kHoledClip, Cut::kHoledVisible};

/// Puts a cut on the current port for the length of a scope, and gives the mask region of the copy, if any.
class CutScope : Pinned {
 public:
  CutScope(Cut cut, ColorDrawingPort& port, const Rect& whole, const Rect& hole)
      : port_(port), holed_(RegionOf(whole, hole)), wide_(RegionOf(kWideOpenRect)) {
    CopyRegionData(port.visibleRegion, visible_);
    if (cut == Cut::kHoledClip) SetPortClipRegion(holed_);
    if (cut == Cut::kHoledVisible) CopyRegionData(holed_, port.visibleRegion);
    if (cut == Cut::kWholeMask) mask = wide_;
    if (cut == Cut::kHoledMask) mask = holed_;
  }
  ~CutScope() {
    CopyRegionData(visible_, port_.visibleRegion);
    ClipPortToRect(&kWideOpenRect);
    ReleaseRegion(holed_);
    ReleaseRegion(wide_);
  }

  RegionHandle mask = nullptr;

 private:
  ColorDrawingPort& port_;
  const RegionHandle holed_;
  const RegionHandle wide_;
  const TestRegion visible_;
};

/// What a draw leaves, with GDI allowed and with it refused.
template <typename Result>
struct Both {
  /// GDI is handed a dithered copy as a plain one, which the engine does not dither; so for mode 64, the engine draws
  /// it both ways.
  bool Agree() const { return withGdi == withEngine || (undithered && withGdi == *undithered); }

  Result withGdi;
  Result withEngine;
  std::optional<Result> undithered;
};

template <typename Result>
Both<Result> DrawBothWays(int16_t mode, const std::function<void()>& prepare,
                          const std::function<void(int16_t mode)>& draw, const std::function<Result()> read) {
  Both<Result> both;
  prepare();
  draw(mode);
  both.withGdi = read();
  const auto drawByEngine = [&](int16_t drawn) {
    const ScopedValue refused(imaging::gGdiMayCopy, false);
    draw(drawn);
  };
  prepare();
  drawByEngine(mode);
  both.withEngine = read();
  if (mode == kModeDitherFlag) {
    prepare();
    drawByEngine(kModeCopy);
    both.undithered = read();
  }
  return both;
}

const char* NameOf(Setting setting) {
  constexpr const char* kNames[] = {"plain", "coloured", "searching"};
  return kNames[static_cast<int>(setting)];
}
const char* NameOf(Cut cut) {
  constexpr const char* kNames[] = {"uncut", "whole mask", "holed mask", "holed clip", "holed visible"};
  return kNames[static_cast<int>(cut)];
}

/// Whether two pictures of a screen of 5-6-5 pixels differ only in the last bit of green. GDI takes all six bits from
/// the colour, where the pixel engine, whose 16-bit pixels have five bits to a component, widens five.
bool DifferOnlyInSixthGreenBit(const Values& a, const Values& b) {
  const auto& screen = **(*GetMainDisplayDevice())->pixelMap;
  if (screen.pixelFormat != kL565 || a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto green = [](uint32_t rgb) { return static_cast<int>(rgb >> 8 & 0xFF); };
    if ((a[i] & 0xFF00FF) != (b[i] & 0xFF00FF) || std::abs(green(a[i]) - green(b[i])) > 4) return false;
  }
  return true;
}

/// Collects the cases whose two results differ.
struct Differences {
  void Add(const std::string& what) {
    if (++count <= kShown) text += what + "\n";
  }

  static constexpr int kShown = 40;
  int count = 0;
  std::string text;
};

std::string Describe(PixelFormat from, std::optional<PixelFormat> to, int16_t mode, Setting setting, Cut cut,
                     const char* size, const char* road) {
  char onto[40] = "the screen";
  if (to) std::snprintf(onto, sizeof onto, "%d bits (%08X)", DepthOf(*to), static_cast<unsigned>(*to));
  char line[200];
  std::snprintf(line, sizeof line, "%s: %d bits (%08X) onto %s, mode %d, %s, %s, %s", road, DepthOf(from),
                static_cast<unsigned>(from), onto, mode, NameOf(setting), NameOf(cut), size);
  return line;
}

// Worlds

constexpr Rect kSourceRect = {0, 0, 6, 8};
constexpr Rect kTargetBounds = {0, 0, 14, 18};
constexpr Rect kSameSize = {3, 5, 9, 13};
constexpr Rect kEnlarged = {1, 1, 13, 17};
constexpr Rect kHole = {5, 7, 8, 11};

/// How a copy names its destination world.
enum class Road { kWorld, kPort, kMapCopy };

TEST_CASE_FIXTURE(Started, "a copy into a world is the same whether GDI or the pixel engine makes it") {
  Differences differences;
  TestWorld bystander(kBgra, 4, 4);
  bystander.MakeCurrent();
  for (const PixelFormat from : kFormats) {
    TestWorld source(from, kSourceRect);
    source.PaintColors([](int h, int v) { return ColorAt(h, v, 1); });
    for (const PixelFormat to : kFormats) {
      TestWorld target(to, kTargetBounds);
      const PixelMapRecord mapCopy = target.Map();
      for (const Road road : {Road::kWorld, Road::kPort, Road::kMapCopy}) {
        const BitMapRecord* bits = road == Road::kMapCopy ? AsBitMap(&mapCopy) : target.Bits();
        SetCurrentWorld(road == Road::kPort ? target.port : bystander.port, nullptr);
        ColorDrawingPort& port = road == Road::kPort ? *target.port : *bystander.port;
        for (const Cut cut : kCuts) {
          if (road != Road::kPort && (cut == Cut::kHoledClip || cut == Cut::kHoledVisible)) continue;
          const CutScope cutting(cut, port, kTargetBounds, kHole);
          for (const Setting setting : kSettings) {
            const SettingScope set(setting);
            for (const int16_t mode : kModes) {
              for (const Rect& place : {kSameSize, kEnlarged}) {
                const auto both = DrawBothWays<Values>(
                    mode, [&] { target.PaintColors([](int h, int v) { return ColorAt(h, v, 2); }); },
                    [&](int16_t drawn) {
                      TransferPixelsBetweenMaps(source.Bits(), bits, &kSourceRect, &place, drawn, cutting.mask);
                    },
                    [&] {
                      Values pixels;
                      for (int v = 0; v < kTargetBounds.bottom; ++v) {
                        for (int h = 0; h < kTargetBounds.right; ++h) pixels.push_back(target.Pixel(h, v));
                      }
                      return pixels;
                    });
                // GDI is handed a dithered copy as a plain one, and matches its colours to indices, or to black or
                // white, by its own rule: where the source has other colours, only GDI's own copy gives its pixels.
                const bool isMatchedByGdi = mode == kModeDitherFlag && DepthOf(to) <= 8 && DepthOf(from) > 1 &&
                                            from != to && setting == Setting::kPlain;
                if (both.Agree() || isMatchedByGdi) continue;
                constexpr const char* kRoads[] = {"world", "port", "copy of its map"};
                differences.Add(Describe(from, to, mode, setting, cut, place == kSameSize ? "same size" : "enlarged",
                                         kRoads[static_cast<int>(road)]));
              }
            }
          }
        }
        SetCurrentWorld(bystander.port, nullptr);
      }
    }
  }
  INFO(differences.text);
  CHECK(differences.count == 0);
}

// Windows

constexpr Rect kWindowTile = {0, 0, 20, 24};
constexpr Rect kWindowHole = {6, 8, 9, 12};
constexpr Rect kWindowPlaces[] = {{4, 6, 10, 14}, {2, 2, 14, 18}, {4, 6, 7, 10}};

/// What a window shows. Wine's copy of it does not show what DirectDraw has drawn.
Values ReadWindow(HWND native, bool isDirect) {
  const Snapshot shown = isDirect ? Snapshot::FromScreen(native) : Snapshot(native);
  Values pixels;
  for (int v = 0; v < kWindowTile.bottom; ++v) {
    for (int h = 0; h < kWindowTile.right; ++h) pixels.push_back(shown.Rgb(h, v));
  }
  return pixels;
}

TEST_CASE_FIXTURE(Started, "a copy onto a window is the same whether GDI or the pixel engine makes it") {
  // Straight on the screen, the engine draws only the modes that GDI is not given, whichever way the copy goes.
  std::vector<int16_t> modes = {kModeCopy, kModeNotCopy, kModeDitherFlag};
  bool isDirect = false;
  SUBCASE("through GDI") { modes.assign(std::begin(kModes), std::end(kModes)); }
  SUBCASE("through DirectDraw") {
    REQUIRE(ReselectScreenAccess(nullptr, nullptr, 0) == Error::kNone);
    isDirect = true;
  }
  const HostWindow host(kWindowTile.right, kWindowTile.bottom);
  host.WaitUntilOnScreen();
  ColorDrawingPort& port = *host.Port();
  TestWorld background(kBgra, kWindowTile);
  background.PaintColors([](int h, int v) { return ColorAt(h, v, 2); });
  host.MakeCurrent();

  // A bit map of the caller's own, which no world holds.
  uint8_t rows[2 * kSourceRect.bottom];
  for (int v = 0; v < kSourceRect.bottom; ++v) rows[2 * v] = static_cast<uint8_t>(0xA5 >> (v % 4)), rows[2 * v + 1] = 0;
  const BitMapRecord bitMap = {rows, 2, kSourceRect};

  const int screenDepth = (*(*GetMainDisplayDevice())->pixelMap)->pixelSize;
  Differences differences;
  for (const PixelFormat from : kFormats) {
    for (const bool fromBitMap : {false, true}) {
      if (fromBitMap && from != kIndexed1) continue;
      TestWorld world(from, kSourceRect);
      world.PaintColors([](int h, int v) { return ColorAt(h, v, 1); });
      host.MakeCurrent();
      const BitMapRecord* source = fromBitMap ? &bitMap : world.Bits();
      for (const Cut cut : kCuts) {
        for (const Setting setting : kSettings) {
          for (const int16_t mode : modes) {
            for (const Rect& place : kWindowPlaces) {
              const auto both = DrawBothWays<Values>(
                  mode,
                  [&] {
                    // Through GDI itself, so that Wine's copy of the window holds what the screen shows.
                    const HDC window = GetDC(host.native);
                    BitBlt(window, 0, 0, kWindowTile.right, kWindowTile.bottom,
                           static_cast<HDC>(GetPortHostDC(AsPort(background.port))), 0, 0, SRCCOPY);
                    GdiFlush();
                    ReleaseDC(host.native, window);
                    if (isDirect) {
                      MSG none;
                      PeekMessageA(&none, nullptr, WM_APP, WM_APP, PM_NOREMOVE);
                    }
                  },
                  [&](int16_t drawn) {
                    const CutScope cutting(cut, port, kWindowTile, kWindowHole);
                    const SettingScope set(setting);
                    TransferPixelsBetweenMaps(source, host.Bits(), &kSourceRect, &place, drawn, cutting.mask);
                  },
                  [&] { return ReadWindow(host.native, isDirect); });
              // Onto a screen that only GDI can reach, StretchBlt shrinks a copy that GDI is given, and keeps other
              // pixels than the engine would.
              const bool isGdiMode = mode == kModeCopy || mode == kModeNotCopy || mode == kModeDitherFlag;
              const bool isShrunkByGdi = !isDirect && &place == &kWindowPlaces[2] && isGdiMode;
              const bool isSixthGreenBit =
                  DifferOnlyInSixthGreenBit(both.withGdi, both.withEngine) ||
                  (both.undithered && DifferOnlyInSixthGreenBit(both.withGdi, *both.undithered));
              // GDI is handed a dithered copy as a plain one, and matches its colours to the indices of an indexed
              // screen by its own rule.
              const bool isMatchedByGdi =
                  mode == kModeDitherFlag && screenDepth <= 8 && DepthOf(from) > 1 && setting == Setting::kPlain;
              if (both.Agree() || isShrunkByGdi || isSixthGreenBit || isMatchedByGdi) continue;
              constexpr const char* kSizes[] = {"same size", "enlarged", "shrunk"};
              differences.Add(Describe(from, std::nullopt, mode, setting, cut, kSizes[&place - kWindowPlaces],
                                       fromBitMap ? "window, from a bit map" : "window"));
            }
          }
        }
      }
    }
  }
  INFO(differences.text);
  CHECK(differences.count == 0);
}

TEST_CASE_FIXTURE(Started, "a copy onto a white window of an indexed screen shows what it makes of white in colour") {
  // Onto a screen that only GDI reaches: its colour table follows the system palette, with black first and white last,
  // where index arithmetic would want them the other way round. Direct screens are held to GDI's copies above.
  const int screenDepth = (*(*GetMainDisplayDevice())->pixelMap)->pixelSize;
  if (screenDepth > 8) return;
  const HostWindow host(kWindowTile.right, kWindowTile.bottom);
  host.WaitUntilOnScreen();
  ColorDrawingPort& port = *host.Port();
  // The same copy onto white in direct colour, copied onto the window as it stands: the window must show that.
  TestWorld model(kArgb, kWindowTile);
  const auto paintWindowWhite = [&] {
    const HDC window = GetDC(host.native);
    const RECT all = {0, 0, kWindowTile.right, kWindowTile.bottom};
    FillRect(window, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    GdiFlush();
    ReleaseDC(host.native, window);
  };
  const int16_t kBooleanModes[] = {kModeCopy,    kModeOr,    kModeXor,    kModeBic,
                                   kModeNotCopy, kModeNotOr, kModeNotXor, kModeNotBic};

  Differences differences;
  for (const PixelFormat from : kFormats) {
    TestWorld source(from, kSourceRect);
    source.PaintColors([](int h, int v) { return ColorAt(h, v, 1); });
    for (const Cut cut : kCuts) {
      for (const int16_t mode : kBooleanModes) {
        for (const Rect& place : kWindowPlaces) {
          const auto drawOnto = [&](ColorDrawingPort& onto, const BitMapRecord* bits) {
            SetCurrentWorld(&onto, nullptr);
            const CutScope cutting(cut, onto, kWindowTile, kWindowHole);
            TransferPixelsBetweenMaps(source.Bits(), bits, &kSourceRect, &place, mode, cutting.mask);
          };
          model.Fill(kRgbBits);
          drawOnto(*model.port, model.Bits());
          host.MakeCurrent();
          TransferPixelsBetweenMaps(model.Bits(), host.Bits(), &kWindowTile, &kWindowTile, kModeCopy, nullptr);
          const Values expected = ReadWindow(host.native, false);

          paintWindowWhite();
          drawOnto(port, host.Bits());
          if (from == kBgra && mode == kModeOr && cut == Cut::kNone && &place == &kWindowPlaces[0]) HoldForALook();
          if (ReadWindow(host.native, false) == expected) continue;
          // StretchBlt shrinks a copy that GDI is given, and keeps other pixels than the engine would.
          const bool isShrunkByGdi = &place == &kWindowPlaces[2] && (mode == kModeCopy || mode == kModeNotCopy);
          // An indexed source takes the destination's nearest colours first, and so their inverses, as it does in
          // any indexed world.
          const bool invertsNearest = DepthOf(from) == 8 && (mode == kModeNotOr || mode == kModeNotXor);
          if (isShrunkByGdi || invertsNearest) continue;
          constexpr const char* kSizes[] = {"same size", "enlarged", "shrunk"};
          differences.Add(
              Describe(from, std::nullopt, mode, Setting::kPlain, cut, kSizes[&place - kWindowPlaces], "white window"));
        }
      }
    }
  }
  INFO(differences.text);
  CHECK(differences.count == 0);
}

}  // namespace
}  // namespace hvml
