/*
 * Keeps the settings that decide where and how the track is drawn, and makes the next service act
 * on a change. Most setters that alter the picture go through ForgetShownFrame, which clears the
 * position that the service compares with the wanted frame, and then pass the new value on to the
 * decompression sequence. A change of graphics mode takes the longer way through
 * ApplyGraphicsMode, which also redraws the movie if the track's opacity changed. The remaining
 * calls store flags and codec choices, or compare and copy settings between two handlers.
 */
#include "components/video/settings.h"

#include "components/video/decoding.h"
#include "components/video/schedule.h"
#include "hvml/media_handler_types.h"
#include "hvml/movie_layout.h"
#include "imaging/ports/current_port.h"
#include "support/geometry.h"
#include "support/matrix.h"

namespace hvml::video_handler {
namespace {

// Takes the bits under the mask from `value` and the others from `old`: 0x0F merged with 0x30
// under 0x3C gives 0x03 | 0x30 = 0x33.
constexpr uint32_t Merged(uint32_t old, uint32_t value, uint32_t mask) { return (old & ~mask) | (value & mask); }

/// Has the next service draw the frame again.
void ForgetShownFrame(Handler& video) {
  if (video.schedule.framesInCodec > 0) FlushCodec(video);
  UpdateCatchUpLimit(video);
  // Zero stands for no sample, so the service no longer finds the wanted frame already shown.
  // Clearing `unreadable` as well lets a frame that failed before be tried again.
  video.position.shown = 0;
  video.position.unreadable = {};
  video.position.needsBuffer = false;
  video.schedule.refused = false;
  // Service::Begin flushes the codec when this goes from false to true. The codec has been flushed
  // here already, so a synchronous service that follows does not flush it again for that reason.
  video.synchronous = true;
}

// Without a port, or with the image buffer hint, the track counts as off screen, which makes its
// services synchronous.
void UpdateOnScreen(Handler& video) {
  ColorDrawingPort* port = video.placement.port;
  video.placement.onScreen = port && !video.Has(kPlayHintImageBuffer) && imaging::PortIsOnScreen(*AsPort(port));
}

// A region no larger than the bare record has no shape data, so it is exactly its bounds. Those
// must equal the mapped track rectangle: for a 320 by 240 track moved by (10, 20), the clip has to
// run from (10, 20) to (330, 260). A missing or larger clip gives false.
bool ClipLeavesWholeImage(const Placement& placement) {
  Rect bounds = placement.trackRect;
  math::MapIntRect(placement.trackMatrix, bounds);
  const RegionHandle clip = placement.clip.Get();
  return clip && (*clip)->size == sizeof(RegionRecord) && (*clip)->bounds == bounds;
}

}  // namespace

// A limit is set only while playing forward on screen; stopped, backward or off-screen playing
// removes it.
void UpdateCatchUpLimit(Handler& video) {
  const bool isWatched = video.rate > 0 && video.placement.onScreen;
  video.position.catchUpLimit = isWatched ? std::optional(video.position.lastDecodedTime) : std::nullopt;
}

bool AskIsOpaque(const Handler& video) {
  Flag opaque = false;
  media_handler::IsOpaque(video.target, &opaque);
  return opaque;
}

// `wasOpaque` has to be asked before the mode is changed. If the answer differs now, what lies
// behind the track appears or disappears, so the movie is invalidated too.
void ApplyGraphicsMode(Handler& video, bool wasOpaque) {
  if (video.track && AskIsOpaque(video) != wasOpaque) InvalidateTrackMovie.KeepingError(video.track);
  InvalidateArea(video, nullptr);
  UpdateSequenceMode(video);
}

Error SetDrawingTarget(Handler& video, ColorDrawingPort* port, DeviceHandle device) {
  CloseDecoder(video);
  video.placement.port = port;
  video.placement.device = device;
  // Must precede ForgetShownFrame, whose catch-up limit depends on whether the new port is on
  // screen.
  UpdateOnScreen(video);
  ForgetShownFrame(video);
  return Error::kNone;
}

Error SetDimensions(Handler& video, Fixed width, Fixed height) {
  ForgetShownFrame(video);
  video.placement.trackRect = RectOfSize(math::RoundFixedToShort(width), math::RoundFixedToShort(height));
  UpdateSequenceMatrix(video);
  return Error::kNone;
}

Error SetMatrix(Handler& video, const TransformMatrix3x3* matrix) {
  // A null matrix means identity, and setting the matrix already in force costs no redraw.
  if (math::OrIdentity(matrix) == video.placement.trackMatrix) return Error::kNone;
  ForgetShownFrame(video);
  video.placement.trackMatrix = math::OrIdentity(matrix);
  UpdateSequenceMatrix(video);
  return Error::kNone;
}

Error SetClip(Handler& video, RegionHandle clip, Flag* kept) {
  Placement& placement = video.placement;
  // An equal clip returns before `kept` is set and before the region is taken over.
  if (RegionsEqualOrBothAbsent.KeepingError(clip, placement.clip.Get())) return Error::kNone;

  // This tests the old clip, which is still in place. If it let the whole image through, the frame
  // stays marked as shown.
  if (ClipLeavesWholeImage(placement)) {
    // Whatever the new clip leaves is there already.
    FlushCodec(video);
    UpdateCatchUpLimit(video);
  } else {
    ForgetShownFrame(video);
  }
  if (video.decoder.sequence) SetSequenceMask(video.decoder.sequence, clip);
  placement.clip.Reset(clip);
  // The cached answer was worked out for the old clip; the next service with an empty clip looks
  // at the following tracks again.
  placement.isCovered.reset();
  Deliver(kept, true);

  if (clip && IsRegionEmpty(clip)) FlushSchedule(video, Leftovers::kKeep);
  return Error::kNone;
}

Error SetMatte(Handler& video, PixelMapHandle matte) {
  ForgetShownFrame(video);
  video.placement.matte = matte;
  UpdateSequenceMatte(video);
  return Error::kNone;
}

// The area is ignored: the whole frame is drawn again, however small the invalid part.
Error InvalidateArea(Handler& video, RegionHandle /*area*/) {
  ForgetShownFrame(video);
  if (video.decoder.sequence) ClearSequenceFrameFlag(video.decoder.sequence);
  return Error::kNone;
}

Error SetTransferMode(Handler& video, int32_t mode, const RgbColor* opColor) {
  if (video.media) CountMediaChange.KeepingError(video.media);
  const bool wasOpaque = AskIsOpaque(video);
  // Without an operation colour the previous one stays.
  video.trackMode = {static_cast<int16_t>(mode), opColor ? *opColor : video.trackMode.opColor};
  // While an input supplies the mode, the track's own is only remembered and nothing is redrawn.
  if (!video.drawingInputs.Mode()) ApplyGraphicsMode(video, wasOpaque);
  return Error::kNone;
}

Error GetTransferMode(const Handler& video, int32_t* mode, RgbColor* opColor) {
  Deliver(mode, video.trackMode.mode);
  Deliver(opColor, video.trackMode.opColor);
  return Error::kNone;
}

Error IsOpaque(const Handler& video, Flag* opaque) {
  int mode = WithoutDither(video.Mode().mode);
  // Folds the pattern modes onto the matching source modes. In QuickDraw's numbering pattern copy
  // is 8, and 8 & 7 = 0 is plain copy, so it counts as opaque. Arithmetic modes are left alone and
  // match neither copy.
  if (mode < kModeArithmeticFlag) mode &= kModeNotBic;
  Deliver(opaque, !video.placement.matte && (mode == kModeCopy || mode == kModeNotCopy));
  return Error::kNone;
}

Error SetPlayHints(Handler& video, uint32_t hints, uint32_t mask) {
  video.hints = Merged(video.hints, hints, mask);
  if (mask & kPlayHintImageBuffer) UpdateOnScreen(video);
  // An open sequence keeps the quality it was opened with, so it is closed and the frame marked as
  // not shown, for the next service to draw it anew.
  if (mask & kPlayHintHighQuality && video.decoder.sequence) {
    CloseDecoder(video);
    video.position.shown = 0;
  }
  if (mask & kPlayHintCodecOption) UpdateSequenceFlags(video);
  return Error::kNone;
}

Error GetPlayHints(const Handler& video, uint32_t* hints) {
  Deliver(hints, video.hints);
  return Error::kNone;
}

Error SetVideoFlags(Handler& video, uint32_t flags, uint32_t mask) {
  video.videoFlags = Merged(video.videoFlags, flags, mask);
  return Error::kNone;
}

Error GetVideoFlags(const Handler& video, uint32_t* flags) {
  Deliver(flags, video.videoFlags);
  return Error::kNone;
}

Error SetKeyedValue(Handler& video, FourCc codecType, int32_t accuracy, Component codec) {
  const CodecSetting setting = {codecType, static_cast<CodecQuality>(accuracy), codec};
  // There is one setting for a codec type: a second call replaces the first. If a new entry finds
  // no memory, lastChosenCodec keeps its value.
  CodecSetting* known = std::ranges::find(video.codecSettings, codecType, &CodecSetting::codecType);
  if (known != video.codecSettings.end()) {
    *known = setting;
  } else if (!video.codecSettings.Push(setting)) {
    return Error::kOutOfMemory;
  }
  video.lastChosenCodec = codec;
  return Error::kNone;
}

Error GetKeyedValue(const Handler& video, FourCc codecType, int32_t* accuracy, Component* codec) {
  const CodecSetting setting = CodecSettingFor(video, codecType);
  Deliver(accuracy, setting.accuracy);
  Deliver(codec, setting.codec);
  return Error::kNone;
}

Error SetVideoOption(Handler& video, int32_t extraTicks) {
  video.extraBudget = extraTicks;
  return Error::kNone;
}

Error CompareMedia(const Handler& video, Flag* equal, Media other, ComponentInstance otherHandler) {
  // One less than a single-bit flag masks the bits below it: with a flag of 64 the mask is 63, so
  // modes 64 and 0 compare as equal.
  constexpr int32_t kBitsBelowDither = kModeDitherFlag - 1;
  TRY(media_handler::CompareMedia(video.delegate, equal, other, otherHandler));
  if (!equal || !*equal) return Error::kNone;

  int32_t otherMode = 0;
  video_media::GetTransferMode(otherHandler, &otherMode, nullptr);
  *equal = ((video.trackMode.mode ^ otherMode) & kBitsBelowDither) == 0;
  return Error::kNone;
}

// Copies what the other handler can supply and succeeds regardless; a setting it fails to report
// stays as it was here.
Error CopySettingsFrom(Handler& video, Media /*other*/, ComponentInstance otherHandler) {
  uint32_t flags = 0;
  if (!Failed(video_media::GetVideoFlags(otherHandler, &flags))) video_media::SetVideoFlags(video.target, flags, ~0u);

  int32_t mode = 0;
  RgbColor opColor{};
  if (!Failed(video_media::GetTransferMode(otherHandler, &mode, &opColor))) SetTransferMode(video, mode, &opColor);
  return Error::kNone;
}

}  // namespace hvml::video_handler
