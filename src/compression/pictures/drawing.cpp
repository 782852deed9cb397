/*
 * Draws compressed or plain pixels into the current port, or records them in the open picture.
 * DrawCompressedPixels gathers its arguments into one Drawing, RecordOrDraw picks between
 * recording and drawing, and Draw readies the matte before the image goes to Decompress or
 * DrawPlainPixels. For a port without a pixel map, gOneBitTarget keeps the port and its routine
 * while DrawImageInBands stands in as the custom routine, turns the pixels it is handed into one
 * bit and passes them on.
 */
#include "compression/pictures/drawing.h"

#include "compression/manager/globals.h"
#include "compression/manager/services.h"
#include "compression/pictures/images.h"
#include "compression/pictures/recording.h"
#include "compression/sequences/matte_transfer.h"
#include "hvml/bit_transfer.h"
#include "hvml/image_compression.h"
#include "hvml/matrix.h"
#include "imaging/error.h"
#include "imaging/globals.h"
#include "imaging/pictures/recording.h"
#include "imaging/ports/current_port.h"
#include "support/geometry.h"
#include "support/matrix.h"

namespace hvml::compression {
namespace {

/// Where DrawImageInBands sends what it makes.
struct OneBitTarget {
  DrawingPort* port = nullptr;
  BitsRoutine* routine = nullptr;
};
// Set by RecordOrDraw for the length of one drawing; while its routine is null, DrawImageInBands
// does nothing.
OneBitTarget gOneBitTarget;

// Handed by value to the steps that change it, so Draw can swap the matte and DrawAsRawImage the
// matrix without touching the caller's. The pointers are borrowed and must outlive the drawing.
struct Drawing {
  const PixelMapRecord* image;
  Rect from;
  TransformMatrix3x3 matrix;
  int16_t mode;
  CodecQuality accuracy;
  RegionHandle mask;
  const PixelMapRecord* matte;
  Rect matteRect;
  /// Takes the pixels in place of the port; null for none.
  BitsRoutine* custom;

  BitsRoutine* Bits() const { return custom ? custom : imaging::StandardRoutines().bits; }
};

BitsRoutine* CustomRoutineOf(const DrawingPort& port, uint32_t flags) {
  BitsRoutine* const own = (flags & kDrawWithPortBitsRoutine) && port.routines ? port.routines->bits : nullptr;
  // A port routine that is the standard one counts as custom only when the flag asks for it;
  // otherwise null lets the drawing be recorded whole, or skipped under a hidden pen.
  return own != imaging::StandardRoutines().bits || (flags & kDrawWithStandardRoutineAsCustom) ? own : nullptr;
}

Result<OwnedWorld> MakeWorld(int16_t depth, const Rect& bounds, ColorTableHandle colors = nullptr) {
  OwnedWorld world;
  TRY(hvml::NewWorldForDepth(world.Out(), depth, &bounds, colors, nullptr, 0));
  return world;
}

Error Record(const Drawing& drawing) {
  // Compressed data goes into the picture as it is, without being decompressed.
  if (const auto image = CompressedImage::In(drawing.image)) {
    return RecordCompressedImage(image->description, drawing.accuracy, drawing.mode, &drawing.from, &drawing.matrix,
                                 drawing.mask, drawing.matte, &drawing.matteRect, image->data, image->bufferSize,
                                 image->Loading(), nullptr, false);
  }

  Rect to = drawing.from;
  // The plain bits call below can only fill a rectangle and knows no matte, so other cases are
  // recorded together with their matrix.
  if (drawing.matte || !math::MapIntRect(drawing.matrix, to)) {
    return EmitPixelsToPicture(drawing.image, drawing.mode, &drawing.from, &drawing.matrix, drawing.mask, drawing.matte,
                               &drawing.matteRect, nullptr, drawing.Bits());
  }
  drawing.Bits()(AsBitMap(drawing.image), &drawing.from, &to, drawing.mode, drawing.mask);
  return imaging::ImagingError();
}

/// A world at the origin that holds `area` of the matte.
Result<OwnedWorld> DecompressMatte(const CompressedImage& matte, const Rect& area) {
  OwnedColorTable colors;
  hvml::GetDescriptionColorTable(matte.description, colors.Out());

  // An area 50 wide and 30 high at left 20, top 10 becomes a world of 50 by 30 at the origin, and
  // the matrix moves the pixels by -20 and -10.
  const Rect bounds = RectOfSize(area.Width(), area.Height());
  OwnedWorld world = TRY(MakeWorld((*matte.description)->depth, bounds, colors.Get()));
  const WorldScope current(world.Get());
  const TransformMatrix3x3 matrix = math::RectMapping(area, bounds);
  TRY(hvml::DecompressImageWithTranscode(matte.data, matte.description, world.Get()->pixelMap, &area, &matrix,
                                         kModeCopy, nullptr, nullptr, nullptr, kQualityHigh, kFirstCodec,
                                         matte.bufferSize, matte.Loading(), nullptr, nullptr));
  return world;
}

Error Decompress(const Drawing& drawing, const CompressedImage& image) {
  MapHandle matte;
  if (drawing.matte) matte = TRY(MapHandle::Of(AsBitMap(drawing.matte)));

  // A classic port has no pixel map, so a world stands in for it while a routine carries the pixels over.
  OwnedWorld standIn;
  std::optional<WorldScope> current;
  if (const DrawingPort& port = *imaging::CurrentPort(); !IsColorPort(&port)) {
    // The port's own bounds, so that the drawing's matrix and mask keep their coordinates.
    standIn = TRY(MakeWorld(1, port.bits.bounds));
    current.emplace(standIn.Get());
  }

  return hvml::DecompressImageWithTranscode(
      image.data, image.description, AsColorPort(imaging::CurrentPort())->pixelMap, &drawing.from, &drawing.matrix,
      drawing.mode, drawing.mask, matte.Get(), &drawing.matteRect, drawing.accuracy, kFastestCodec, image.bufferSize,
      image.Loading(), image.Progress(), drawing.custom);
}

/// Only a decompressor can turn or skew pixels.
Error DrawAsRawImage(Drawing drawing) {
  // Wraps the plain pixels in an image description and sends them through Decompress. `source` has
  // to live until that returns, as the data address points into its pixels.
  const MapHandle source = TRY(MapHandle::Of(AsBitMap(drawing.image)));
  OwnedHandleTo<ImageDescription> description;
  TRY(hvml::MakeDescriptionForPixMap(source.Get(), description.Out()));

  // An image has its corner at the origin.
  const Rect bounds = source.Map().bounds;
  TransformMatrix3x3 matrix = math::RectMapping(RectOfSize(bounds.Width(), bounds.Height()), bounds);
  // The move from the origin back to the map's bounds comes before the drawing's own matrix. With
  // bounds at left 10, top 5, `from` shifts by -10 and -5 and the matrix first adds 10 and 5
  // again.
  ComposeMatrices(&drawing.matrix, &matrix);
  drawing.matrix = matrix;
  drawing.from = Offset(drawing.from, -bounds.left, -bounds.top);

  const int32_t size = (*description.Get())->dataSize;
  return Decompress(drawing, {description.Get(), GetWorldPixelsAddress(source.Get()), size});
}

Error DrawPlainPixels(const Drawing& drawing) {
  Rect to = drawing.from;
  // MapIntRect stands first in the condition so that `to` is mapped with a matte as well; the
  // transfer below needs it.
  if (!math::MapIntRect(drawing.matrix, to) && !drawing.matte) return DrawAsRawImage(drawing);

  if (drawing.matte) {
    const auto* destination = reinterpret_cast<const PixelMapRecord*>(ResolvePortBits(&imaging::CurrentPort()->bits));
    TransferThroughTemporaryWorld(drawing.image, drawing.matte, destination, &drawing.from, &drawing.matteRect, &to,
                                  drawing.mode, drawing.mask, drawing.Bits());
  } else {
    drawing.Bits()(AsBitMap(drawing.image), &drawing.from, &to, drawing.mode, drawing.mask);
  }
  // Bits routines return nothing, so their failures are picked up from the imaging error.
  return imaging::ImagingError();
}

Error Draw(Drawing drawing) {
  // The matte is laid over the image's rect as it is; it cannot be turned with the image.
  if (drawing.matte && !IsPlainScaling(drawing.matrix)) return Error::kNoCodec;
  // Declared at this level because `drawing.matte` points into this world until the image is
  // drawn.
  OwnedWorld matteWorld;
  if (const auto matte = CompressedImage::In(drawing.matte)) {
    matteWorld = TRY(DecompressMatte(*matte, drawing.matteRect));
    drawing.matte = *matteWorld.Get()->pixelMap;
    // The world holds just the wanted part of the matte, so its whole bounds replace the old rect.
    drawing.matteRect = drawing.matte->bounds;
  }

  const auto image = CompressedImage::In(drawing.image);
  return image ? Decompress(drawing, *image) : DrawPlainPixels(drawing);
}

Error RecordOrDraw(DrawingPort& port, Drawing drawing) {
  const bool isRecorded = imaging::RecordColorStateInPicture();
  const bool holdsOnlyBitMaps = isRecorded && imaging::CurrentRecording()->version == imaging::kPictureVersion1;
  // A custom routine has to receive pixels even when the pen is hidden, and a version 1 picture
  // holds only bit maps, so neither may leave through these two shortcuts.
  if (!drawing.custom && !holdsOnlyBitMaps) {
    if (isRecorded) return Record(drawing);
    if (port.penVisibility < 0) return Error::kNone;
  }
  if (IsColorPort(&port)) return Draw(drawing);

  // The target takes Bits() before `custom` is replaced. In the other order DrawImageInBands would
  // become its own target and call itself without end.
  const ScopedValue target(gOneBitTarget, {&port, drawing.Bits()});
  drawing.custom = DrawImageInBands;
  return Draw(drawing);
}

Error DrawAsBitMap(const PixelMapRecord* source, Rect from, const Rect& to, int16_t mode, RegionHandle mask) {
  BitMapRecord bits = *AsBitMap(source);
  OwnedWorld dithered;
  // The mark in rowBytes tells a pixel map from a bit map; a bit map skips the dithering.
  if (bits.rowBytes & kPixelMapMark) {
    const Rect bounds = RectOfSize(from.Width(), from.Height());
    // Dithered at the source's own size, without scaling or mask; the target's routine applies
    // both afterwards.
    dithered = TRY(MakeWorld(1, bounds));
    const WorldScope current(dithered.Get());
    TransferPixelsBetweenMaps(AsBitMap(source), PortBits(dithered.Get()), &from, &bounds, kModeDitherFlag, nullptr);

    const PixelMapHandle map = dithered.Get()->pixelMap;
    // `bits` now points into the dithered world, which is why that world is declared outside this
    // block.
    bits = {GetWorldPixelsAddress(map), static_cast<uint16_t>((*map)->RowBytes()), bounds};
    from = bounds;
  }

  const WorldScope target(reinterpret_cast<ColorDrawingPort*>(gOneBitTarget.port));
  // The pixels are one bit deep by now, so the dither flag is taken out of the mode.
  gOneBitTarget.routine(&bits, &from, &to, mode & ~kModeDitherFlag, mask);
  return imaging::ImagingError();
}

}  // namespace

void DrawCompressedPixels(const PixelMapRecord* image, const Rect* sourceRect, const TransformMatrix3x3* matrix,
                          int16_t mode, RegionHandle mask, const PixelMapRecord* matte, const Rect* matteRect,
                          uint32_t drawingFlags) {
  // Read before drawing, so that a failure already standing is not replaced by this call's result;
  // lastDrawResult gets the result either way.
  const Error earlier = imaging::ImagingError();
  DrawingPort* const port = imaging::CurrentPort();

  Error result = Error::kBadParameter;
  if (port && image && sourceRect) {
    const Rect matteArea = MatteArea(matte, matteRect);
    // The accuracy flag travels inside `mode` and is split off here, a null matrix becomes the
    // identity, and a matte with an empty area is dropped.
    result = RecordOrDraw(*port, {.image = image,
                                  .from = *sourceRect,
                                  .matrix = math::OrIdentity(matrix),
                                  .mode = static_cast<int16_t>(mode & ~kModeNormalAccuracyFlag),
                                  .accuracy = mode & kModeNormalAccuracyFlag ? kQualityNormal : kQualityHigh,
                                  .mask = mask,
                                  .matte = matteArea.IsEmpty() ? nullptr : matte,
                                  .matteRect = matteArea,
                                  .custom = CustomRoutineOf(*port, drawingFlags)});
  }
  gGlobals.lastDrawResult = result;
  imaging::SetImagingError(Failed(earlier) ? earlier : result);
}

void DrawImageInBands(const BitMapRecord* source, const Rect* from, const Rect* to, int16_t mode, RegionHandle mask) {
  if (!gOneBitTarget.routine || from->IsEmpty()) return;
  imaging::Report(
      DrawAsBitMap(reinterpret_cast<const PixelMapRecord*>(ResolvePortBits(source)), *from, *to, mode, mask));
}

}  // namespace hvml::compression
