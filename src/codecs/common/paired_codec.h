#pragma once

#include "codecs/common/codec_info.h"
#include "hvml/codecs.h"
#include "hvml/component_storage.h"
#include "hvml/component_table.h"

namespace hvml::codecs {

/// The storage of a codec whose one entry serves both its compressor and its decompressor, which has a frame queue.
/// A codec that needs more derives from it, and may hide Open.
template <typename Compressor, typename Decompressor, int16_t kCodecInfoId>
struct PairedCodec {
  static Error Open(ComponentInstance self) {
    PairedCodec* codec = NewStorage<PairedCodec>(self);
    return codec ? codec->decompressor.Start() : Error::kOutOfMemory;
  }

  Error Describe(CodecInfoRecord* info) const { return ReadCodecInfo(self, kCodecInfoId, info); }

  Error PrepareToCompress(CompressParams* params) { return compressor.Prepare(*params); }
  Error Compress(CompressParams* params) { return compressor.Compress(*params); }
  Error PrepareToDecompress(DecompressParams* params) { return decompressor.Prepare(*params); }
  Error Decompress(DecompressParams* params) { return decompressor.Decompress(*params); }

  int32_t IsBusy(SequenceId) { return decompressor.Queue().IsBusy(); }

  Error Flush() {
    decompressor.Queue().Flush();
    return Error::kNone;
  }

  Error DropNewest() {
    decompressor.Queue().DropNewest();
    return Error::kNone;
  }

  ComponentInstance self;
  Compressor compressor;
  Decompressor decompressor;
};

}  // namespace hvml::codecs
