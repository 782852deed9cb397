// A codec that does as a test tells it.
#pragma once

#include <algorithm>
#include <functional>

#include "harness/host.h"
#include "hvml/codecs.h"
#include "hvml/component_table.h"
#include "hvml/components.h"

namespace hvml {

inline constexpr FourCc kTestCodecType = "test"_cc;
// Sets bits 0 to 10, one for each depth or format that a codec can claim.
inline constexpr uint32_t kEveryDepth = 0x7FF;

/// Registered for the length of a scope. The newest comes first in a search.
struct StandInCodec : Pinned {
  explicit StandInCodec(FourCc side, uint32_t flags = 0, FourCc codecType = kTestCodecType, Handle name = nullptr);
  // The component's refcon points at this object, so its instances and registration have to go
  // before the object does.
  ~StandInCodec() { CloseInstancesThenUnregister(component); }

  Component component;
  bool opens = true;
  int timesOpened = 0;
  int timesDescribed = 0;
  CodecInfoRecord info = {.codecName = BoundedPString<31>::From("Stand-in"), .formatCapabilities = kEveryDepth};

  // What MaxSize answers for any image, whatever its bounds or depth.
  int32_t largestSize = 256;
  CodecCapabilities capabilities{};
  Error prepareResult = Error::kNone;
  /// Takes the place of `capabilities` and `prepareResult`.
  std::function<Error(CompressParams&)> prepare;
  // Has to be set before the codec is asked to compress, because calling an empty std::function
  // throws.
  std::function<Error(CompressParams&)> compress;

  /// Compresses any image to the same four bytes.
  static Error FourBytes(CompressParams& params) {
    std::fill_n(params.data, 4, 0x55);
    (*params.description)->dataSize = 4;
    return Error::kNone;
  }

  // The last request that Estimate received; all zeros as long as it has not been called.
  struct {
    int16_t depth;
    CodecQuality spatial, temporal;
  } estimated{};

  // Makes the registered object itself the instance's storage, so all instances share one set of
  // settings and counts. A refused opening is counted too.
  static Error Open(ComponentInstance self) {
    auto* codec = static_cast<StandInCodec*>(ComponentRefconGet(self));
    InstanceStoragePut(self, codec);
    ++codec->timesOpened;
    return codec->opens ? Error::kNone : Error::kFailed;
  }

  Error Describe(CodecInfoRecord* answer) {
    ++timesDescribed;
    *answer = info;
    return Error::kNone;
  }

  // Reads and writes through the pointers without a check, so the manager has to supply storage
  // even when its own caller passed null.
  Error Estimate(PixelMapHandle, const Rect*, int16_t depth, CodecQuality* spatial, CodecQuality* temporal,
                 uint32_t* time) {
    estimated = {depth, *spatial, *temporal};
    *time = 7;
    return Error::kNone;
  }

  /// Keeps nothing, and minds if the request for the standard progress reaches it.
  static Error Trim(ImageDescriptionHandle, const uint8_t*, int32_t, const DataLoadingRecord*, uint8_t*, int32_t,
                    const FlushRecord*, Rect* rect, const ProgressRecord* progress) {
    *rect = {};
    // The value -1 is the request for the standard progress, which the manager has to replace with
    // a real record or null.
    return reinterpret_cast<intptr_t>(progress) == -1 ? Error::kBadParameter : Error::kNone;
  }

  Error MaxSize(PixelMapHandle, const Rect*, int16_t, CodecQuality, int32_t* size) const {
    *size = largestSize;
    return Error::kNone;
  }

  Error Prepare(CompressParams* params) {
    // A routine set here has to fill in the capabilities itself, since the line below is then
    // skipped.
    if (prepare) return prepare(*params);
    *params->capabilities = capabilities;
    return prepareResult;
  }

  Error Compress(CompressParams* params) { return compress(*params); }
};

// Closing just answers 0: the storage is the StandInCodec, which the test owns, so there is
// nothing to free.
inline constexpr ComponentRow<StandInCodec> kStandInRows[] = {
    Serves<ComponentOpen, &StandInCodec::Open>,       Answers<ComponentClose, 0>,
    Serves<DescribeCodec, &StandInCodec::Describe>,   Serves<EstimateCompression, &StandInCodec::Estimate>,
    Serves<PrepareCompress, &StandInCodec::Prepare>,  Serves<CompressBand, &StandInCodec::Compress>,
    Serves<TrimCompressedImage, &StandInCodec::Trim>, Serves<MaxCompressedSize, &StandInCodec::MaxSize>,
};

inline StandInCodec::StandInCodec(FourCc side, uint32_t flags, FourCc codecType, Handle name) {
  const ComponentKey key = {side, codecType, "host"_cc, flags};
  component = RegisterComponentEntry(&key, ComponentTable<kStandInRows>::Dispatch, 0, name, nullptr, nullptr);
  // Open fetches this pointer, so it has to be in place before the first instance is opened.
  ComponentRefconPut(component, this);
}

}  // namespace hvml
