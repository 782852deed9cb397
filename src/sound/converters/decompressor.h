/*
 * Unpacks its source's blocks through a codec into a buffer of its own, some whole packets at each
 * pull. Negotiation settles the output's format and the frame limit, which the pulls then go by.
 * Blocks already in that format, or without a buffer, go on as they are. The codec lives on from
 * pull to pull until the sources are stopped.
 */
#pragma once

#include "sound/converters/converter.h"

namespace hvml::sound {

/// The 'sdec' component of a codec: from its format to host-order 16-bit samples, or to unsigned 8-bit ones.
template <typename Codec>
struct Decompressor : Converter {
  static constexpr bool kIs16BitFormat = Codec::kFormat == kSoundBigEndian || Codec::kFormat == kSoundLittleEndian;
  static constexpr bool kIsG711 = Codec::kFormat == kSoundALaw || Codec::kFormat == kSoundMuLaw;

  Error NegotiateOutputFormat(const SoundDataDescriptor* request, SoundDataDescriptor** offered) {
    // With packets of 64 frames, a request for 10 is raised to 64; otherwise the rounding in
    // PullSourceData would come to 0 each time.
    maxFrames = std::max(PullLimit(*request), Codec::kPacketFrames);
    const bool acceptable = request->sampleSize == 16
                                ? request->format == kSoundLittleEndian
                                : !kIs16BitFormat && (request->sampleSize != 8 || request->format == kSoundRaw);
    return Negotiate(acceptable, *request, offered);
  }

  Error PullSourceData(SoundDataDescriptor** result) {
    TRY(FindFrames());
    channels = std::max<int>(block->channelCount, 1);
    if (block->format == output.format || !block->buffer) return PassOn(result);

    const int frames = std::clamp(block->frameCount, 0, maxFrames) / Codec::kPacketFrames * Codec::kPacketFrames;
    if (frames > 0) {
      TRY(CheckChannels(*block));
      // A block played backwards gives its last packets first, but each piece is decoded forwards.
      // The output keeps the reversed flag, which leaves the turning round to the consumer.
      const uint8_t* data = TakeFrames(frames, Codec::kPacketFrames, Codec::kPacketBytes * channels);
      // Negotiation lets a sample size other than 8 or 16 through, unless the codec's own format
      // is a 16-bit one. G.711 then gives 16 bits and the others 8.
      if (kIsG711 ? output.sampleSize != 8 : output.sampleSize == 16) {
        codec.Decode(data, frames, channels, samples);
      } else {
        codec.Decode(data, frames, channels, reinterpret_cast<uint8_t*>(samples));
      }
    }
    return Deliver(samples, frames, result);
  }

  Error QueryInfo(SoundSourceId id, FourCc selector, void* value) {
    if (selector != kSoundInfoCompression) return hvml::QueryInfo(source, id, selector, value);
    *static_cast<CompressionInfo*>(value) = {.recordSize = sizeof(CompressionInfo),
                                             .format = Codec::kFormat,
                                             .compressionId = kCompressionByFormat,
                                             .samplesPerPacket = Codec::kPacketFrames,
                                             .bytesPerPacket = Codec::kPacketBytes,
                                             .bytesPerFrame = static_cast<uint16_t>(Codec::kPacketBytes * channels),
                                             .bytesPerSample = sizeof(int16_t)};
    return Error::kNone;
  }

  Error ChangeInfo(SoundSourceId id, FourCc selector, Word value) {
    return hvml::ChangeInfo(source, id, selector, value);
  }

  Error StopSources(int16_t count, const SoundSourceId* ids) {
    codec = {};
    return Converter::StopSources(count, ids);
  }

  Error AttachSource(SoundSourceId id, ComponentInstance newSource) { return AttachAndNegotiate(id, newSource); }

  Codec codec;
  // Follows the last block pulled, so until the first pull QueryInfo answers for one channel.
  int channels = 1;
  int16_t samples[kMaxPullFrames * kMaxChannels];
};

}  // namespace hvml::sound
