// Drives a decompressor directly, in the place of the image compression manager.
#pragma once

#include <atomic>
#include <numeric>

#include "core/handles.h"
#include "harness/host.h"
#include "hvml/codecs.h"
#include "hvml/components.h"
#include "hvml/media_layer.h"
#include "hvml/time_bases.h"
#include "support/geometry.h"
#include "support/pixel_format.h"

namespace hvml {

/// Bytes that count up from 1.
inline Bytes Counting(size_t size) {
  Bytes bytes(size);
  // The count wraps as a byte does, so 255 is followed by 0.
  std::iota(bytes.begin(), bytes.end(), uint8_t{1});
  return bytes;
}

/// A direct map over `pixels`, which it sizes and clears.
inline PixelMapRecord MapOver(Bytes& pixels, PixelFormat format, const Rect& bounds) {
  const int rowBytes = static_cast<int>(PaddedRowBytes(bounds.Width(), DepthOf(format)));
  pixels.assign(rowBytes * bounds.Height(), 0);
  // The map borrows the buffer, so its address is taken only after assign, which may move it.
  // Resizing `pixels` later would leave the map pointing at old memory.
  return {.baseAddress = pixels.data(),
          .rowBytes = static_cast<uint16_t>(rowBytes),
          .bounds = bounds,
          .pixelType = kDirectPixels,
          .pixelSize = static_cast<int16_t>(DepthOf(format)),
          .pixelFormat = format};
}

/// Notes how frames end, on whichever thread.
class Completions {
 public:
  // The record carries this object's address, so the log must stay in place until the last frame
  // has ended.
  CompletionRecord Record() { return {Note, this}; }
  std::vector<Error> Results() const { return {results_, results_ + count_}; }
  bool Reach(int count) const {
    return Eventually([&] { return count_ >= count; });
  }

  // Runs on the thread that ends the frame. Set it before a frame can end, since Note reads it
  // without a lock.
  std::function<void()> onCompletion;

 private:
  static void Note(Error result, uint16_t, void* self) {
    auto& log = *static_cast<Completions*>(self);
    log.results_[log.count_] = result;
    // Raised only after the result is stored, so a thread that sees the new count can read that
    // result. Reach may therefore return before onCompletion has run.
    ++log.count_;
    if (log.onCompletion) log.onCompletion();
  }

  // One log has room for 256 endings.
  Error results_[256];
  std::atomic<int> count_ = 0;
};

/// A running time base whose frames lie hours apart, so that only setting its time makes them due.
class SlowTime : Pinned {
 public:
  explicit SlowTime(Fixed rate = kFixedOne) : rate_(rate) {
    REQUIRE(RegisterClientProcess() == Error::kNone);
    base_ = MakeTimeBase();
    REQUIRE(base_);
    SetTimeBaseRate(base_, rate);
  }
  ~SlowTime() {
    DestroyTimeBase(base_);
    UnregisterClientProcess();
  }

  const FrameTimeRecord* At(int hour) {
    // At scale 1 the value counts seconds, so At(2) is due at 7200, where GoTo(2) sets the clock.
    // Each call refills the same record, which changes what earlier pointers show.
    frameTime_ = {.value = hour * kHour, .scale = 1, .timeBase = base_, .rate = rate_, .recordSize = sizeof frameTime_};
    return &frameTime_;
  }
  void GoTo(int hour) { SetTimeBaseValue(base_, hour * kHour, 1); }

 private:
  static constexpr int kHour = 3600;

  Fixed rate_;
  TimeBase base_;
  FrameTimeRecord frameTime_;
};

// Keeps one set of parameters that point into the driver itself, which is why it is pinned. Call
// Describe and DrawInto first, then Transform if wanted, then Prepare, and then Draw for each
// frame.
struct CodecDriver : Pinned {
  explicit CodecDriver(FourCc subtype, FourCc type = kDecompressorType)
      : codec(OpenFirstWorkingComponentOrZero(type, subtype)) {
    REQUIRE(codec != ComponentId::kNone);
    params.description = description.Get();
    params.capabilities = &capabilities;
    params.matrix = &matrix;
    params.accuracy = kQualityNormal;
    params.completion = completions.Record();
    Image() = {.descriptionSize = sizeof(ImageDescription), .codecType = subtype, .colorTableId = kNoColorTableId};
  }
  // Closes the codec while the buffers, the description and the log it was given still exist.
  ~CodecDriver() { Close(); }

  void Close() {
    // The exchange leaves kNone behind, so the destructor does nothing after an explicit Close.
    if (codec != ComponentId::kNone) CloseInstance(std::exchange(codec, ComponentId::kNone));
  }

  ImageDescription& Image() { return **description.Get(); }

  void Describe(int width, int height, int depth) {
    Image().width = static_cast<int16_t>(width);
    Image().height = static_cast<int16_t>(height);
    Image().depth = static_cast<int16_t>(depth);
    params.endLine = height;
    // This drops the destination of an earlier Transform, so describe the image before
    // transforming it.
    params.sourceRect = params.destinationRect = RectOfSize(width, height);
  }

  void DrawInto(PixelFormat format, const Rect& bounds) { params.destination = MapOver(pixels, format, bounds); }

  void Transform(const TransformMatrix3x3& to) {
    matrix = to;
    params.matrixKind = static_cast<uint8_t>(MatrixKindOf(&matrix));
    // Starts again from the source, since MapIntRect changes the rectangle in place; otherwise a
    // second Transform would add to the first.
    params.destinationRect = params.sourceRect;
    MapIntRect(&matrix, &params.destinationRect, nullptr);
  }

  Error Prepare() {
    // Clears what an earlier Prepare left, so that a test sees only this call's answers.
    capabilities = {};
    return PrepareDecompress(codec, &params);
  }

  Error Draw(ByteView frame, const FrameTimeRecord* when = nullptr, uint32_t conditions = 0) {
    // Only the address is kept here, so the frame's bytes must live for as long as the codec may
    // read them.
    params.data = frame.data();
    params.dataSize = static_cast<int32_t>(frame.size());
    params.frameTime = when;
    // Both flags are set because each call passes a whole frame as a single band.
    params.conditions = kBandIsFirst | kBandIsLast | conditions;
    return DecompressBand(codec, &params);
  }

  std::vector<PixelFormat> WantedFormats() const {
    std::vector<PixelFormat> formats;
    // The list is reached through a handle, which must be set by now, and it ends at kNone.
    for (const PixelFormat* format = *params.wantedFormats; *format != PixelFormat::kNone; ++format) {
      formats.push_back(*format);
    }
    return formats;
  }

  ComponentInstance codec;
  OwnedHandleTo<ImageDescription> description{AllocateRecordHandle<ImageDescription>()};
  CodecCapabilities capabilities{};
  TransformMatrix3x3 matrix = kIdentityMatrix;
  DecompressParams params{};
  Bytes pixels;
  Completions completions;
};

}  // namespace hvml
