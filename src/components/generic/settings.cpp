/*
 * Stores what the movie says about a track's place, destination, mode and sound, and forwards it
 * to the derived handler. The setters write the Handler first and then ask NoteNewGeometry, which
 * marks the picture as out of date and holds back the forwarding for a handler that does not draw.
 * The offscreen world is mostly just marked stale here and brought up to date when the next sample
 * is rendered. SetCapabilities is the exception: it updates at once, and catches up on the matrix
 * when drawing is switched on.
 */
#include "components/generic/settings.h"

#include "components/generic/offscreen.h"
#include "hvml/media.h"
#include "hvml/media_layer.h"
#include "hvml/movie_layout.h"
#include "support/matrix.h"

namespace hvml::generic_handler {
namespace {

/// False, for a handler that does not draw, means that there is nothing more to do.
bool NoteNewGeometry(Handler& generic) {
  if (!generic.Can(kMediaDraws)) return false;
  generic.NeedRedraw();
  generic.offscreen.isStale = true;
  // Otherwise RenderPass would take the picture made for the old geometry as still good and show
  // it again.
  generic.offscreen.sample = kNoSample;
  return true;
}

}  // namespace

Error SetCapabilities(Handler& generic, uint32_t capabilities, uint32_t mask) {
  constexpr uint32_t kOfOffscreen =
      kMediaDraws | kMediaAppliesMatte | kMediaAppliesTransferMode | kMediaNeedsOffscreen | kMediaOffscreenOnlyInColor;
  // Only masked bits that differ are flipped: 1100 with new bits 0010 and mask 0110 gives changes
  // of 0110 and a result of 1010.
  const uint32_t changes = (generic.capabilities ^ capabilities) & mask;
  generic.capabilities ^= changes;
  // True only if drawing has just been switched on. Until then SetMatrix stored the matrix without
  // sending it.
  if (changes & capabilities & kMediaDraws) SendMatrix(generic);
  if (changes & kOfOffscreen) UpdateOffscreen(generic);
  return Error::kNone;
}

Error HasCharacteristic(const Handler& generic, FourCc characteristic, Flag* has) {
  Deliver(has, characteristic == kVisualCharacteristic && generic.Can(kMediaDraws));
  return Error::kNone;
}

Error SetDrawingTarget(Handler& generic, ColorDrawingPort* port, DeviceHandle device) {
  generic.port = port;
  generic.device = device;
  // Port and device are stored already, as Retarget works from the Handler alone.
  if (NoteNewGeometry(generic)) Retarget(generic);
  return Error::kNone;
}

Error PrepareDrawingTarget(const Handler& generic, ColorDrawingPort* port, DeviceHandle device,
                           ColorDrawingPort* offscreen, DeviceHandle offscreenDevice) {
  // An offscreen world takes the place of the real port, so the derived handler draws in one or
  // the other, never both. Nothing is stored here.
  if (offscreen) return media_handler::DerivedSetDrawingTarget(generic.target, offscreen, offscreenDevice);
  return media_handler::DerivedSetDrawingTarget(generic.target, port, device);
}

Error SetDimensions(Handler& generic, Fixed width, Fixed height) {
  generic.width = width;
  generic.height = height;
  return NoteNewGeometry(generic) ? media_handler::DerivedSetDimensions(generic.target, width, height) : Error::kNone;
}

Error SetMatrix(Handler& generic, const TransformMatrix3x3* matrix) {
  // A null matrix counts as the identity.
  generic.matrix = math::OrIdentity(matrix);
  return NoteNewGeometry(generic) ? SendMatrix(generic) : Error::kNone;
}

Error SetClip(Handler& generic, RegionHandle clip, Flag* kept) {
  // An equal region, or none on both sides, returns before `kept` is set, so the caller still owns
  // what it passed.
  if (RegionsEqualOrBothAbsent.KeepingError(clip, generic.clip.Get())) return Error::kNone;
  // From here on the handler owns the region and frees it when the next one arrives.
  generic.clip.Reset(clip);
  Deliver(kept, true);
  return NoteNewGeometry(generic) ? SendClip(generic) : Error::kNone;
}

Error SetMatte(Handler& generic, PixelMapHandle matte) {
  generic.matte = matte;
  NoteNewGeometry(generic);
  return Error::kNone;
}

Error InvalidateArea(Handler& generic, RegionHandle area) {
  if (!generic.Can(kMediaDraws)) return Error::kNone;
  // A derived handler that cannot limit the damage to an area gets a full redraw instead.
  if (Failed(media_handler::DerivedInvalidateArea(generic.target, area))) generic.NeedRedraw();
  generic.offscreen.isStale = true;
  return Error::kNone;
}

Error InvalidateFlags(Handler& generic, uint32_t invalidation) {
  if (invalidation & kInvalidateDrawing) {
    generic.NeedRedraw();
    // Drops the offscreen picture as well, or the redraw would only copy it to the port once more.
    generic.offscreen.sample = kNoSample;
  }
  if (invalidation & kInvalidateOffscreen) generic.offscreen.isStale = true;
  return Error::kNone;
}

// The answer that follows from the mode is filled in first, so a derived handler with nothing to
// add leaves it standing.
Error IsOpaque(const Handler& generic, Flag* opaque) {
  if (!opaque) return Error::kNone;
  *opaque = ModeIsOpaque(generic);
  return media_handler::DerivedIsOpaque(generic.target, opaque);
}

Error NextBoundsChange(const Handler& generic, TimeValue* time) {
  // Stands as the answer unless a derived handler that draws replaces it.
  Deliver(time, kNoTime);
  return generic.Can(kMediaDraws) ? media_handler::DerivedNextBoundsChange(generic.target, time) : Error::kNone;
}

Error GetSourceRegion(const Handler& generic, RegionHandle region, TimeValue mediaTime) {
  media_handler::DerivedGetSourceRegion(generic.target, region, mediaTime);
  // The derived handler fills the region first; an input's clip can only make it smaller.
  if (const RegionHandle input = generic.drawingInputs.Clip()) IntersectRegions(region, input, region);
  return Error::kNone;
}

Error SetTransferMode(Handler& generic, int32_t mode, const RgbColor* opColor) {
  // A mode that arrives while an input is being announced must not overwrite the track's own.
  if (generic.announcingInput) return Error::kNone;
  // Has to be read before the mode is exchanged, since NoteModeChange compares old and new.
  const bool wasOpaque = ModeIsOpaque(generic);
  const bool changes = std::exchange(generic.trackMode.mode, mode) != mode;
  if (changes && generic.media) CountMediaChange.KeepingError(generic.media);
  // Stored even if the mode is the same; only the count of media changes depends on a new mode.
  if (opColor) generic.trackMode.opColor = *opColor;
  NoteModeChange(generic, wasOpaque);
  return Error::kNone;
}

Error GetTransferMode(const Handler& generic, int32_t* mode, RgbColor* opColor) {
  Deliver(mode, generic.trackMode.mode);
  Deliver(opColor, generic.trackMode.opColor);
  return Error::kNone;
}

void NoteModeChange(Handler& generic, bool wasOpaque) {
  generic.NeedRedraw();
  generic.offscreen.isStale = true;
  // What lies behind the track matters to the movie only when the track turns opaque or stops
  // being so.
  if (generic.track && ModeIsOpaque(generic) != wasOpaque) InvalidateTrackMovie.KeepingError(generic.track);
}

Error SetVolume(Handler& generic, int16_t volume) {
  generic.volume = volume;
  // A factor of half kUnchangedVolume turns 200 into 100. A product too large for 16 bits stops at
  // the limit: 30000 at twice the factor gives 32767. `volume` itself keeps the unscaled value.
  const int16_t heard = Saturate<int16_t>(volume * generic.volumeFactor / kUnchangedVolume);
  return media_handler::DerivedSetVolume(generic.target, heard);
}

Error SetBalance(Handler& generic, int16_t balance) {
  if (!generic.announcingInput) generic.balance = balance;
  return Error::kNone;
}

Error GetBalance(const Handler& generic, int16_t* balance) {
  Deliver(balance, generic.balance);
  return Error::kNone;
}

}  // namespace hvml::generic_handler
