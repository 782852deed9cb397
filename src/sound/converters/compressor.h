/*
 * Turns the plain samples of a source into packets of one codec's format. PullSourceData either
 * passes a block on as it is or moves its frames through `gathered`, as signed 16-bit samples,
 * into `packets`, and delivers those. Frames short of a packet stay in `gathered` from one pull to
 * the next, until later blocks complete the packet or StopSources drops them. Settings that the
 * codec does not handle itself go on to the source.
 */
#pragma once

#include "sound/converters/converter.h"
#include "sound/options/options_dialogs.h"

namespace hvml::sound {

// The format atoms of the compressors that can write either byte order.
Handle NewFormatAtoms(FourCc format, bool littleEndian);
Error ReadFormatAtoms(const uint8_t* atoms, FourCc format, bool& littleEndian);

/// The 'scom' component of a codec: from plain samples to its format. Frames that do not fill a packet wait for more.
template <typename Codec>
struct Compressor : Converter {
  static constexpr int kPacketFrames = Codec::kPacketFrames;
  // Having an accessible member named `littleEndian` is all that a codec needs to gain the
  // byte-order settings below.
  static constexpr bool kHasByteOrder = requires(Codec codec) { codec.littleEndian; };

  Compressor() { output.format = Codec::kFormat; }

  Error NegotiateOutputFormat(const SoundDataDescriptor* request, SoundDataDescriptor** offered) {
    return Negotiate(request->format == Codec::kFormat, *request, offered);
  }

  Error PullSourceData(SoundDataDescriptor** result) {
    TRY(FindFrames());
    if (!NeedsEncoding()) return PassOn(result);
    // Frames left from the last pull are interleaved for the old channel count, so a packet begun
    // with them cannot be completed after a change.
    if (std::exchange(gatheredChannels, output.channelCount) != output.channelCount) gatheredFrames = 0;

    // Close the packet that straddles two blocks first; then take whole packets from the block that is left.
    int frames = 0;
    // Take packets of 64 with 50 frames waiting and a block of 100. The loop adds 14 and encodes
    // one packet; the block's other 86 then give one more whole packet below, room permitting, and
    // 22 stay in the block for the next pull.
    while (frames < kMaxPullFrames && (gatheredFrames > 0 || block->frameCount < kPacketFrames)) {
      if (block->frameCount <= 0) TRY(PullBlock());
      // A newly pulled block may be empty, need no encoding or have another channel count. It is
      // then left for the next pull, and an unfinished packet waits.
      if (!Continues()) break;
      TRY(Gather(std::min(kPacketFrames - gatheredFrames, block->frameCount)));
      if (gatheredFrames == kPacketFrames) frames += EncodeGathered(frames);
    }
    if (gatheredFrames == 0 && Continues()) {
      // Rounding down to whole packets keeps a partial one out of the encoder.
      TRY(Gather(std::min(block->frameCount, kMaxPullFrames - frames) / kPacketFrames * kPacketFrames));
      frames += EncodeGathered(frames);
    }
    return Deliver(packets, frames, result);
  }

  // The selector decides what `value` points to: a CompressionInfo, a Handle or an int16_t.
  Error QueryInfo(SoundSourceId id, FourCc selector, void* value) {
    if (selector == kSoundInfoCompression) return Describe(*static_cast<CompressionInfo*>(value));
    if constexpr (kHasByteOrder) {
      if (selector == kSoundInfoFormatAtoms) {
        *static_cast<Handle*>(value) = NewFormatAtoms(Codec::kFormat, codec.littleEndian);
        return Error::kNone;
      }
      if (selector == kSoundInfoOptionsDialog) {
        *static_cast<int16_t*>(value) = 1;
        return Error::kNone;
      }
    }
    // The qualifier is needed: the member of the same name hides the free function.
    return hvml::QueryInfo(source, id, selector, value);
  }

  Error ChangeInfo(SoundSourceId id, FourCc selector, Word value) {
    if constexpr (kHasByteOrder) {
      if (selector == kSoundInfoFormatAtoms) {
        return ReadFormatAtoms(FromWords<const uint8_t*>(value), Codec::kFormat, codec.littleEndian);
      }
      if (selector == kSoundInfoOptionsDialog) {
        // The packet size tells the two widths apart: 3 bytes is the 24-bit codec.
        return AskForByteOrder(Codec::kPacketBytes == 3 ? kByteOrderDialog24 : kByteOrderDialog32, codec.littleEndian);
      }
    }
    return hvml::ChangeInfo(source, id, selector, value);
  }

  Error StopSources(int16_t count, const SoundSourceId* ids) {
    // Clears what the codec carries from packet to packet, such as ImaCodec's predictors, so that
    // the next sound starts afresh. `littleEndian` returns to false as well.
    codec = {};
    gatheredFrames = 0;
    return Converter::StopSources(count, ids);
  }

 private:
  static Error Describe(CompressionInfo& info) {
    info.recordSize = std::min<int32_t>(info.recordSize, sizeof info);
    info.compressionId = kCompressionByFormat;
    info.samplesPerPacket = kPacketFrames;
    info.bytesPerPacket = Codec::kPacketBytes;
    info.bytesPerSample = sizeof(int16_t);
    return Error::kNone;
  }

  // A block without a buffer has no samples to read, and so is passed on unencoded.
  bool NeedsEncoding() const { return block->format != output.format && block->buffer; }

  /// Whether the present block has more frames for the output under way.
  bool Continues() const { return block->frameCount > 0 && NeedsEncoding() && block->channelCount == gatheredChannels; }

  Error Gather(int frames) {
    TRY(CheckPlainSamples(*block));
    // The 16-bit codecs only swap, and so must be given the samples as they are, whatever their order.
    const bool swaps = Codec::kFormat == kSoundLittleEndian && block->format == kSoundBigEndian;
    // Big-endian bytes 12 34 are loaded unswapped as 0x3412, which the codec's StoreBig then
    // writes as 34 12.
    const PcmLayout layout = PcmLayoutOf(swaps ? kSoundLittleEndian : block->format, block->sampleSize);
    ConvertPcm(block->buffer, layout, gathered + gatheredFrames * gatheredChannels, PcmLayout::kSigned16, frames,
               gatheredChannels);
    // Buffer and count move together, so that the block describes just its unread frames. The step
    // follows the source layout: 10 stereo frames take 20 bytes at 8 bits and 40 at 16.
    block->buffer += frames * gatheredChannels * BytesPerSample(layout);
    block->frameCount -= frames;
    gatheredFrames += frames;
    return Error::kNone;
  }

  // `framesBefore` must be a whole number of packets, for it sets where in `packets` the new ones
  // go. Answers the frames encoded and empties `gathered` in one step.
  int EncodeGathered(int framesBefore) {
    codec.Encode(gathered, gatheredFrames, gatheredChannels,
                 packets + EncodedBytes<Codec>(framesBefore, gatheredChannels));
    return std::exchange(gatheredFrames, 0);
  }

  Codec codec;
  int gatheredFrames = 0;
  int gatheredChannels = 0;
  // Holds a full pull and not just one packet, since PullSourceData gathers all the whole packets
  // of a block at once.
  int16_t gathered[kMaxPullFrames * kMaxChannels];
  uint8_t packets[EncodedBytes<Codec>(kMaxPullFrames, kMaxChannels)];
};

}  // namespace hvml::sound
