#include "compression/pictures/replaying.h"

#include "compression/manager/globals.h"
#include "compression/pictures/files.h"
#include "compression/sequences/progress_pacer.h"
#include "hvml/image_compression.h"
#include "imaging/error.h"
#include "imaging/globals.h"
#include "imaging/pictures/opcode_hook.h"
#include "imaging/ports/current_port.h"
#include "imaging/scopes.h"

namespace hvml::compression {
namespace {

constexpr uint8_t kDitheringBits = kDitherAlways | kDitherNever;

/// What the routines that stand in for a port's own need to know.
struct Replay {
  ColorDrawingRoutineTable original;
  uint8_t dithering;
  RegionHandle trim;
  ProgressPacer& pacer;
  int32_t pictureSize;
};
/// The innermost one.
const Replay* gReplay = nullptr;

int16_t WithDithering(int16_t mode) {
  const int16_t transfer = mode & ~kModeNormalAccuracyFlag;
  if (gReplay->dithering == kDitherAlways && transfer == kModeCopy) return mode | kModeDitherFlag;
  if (gReplay->dithering == kDitherNever && transfer == kModeDitherFlag) return mode & ~kModeDitherFlag;
  return mode;
}

void DrawBits(const BitMapRecord* source, const Rect* from, const Rect* to, int16_t mode, RegionHandle mask) {
  if (gReplay->trim && !DoesRectTouchRegion(to, gReplay->trim)) return;
  gReplay->original.bits(source, from, to, WithDithering(mode), mask);
}

void DrawCompressed(const PixelMapRecord* image, const Rect* from, const TransformMatrix3x3* matrix, int16_t mode,
                    RegionHandle mask, const PixelMapRecord* matte, const Rect* matteRect, uint32_t flags) {
  // DrawBits must not pass for a host's routine.
  if (gReplay->original.bits == imaging::StandardRoutines().bits) flags &= ~kDrawWithPortBitsRoutine;
  auto* const draw = reinterpret_cast<CompressedPixelsRoutine*>(gReplay->original.compressedImage);
  draw(image, from, matrix, WithDithering(mode), mask, matte, matteRect, flags);
}

template <auto kSlot, typename... Rest>
void DrawShapeInTrim(DrawingVerb verb, const Rect* rect, Rest... rest) {
  if (DoesRectTouchRegion(rect, gReplay->trim)) (gReplay->original.*kSlot)(verb, rect, rest...);
}

void GetDataWithProgress(void* destination, int16_t count) {
  const int64_t position = std::min(imaging::PicturePlayPosition(), gReplay->pictureSize);
  const auto fraction = static_cast<Fixed>(position * kFixedOne / std::max(gReplay->pictureSize, 1));
  gGlobals.progressCancelled = Failed(gReplay->pacer.Report(ProgressMessage::kUpdate, fraction));

  gReplay->original.getPictureData(destination, count);
  if (gGlobals.progressCancelled) imaging::SetImagingError(Error::kDrawingAborted);
}

/// With the standard ones in the slots that matter here and are empty.
ColorDrawingRoutineTable RoutinesOf(const DrawingPort& port) {
  const ColorDrawingRoutineTable& standard = imaging::StandardRoutines();
  ColorDrawingRoutineTable routines = standard;
  if (!port.routines) return routines;

  static_cast<DrawingRoutineTable&>(routines) = *port.routines;
  if (IsColorPort(&port)) routines = *AsColorPort(&port)->routines;

  const auto fill = [&](auto... slots) {
    ((routines.*slots = routines.*slots ? routines.*slots : standard.*slots), ...);
  };
  using Table = ColorDrawingRoutineTable;
  fill(&Table::rect, &Table::roundRect, &Table::oval, &Table::arc, &Table::bits, &Table::getPictureData,
       &Table::compressedImage);
  return routines;
}

ColorDrawingRoutineTable StandInsFor(const Replay& replay, bool reportsProgress) {
  ColorDrawingRoutineTable routines = replay.original;
  if (reportsProgress) routines.getPictureData = GetDataWithProgress;
  if (replay.trim || replay.dithering != kDitherAsRecorded) {
    routines.bits = DrawBits;
    routines.compressedImage = reinterpret_cast<void*>(DrawCompressed);
  }
  if (replay.trim) {
    routines.rect = DrawShapeInTrim<&DrawingRoutineTable::rect>;
    routines.roundRect = DrawShapeInTrim<&DrawingRoutineTable::roundRect, int16_t, int16_t>;
    routines.oval = DrawShapeInTrim<&DrawingRoutineTable::oval>;
    routines.arc = DrawShapeInTrim<&DrawingRoutineTable::arc, int16_t, int16_t>;
  }
  return routines;
}

Result<OwnedRegion> TrimArea(const DrawingPort& port, const Rect& frame, RegionHandle trim) {
  OwnedRegion area(AllocEmptyRegion());
  if (!area) return Error::kOutOfMemory;
  SetRegionToRect(area.Get(), &frame);
  for (const RegionHandle limit : {port.clipRegion, trim}) {
    IntersectRegions(area.Get(), limit, area.Get());
    TRY(imaging::ImagingError());
  }
  return area;
}

}  // namespace

Error DrawPictureFileCore(PictureHandle picture, int16_t file, const Rect* frame, uint8_t dithering,
                          const ProgressRecord* progress, const DataLoadingRecord* dataLoading) {
  if (!picture && dataLoading) return Error::kUnimplemented;
  return DrawTrimmedPictureCore(picture, file, frame, nullptr, dithering, progress);
}

Error DrawTrimmedPictureCore(PictureHandle picture, int16_t file, const Rect* frame, RegionHandle trim,
                             uint8_t dithering, const ProgressRecord* progress) {
  DrawingPort* const port = imaging::CurrentPort();
  if (!port || !frame || frame->IsEmpty()) return Error::kBadParameter;

  OwnedPicture read;
  if (!picture) {
    read = TRY(ReadPictureFile(file));
    picture = read.Get();
  }
  OwnedRegion area;
  if (trim) area = TRY(TrimArea(*port, *frame, trim));

  gGlobals.progressCancelled = false;
  ProgressPacer pacer(progress, false);
  const Replay replay = {RoutinesOf(*port), static_cast<uint8_t>(dithering & kDitheringBits), area.Get(), pacer,
                         HandleLogicalSize(picture)};
  ColorDrawingRoutineTable routines = StandInsFor(replay, progress && *progress);

  const ScopedValue current(gReplay, &replay);
  const ScopedValue standIns(port->routines, &routines);
  const ScopedValue clip(port->clipRegion, area ? area.Get() : port->clipRegion);
  PlayPicture(picture, frame);
  return imaging::ImagingError();
}

}  // namespace hvml::compression
