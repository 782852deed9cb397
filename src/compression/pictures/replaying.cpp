#include "compression/pictures/replaying.h"

#include <optional>
#include <utility>

#include "compression/manager/globals.h"
#include "compression/pictures/files.h"
#include "compression/pictures/images.h"
#include "compression/sequences/frame.h"
#include "compression/sequences/progress_pacer.h"
#include "core/memory/calls.h"
#include "core/memory/memory.h"
#include "hvml/bit_transfer.h"
#include "hvml/codec_search.h"
#include "hvml/image_compression.h"
#include "hvml/matrix.h"
#include "imaging/error.h"
#include "imaging/globals.h"
#include "imaging/pictures/opcode_hook.h"
#include "imaging/ports/current_port.h"
#include "imaging/scopes.h"
#include "imaging/transfer/color_scopes.h"
#include "support/geometry.h"
#include "support/matrix.h"

namespace hvml::compression {
namespace {

constexpr uint8_t kDitheringBits = kDitherAlways | kDitherNever;

// A file is read through a buffer of an eighth of free memory, or of this much when memory is short.
constexpr int32_t kLargeMemoryBytes = 0x100001;
constexpr int32_t kSmallFileBuffer = 32768;
constexpr int32_t kSmallestFileBuffer = 64;
/// Of memory that can be had, without which no picture is drawn.
constexpr int32_t kLeastReclaimableBytes = 1024;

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
/// Reads a streamed picture.
PictureFeed* gFeed = nullptr;

// The routines below are calls of their own too. Outside a replay they pass the drawing on to the standard routines.

const ColorDrawingRoutineTable& Saved() { return gReplay ? gReplay->original : imaging::StandardRoutines(); }
RegionHandle TrimRegion() { return gReplay ? gReplay->trim : nullptr; }

int16_t WithDithering(int16_t mode, uint8_t dithering) {
  const int16_t transfer = mode & ~kModeNormalAccuracyFlag;
  if (dithering == kDitherAlways && transfer == kModeCopy) return mode | kModeDitherFlag;
  if (dithering == kDitherNever && transfer == kModeDitherFlag) return mode & ~kModeDitherFlag;
  return mode;
}
int16_t WithDithering(int16_t mode) {
  return WithDithering(mode, gReplay ? gReplay->dithering : uint8_t{kDitherAsRecorded});
}

void DrawCompressedAsIs(const PixelMapRecord* image, const Rect* from, const TransformMatrix3x3* matrix, int16_t mode,
                        RegionHandle mask, const PixelMapRecord* matte, const Rect* matteRect, uint32_t flags) {
  // The stand-ins in the bits slot must not pass for a host's routine.
  if (Saved().bits == imaging::StandardRoutines().bits) flags &= ~kDrawWithPortBitsRoutine;
  auto* const draw = reinterpret_cast<CompressedPixelsRoutine*>(Saved().compressedImage);
  draw(image, from, matrix, mode, mask, matte, matteRect, flags);
}

template <uint8_t kDithering>
void DrawBitsDithered(const BitMapRecord* source, const Rect* from, const Rect* to, int16_t mode, RegionHandle mask) {
  Saved().bits(source, from, to, WithDithering(mode, kDithering), mask);
}

template <uint8_t kDithering>
void DrawCompressedDithered(const PixelMapRecord* image, const Rect* from, const TransformMatrix3x3* matrix,
                            int16_t mode, RegionHandle mask, const PixelMapRecord* matte, const Rect* matteRect,
                            uint32_t flags) {
  DrawCompressedAsIs(image, from, matrix, WithDithering(mode, kDithering), mask, matte, matteRect, flags);
}

/// The pair of rects that draws the part of `from` that `to`'s cut shows, on whole source pixels so that it keeps the
/// drawing's scale: the cut is widened to the source pixels that it touches, which must then fall on whole pixels of
/// the destination. Nothing when they do not, or when a side is not scaled by a whole ratio, since then the smaller
/// copy steps through its pixels from another start than the whole one; the caller then draws the whole image.
std::optional<std::pair<Rect, Rect>> CutOnWholePixels(const Rect& from, const Rect& to, const Rect& cut) {
  if (from.IsEmpty() || to.IsEmpty()) return std::nullopt;
  const auto isWholeRatio = [](int sourceSize, int destinationSize) {
    return destinationSize % sourceSize == 0 || sourceSize % destinationSize == 0;
  };
  if (!isWholeRatio(from.Width(), to.Width()) || !isWholeRatio(from.Height(), to.Height())) return std::nullopt;
  const auto sourceEdge = [](int offset, int sourceSize, int destinationSize, bool roundUp) {
    const int64_t scaled = int64_t{offset} * sourceSize;
    return static_cast<int>(roundUp ? (scaled + destinationSize - 1) / destinationSize : scaled / destinationSize);
  };
  const auto destinationEdge = [](int offset, int sourceSize, int destinationSize) -> std::optional<int> {
    const int64_t scaled = int64_t{offset} * destinationSize;
    if (scaled % sourceSize != 0) return std::nullopt;
    return static_cast<int>(scaled / sourceSize);
  };
  const int width = from.Width(), height = from.Height();
  const Rect source = RectOf(from.top + sourceEdge(cut.top - to.top, height, to.Height(), false),
                             from.left + sourceEdge(cut.left - to.left, width, to.Width(), false),
                             from.top + sourceEdge(cut.bottom - to.top, height, to.Height(), true),
                             from.left + sourceEdge(cut.right - to.left, width, to.Width(), true));
  const auto top = destinationEdge(source.top - from.top, height, to.Height());
  const auto left = destinationEdge(source.left - from.left, width, to.Width());
  const auto bottom = destinationEdge(source.bottom - from.top, height, to.Height());
  const auto right = destinationEdge(source.right - from.left, width, to.Width());
  if (!top || !left || !bottom || !right) return std::nullopt;
  return std::pair(source, RectOf(to.top + *top, to.left + *left, to.top + *bottom, to.left + *right));
}

/// Draws the whole image where `cut` shows it through a world that starts at the drawing's top left corner, then copies
/// the cut into the port through its clip. A scaled copy that the clip starts below the drawing's top, or right of its
/// left edge, takes at a tie the source row or column after the one that the whole drawing shows there. False when
/// there is no memory for the world.
bool DrawWholeThroughWorld(const BitMapRecord* source, const Rect& from, const Rect& to, const Rect& cut, int16_t mode,
                           RegionHandle mask) {
  DrawingPort* const port = imaging::CurrentPort();
  if (!port) return false;
  const PixelMapRecord* const map = AsPixelMap(&port->bits);
  const PixelFormat format = map ? FormatOf(*map) : PixelFormat::kIndexed1;
  const Rect bounds = RectOf(to.top, to.left, cut.bottom, cut.right);
  OwnedWorld world;
  if (Failed(MakeOffscreenWorld(world.Out(), format, &bounds, map ? map->colorTable : nullptr, nullptr,
                                kWorldInTemporaryMemory)) &&
      Failed(MakeOffscreenWorld(world.Out(), format, &bounds, map ? map->colorTable : nullptr, nullptr, 0))) {
    return false;
  }
  const BitMapRecord* const pixels = PortBits(world.Get());
  {
    // What the port shows there already, for the modes and the mask that keep some of it, drawn in its colours.
    const WorldScope current(world.Get());
    TransferPixelsBetweenMaps(&port->bits, pixels, &cut, &cut, kModeCopy, nullptr);
    imaging::PortPixels::Of(*port).StoreIn(*reinterpret_cast<DrawingPort*>(world.Get()));
    if (IsColorPort(port)) {
      const auto* const colors = reinterpret_cast<const ColorDrawingPort*>(port);
      world.Get()->foreRgb = colors->foreRgb;
      world.Get()->backRgb = colors->backRgb;
    }
    imaging::StandardRoutines().bits(source, &from, &to, mode, mask);
  }
  const imaging::PlainColorsScope plain;
  Saved().bits(pixels, &cut, &cut, kModeCopy, nullptr);
  return true;
}

/// Only the part of an image that lies within the bounds of the trim area is drawn; the port's clip, which is the trim
/// area, keeps it within the area itself.
void DrawBitsInTrim(const BitMapRecord* source, const Rect* from, const Rect* to, int16_t mode, RegionHandle mask) {
  mode = WithDithering(mode);
  const RegionHandle trim = TrimRegion();
  if (!trim) return Saved().bits(source, from, to, mode, mask);
  const Rect cut = Intersection(*to, (*trim)->bounds);
  if (cut.IsEmpty()) return;
  const auto pair = CutOnWholePixels(*from, *to, cut);
  if (!pair) {
    // A host's own routine is given the whole image, as the clip trims it.
    if (Saved().bits == imaging::StandardRoutines().bits &&
        DrawWholeThroughWorld(source, *from, *to, cut, mode, mask)) {
      return;
    }
    return Saved().bits(source, from, to, mode, mask);
  }
  if (pair->first.IsEmpty() || pair->second.IsEmpty()) return;
  Saved().bits(source, &pair->first, &pair->second, mode, mask);
}

/// The codec's own cut of the image to `area`, which it corrects; nothing when it cannot make one.
std::optional<StoredImage> TrimmedTo(const CompressedImage& image, Rect& area) {
  const int32_t size = (*image.description)->dataSize;
  StoredImage trimmed;
  trimmed.description.Reset(memory::CopyHandle(image.description).As<ImageDescription>());
  if (size <= 0 || !trimmed.description || !trimmed.data.Resize(size)) return std::nullopt;
  if (Failed(hvml::TrimCompressedImageData(trimmed.description.Get(), image.data, size, image.Loading(),
                                           trimmed.data.data(), size, nullptr, &area, nullptr))) {
    return std::nullopt;
  }
  trimmed.data.Truncate(std::clamp<int32_t>((*trimmed.description.Get())->dataSize, 0, size));
  return trimmed;
}

/// Only the part of an image that the trim area needs is decompressed, cut by its codec when the codec can.
void DrawCompressedInTrim(const PixelMapRecord* image, const Rect* from, const TransformMatrix3x3* matrix, int16_t mode,
                          RegionHandle mask, const PixelMapRecord* matte, const Rect* matteRect, uint32_t flags) {
  const RegionHandle trim = TrimRegion();
  if (!trim) return DrawCompressedAsIs(image, from, matrix, mode, mask, matte, matteRect, flags);
  const TransformMatrix3x3 placed = math::OrIdentity(matrix);
  TransformMatrix3x3 toImage;
  Rect area = (*trim)->bounds;
  if (!InverseOfMatrix(&placed, &toImage))
    return DrawCompressedAsIs(image, from, matrix, mode, mask, matte, matteRect, flags);
  MapIntRect(&toImage, &area, nullptr);

  if (const auto compressed = CompressedImage::In(image)) {
    if (const auto trimmed = TrimmedTo(*compressed, area)) {
      const Rect source = Offset(Intersection(*from, area), -area.left, -area.top);
      if (source.IsEmpty()) return;
      const Result<PixelMapRecord> map = trimmed->AsMap();
      if (!map) {
        imaging::Report(map.error());
        return;
      }
      // The trimmed image starts at the corner of the area.
      TransformMatrix3x3 moved = kIdentityMatrix;
      math::ComposeTranslation(moved, area.left * kFixedOne, area.top * kFixedOne);
      ComposeMatrices(&placed, &moved);
      return DrawCompressedAsIs(&*map, &source, &moved, mode, mask, matte, matteRect,
                                flags & ~kDrawWithPortBitsRoutine);
    }
  }

  const Rect source = Intersection(*from, area);
  if (source.IsEmpty()) return;
  const Rect matteArea = matteRect ? Intersection(*matteRect, area) : Rect{};
  DrawCompressedAsIs(image, &source, matrix, mode, mask, matte, matteRect ? &matteArea : nullptr, flags);
}

/// With the dithering of the replay.
void DrawCompressedInTrimDithered(const PixelMapRecord* image, const Rect* from, const TransformMatrix3x3* matrix,
                                  int16_t mode, RegionHandle mask, const PixelMapRecord* matte, const Rect* matteRect,
                                  uint32_t flags) {
  DrawCompressedInTrim(image, from, matrix, WithDithering(mode), mask, matte, matteRect, flags);
}

template <auto kSlot, typename... Rest>
void DrawShapeInTrim(DrawingVerb verb, const Rect* rect, Rest... rest) {
  const RegionHandle trim = TrimRegion();
  if (!trim || DoesRectTouchRegion(rect, trim)) (Saved().*kSlot)(verb, rect, rest...);
}

void ForwardText(int16_t count, const void* text, Point numerator, Point denominator) {
  Saved().text(count, text, numerator, denominator);
}

/// The line's box, from the pen to its end, widened by the pen.
void DrawLineInTrim(Point to) {
  const DrawingPort& port = *imaging::CurrentPort();
  const Point from = port.penLocation;
  const Rect box = RectOf(std::min(from.v, to.v), std::min(from.h, to.h), std::max(from.v, to.v) + port.penSize.v,
                          std::max(from.h, to.h) + port.penSize.h);
  if (!TrimRegion() || DoesRectTouchRegion(&box, TrimRegion())) return Saved().line(to);
  // The pen still moves.
  imaging::CurrentPort()->penLocation = to;
}

void DrawPolygonInTrim(DrawingVerb verb, PolygonHandle polygon) {
  if (polygon && (!TrimRegion() || DoesRectTouchRegion(&(*polygon)->bounds, TrimRegion())))
    Saved().polygon(verb, polygon);
}

/// Changes the region that it is given.
void DrawRegionInTrim(DrawingVerb verb, RegionHandle region) {
  if (!region) return;
  if (TrimRegion()) IntersectRegions(region, TrimRegion(), region);
  if (!IsRegionEmpty(region)) Saved().region(verb, region);
}

/// The client hears how far into the picture the player is; an answer other than 0 stops the drawing.
void PaceProgress(int64_t position) {
  if (!gReplay) return;
  const int64_t size = std::max(gReplay->pictureSize, 1);
  const auto fraction = static_cast<Fixed>(std::clamp<int64_t>(position, 0, size) * kFixedOne / size);
  if (!Failed(gReplay->pacer.Report(ProgressMessage::kUpdate, fraction))) return;
  gGlobals.progressCancelled = true;
  imaging::SetImagingError(Error::kDrawingAborted);
}

void Acknowledge(PictureSkipRequest& request) { std::ranges::copy(kSkipDone, request.mark); }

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
  fill(&Table::text, &Table::line, &Table::rect, &Table::roundRect, &Table::oval, &Table::arc, &Table::polygon,
       &Table::region, &Table::bits, &Table::getPictureData, &Table::compressedImage);
  return routines;
}

ColorDrawingRoutineTable StandInsFor(const Replay& replay, bool isStreamed, bool reportsProgress) {
  ColorDrawingRoutineTable routines = replay.original;
  if (isStreamed) {
    routines.getPictureData = RoutineOf(hvml::ReadPictureFileWithProgress);
  } else if (reportsProgress) {
    routines.getPictureData = RoutineOf(hvml::PaceProgressProc);
  }
  if (replay.dithering == kDitherAlways) {
    routines.bits = RoutineOf(hvml::BitsRoutineDitherOn);
    routines.compressedImage = reinterpret_cast<void*>(RoutineOf(hvml::PixRoutineDitherOn));
  } else if (replay.dithering == kDitherNever) {
    routines.bits = RoutineOf(hvml::BitsRoutineDitherOff);
    routines.compressedImage = reinterpret_cast<void*>(RoutineOf(hvml::PixRoutineDitherOff));
  }
  if (replay.trim) {
    routines.text = RoutineOf(hvml::ForwardTextRoutine);
    routines.bits = RoutineOf(hvml::ClipBitsRoutine);
    routines.compressedImage = reinterpret_cast<void*>(RoutineOf(hvml::TrimPixRoutine));
    routines.rect = RoutineOf(hvml::ClipRectRoutine);
    routines.roundRect = RoutineOf(hvml::ClipRoundRectRoutine);
    routines.oval = RoutineOf(hvml::ClipOvalRoutine);
    routines.arc = RoutineOf(hvml::ClipArcRoutine);
    routines.line = RoutineOf(hvml::TrackLineRoutine);
    routines.polygon = RoutineOf(hvml::ClipPolygonRoutine);
    routines.region = RoutineOf(hvml::ClipRegionRoutine);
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

/// A picture in memory, a picture file, or a client's routine that stands for one.
struct PictureSource {
  PictureHandle picture;
  int16_t file;
  const DataLoadingRecord* client;
};

/// The picture that the player starts with: the whole of it, or only its size and frame, with `feed` for the rest.
struct HeldPicture {
  PictureHandle picture = nullptr;
  int32_t size = 0;
  OwnedPicture owned;
  std::optional<PictureFeed> feed;
};

/// A picture file is read whole when a buffer of the size that free memory allows holds it.
size_t FileBufferBytes(int32_t pictureSize) {
  const int32_t free = memory::GetFreeBytes();
  const int32_t buffer = free < kLargeMemoryBytes ? kSmallFileBuffer : free / 8;
  return std::max(std::min(buffer, pictureSize), kSmallestFileBuffer);
}

Error HoldPicture(const PictureSource& source, HeldPicture& held) {
  if (source.picture) {
    held.picture = source.picture;
    held.size = HandleLogicalSize(source.picture);
    return Error::kNone;
  }
  size_t bufferBytes = 0;
  if (!source.client) {
    held.size = TRY(PictureFileSize(source.file));
    if (held.size < static_cast<int32_t>(sizeof(PictureRecord))) return Error::kBadParameter;
    bufferBytes = FileBufferBytes(held.size);
    if (static_cast<size_t>(held.size) <= bufferBytes) {
      Result<OwnedPicture> whole = ReadPictureFile(source.file);
      if (whole.error() != Error::kOutOfMemory) {
        if (!whole) return whole.error();
        held.owned = *std::move(whole);
        held.picture = held.owned.Get();
        return Error::kNone;
      }
      // Free memory is scattered: the picture streams through the smallest buffer.
      bufferBytes = std::min<size_t>(kSmallFileBuffer, bufferBytes);
    }
  }
  held.feed.emplace(source.file, source.client, bufferBytes);
  held.owned = TRY(held.feed->Start());
  held.picture = held.owned.Get();
  return Error::kNone;
}

Error Draw(const PictureSource& source, const Rect* frame, RegionHandle trim, uint8_t dithering,
           const ProgressRecord* progress) {
  if (memory::GetReclaimableBytes() < kLeastReclaimableBytes) return Error::kOutOfMemory;
  DrawingPort* const port = imaging::CurrentPort();
  if (!port || !frame || frame->IsEmpty()) return Error::kBadParameter;

  HeldPicture held;
  TRY(HoldPicture(source, held));
  OwnedRegion area;
  if (trim) area = TRY(TrimArea(*port, *frame, trim));

  gGlobals.progressCancelled = false;
  ProgressPacer pacer(progress, false);
  Replay replay = {RoutinesOf(*port), static_cast<uint8_t>(dithering & kDitheringBits), area.Get(), pacer, held.size};
  ColorDrawingRoutineTable routines = StandInsFor(replay, held.feed.has_value(), progress && *progress);

  const ScopedValue current(gReplay, &replay);
  const ScopedValue feed(gFeed, held.feed ? &*held.feed : gFeed);
  const ScopedValue standIns(port->routines, &routines);
  const ScopedValue clip(port->clipRegion, area ? area.Get() : port->clipRegion);
  PlayPicture(held.picture, frame);
  TRY(imaging::ImagingError());
  // A file that ends before its picture does answers the read's error, as a picture in memory cut short does its own.
  return held.feed ? held.feed->error() : Error::kNone;
}

}  // namespace

void ForwardTextRoutine(int16_t count, const void* text, Point numerator, Point denominator) {
  ForwardText(count, text, numerator, denominator);
}
void TrackLineRoutine(Point to) { DrawLineInTrim(to); }
void ClipRectRoutine(DrawingVerb verb, const Rect* rect) { DrawShapeInTrim<&DrawingRoutineTable::rect>(verb, rect); }
void ClipRoundRectRoutine(DrawingVerb verb, const Rect* rect, int16_t ovalWidth, int16_t ovalHeight) {
  DrawShapeInTrim<&DrawingRoutineTable::roundRect>(verb, rect, ovalWidth, ovalHeight);
}
void ClipOvalRoutine(DrawingVerb verb, const Rect* rect) { DrawShapeInTrim<&DrawingRoutineTable::oval>(verb, rect); }
void ClipArcRoutine(DrawingVerb verb, const Rect* rect, int16_t startAngle, int16_t arcAngle) {
  DrawShapeInTrim<&DrawingRoutineTable::arc>(verb, rect, startAngle, arcAngle);
}
void ClipPolygonRoutine(DrawingVerb verb, PolygonHandle polygon) { DrawPolygonInTrim(verb, polygon); }
void ClipRegionRoutine(DrawingVerb verb, RegionHandle region) { DrawRegionInTrim(verb, region); }
void ClipBitsRoutine(const BitMapRecord* source, const Rect* from, const Rect* to, int16_t mode, RegionHandle mask) {
  DrawBitsInTrim(source, from, to, mode, mask);
}
void TrimPixRoutine(const PixelMapRecord* image, const Rect* from, const TransformMatrix3x3* matrix, int16_t mode,
                    RegionHandle mask, const PixelMapRecord* matte, const Rect* matteRect, uint32_t flags) {
  DrawCompressedInTrimDithered(image, from, matrix, mode, mask, matte, matteRect, flags);
}
void BitsRoutineDitherOn(const BitMapRecord* source, const Rect* from, const Rect* to, int16_t mode,
                         RegionHandle mask) {
  DrawBitsDithered<kDitherAlways>(source, from, to, mode, mask);
}
void BitsRoutineDitherOff(const BitMapRecord* source, const Rect* from, const Rect* to, int16_t mode,
                          RegionHandle mask) {
  DrawBitsDithered<kDitherNever>(source, from, to, mode, mask);
}
void PixRoutineDitherOn(const PixelMapRecord* image, const Rect* from, const TransformMatrix3x3* matrix, int16_t mode,
                        RegionHandle mask, const PixelMapRecord* matte, const Rect* matteRect, uint32_t flags) {
  DrawCompressedDithered<kDitherAlways>(image, from, matrix, mode, mask, matte, matteRect, flags);
}
void PixRoutineDitherOff(const PixelMapRecord* image, const Rect* from, const TransformMatrix3x3* matrix, int16_t mode,
                         RegionHandle mask, const PixelMapRecord* matte, const Rect* matteRect, uint32_t flags) {
  DrawCompressedDithered<kDitherNever>(image, from, matrix, mode, mask, matte, matteRect, flags);
}

void ReadPictureFileWithProgress(void* destination, int16_t count) {
  if (!gFeed) return;
  PaceProgress(gFeed->Position());
  if (PictureSkipRequest* const request = SkipRequestIn(destination, count)) {
    if (!Failed(gFeed->Skip(request->count))) Acknowledge(*request);
  } else if (count > 0) {
    gFeed->Read({static_cast<uint8_t*>(destination), static_cast<size_t>(count)});
  }
}

void PaceProgressProc(void* destination, int16_t count) {
  PaceProgress(imaging::PicturePlayPosition());
  auto* const standard = imaging::StandardRoutines().getPictureData;
  auto* const get = gReplay ? gReplay->original.getPictureData : standard;
  // The player moves through a picture in memory by itself.
  if (PictureSkipRequest* const request = SkipRequestIn(destination, count); request && get == standard) {
    return Acknowledge(*request);
  }
  get(destination, count);
}

Error DrawPictureFileCore(PictureHandle picture, int16_t file, const Rect* frame, uint8_t dithering,
                          const ProgressRecord* progress, const DataLoadingRecord* dataLoading) {
  return Draw({picture, file, dataLoading && dataLoading->routine ? dataLoading : nullptr}, frame, nullptr, dithering,
              progress);
}

Error DrawTrimmedPictureCore(PictureHandle picture, int16_t file, const Rect* frame, RegionHandle trim,
                             uint8_t dithering, const ProgressRecord* progress) {
  return Draw({picture, file, nullptr}, frame, trim, dithering, progress);
}

}  // namespace hvml::compression
