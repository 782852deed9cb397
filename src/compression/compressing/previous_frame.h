// The frame that the next one is compressed against: the caller's pixels, or a buffer of the sequence's own.
#pragma once

#include <optional>

#include "compression/sequences/sequence.h"
#include "compression/transfer/codec_maps.h"

namespace hvml::compression {

/// For the length of one frame.
class PreviousFrame : Pinned {
 public:
  explicit PreviousFrame(Sequence& sequence) : sequence_(sequence) {}

  /// Makes the sequence's buffer, if it needs one and has none yet.
  Error Open(const PixelMapRecord& source);

  /// The frame cannot refer to the previous one, which is blank or not as the compressor reads pixels.
  bool DemandsKeyFrame() const { return demandsKeyFrame_; }

  /// For a compressor that is given these lines of the frame. Without a base address when there is no previous frame.
  PixelMapRecord Lines(int first, int end) const;

  /// Whether it is up to the manager to make this frame the previous one.
  bool AwaitsUpdate(bool isKeyFrame) const;

  /// Decompresses the frame into it. Fails unless the caller has asked for that.
  Error UpdateByDecoding(const uint8_t* frame);
  Error UpdateByCopying(const PixelMapRecord& pixels, const Rect& rect);

 private:
  Error OpenBuffer(const PixelMapRecord& source);
  Result<OffscreenWorld> World();

  Sequence& sequence_;
  std::optional<CodecMap> map_;
  Rect rect_{};
  bool demandsKeyFrame_ = false;
};

/// Lets go of what the sequence has made to draw into the previous frame.
void DetachPreviousFrame(Sequence& sequence);
/// The same, and of its own buffer.
void DropPreviousBuffer(Sequence& sequence);

}  // namespace hvml::compression
