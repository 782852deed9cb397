#include "compression/pictures/thumbnails.h"

#include "compression/manager/progress_choice.h"
#include "compression/pictures/files.h"
#include "compression/pictures/images.h"
#include "core/memory/calls.h"
#include "hvml/bit_transfer.h"
#include "hvml/files.h"
#include "hvml/image_compression.h"
#include "hvml/shapes.h"
#include "imaging/blocks.h"
#include "imaging/error.h"
#include "imaging/globals.h"
#include "imaging/ports/current_port.h"
#include "support/geometry.h"

namespace hvml::compression {
namespace {

constexpr int kLargestSide = 80;
constexpr int16_t kDepthOfUnknownPicture = 8;
/// Of memory that can be had, without which no thumbnail is made.
constexpr int32_t kLeastReclaimableBytes = 8192;

// Deep thumbnails are kept at 32 bits, compressed when a codec for it is installed.
constexpr int16_t kShallowestCompressedDepth = 8;
constexpr FourCc kThumbnailCodec = "rpza"_cc;
constexpr CodecQuality kThumbnailQuality = 0x300;

// Drawing a picture takes the middle of the progress; recording it takes the rest.
constexpr Fixed kDrawingStarts = 0x4000;
constexpr Fixed kDrawingEnds = 0xC000;

// A deep table that holds more than the standard colours makes an 8-bit picture worth 16 bits.
constexpr int32_t kFirstCustomSeed = 129;
constexpr int kFullTableCount = 256;

/// The deepest image met by the scan routines, as a depth code; 0 before any.
int16_t gDeepestScanned = 0;

int16_t DepthOfImage(int16_t pixelSize, ColorTableHandle colors) {
  if (pixelSize >= 16 || !colors) return pixelSize;
  const ColorLookupTable& table = **colors;
  if (table.seed > kGrayDepthBias && table.seed <= kDeepestDepth) return static_cast<int16_t>(table.seed);
  if (pixelSize == 8 && table.Count() == kFullTableCount && table.seed >= kFirstCustomSeed) return 16;
  return pixelSize;
}

void NoteDepth(int16_t depth) {
  if (BitsOfDepth(depth) > BitsOfDepth(gDeepestScanned)) gDeepestScanned = depth;
}

/// Fits within kLargestSide a side, keeping its shape.
Rect ThumbnailRectOf(const Rect& source) {
  const int width = source.Width();
  const int height = source.Height();
  if (width <= kLargestSide && height <= kLargestSide) return source;
  if (width >= height) return RectOfSize(kLargestSide, height * kLargestSide / width);
  return RectOfSize(width * kLargestSide / height, kLargestSide);
}

struct Source {
  PictureHandle picture;
  PixelMapHandle pixels;
  int16_t file;
  Rect rect;
};

Result<Rect> SourceRectOf(const Source& source, const Rect* sourceRect) {
  if (source.pixels) return sourceRect ? *sourceRect : (*source.pixels)->bounds;
  if (source.picture) {
    if (HandleLogicalSize(source.picture) < static_cast<int32_t>(sizeof(PictureRecord))) return Error::kBadParameter;
    return (*source.picture)->Frame();
  }
  Rect frame;
  TRY(ReadPictureFileHeader(source.file, &frame, nullptr));
  return frame;
}

void DrawNothing() {}

/// The deepest image that the picture draws, found by playing it where it draws nothing.
Result<int16_t> DeepestImageOf(const Source& source) {
  OwnedWorld world;
  const Rect bounds = RectOfSize(1, 1);
  TRY(hvml::NewWorldForDepth(world.Out(), 1, &bounds, nullptr, nullptr, 0));

  ColorDrawingRoutineTable routines = imaging::StandardRoutines();
  routines.text = [](int16_t, const void*, Point, Point) { DrawNothing(); };
  routines.line = [](Point) { DrawNothing(); };
  routines.rect = [](DrawingVerb, const Rect*) { DrawNothing(); };
  routines.roundRect = [](DrawingVerb, const Rect*, int16_t, int16_t) { DrawNothing(); };
  routines.oval = [](DrawingVerb, const Rect*) { DrawNothing(); };
  routines.arc = [](DrawingVerb, const Rect*, int16_t, int16_t) { DrawNothing(); };
  routines.polygon = [](DrawingVerb, PolygonHandle) { DrawNothing(); };
  routines.region = [](DrawingVerb, RegionHandle) { DrawNothing(); };
  routines.bits = RoutineOf(hvml::ScanPictureBitsRoutine);
  routines.compressedImage = reinterpret_cast<void*>(RoutineOf(hvml::ScanPicturePixRoutine));

  const WorldScope current(world.Get());
  const ScopedValue installed(world.Get()->routines, &routines);
  const ScopedValue scanned(gDeepestScanned, int16_t{0});
  const Error error =
      hvml::DrawPictureFileCore(source.picture, source.file, &bounds, kDitherAsRecorded, nullptr, nullptr);
  if (Failed(error) && error != Error::kNoCodec) return error;
  return gDeepestScanned == 0 ? kDepthOfUnknownPicture : gDeepestScanned;
}

Result<int16_t> DepthOf(const Source& source, int16_t asked) {
  int16_t depth = asked;
  if (depth == 0 && source.pixels) depth = TRY(MapHandle::Of(AsBitMap(*source.pixels))).Depth();
  if (depth == 0) depth = TRY(DeepestImageOf(source));
  return depth == 24 ? int16_t{32} : depth;
}

Error DrawSource(const Source& source, const OffscreenWorld world, const Rect& bounds, const ProgressRecord* progress) {
  const WorldScope current(world);
  EraseRectShape(&bounds);
  if (source.pixels) {
    TransferPixelsBetweenMaps(AsBitMap(*source.pixels), PortBits(world), &source.rect, &bounds, kModeDitherFlag,
                              nullptr);
    return imaging::ImagingError();
  }

  ScaledProgress scaled = {progress ? *progress : ProgressRecord{}, kDrawingStarts, kDrawingEnds};
  const ProgressRecord forwarded = {RoutineOf(hvml::ForwardScaledProgress), &scaled};
  const Error error = hvml::DrawPictureFileCore(source.picture, source.file, &bounds, kDitherAsRecorded,
                                                progress ? &forwarded : nullptr, nullptr);
  if (gGlobals.progressCancelled) return Error::kCodecAborted;
  return error == Error::kNoCodec ? Error::kNone : error;
}

/// Records the world's pixels, through the codec when one is installed.
Error RecordPixels(const OffscreenWorld world, const Rect& bounds, bool compresses) {
  const BitMapRecord* pixels = PortBits(world);
  if (compresses) {
    int32_t largest = 0;
    if (!Failed(hvml::QueryMaxCompressedSize(world->pixelMap, &bounds, 0, kThumbnailQuality, kThumbnailCodec,
                                             kFastestCodec, &largest))) {
      StoredImage image;
      image.description.Reset(AllocateRecordHandle<ImageDescription>());
      if (!image.description || !image.data.Resize(largest)) return Error::kOutOfMemory;
      TRY(hvml::CompressImageDataFull(world->pixelMap, &bounds, 0, kThumbnailQuality, kThumbnailCodec, kFastestCodec,
                                      nullptr, 0, 0, nullptr, nullptr, image.description.Get(), image.data.data()));
      TransformMatrix3x3 matrix;
      ResetAndMapRect(&matrix, &bounds, &bounds);
      return hvml::DecompressImageDataFull(image.data.data(), image.description.Get(), world->pixelMap, &bounds,
                                           &matrix, kModeCopy, nullptr, nullptr, nullptr, kThumbnailQuality,
                                           kFastestCodec, 0, nullptr, nullptr);
    }
  }
  TransferPixelsBetweenMaps(pixels, pixels, &bounds, &bounds, kModeDitherFlag, nullptr);
  return imaging::ImagingError();
}

Result<PictureHandle> MakeThumbnail(const Source& given, const Rect* sourceRect, int16_t askedDepth,
                                    const ProgressRecord* progress) {
  if (memory::GetReclaimableBytes() < kLeastReclaimableBytes) return Error::kOutOfMemory;
  if (askedDepth > kDeepestDepth || askedDepth < 0) return Error::kBadParameter;

  Source source = given;
  source.rect = TRY(SourceRectOf(source, sourceRect));
  const Rect bounds = ThumbnailRectOf(source.rect);
  if (bounds.IsEmpty()) return Error::kBadParameter;

  const int16_t depth = TRY(DepthOf(source, askedDepth));
  const bool compresses = depth >= kShallowestCompressedDepth && depth <= 32;
  OwnedWorld world;
  TRY(hvml::NewWorldForDepth(world.Out(), compresses ? int16_t{32} : depth, &bounds, nullptr, nullptr, 0));
  TRY(DrawSource(source, world.Get(), bounds, progress));

  const WorldScope current(world.Get());
  OwnedPicture picture(StartPictureV1(&bounds));
  if (!picture) return Error::kOutOfMemory;
  const Error recorded = RecordPixels(world.Get(), bounds, compresses);
  FinishPictureRecording();
  TRY(recorded);
  TRY(imaging::ImagingError());
  if (HandleLogicalSize(picture.Get()) <= static_cast<int32_t>(sizeof(PictureRecord))) return Error::kOutOfMemory;
  return picture.Take();
}

/// The calls give the thumbnail to a handle of the caller's.
Error MakeInto(PictureHandle thumbnail, const Source& source, const Rect* sourceRect, int16_t depth,
               const ProgressRecord* progress) {
  const ProgressChoice choice(progress);
  OwnedPicture made;
  TRY(hvml::MakeThumbnailCore(source.picture, source.pixels, source.file, sourceRect, depth, made.Out(), choice.Get()));
  return imaging::CopyHandleContents(made.Get(), thumbnail);
}

/// The picture of a file in memory, when there is room to spare for it; null otherwise.
Result<OwnedPicture> PictureOfFileInMemory(int16_t file) {
  int32_t length = 0;
  TRY(ForkLengthByRefNum(file, &length));
  if (length < kFileHeaderBytes) return Error::kBadParameter;
  const int32_t size = length - kFileHeaderBytes;
  if (memory::GetFreeBytes() / 4 <= size) return OwnedPicture();

  OwnedPicture picture(AllocateHandle(size).As<PictureRecord>());
  if (!picture) return OwnedPicture();
  int32_t mark = 0;
  TRY(ForkMarkByRefNum(file, &mark));
  const ScopeExit restoreMark([&] { SetForkMarkByRefNum(file, kPositionFromStart, mark); });
  TRY(SetForkMarkByRefNum(file, kPositionFromStart, kFileHeaderBytes));
  int32_t count = size;
  TRY(ReadForkByRefNum(file, &count, *picture.Get()));
  return picture;
}

}  // namespace

void ScanPictureBitsRoutine(const BitMapRecord* source, const Rect*, const Rect*, int16_t, RegionHandle) {
  const PixelMapRecord* map = AsPixelMap(ResolvePortBits(source));
  NoteDepth(map ? DepthOfImage(map->pixelSize, map->colorTable) : int16_t{1});
}

void ScanPicturePixRoutine(const PixelMapRecord* image, const Rect*, const TransformMatrix3x3*, int16_t, RegionHandle,
                           const PixelMapRecord*, const Rect*, uint32_t) {
  if (const auto compressed = CompressedImage::In(image)) return NoteDepth((*compressed->description)->depth);
  if (image) NoteDepth(DepthOfImage(image->pixelSize, image->colorTable));
}

Error ForwardScaledProgress(ProgressMessage message, Fixed fraction, void* scaled) {
  const auto* range = static_cast<const ScaledProgress*>(scaled);
  if (message != ProgressMessage::kUpdate || !range || !range->outer) return Error::kNone;
  const int64_t within = range->start + int64_t{fraction} * (range->end - range->start) / kFixedOne;
  return range->outer.routine(message, static_cast<Fixed>(within), range->outer.refCon);
}

Error MakeThumbnailCore(PictureHandle picture, PixelMapHandle pixels, int16_t file, const Rect* sourceRect,
                        int16_t depth, PictureHandle* thumbnail, const ProgressRecord* progress) {
  if (!thumbnail) return Error::kBadParameter;
  *thumbnail = nullptr;
  if (!picture && !pixels && file <= 0) return Error::kBadParameter;
  *thumbnail = TRY(MakeThumbnail({picture, pixels, file}, sourceRect, depth, progress));
  return Error::kNone;
}

Error PictureToThumbnail(PictureHandle picture, int16_t depth, PictureHandle thumbnail,
                         const ProgressRecord* progress) {
  if (!picture || !thumbnail) return Error::kBadParameter;
  return MakeInto(thumbnail, {.picture = picture, .file = kNoPictureFile}, nullptr, depth, progress);
}

Error PictureFileToThumbnail(int16_t file, int16_t depth, PictureHandle thumbnail, const ProgressRecord* progress) {
  if (!thumbnail) return Error::kBadParameter;
  const OwnedPicture inMemory = TRY(PictureOfFileInMemory(file));
  if (inMemory)
    return MakeInto(thumbnail, {.picture = inMemory.Get(), .file = kNoPictureFile}, nullptr, depth, progress);
  return MakeInto(thumbnail, {.file = file}, nullptr, depth, progress);
}

Error PixelsToThumbnail(PixelMapHandle pixels, const Rect* rect, int16_t depth, PictureHandle thumbnail,
                        const ProgressRecord* progress) {
  if (!pixels || !thumbnail) return Error::kBadParameter;
  return MakeInto(thumbnail, {.pixels = pixels, .file = kNoPictureFile}, rect, depth, progress);
}

}  // namespace hvml::compression
