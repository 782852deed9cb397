// Turning a codec type and a choice into a component or an open instance.
#pragma once

#include <utility>

#include "hvml/codec_search.h"
#include "support/result.h"

namespace hvml::compression {

enum class CodecSide : bool { kDecompressor, kCompressor };

/// kCompressorType or kDecompressorType.
FourCc ComponentTypeOf(CodecSide side);

/// The codecs that a search considers.
struct CodecFilter {
  FourCc codecType;
  CodecSide side;
  uint32_t flags = 0;
  uint32_t flagsMask = flags;
};

/// An open codec, which is closed with its owner unless it was only lent by a host.
class OpenedCodec {
 public:
  OpenedCodec() = default;
  OpenedCodec(ComponentInstance instance, bool lent) : instance_(instance), lent_(lent) {}
  OpenedCodec(OpenedCodec&& other) noexcept : instance_(other.Take()), lent_(other.lent_) {}
  OpenedCodec& operator=(OpenedCodec&& other) noexcept {
    std::swap(instance_, other.instance_);
    std::swap(lent_, other.lent_);
    return *this;
  }
  ~OpenedCodec() { Reset(); }

  ComponentInstance Get() const { return instance_; }
  bool IsLent() const { return lent_; }
  explicit operator bool() const { return instance_ != ComponentId::kNone; }

  [[nodiscard]] ComponentInstance Take() { return std::exchange(instance_, ComponentId::kNone); }
  void Reset();

 private:
  ComponentInstance instance_ = ComponentId::kNone;
  bool lent_ = false;
};

Component NextCodec(Component after, const CodecFilter& filter);

/// None when `rule` is no rule, or nothing matches.
Component BestCodec(CodecChoice rule, const CodecFilter& filter);

/// The filter counts only when the choice is a rule.
Result<OpenedCodec> OpenCodec(CodecChoice codec, const CodecFilter& filter);

/// Remembers the last answer for as long as no codec comes or goes.
Result<CodecInfoRecord> InfoOfCodec(CodecChoice codec, const CodecFilter& filter);

int16_t PickCodecDepth(CodecChoice codec, FourCc codecType, int16_t depth, int16_t fallback);

ComponentInstance OpenCodecCached(CodecChoice codec, FourCc codecType, bool compressor, uint32_t flags, uint32_t mask,
                                  Error* error);
Error CloseCodecCached(ComponentInstance instance);

void ForgetCodecSearch();

}  // namespace hvml::compression
