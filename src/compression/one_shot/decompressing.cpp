/*
 * Draws single compressed images, by two stages. The outer calls wrap the image as a disguised
 * pixel map and send it through the manager's drawing routine, whose outcome comes back by way of
 * the globals. The inner ones do the decoding: they find a codec, transcoding the data if none
 * takes them as they are, then fill a temporary sequence and route it to the devices. Sequence
 * setup has a fixed order, since the destination must be attached before the mode and the
 * placement can be worked out.
 */
#include "compression/one_shot/decompressing.h"

#include <algorithm>
#include <cstdint>

#include "compression/descriptions/descriptions.h"
#include "compression/manager/progress_choice.h"
#include "compression/one_shot/compressed_maps.h"
#include "compression/search/codec_search.h"
#include "compression/sequences/destination.h"
#include "compression/sequences/frame_routing.h"
#include "core/memory/memory.h"
#include "hvml/image_compression.h"
#include "hvml/picture_compression.h"
#include "hvml/transcoders.h"
#include "imaging/error.h"
#include "support/geometry.h"
#include "support/matrix.h"

namespace hvml::compression {
namespace {

/// An image in a form that some decompressor takes: as it came, or else transcoded.
class DecodableImage : Pinned {
 public:
  // Description and data are borrowed and must outlive this object.
  DecodableImage(ImageDescriptionHandle description, const uint8_t* data, int32_t size)
      : description_(description), data_(data), size_(size) {}
  ~DecodableImage() {
    // The frame belongs to the transcoder. A destructor's body runs before the members are
    // destroyed, so the transcoder is still open here.
    if (transcodedFrame_) hvml::ReleaseTranscodedFrame(transcoder_.Get(), transcodedFrame_);
  }

  // The caller's codec choice counts only for the data as they came; transcoded data take the
  // first codec that fits. When both ways fail the answer is kNoCodec, whatever the separate
  // errors were.
  Error Open(CodecChoice codec) {
    const bool isOpen = !Failed(OpenDecompressor(codec)) || !Failed(OpenThroughTranscoder());
    return isOpen ? Error::kNone : Error::kNoCodec;
  }

  // The result points into this object, so it can be used only after a successful Open and while
  // the object lives.
  ImageToDraw With(CodecQuality accuracy) const { return {description_, data_, decompressor_.Get(), accuracy}; }
  int32_t Size() const { return size_; }
  bool IsTranscoded() const { return transcodedFrame_ != nullptr; }

 private:
  Error OpenDecompressor(CodecChoice codec) {
    // Opening serves as the test that a codec for this type exists, even when the instance is
    // closed again just below.
    decompressor_ = TRY(OpenCodec(codec, {TRY(ViewOf(description_)).Header().codecType, CodecSide::kDecompressor}));
    // A sequence that chooses for itself can fall back on other codecs.
    if (!NamesOneCodec(codec)) decompressor_.Reset();
    return Error::kNone;
  }

  Error OpenThroughTranscoder() {
    TRY(hvml::OpenTranscoder(transcoder_.Out(), description_, 0, transcodedDescription_.Out(), data_, size_));
    // The description is switched first, so that the next step looks for a codec of the transcoded
    // type.
    description_ = transcodedDescription_.Get();
    // Finding the codec before converting the frame saves the conversion when nothing could decode
    // its result.
    TRY(OpenDecompressor(kFirstCodec));
    // The size goes in as the length of the original data and comes out as that of the new frame,
    // while data_ must still name the original.
    TRY(hvml::TranscodeFrame(transcoder_.Get(), data_, size_, &transcodedFrame_, &size_));
    data_ = transcodedFrame_;
    return Error::kNone;
  }

  ImageDescriptionHandle description_;
  const uint8_t* data_;
  int32_t size_;

  // Members are destroyed from last to first, so the decompressor and the transcoded description
  // go before the transcoder closes.
  Owned<Transcoder, hvml::CloseTranscoder> transcoder_;
  OwnedHandleTo<ImageDescription> transcodedDescription_;
  uint8_t* transcodedFrame_ = nullptr;
  OpenedCodec decompressor_;
};

/// Readies a temporary sequence to draw the image into the current port.
Error Adopt(Sequence& sequence, const ImageToDraw& image) {
  // The sequence works on its own copy, and the type and depth below are read from that copy.
  sequence.descriptionCopy.Reset(memory::CopyHandle(image.description).As<ImageDescription>());
  if (!sequence.descriptionCopy) return Error::kOutOfMemory;
  sequence.description = sequence.descriptionCopy.Get();
  sequence.codecType = (*sequence.description)->codecType;
  sequence.depth = (*sequence.description)->depth;
  sequence.accuracy = image.accuracy;
  // Without an instance the sequence stays free to choose a codec for itself.
  if (image.decompressor != ComponentInstance::kNone) UseOnlyCodec(sequence, image.decompressor, true);

  ColorDrawingPort* port = nullptr;
  DeviceHandle device = nullptr;
  GetCurrentWorld(&port, &device);
  return IsPort(port) ? AttachDestination(sequence, port, device) : Error::kBadParameter;
}

/// Whether the port is one in which the manager is making a new picture of another.
bool RerecordsPicture(const ColorDrawingPort& port) {
  // A port without its own routines draws in the standard way, so it cannot be recording.
  if (!port.routines) return false;
  // The test for null keeps a call that has no routine from matching an empty entry in the port.
  const auto is = [](void* routine, auto* own) { return own && routine == reinterpret_cast<void*>(own); };
  return is(reinterpret_cast<void*>(port.routines->bits), RoutineOf(hvml::CompressOnePictureImage)) ||
         is(port.routines->compressedImage, RoutineOf(hvml::ProgressPixRoutine));
}

// The port is read from the sequence, so Adopt must have attached the destination already.
void SetMode(Sequence& sequence, int16_t mode) {
  const ColorDrawingPort& port = *sequence.destination.port;
  sequence.transferMode = mode;
  // Transparent mode compares against the background colour, so the port's present one is noted.
  // The dither flag is removed for the comparison only.
  if (WithoutDither(mode) == kModeTransparent) sequence.operationColor = port.backRgb;
  // While a picture is being remade, the asked mode moves to the override and the image itself is
  // drawn with plain dithering.
  if (RerecordsPicture(port)) sequence.blitModeOverride = std::exchange(sequence.transferMode, kModeDitherFlag);
}

/// A buffer of no stated size holds all of the image, which is as long as its description says; a codec given a size
/// of 0 would read the frame as far as its own lengths say. Data that load in pieces are measured as they come; a
/// record that names no routine loads nothing.
int32_t SizeAtHand(ImageDescriptionHandle description, int32_t bufferSize, const DataLoadingRecord* dataLoading) {
  // For example, a size of 0 with a loading routine stays 0, but without one a dataSize of 5000
  // gives 5000. A dataSize too large for the signed result is held at INT32_MAX.
  if (bufferSize > 0 || (dataLoading && *dataLoading)) return bufferSize;
  return static_cast<int32_t>(std::min<uint32_t>((*description)->dataSize, INT32_MAX));
}

Rect RectOrWhole(const Rect* rect, const ImageDescription& image) {
  return rect ? *rect : RectOfSize(image.width, image.height);
}

}  // namespace

Error DecompressImageData(const uint8_t* data, ImageDescriptionHandle description, PixelMapHandle destination,
                          const Rect* sourceRect, const Rect* destinationRect, int16_t mode, RegionHandle mask) {
  if (!destinationRect) return Error::kBadParameter;
  const ImageDescription image = TRY(ViewOf(description)).Header();
  // The two rectangles become a matrix: a source of 160 by 120 drawn into 320 by 240 is scaled by
  // 2 on both axes.
  const TransformMatrix3x3 matrix = math::RectMapping(RectOrWhole(sourceRect, image), *destinationRect);
  return DecompressImageDataFull(data, description, destination, sourceRect, &matrix, mode, mask, nullptr, nullptr,
                                 kQualityNormal, kFirstCodec, image.dataSize, nullptr, nullptr);
}

Error DecompressImageDataFull(const uint8_t* data, ImageDescriptionHandle description, PixelMapHandle destination,
                              const Rect* sourceRect, const TransformMatrix3x3* matrix, int16_t mode, RegionHandle mask,
                              PixelMapHandle matte, const Rect* matteRect, CodecQuality accuracy, CodecChoice,
                              int32_t bufferSize, const DataLoadingRecord* dataLoading,
                              const ProgressRecord* progress) {
  if (!destination || !data) return Error::kBadParameter;
  const Rect from = RectOrWhole(sourceRect, TRY(ViewOf(description)).Header());
  // A default progress display opened here stays open until the drawing has returned, though the
  // map holds a copy of the record.
  const ProgressChoice choice(progress);
  PixelMapRecord image;
  TRY(WriteCompressedPixMapInfo(&image, description, data, bufferSize, dataLoading, choice.Get()));
  // The disguised map has no field for accuracy, so the request travels as a bit of the mode.
  if (accuracy <= kQualityNormal) mode |= kModeNormalAccuracyFlag;

  const auto draw = [&](const PixelMapRecord* matteMap, const Rect* matteArea) {
    return DrawCompressedPixelsEntry(&image, &from, &math::OrIdentity(matrix), mode, mask, matteMap, matteArea,
                                     kDrawWithPortBitsRoutine);
  };
  if (!matte) return draw(nullptr, nullptr);

  // The matte's record is passed on by plain address, so the handle must not move during the draw.
  HandleLock matteLock(matte);
  // The state is read before locking, so pixels that were already locked remain so afterwards.
  const uint8_t pixelsState = GetWorldPixelsState(matte);
  LockWorldPixels(matte);
  ScopeExit restorePixels([&] { SetWorldPixelsState(matte, pixelsState); });
  const Rect matteArea = matteRect ? *matteRect : (*matte)->bounds;
  return draw(*matte, &matteArea);
}

Error DrawCompressedPixelsEntry(const PixelMapRecord* image, const Rect* sourceRect, const TransformMatrix3x3* matrix,
                                int16_t mode, RegionHandle mask, const PixelMapRecord* matte, const Rect* matteRect,
                                uint32_t drawingFlags) {
  imaging::SetImagingError(Error::kNone);
  // The routine is filled in when the manager starts; before that there is nothing to call.
  if (!gGlobals.compressedPixelsRoutine) return Error::kUnimplemented;
  gGlobals.compressedPixelsRoutine(image, sourceRect, matrix, mode, mask, matte, matteRect, drawingFlags);
  return gGlobals.lastDrawResult;
}

Error DecompressImageWithTranscode(const uint8_t* data, ImageDescriptionHandle description, PixelMapHandle destination,
                                   const Rect* sourceRect, const TransformMatrix3x3* matrix, int16_t mode,
                                   RegionHandle mask, PixelMapHandle matte, const Rect* matteRect,
                                   CodecQuality accuracy, CodecChoice codec, int32_t bufferSize,
                                   const DataLoadingRecord* dataLoading, const ProgressRecord* progress,
                                   BitsRoutine* custom) {
  // This check must come before SizeAtHand, which reads the description without testing it.
  if (!destination || !sourceRect || !ViewOf(description)) return Error::kBadParameter;
  // A transcoded frame is owned by this object, so it has to live until the draw below is done.
  DecodableImage decodable(description, data, SizeAtHand(description, bufferSize, dataLoading));
  TRY(decodable.Open(codec));
  const ImageToDraw image = decodable.With(accuracy);

  const ProgressChoice choice(progress);
  TemporarySequence sequence(SequenceKind::kDecompressImage, 0);
  TRY(Adopt(*sequence, image));
  // A classic port keeps the pixels that attaching gave it; otherwise the caller's map takes their
  // place.
  if (!sequence->destination.classicPort) sequence->destination.pixels = destination;
  SetMode(*sequence, mode);
  PlaceImage(*sequence, *sourceRect, math::OrIdentity(matrix));
  sequence->clip.mask = mask;
  sequence->matte = matte;
  if (matte) sequence->matteRect = matteRect ? *matteRect : (*matte)->bounds;
  // After transcoding, this is the length of the new frame, not the size that the caller stated.
  sequence->dataSizeLimit = decodable.Size();
  // A transcoded frame is whole in memory, and the loading routine would deliver bytes of the
  // original data, so it is left out.
  if (dataLoading && !decodable.IsTranscoded()) sequence->dataLoading = *dataLoading;
  if (choice.Get()) sequence->progress = *choice.Get();
  sequence->customTransfer = custom;

  uint32_t routing = kRouteToDeepestDevice | kRouteWithDeviceColors;
  // A custom routine gets the image without the split over devices and without the clip and
  // visible limits.
  if (!custom) routing |= kRouteToEachDevice | kRouteWithinClip | kRouteWithinVisible;
  PortScope portScope(sequence->destination.port);
  const Error result =
      PrepareSequenceDraw(nullptr, SequenceKind::kDecompressImage, &*sequence, mask, &sequence->destinationRect,
                          sequence->destination.pixels, image.data, routing);
  // An image that leaves nothing to draw, for instance when all of it is clipped away, counts as
  // drawn.
  return result == Error::kCodecNothingToDraw ? Error::kNone : result;
}

// Serves recompression, where the caller has opened the decompressor already. There is no
// transcoding, mask, matte or progress here, and the target is the current port's pixels.
Error DecompressIntoCurrentWorld(const ImageToDraw& image, const Rect& from, const Rect& to) {
  TemporarySequence sequence(SequenceKind::kDecompressImage, 0);
  TRY(Adopt(*sequence, image));
  sequence->transferMode = kModeDitherFlag;
  // The data are taken to be complete in memory, with the length that the description states.
  sequence->dataSizeLimit = (*sequence->description)->dataSize;
  // The matrix carries the source rectangle onto the target one, so equal rectangles draw without
  // scaling.
  PlaceImage(*sequence, from, math::RectMapping(from, to));
  return PrepareSequenceDraw(nullptr, SequenceKind::kDecompressImage, &*sequence, nullptr, &sequence->destinationRect,
                             sequence->destination.pixels, image.data, kRouteToEachDevice);
}

}  // namespace hvml::compression
