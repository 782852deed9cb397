#pragma once

#include "codecs/cvid/tiles.h"
#include "support/buffer.h"
#include "support/byte_reader.h"

namespace hvml::codecs::cvid {

/// The pixels that a frame may write, from its top left.
struct Target {
  uint8_t* origin;
  ptrdiff_t rowBytes;
  int width;
  int height;
};

/// Draws the frames of one sequence, in order: it keeps their codebooks.
class Decoder {
 public:
  /// Takes all the memory that drawing will need.
  [[nodiscard]] bool Start();

  /// Draws as much as the frame allows. Nothing is drawn unless all its codebooks could be read.
  void Draw(ByteView frame, const Rendering& rendering, const Target& target);

 private:
  /// The entries are kept beside their tiles, so that the tiles can be made again for another destination.
  struct Codebook {
    std::array<Entry, kCodebookEntries> entries;
    uint8_t* tiles;
  };

  struct Slot {
    Codebook codebooks[2];  // V4, V1.
    Rendering rendering;
  };

  bool ReadCodebooks(ByteReader strips, int stripCount, bool isKeyFrame, const Rendering& rendering);
  static void Refresh(Slot& slot, const Rendering& rendering);
  static void Load(Slot& slot, uint8_t id, ByteReader body);

  std::array<Slot, kMaxStrips> slots_ = {};
  Buffer<uint8_t> tiles_;
};

}  // namespace hvml::codecs::cvid
