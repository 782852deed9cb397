#pragma once

#include "codecs/cvid/training.h"
#include "support/byte_writer.h"

namespace hvml::codecs::cvid {

/// Writes an id and a length that is patched at the end of the scope.
class ChunkScope {
 public:
  ChunkScope(ByteWriter& out, uint8_t id) : out_(out), id_(id), start_(out.Size()) { out.U32(0); }
  ~ChunkScope() {
    out_.Patch<uint32_t>(start_, uint32_t{id_} << kChunkIdShift | ((out_.Size() - start_) & kChunkLengthBits));
  }

 private:
  ByteWriter& out_;
  uint8_t id_;
  size_t start_;
};

/// `palette` holds the colours, as 0x00RRGGBB, of an image whose entries are indices.
void WriteCodebook(ByteWriter& out, const StripTask& task, bool isV1, const TrainedCodebook& codebook,
                   const EntrySet& changed, std::span<const uint32_t> palette);

void WriteBlocks(ByteWriter& out, const StripTask& task, std::span<const BlockKind> blocks, ByteView v4Indices,
                 ByteView v1Indices);

}  // namespace hvml::codecs::cvid
