/*
 * Decides at each service call whether the derived handler has to draw, and sets up the port in
 * which it does. ServiceAtTime serves the delegate, then Serve turns the track time into a sample
 * and compares it with `drawnSample`. Render sets port and clip, and Draw runs one or two passes
 * and shows the offscreen world if there is one. `redrawNeeded` carries requests over to the next
 * pass. PrepareForTime skips the comparison, always asks for a draw into the current port, and
 * puts the settings back afterwards.
 */
#include "components/generic/rendering.h"

#include "components/generic/lending.h"
#include "components/generic/offscreen.h"
#include "components/generic/settings.h"
#include "core/memory/memory.h"
#include "hvml/image_compression.h"
#include "hvml/tracks.h"

namespace hvml::generic_handler {
namespace {

struct Request {
  TimeValue mediaTime;
  // kNoSample if the handler ignores samples or the time has none.
  int32_t sample;
  uint32_t flags;
  const TimeRecord* baseTime;
};

/// Clips the current port to the track until the end of the scope.
class [[nodiscard]] TrackClipScope : Pinned {
 public:
  // If no region can be allocated to hold the old clip, the port's clip is left alone, as it could
  // not be put back later.
  explicit TrackClipScope(const Handler& generic) : saved_(AllocEmptyRegion()) {
    if (!saved_) return;
    GetPortClipRegion(saved_.Get());
    const Rect bounds = DisplayBounds(generic);
    generic.clip ? SetPortClipRegion(generic.clip.Get()) : ClipPortToRect(&bounds);
  }
  ~TrackClipScope() {
    if (saved_) SetPortClipRegion(saved_.Get());
  }

 private:
  OwnedRegion saved_;
};

// The question goes to the target, so a derived handler may number samples in its own way. kNoTime
// never reaches it.
int32_t SampleAt(const Handler& generic, TimeValue mediaTime) {
  int32_t sample = kNoSample;
  if (mediaTime != kNoTime) media_handler::SampleAtTime(generic.target, mediaTime, &sample, nullptr, nullptr);
  return sample;
}

bool RendersEveryTime(const Handler& generic) { return generic.Can(kMediaIgnoresSamples | kMediaAlwaysRenders); }

/// One call of the derived handler, in the world in which it draws.
Error RenderPass(Handler& generic, const Request& request, uint32_t& answers) {
  // Render has already done this for the first pass. The test counts when that pass made the
  // offscreen world stale and a second one follows.
  if (generic.offscreen.isStale) UpdateOffscreen(generic);
  uint32_t flags = request.flags;
  if (generic.redrawNeeded) flags |= kServiceMustDraw;
  // Cleared before the derived handler runs, so that a redraw requested during the call survives
  // it. A query draws nothing and leaves the request pending.
  if (!(flags & kServiceQueryOnly)) generic.redrawNeeded = false;

  answers = 0;
  std::optional<WorldScope> world;
  if (generic.offscreen.world) {
    // The offscreen world still holds this sample. Reporting it as drawn makes Draw copy it to the
    // port without asking the derived handler.
    if (request.sample != kNoSample && request.sample == generic.offscreen.sample && !RendersEveryTime(generic)) {
      answers = kServiceDrew;
      return Error::kNone;
    }
    world.emplace(generic.offscreen.world.Get());
  }
  const Error error =
      media_handler::DerivedRender(generic.target, request.mediaTime, flags, &answers, request.baseTime);
  // With an offscreen world, a forced pass counts as drawn whatever the derived handler answered,
  // or Draw would not show the result.
  if (world && (flags & (kServiceMustDraw | kServiceQueryOnly)) == kServiceMustDraw) answers |= kServiceDrew;
  return error;
}

Error Draw(Handler& generic, const Request& request, uint32_t& answers) {
  TRY(RenderPass(generic, request, answers));
  // One repeat at most. Its answers replace those of the first pass, because RenderPass starts
  // from zero.
  if (answers & kServiceDrawAgain) TRY(RenderPass(generic, request, answers));
  if (request.flags & kServiceQueryOnly) return Error::kNone;

  RegionHandle drawn = nullptr;
  if (answers & kServiceHasChangedRegion) media_handler::DerivedGetDrawnRegion(generic.target, &drawn);
  if (!generic.offscreen.world || !generic.port || !(answers & kServiceDrew)) return Error::kNone;
  // Noted for RenderPass, which compares it with the next request.
  generic.offscreen.sample = request.sample;
  return ShowOffscreen(generic, drawn);
}

Error Render(Handler& generic, const Request& request, uint32_t& answers) {
  if (!generic.active || generic.Can(kMediaNeverRenders)) return Error::kNone;
  if (generic.offscreen.isStale) UpdateOffscreen(generic);

  // The clip is declared after the world and so ends first: the port gets its old clip back while
  // it is still the current one.
  std::optional<WorldScope> world;
  std::optional<TrackClipScope> clip;
  if (generic.port) {
    world.emplace(generic.port, generic.device);
    // A handler that clips itself needs help only with an offscreen world, because the copy to the
    // port is made here and not by that handler.
    if (generic.Can(kMediaClipsItself) ? bool{generic.offscreen.world} : generic.Can(kMediaDraws))
      clip.emplace(generic);
  }
  const Error error = Draw(generic, request, answers);
  if (Failed(error)) {
    // The next service call then tries again, even for the same sample.
    generic.NeedRedraw();
  } else if (!(request.flags & kServiceQueryOnly)) {
    generic.drawnSample = request.sample;
  }
  return error;
}

/// At the very end, the last sample stays.
TimeValue MediaTimeFor(const Handler& generic, TimeValue time, uint32_t flags) {
  // A track that ends at 600 has no media time at 600, so at the end the lookup is repeated for
  // 599. A time of 0 has nothing before it and stays kNoTime.
  const TimeValue mediaTime = TrackTimeToMediaTime.KeepingError(time, generic.track);
  const bool isAtEnd = mediaTime == kNoTime && flags & kServiceAtEnd && time > 0;
  return isAtEnd ? TrackTimeToMediaTime.KeepingError(time - 1, generic.track) : mediaTime;
}

Error Serve(Handler& generic, uint32_t flags, uint32_t& answers, TimeValue time, const TimeRecord* baseTime) {
  const TimeValue mediaTime = MediaTimeFor(generic, time, flags);
  // With receivers the sample goes to them, and nothing is drawn here.
  if (!generic.receivers.empty()) return SendToReceivers(generic, SampleAt(generic, mediaTime));
  if (generic.Can(kMediaIgnoresSamples)) return Render(generic, {mediaTime, kNoSample, flags, baseTime}, answers);
  if (mediaTime == kNoTime) {
    // In a gap of the track the sample is forgotten, so it is drawn again when the gap ends, even
    // if it is the same one.
    generic.drawnSample = kNoSample;
    return Error::kNone;
  }

  const int32_t sample = SampleAt(generic, mediaTime);
  if (flags & kServiceMustDraw) generic.NeedRedraw();
  if (sample != generic.drawnSample || generic.redrawNeeded) {
    // A query reports that a draw is due but leaves `drawnSample` and `redrawNeeded` alone, so the
    // draw still happens later.
    if (flags & kServiceQueryOnly) {
      answers |= kServiceWouldDraw;
      return Error::kNone;
    }
    flags |= kServiceMustDraw;
  } else if (!generic.Can(kMediaAlwaysRenders)) {
    return Error::kNone;
  }
  return Render(generic, {mediaTime, sample, flags, baseTime}, answers);
}

OwnedRegion CopyOf(RegionHandle region) {
  return OwnedRegion(region ? memory::CopyHandle(region).As<RegionRecord>() : nullptr);
}

// A handler that keeps the region sets `kept`, and ownership passes to it. Otherwise, as when the
// clip equals the old one, the region is freed here.
void SetClipOfChain(const Handler& generic, OwnedRegion clip) {
  Flag kept = false;
  media_handler::SetClip(generic.target, clip.Get(), &kept);
  if (kept) static_cast<void>(clip.Take());
}

/// The track's own clip, whatever lies in front of it in the movie.
OwnedRegion ClipForPreparing(const Handler& generic) {
  OwnedRegion clip(GetTrackClipRegion.KeepingError(generic.track));
  const RegionHandle input = generic.drawingInputs.Clip();
  if (!clip) {
    clip = CopyOf(input);
  } else if (input) {
    IntersectRegions(clip.Get(), input, clip.Get());
  }
  // The transformation comes last, since track clip and input clip are intersected before the
  // matrix applies. With neither there is no region, and null goes on.
  if (clip) TransformRegion(&generic.matrix, clip.Get());
  return clip;
}

}  // namespace

Error ServiceAtTime(Handler& generic, uint32_t flags, uint32_t* answers, TimeValue time, const TimeRecord* baseTime) {
  ReclaimChunks(generic);
  uint32_t found = 0;
  media_handler::ServiceAtTime(generic.delegate, flags, &found, time, baseTime);

  // The delegate's answers are dropped; the caller sees only what Serve found.
  found = 0;
  const Error error = generic.track ? Serve(generic, flags, found, time, baseTime) : Error::kNone;
  Deliver(answers, found);
  return error;
}

Error PrepareForTime(Handler& generic, uint32_t flags, TimeValue mediaTime, const TimeRecord* movieTime) {
  const int32_t sample = SampleAt(generic, mediaTime);
  if (!generic.receivers.empty()) {
    generic.sentSample = kNoSample;
    return SendToReceivers(generic, sample);
  }
  if (!generic.Can(kMediaDraws | kMediaFeedsTracksItself)) return Error::kNone;

  ColorDrawingPort* current = nullptr;
  GetCurrentWorld(&current, nullptr);
  const bool isDerived = generic.target != generic.self;
  // The clip must be copied, because setting the preparing clip releases the one in force. Port
  // and device are captured by value before they are replaced below. The lambda takes over the
  // copy, and `saved` frees it even when no clip is sent.
  const ScopeExit restore([&, port = generic.port, device = generic.device, clip = CopyOf(generic.clip.Get()).Take()] {
    SetDrawingTarget(generic, port, device);
    if (OwnedRegion saved(clip); isDerived) SetClipOfChain(generic, std::move(saved));
  });
  const ScopedValue preparing(generic.preparing, true);
  SetDrawingTarget(generic, current, nullptr);
  if (isDerived) SetClipOfChain(generic, ClipForPreparing(generic));

  uint32_t answers = 0;
  return Render(generic, {mediaTime, sample, flags | kServicePreparing | kServiceMustDraw, movieTime}, answers);
}

}  // namespace hvml::generic_handler
