/*
 * Binds the calls of the image compression manager to the routines that carry them out. One
 * constant table holds a row for each call, and the selector group at the end hands that table to
 * the dispatcher. Where a routine already fits its call, the row names it directly. The small
 * functions before the table adapt the rest: they write results through pointers, mask flags or
 * pass arguments on.
 */
#include "compression/manager/globals.h"
#include "compression/manager/pixel_format_registry.h"
#include "compression/manager/services.h"
#include "compression/manager/startup.h"
#include "compression/search/depths.h"
#include "core/dispatch/dispatcher.h"
#include "core/dispatch/serve.h"
#include "hvml/memory.h"

namespace hvml {
namespace {

Error StoreVersion(int32_t* version) {
  if (!version) return Error::kBadParameter;
  *version = kImageCompressionVersion;
  return Error::kNone;
}

void* Start() {
  compression::StartImageCompressionManager();
  return &compression::gGlobals;
}

Error Stop() {
  compression::StopImageCompressionManager();
  return Error::kNone;
}

// Turns a callable constant into an ordinary function, so that a row can name it like the other
// routines. The row spells out the argument types because nothing there lets them be deduced.
template <auto kCall, typename... Arguments>
auto Forward(Arguments... arguments) -> decltype(kCall(arguments...)) {
  return kCall(arguments...);
}

void FreeAndClear(void** block) {
  // The caller's pointer becomes null before the block is released, so a second call with the same
  // variable does nothing.
  if (block && *block) ReleasePointer(std::exchange(*block, nullptr));
}

// Writes 0, still with kNone, when the sizes fit none of the classes.
Error StoreScaleClass(uint8_t* scaleClass, int16_t sourceWidth, int16_t sourceHeight, int16_t destinationWidth,
                      int16_t destinationHeight) {
  if (!scaleClass) return Error::kBadParameter;
  *scaleClass = compression::ScaleClassOf(sourceWidth, sourceHeight, destinationWidth, destinationHeight);
  return Error::kNone;
}

Error NewWorldForCodec(OffscreenWorld* world, PixelFormat format, const Rect* bounds, ColorTableHandle colors,
                       DeviceHandle device, uint32_t flags) {
  constexpr uint32_t kFlagsForManagerOnly = 0x3000;
  // Bits 0x1000 and 0x2000 are taken out, and the others pass: 0x3005 arrives as 0x0005.
  return MakeOffscreenWorld(world, format, bounds, colors, device, flags & ~kFlagsForManagerOnly);
}

constexpr Row kRows[] = {
    Serve<ImageCompressionVersion, StoreVersion>,
    Serve<GetImageCompressionTrapAddress, core::GetImageCompressionTrapAddress>,
    Serve<InitImageCompressionGlobals, Start>,
    Serve<StopImageCompression, Stop>,
    Serve<ReleaseImageCompressionObjectsInRange, compression::ReleaseImageCompressionObjectsInRange>,

    Answer<SelectLargestFreeZone, kZoneToken>,
    Serve<AllocateTemporaryHandle, Forward<AllocateHandle, int32_t>>,
    Serve<FreeTemporaryHandle, Forward<ReleaseHandle, Handle>>,
    Serve<AllocatePointerInLargestZone, Forward<AllocatePointerBlock, int32_t>>,
    Serve<FreePointerAndClear, FreeAndClear>,

    Serve<TransformRegion, compression::TransformRegion>,
    Serve<ClassifyScaleRatio, StoreScaleClass>,

    Serve<GetPixelFormatInfo, compression::GetPixelFormatInfo>,
    Serve<PixelFormatDepth, compression::PixelFormatDepth>,
    Serve<NearestSupportedDepth, compression::NearestSupportedDepth>,
    Serve<IsGrayColorTable, compression::IsGrayColorTable>,

    Serve<NewWorldForDepth, compression::NewWorldForDepth>,
    Serve<NewImageWorldForCodec, NewWorldForCodec>,
    Serve<UpdateImageWorld, Forward<ChangeOffscreenWorld, OffscreenWorld*, PixelFormat, const Rect*, ColorTableHandle,
                                    DeviceHandle, uint32_t>>,

    Answer<ZeroResultSelector88>,
    Answer<ZeroResultSelector89>,
    Answer<ImageCompressionStubZero>,
    Answer<ZeroResultSelectorMinus90>,
    Answer<ImageCompressionStubMinusOne, -1>,
};

}  // namespace

// A constexpr variable at namespace scope has internal linkage by default; extern lets other
// source files link to it.
extern constexpr SelectorGroup kImageCompressionSelectors = kRows;

}  // namespace hvml
