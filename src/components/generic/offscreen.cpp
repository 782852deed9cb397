/*
 * Decides whether the derived handler draws straight into the port or into an offscreen world, and
 * looks after that world. Update compares the present world with the one that is planned; if it
 * has to change, the derived handler is told its new target, then the matrix and clip that suit
 * it. ShowOffscreen later copies the world to the port and applies there the mode and matte that
 * were kept from the derived handler.
 */
#include "components/generic/offscreen.h"

#include "compression/sequences/port_colors.h"
#include "core/memory/memory.h"
#include "hvml/bit_transfer.h"
#include "hvml/compressed_images.h"
#include "hvml/movie_layout.h"
#include "support/matrix.h"

namespace hvml::generic_handler {
namespace {

struct WorldPlan {
  int16_t depth = 0;
  DeviceHandle device = nullptr;
  ColorTableHandle colors = nullptr;
  Rect bounds = {};

  int32_t ColorSeed() const { return colors ? (*colors)->seed : 0; }
};

Rect NaturalBounds(const Handler& generic) { return math::Rounded(FixedRect{0, 0, generic.width, generic.height}); }

const Rect& BoundsOf(const Offscreen& offscreen) { return (*offscreen.world.Get()->pixelMap)->bounds; }

// The order counts: a handler that needs the world gets it even for an opaque mode. Otherwise it
// takes a mode or a matte that the handler cannot apply. Of the mode only the low six bits are
// tested, so 0x40 alone calls for nothing and 0x24 does.
bool WantsOffscreen(const Handler& generic) {
  constexpr int32_t kOperationBits = 0x3F;
  if (!generic.Can(kMediaDraws)) return false;
  if (generic.Can(kMediaNeedsOffscreen)) return true;
  const bool isClassicPort = generic.port && !IsColorPort(AsPort(generic.port));
  if (ModeIsOpaque(generic) || (isClassicPort && generic.Can(kMediaOffscreenOnlyInColor))) return false;
  return (generic.Mode().mode & kOperationBits && !generic.Can(kMediaAppliesTransferMode)) ||
         (generic.matte && !generic.Can(kMediaAppliesMatte));
}

WorldPlan PlanWorld(const Handler& generic) {
  constexpr int16_t kLeastPreparedDepth = 8;
  // With a matte the world has the track's natural size, as the matrix is applied in the copy;
  // without one it has the size on display.
  WorldPlan plan = {.bounds = generic.matte ? NaturalBounds(generic) : DisplayBounds(generic)};
  plan.depth = std::max<int16_t>(FindMovieDeepestDevice.KeepingError(generic.movie, generic.track, &plan.device), 1);
  // While preparing, a depth of 1 becomes 8, with no device or color table, so the color seed is
  // 0.
  if (generic.preparing && plan.depth < kLeastPreparedDepth)
    return {kLeastPreparedDepth, nullptr, nullptr, plan.bounds};
  if (plan.device) plan.colors = (*(*plan.device)->pixelMap)->colorTable;
  return plan;
}

bool LeavesRoom(const WorldPlan& plan) {
  constexpr int32_t kSpareBytes = 48 * 1024;
  constexpr int32_t kRowPadding = 4;
  int32_t total = 0;
  int32_t contiguous = 0;
  GetReclaimableSpace(&total, &contiguous);
  // For 320 by 240 at 16 bits a row takes 644 bytes and the world 154,560. With the 49,152 to
  // spare, more than 203,712 bytes must be reclaimable.
  const int64_t rowBytes = plan.bounds.Width() * plan.depth / 8 + kRowPadding;
  return rowBytes * plan.bounds.Height() < total - kSpareBytes;
}

OwnedWorld MakeWorld(const WorldPlan& plan) {
  OwnedWorld world;
  const auto make = [&](uint32_t flags) {
    if (plan.device) flags |= kWorldForGivenDevice;
    MakeOffscreenWorld(world.Out(), FormatOfDepth(plan.depth), &plan.bounds, nullptr, plan.device, flags);
  };
  // Temporary memory is the second choice, for when room is short or the first attempt fails. If
  // that fails too, the result is empty.
  if (LeavesRoom(plan)) make(0);
  if (!world) make(kWorldInTemporaryMemory);
  return world;
}

bool Fits(const Offscreen& offscreen, const WorldPlan& plan, bool isUnmapped) {
  return offscreen.world && offscreen.depth == plan.depth && offscreen.colorSeed == plan.ColorSeed() &&
         BoundsOf(offscreen) == plan.bounds && offscreen.isUnmapped == isUnmapped;
}

/// Nothing when the present one will do. One without a world when none is wanted, or none can be had.
std::optional<Offscreen> NextOffscreen(const Handler& generic, bool mayKeep) {
  // With `mayKeep` false an empty Offscreen is returned even if there was no world, so that Update
  // still announces the target.
  if (!WantsOffscreen(generic)) return generic.offscreen.world || !mayKeep ? std::optional(Offscreen()) : std::nullopt;

  const bool isUnmapped = generic.matte != nullptr;
  const WorldPlan plain = PlanWorld(generic);
  WorldPlan adjusted = plain;
  if (!isUnmapped)
    media_handler::DerivedGetOffscreenBounds(generic.target, &adjusted.bounds, plain.depth, plain.colors);

  // The derived handler's bounds are tried first, then the plain ones. If memory ran out for the
  // adjusted world last time and does so again, the plain world made then still fits and stays.
  for (const WorldPlan& plan : {adjusted, plain}) {
    if (mayKeep && Fits(generic.offscreen, plan, isUnmapped)) return std::nullopt;
    if (OwnedWorld world = MakeWorld(plan))
      return Offscreen{std::move(world), plan.depth, plan.ColorSeed(), isUnmapped};
  }
  return Offscreen();
}

void Update(Handler& generic, bool mayKeep) {
  generic.offscreen.isStale = false;
  std::optional<Offscreen> next = NextOffscreen(generic, mayKeep);
  if (!next) return;

  // The old world lasts until the derived handler has let go of it.
  const Offscreen old = std::exchange(generic.offscreen, *std::move(next));
  const OffscreenWorld world = generic.offscreen.world.Get();
  media_handler::PrepareDrawingTarget(generic.target, generic.port, generic.device, world,
                                      world ? GetWorldDisplayDevice(world) : nullptr);
  // SendMatrix goes by the world's bounds, so it must follow the exchange. From port to port
  // nothing about the matrix changes, and it is not sent.
  if (world || old.world) SendMatrix(generic);
  if (generic.offscreen.isUnmapped != old.isUnmapped) SendClip(generic);
  // The old world is freed on return and must not be left as the current port.
  if (old.world && GetCurrentPort(nullptr) == AsPort(old.world.Get())) {
    SetCurrentWorld(world ? world : generic.port, generic.device);
  }
  // The new world does not hold the sample yet.
  generic.NeedRedraw();
}

}  // namespace

Rect DisplayBounds(const Handler& generic) {
  Rect bounds = NaturalBounds(generic);
  math::MapIntRect(generic.matrix, bounds);
  return bounds;
}

bool ModeIsOpaque(const Handler& generic) {
  const int mode = WithoutDither(generic.Mode().mode);
  return !generic.matte && (mode == kModeCopy || mode == kModeNotCopy);
}

void UpdateOffscreen(Handler& generic) { Update(generic, true); }

// Keeps nothing, so the derived handler hears of the new port even if the world would have fitted
// or none is wanted.
void Retarget(Handler& generic) { Update(generic, false); }

// Needs both a world and a port; neither is checked here.
Error ShowOffscreen(const Handler& generic, RegionHandle mask) {
  const auto mode = static_cast<int16_t>(generic.Mode().mode);
  // Declared out here so that the colors stay in force until the copy is done.
  std::optional<compression::ModeColorScope> color;
  if (IsColorPort(AsPort(generic.port))) color.emplace(*generic.port, mode, generic.Mode().opColor);

  const OffscreenWorld world = generic.offscreen.world.Get();
  const Rect& source = BoundsOf(generic.offscreen);
  if (generic.matte) {
    const PixelMapRecord& matte = **generic.matte;
    return DrawCompressedPixelsEntry(*world->pixelMap, &source, &generic.matrix, mode, mask, &matte, &matte.bounds,
                                     kDrawWithPortBitsRoutine);
  }
  // The world may differ in size from the display bounds, in which case the copy scales it.
  const Rect destination = DisplayBounds(generic);
  TransferPixelsBetweenMaps(PortBits(world), PortBits(generic.port), &source, &destination, mode, mask);
  return Error::kNone;
}

// Draws at natural size if the world is unmapped, and with the track's matrix if the world has the
// display bounds or there is none. Otherwise the natural size is mapped onto the world: a 320 by
// 240 track shown at 640 by 480 through a 320 by 240 world is drawn at scale 1, and ShowOffscreen
// doubles it.
Error SendMatrix(const Handler& generic) {
  const Offscreen& offscreen = generic.offscreen;
  TransformMatrix3x3 matrix = generic.matrix;
  if (offscreen.isUnmapped) {
    matrix = kIdentityMatrix;
  } else if (offscreen.world && BoundsOf(offscreen) != DisplayBounds(generic)) {
    matrix = math::RectMapping(NaturalBounds(generic), BoundsOf(offscreen));
  }
  return media_handler::DerivedSetMatrix(generic.target, &matrix);
}

Error SendClip(const Handler& generic) {
  if (!generic.Can(kMediaClipsItself)) return Error::kNone;
  const bool applies = generic.clip && !generic.offscreen.isUnmapped;
  // The derived handler gets a copy of its own, and null when no clip applies. An unmapped world
  // is one such case, as the track's coordinates there are not those of the destination.
  const Handle copy = applies ? memory::CopyHandle(generic.clip.Get()) : nullptr;
  if (applies && !copy) return Error::kOutOfMemory;
  return media_handler::DerivedSetClip(generic.target, copy.As<RegionRecord>());
}

}  // namespace hvml::generic_handler
