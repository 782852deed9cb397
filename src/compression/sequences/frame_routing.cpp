/*
 * Settles which part of a rectangle is to be drawn, finds the screens that it touches, and calls
 * the codec side once for each of them. PrepareSequenceDraw checks its arguments and runs one
 * Routing object, which combines mask, visible region and port clip, and then goes either straight
 * to CallCodecForSequence for an offscreen map or through the screens, deepest first. What one
 * device's turn must know is left in `sequence.destination`, so the calls for the devices must
 * follow one another. CallCodecForSequence then picks the work by the kind of sequence.
 */
#include "compression/sequences/frame_routing.h"

#include <optional>

#include "compression/manager/globals.h"
#include "compression/sequences/completion.h"
#include "compression/sequences/destination.h"
#include "core/windows/mirror.h"
#include "imaging/color/port_colors.h"
#include "imaging/devices/devices.h"
#include "imaging/transfer/color_scopes.h"
#include "support/geometry.h"

namespace hvml::compression {
namespace {

/// The clip of a frame without a mask, before the port has had its say.
constexpr Rect kUnmasked = {-10000, -10000, 10000, 10000};

bool IsFrame(SequenceKind kind) {
  return kind == SequenceKind::kCompressFrame || kind == SequenceKind::kDecompressFrame;
}
bool IsOpening(SequenceKind kind) { return kind == SequenceKind::kCompression || kind == SequenceKind::kDecompression; }

// A region whose size is that of the bare record has no further shape data, so it is exactly its
// bounds.
bool IsJust(RegionHandle region, const Rect& rect) {
  return (*region)->size == sizeof(RegionRecord) && (*region)->bounds == rect;
}

/// Brings `sequence.clip.work` up to date, which costs nothing while the regions that it is made of stay as they are.
Error SettleClip(Sequence& sequence, RegionHandle mask, uint32_t routingFlags) {
  SequenceClip& clip = sequence.clip;
  // Once cached, the clip is used as it stands, and a different mask or port region goes unnoticed
  // until the flag is cleared elsewhere.
  if (clip.isCached) return Error::kNone;
  if (!clip.work) clip.work.Reset(AllocEmptyRegion());
  if (!clip.work) return Error::kOutOfMemory;

  ColorDrawingPort* port = sequence.destination.port;
  const RegionHandle visible = routingFlags & kRouteWithinVisible ? port->visibleRegion : nullptr;
  const RegionHandle portClip = routingFlags & kRouteWithinClip ? port->clipRegion : nullptr;
  // An empty visible region may be out of date, so it is refreshed before it is compared and used
  // below.
  if (visible && (*visible)->bounds.IsEmpty()) windows::RefreshWindowFromNative(port);

  // Each Update must run even after one has found a change, because it also remembers the region
  // for the next frame.
  bool hasChanged = clip.ofMask.Update(mask);
  hasChanged |= clip.ofVisible.Update(visible);
  hasChanged |= clip.ofClip.Update(portClip);
  if (!hasChanged) return Error::kNone;

  const RegionHandle work = clip.work.Get();
  if (mask) {
    CopyRegionData(mask, work);
  } else {
    SetRegionToRect(work, &kUnmasked);
  }
  if (visible) IntersectRegions(work, visible, work);
  if (portClip) IntersectRegions(work, portClip, work);
  return Error::kNone;
}

/// Keeps the pixels of a port, if one is given, where they are until the end of the scope.
class [[nodiscard]] PortPixelsLock : Pinned {
 public:
  explicit PortPixelsLock(ColorDrawingPort* port) : port_(AsPort(port)) {
    if (port_) LockPortPixels(port_);
  }
  ~PortPixelsLock() {
    if (port_) UnlockPortPixels(port_);
  }

 private:
  DrawingPort* port_;
};

/// One call of PrepareSequenceDraw.
class Routing {
 public:
  Routing(const SequenceCallState& call, SequenceKind kind, Sequence& sequence, const Rect& rect, const uint8_t* data,
          uint32_t flags)
      : call_(call), kind_(kind), sequence_(sequence), rect_(rect), data_(data), flags_(flags) {}

  Error Run(RegionHandle mask, PixelMapHandle pixels) {
    const Error result = Route(mask, pixels);
    // When no codec call took the completion, because the frame failed early or was split over
    // devices, the client is told here, so it still hears once.
    if (IsFrame(kind_) && !codecHasCompletion_) TellClient(call_.completion, result);
    return result;
  }

 private:
  Error Route(RegionHandle mask, PixelMapHandle pixels) {
    // Cleared before anything can fail, so the client does not read flags of an earlier frame
    // after an early return.
    if (kind_ == SequenceKind::kDecompressFrame && call_.outFlags) *call_.outFlags = 0;
    ColorDrawingPort* port = sequence_.destination.port;
    if (!port || !pixels || !*pixels) return Error::kBadParameter;

    // The clock's thread needs the lock to finish a frame, so earlier frames must be gone before it is taken.
    const bool isScheduled = kind_ == SequenceKind::kDecompressFrame && call_.frameTime;
    if (!isScheduled) FinishEarlierFrames();
    const bool drawsNow = kind_ == SequenceKind::kDecompressImage || kind_ == SequenceKind::kDecompressFrame;
    // A null port means no lock, as for scheduled frames, openings and compression.
    const PortPixelsLock lock(drawsNow && !isScheduled ? port : nullptr);

    TRY(SettleClip(sequence_, mask, flags_));
    const RegionHandle clip = sequence_.clip.work.Get();
    const Rect area = Intersection(rect_, (*clip)->bounds);
    if (area.IsEmpty()) return Error::kCodecNothingToDraw;
    // Set only after the clip has been settled and found to meet the rectangle, and only for the
    // frames of a sequence, so single images settle theirs each time.
    sequence_.clip.isCached = (sequence_.flags & kSequenceCachesClip) && IsFrame(kind_);
    // A clip that is no more than the rectangle itself is passed on as no mask, which spares the
    // codec side from masking.
    mask_ = IsJust(clip, rect_) ? nullptr : clip;

    // Without the flag the port's clip is replaced by itself, so the scope changes nothing.
    const ScopedValue openClip(port->clipRegion,
                               flags_ & kRouteWithClipOpen ? gGlobals.wideOpenRegion : port->clipRegion);
    // An earlier call may have left these set for several devices, and RouteToScreens changes them
    // only when it has to.
    sequence_.destination.spansDevices = false;
    sequence_.destination.isFirstDevice = true;
    map_ = **pixels;
    // Takes the area from the map's coordinates to those of the screens: with map bounds that
    // start at left -100 and top -50, a corner at 10, 20 becomes 110, 70.
    if (IsOnScreen(map_)) return RouteToScreens(Offset(area, -map_.bounds.left, -map_.bounds.top));

    const HandleLock keepsMapInPlace(pixels);
    return CallCodec(call_, mask_, **pixels);
  }

  // The flush comes first, and the flag is read after it, so only frames still outstanding then
  // are waited for.
  void FinishEarlierFrames() {
    if (HasQueuedFrames(sequence_)) FlushSequence(&sequence_);
    if (sequence_.state.Has(kFramesOutstanding)) DrainSequenceQueue(sequence_.codecs.current, &sequence_, false);
  }

  Error RouteToScreens(const Rect& global) {
    const auto showsArea = [&global](DeviceHandle device) {
      return (*device)->Has(kActiveDeviceBit) && Overlap((*device)->rect, global);
    };
    int screens = 0;
    for (const DeviceHandle device : imaging::DeviceChain()) screens += showsArea(device);
    if (screens == 0) return Error::kCodecNothingToDraw;
    if (!IsOpening(kind_) && !sequence_.CallerAsks(kCallerDrawsBufferOnly)) ShieldScreenRect(sequence_, global);

    const DeviceHandle deepest = imaging::DeepestDeviceForRect(&global);
    if (screens == 1) return RouteToScreen(deepest, call_, mask_);

    // NoticeChanges reads this and reports a new device on every such frame, since the one
    // sequence goes from device to device.
    sequence_.destination.spansDevices = true;
    if (!(flags_ & kRouteToEachDevice)) return Error::kNone;
    // The whole area goes to the deepest device with the full mask. NoticeChanges later cuts it to
    // that device's bounds unless there is a custom transfer.
    if (flags_ & kRouteToDeepestDevice) return RouteToScreen(deepest, call_, mask_);

    TRY(RouteToPartOn(deepest));
    // One pass has filled the buffer, and the other devices would only repeat it.
    if (sequence_.CallerAsks(kCallerDrawsBufferOnly)) return Error::kNone;
    // From here on each pass asks for the data to be rewound, because the first may have read it.
    sequence_.destination.isFirstDevice = false;
    for (const DeviceHandle device : imaging::DeviceChain()) {
      if (device != deepest && showsArea(device)) TRY(RouteToPartOn(device));
    }
    return Error::kNone;
  }

  /// The client hears of the frame once, after the last device.
  Error RouteToPartOn(DeviceHandle device) {
    const OwnedRegion part(AllocEmptyRegion());
    if (!part) return Error::kOutOfMemory;
    // The reverse of the shift made in Route: a device that starts at 1024 lies at 924 in a map
    // whose bounds start at -100.
    const Rect onDevice = Intersection(rect_, Offset((*device)->rect, map_.bounds.left, map_.bounds.top));
    SetRegionToRect(part.Get(), &onDevice);
    if (mask_) IntersectRegions(part.Get(), mask_, part.Get());

    // Without a completion in the copy, `codecHasCompletion_` stays false, and Run reports the
    // outcome of all the parts.
    SequenceCallState call = call_;
    call.completion = nullptr;
    return RouteToScreen(device, call, part.Get());
  }

  Error RouteToScreen(DeviceHandle device, const SequenceCallState& call, RegionHandle mask) {
    const DeviceScope current(device);
    sequence_.destination.device = device;
    // A device with search routines needs the custom transfer to be set, if only to this marker.
    // It stays in the sequence after the call, and NoticeChanges then no longer cuts the rect to
    // the device.
    if ((*device)->searchRoutines && !sequence_.customTransfer) sequence_.customTransfer = kNoCustomTransfer;

    // Declared outside the condition so that remapped colours last until the codec call has
    // returned.
    std::optional<imaging::PortPixelsScope> colors;
    if ((flags_ & kRouteWithDeviceColors) && device != imaging::GetMainDisplayDevice()) {
      colors.emplace(*AsPort(sequence_.destination.port));
      imaging::RemapPortColors();
    }
    PixelMapRecord screen = ScreenSeenFrom(map_, device);
    return CallCodec(call, mask, screen);
  }

  Error CallCodec(const SequenceCallState& call, RegionHandle mask, PixelMapRecord& pixels) {
    // Noted before the call, since from then on the completion is the codec side's to report, even
    // if the call fails.
    codecHasCompletion_ = call.completion != nullptr;
    return compression::CallCodecForSequence(&call, kind_, &sequence_, mask, &pixels, data_);
  }

  const SequenceCallState call_;
  const SequenceKind kind_;
  Sequence& sequence_;
  const Rect rect_;
  const uint8_t* const data_;
  const uint32_t flags_;

  PixelMapRecord map_{};
  RegionHandle mask_ = nullptr;
  bool codecHasCompletion_ = false;
};

Error DecompressFrameOnDevice(Sequence& sequence, const PixelMapRecord& pixels, RegionHandle mask, const uint8_t* data,
                              const SequenceCallState& call) {
  if (!sequence.destination.isFirstDevice) TRY(RewindData(sequence));
  return DecompressOnDevice(sequence, pixels, mask, data, call);
}

}  // namespace

// Any failure of the routine is reported as a data flow error. A sequence without a routine has
// nothing to rewind and succeeds.
Error RewindData(const Sequence& sequence) {
  const DataLoadingRecord& loading = sequence.dataLoading;
  return loading && Failed(loading.routine(nullptr, 0, loading.refCon)) ? Error::kCodecDataFlow : Error::kNone;
}

Error PrepareSequenceDraw(const SequenceCallState* call, SequenceKind kind, SequenceId sequence, RegionHandle mask,
                          const Rect* rect, PixelMapHandle pixels, const uint8_t* data, uint32_t routingFlags) {
  if (!IsOpenSequence(sequence) || !rect) return Error::kBadParameter;
  return Routing(call ? *call : SequenceCallState{}, kind, *sequence, *rect, data, routingFlags).Run(mask, pixels);
}

Error CallCodecForSequence(const SequenceCallState* given, SequenceKind kind, SequenceId sequence, RegionHandle mask,
                           PixelMapRecord* pixels, const uint8_t* data) {
  if (!IsOpenSequence(sequence) || !pixels) return Error::kBadParameter;
  SequenceCallState call = given ? *given : SequenceCallState{};

  switch (kind) {
    case SequenceKind::kCompression: return Error::kNone;
    case SequenceKind::kCompressImage:
    case SequenceKind::kCompressImageWithProgress:
    case SequenceKind::kCompressFrame:
      // When compressing, `data` is where the output goes, hence the cast.
      return CompressOnDevice(*sequence, kind, *pixels, const_cast<uint8_t*>(data), call);
    case SequenceKind::kDecompression:
      // Opening without data cannot prepare the codec, so the first frame will find it unprepared
      // and do so.
      return data ? PrepareOnDevice(*sequence, *pixels, mask, data, call.outFlags) : Error::kNone;
    case SequenceKind::kDecompressFrame:
      call.progress = &sequence->progress;
      return DecompressFrameOnDevice(*sequence, *pixels, mask, data, call);
    case SequenceKind::kDecompressImage:
      // Only the flags and the progress are handed on, so a single image is never scheduled and
      // its completion is dropped.
      return DecompressFrameOnDevice(*sequence, *pixels, mask, data,
                                     {.outFlags = call.outFlags, .progress = &sequence->progress});
    default: return Error::kBadParameter;
  }
}

}  // namespace hvml::compression
