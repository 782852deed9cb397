/*
 * Draws the frame for a given media time at once, reading its samples directly instead of taking
 * them from the schedule. PrepareForTime finds the sample and the key frame at or before it, then
 * picks one of three ways. Dependants are sent the whole run from the key frame; a key frame is
 * decompressed straight to the current port; another frame is built up in an offscreen world, of
 * which only the final image is drawn. Both ways of drawing share the matrix, clip and mode colour
 * helpers, so they place and blend the image alike.
 */
#include "components/video/still_frames.h"

#include "components/video/decoding.h"
#include "components/video/dependants.h"
#include "components/video/timeline.h"
#include "hvml/color.h"
#include "hvml/compressed_images.h"
#include "hvml/image_compression.h"
#include "hvml/imaging.h"
#include "imaging/ports/current_port.h"

namespace hvml::video_handler {
namespace {

/// Gives the current port the colour that a graphics mode works with, until the end of the scope.
class ModeColorScope : Pinned {
 public:
  // Transparent mode takes its key from the background colour, other modes use the operation
  // colour, so only the one concerned is saved and replaced. Without a colour port nothing is
  // changed or restored.
  explicit ModeColorScope(const GraphicsModeInput& mode)
      : port_(imaging::CurrentColorPort()), isKey_(WithoutDither(mode.mode) == kModeTransparent) {
    if (!port_) return;
    saved_ = isKey_ ? port_->backRgb : (*port_->extension)->operationColor;
    Set(mode.opColor);
  }

  // The setters are not told which port to change, so the port found by the constructor must still
  // be current here.
  ~ModeColorScope() {
    if (port_) Set(saved_);
  }

 private:
  void Set(const RgbColor& color) const { isKey_ ? static_cast<void>(SetBackRgb(&color)) : SetPortOpColor(&color); }

  const ColorDrawingPort* port_;
  bool isKey_;
  RgbColor saved_{};
};

/// The track's own clip within that of its input, in the port's space; null when it has neither.
OwnedRegion DisplayClip(const Handler& video) {
  OwnedRegion clip(GetTrackClipRegion.KeepingError(video.track));
  if (const RegionHandle input = video.drawingInputs.Clip()) {
    if (clip) {
      IntersectRegions(clip.Get(), input, clip.Get());
    } else {
      // The input's region is copied because the transformation below writes to the region in
      // place, and the input must keep its own.
      clip.Reset(CopyRegionToNew.KeepingError(input));
    }
  }
  if (clip) TransformRegion(&video.placement.trackMatrix, clip.Get());
  return clip;
}

/// Reads the samples of a run one after another, for `take`.
template <typename Take>
Error ForEachSample(Handler& video, int32_t first, int32_t last, Take take) {
  // Both ends are included: from 10 to 13 reads 10, 11, 12 and 13. Empty samples are passed over,
  // and the first error ends the run.
  for (int32_t sample = first; sample <= last; ++sample) {
    SampleData data(video);
    TRY(data.Read(sample));
    if (!data.Bytes().empty()) TRY(take(data));
  }
  return Error::kNone;
}

Error DrawKeyFrame(Handler& video, const SampleData& data) {
  const ImageDescriptionHandle description = TRY(DescriptionNumbered(video, data.DescriptionIndex()));
  const Rect image = ImageRectOf(description);
  const TransformMatrix3x3 matrix = MatrixForImage(video, image);
  const OwnedRegion clip = DisplayClip(video);
  const ColorDrawingPort* port = imaging::CurrentColorPort();

  const ModeColorScope color(video.Mode());
  const HandleLock lock(description);
  // The description is not this sample's own, so its size is borrowed for the call and put back
  // afterwards. The error is held rather than returned at once, so that the size is restored on
  // failure too.
  const uint32_t storedSize = std::exchange((*description)->dataSize, data.Bytes().size());
  const Error error =
      DecompressImageDataFull(data.Bytes().data(), description, port ? port->pixelMap : nullptr, &image, &matrix,
                              video.Mode().mode | kModeDitherFlag, clip.Get(), video.placement.matte, nullptr,
                              kQualityHighest, kMostAccurateCodec, data.Bytes().size(), nullptr, nullptr);
  (*description)->dataSize = storedSize;
  return error;
}

// Decodes with plain copy and no matrix or clip, as the track's own are applied when the finished
// image is drawn. The sequence is declared after the world scope, so it is closed before the
// previous port becomes current again.
Error DecodeRunInto(Handler& video, OffscreenWorld world, ImageDescriptionHandle description, int32_t key,
                    int32_t last) {
  const WorldScope current(world);
  const Rect image = ImageRectOf(description);
  Owned<SequenceId, CloseSequence> sequence;
  TRY(OpenDecompressionSequence(sequence.Out(), description, nullptr, nullptr, &image, nullptr, kModeCopy, nullptr,
                                kCallerWantsImageBuffer, kQualityHighest, kMostAccurateCodec));
  return ForEachSample(video, key, last, [&](const SampleData& data) {
    return DecompressNextFrameSized(sequence.Get(), data.Bytes().data(), data.Bytes().size(), 0, nullptr, nullptr);
  });
}

Error DrawDependentFrame(Handler& video, int32_t key, int32_t sample) {
  const ImageDescriptionHandle description =
      TRY(DescriptionNumbered(video, TRY(ask::ChunkOf(video, sample)).descriptionIndex));
  OwnedWorld world;
  // Temporary memory is tried first; only if that fails is the world made with no flags.
  if (Failed(NewWorldForDescription(world.Out(), description, kWorldInTemporaryMemory))) {
    TRY(NewWorldForDescription(world.Out(), description, 0));
  }
  const PixelMapHandle pixels = world.Get()->pixelMap;
  LockWorldPixels(pixels);
  TRY(DecodeRunInto(video, world.Get(), description, key, sample));
  // The caller's port is current again here. With none there is nothing to draw on, but decoding
  // errors have been reported by then.
  if (!imaging::CurrentColorPort()) return Error::kNone;

  const Rect image = ImageRectOf(description);
  const TransformMatrix3x3 matrix = MatrixForImage(video, image);
  const OwnedRegion clip = DisplayClip(video);
  const PixelMapRecord* matte = video.placement.matte ? *video.placement.matte : nullptr;
  const ModeColorScope color(video.Mode());
  DrawCompressedPixelsEntry(*pixels, &image, &matrix, video.Mode().mode | kModeDitherFlag, clip.Get(), matte,
                            matte ? &matte->bounds : nullptr, kDrawWithPortBitsRoutine);
  // The drawing call's own result is not used; a failure is picked up from the imaging error.
  return GetImagingError();
}

}  // namespace

Error PrepareForTime(Handler& video, uint32_t /*flags*/, int32_t mediaTime, const TimeRecord* /*movieTime*/) {
  const int32_t sample = TRY(ask::SampleAt(video, mediaTime)).sample;
  const int32_t key = TRY(KeyFramesAround(video, sample)).atOrBefore;

  if (video.HasDependants()) {
    // What dependants are sent here does not count as shown, so the next service does not skip the
    // frame.
    video.position.shown = 0;
    return ForEachSample(video, key, sample, [&](const SampleData& data) {
      return SendFrameToDependants(video, data.DescriptionIndex(), data.Bytes(), nullptr, nullptr);
    });
  }
  // With a key frame at 10, sample 13 has 10 to 13 decoded offscreen and 13 drawn, while sample 10
  // is drawn directly below.
  if (sample != key) return DrawDependentFrame(video, key, sample);
  return ForEachSample(video, key, key, [&](const SampleData& data) { return DrawKeyFrame(video, data); });
}

}  // namespace hvml::video_handler
