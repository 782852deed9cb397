/*
 * Reads sound sample descriptions out of bytes that may be cut short, and works out how many
 * frames and bytes make up a packet. The readers expect host order, so a description in file order
 * goes through SwapDescriptionToHost first. The fields then go to one of the two LayoutOf
 * functions. Both build their answer in MakeLayout, which refuses counts that Layout could not
 * divide by.
 */
#include "components/sound_handler/layout.h"

#include "support/field_swapper.h"

namespace hvml::sound_handler {
namespace {

constexpr size_t kVersion0Bytes = offsetof(SoundSampleDescription, samplesPerPacket);
constexpr int32_t kTovePacketFrames = 6;

/// A handle may be longer than the description in it, and the stated size may lie.
ByteView WithinStatedSize(ByteView description) {
  if (description.size() < sizeof(int32_t)) return {};
  const auto stated = LoadLittle<int32_t>(description.data());
  // A negative size has to become 0 before the conversion to size_t, which would make it huge.
  // With 40 bytes at hand, a stated 36 gives 36, a stated 100 gives 40 and a stated -1 gives none.
  return description.first(std::min<size_t>(std::max(stated, 0), description.size()));
}

void SwapDescription(ByteSpan description, FieldSwapper::Direction direction) {
  FieldSwapper fields(description.first(WithinStatedSize(description).size()), direction);
  // The header is left as it is in both directions; its size was just read in host order to bound
  // the view.
  fields.Skip(sizeof(SampleDescriptionHeader));
  const int16_t version = fields.Short();
  fields.Short();    // revision
  fields.Long();     // vendor
  fields.Shorts(4);  // channel count to packet size
  fields.Long();     // sample rate
  if (version >= 1) {
    fields.Longs(4);  // samples per packet to bytes per sample
  }
}

Result<Layout> MakeLayout(const SoundSampleDescription& sound, int16_t compressionId, int32_t packetFrames,
                          int32_t channelPacketBytes, int32_t packetBytes) {
  if (sound.channelCount < 1 || sound.sampleSize < 0 || packetFrames < 1) return Error::kBadSoundCompression;
  Layout layout = {compressionId, packetFrames, channelPacketBytes, packetFrames, packetBytes};
  if (compressionId == kCompressionNone) {
    // An uncompressed frame is its own packet whatever was passed in, while `granule` keeps the
    // stated count. Stereo of 16 bits gives 2 * (16 / 8) = 4 bytes; a sample size below 8 gives 0,
    // which is raised to 1.
    layout.packetFrames = 1;
    layout.packetBytes = std::max(sound.channelCount * (sound.sampleSize / 8), 1);
  }
  if (layout.packetBytes < 1) return Error::kBadSoundCompression;
  return layout;
}

}  // namespace

SoundSampleDescription ReadFields(ByteView bytes) {
  bytes = WithinStatedSize(bytes);
  // Where each field ends, so that one cut short counts as missing.
  constexpr size_t kFieldEnds[] = {4, 8, 14, 16, 18, 20, 24, 26, 28, 30, 32, 36, 40, 44, 48, 52};
  static_assert(std::end(kFieldEnds)[-1] == sizeof(SoundSampleDescription));
  size_t whole = 0;
  // Ends at the last field that is wholly there: of 34 bytes 32 are copied, and the sample rate,
  // which ends at 36, stays 0.
  for (const size_t end : kFieldEnds) whole = end <= bytes.size() ? end : whole;

  SoundSampleDescription sound = {};
  if (whole > 0) std::memcpy(&sound, bytes.data(), whole);  // An empty view may have no data at all.
  if (sound.header.format == 0) sound.header.format = kSoundRaw;
  return sound;
}

Result<SoundSampleDescription> ReadDescription(ByteView bytes) {
  if (WithinStatedSize(bytes).size() < kVersion0Bytes) return Error::kBadSoundCompression;
  return ReadFields(bytes);
}

std::optional<ByteView> ExtensionsOf(ByteView description) {
  description = WithinStatedSize(description);
  // A description of exactly 52 bytes has extensions, though empty ones; a shorter one has none.
  if (description.size() < sizeof(SoundSampleDescription)) return std::nullopt;
  return description.subspan(sizeof(SoundSampleDescription));
}

void SwapDescriptionToHost(ByteSpan description) { SwapDescription(description, FieldSwapper::kToHost); }
void SwapDescriptionToFile(ByteSpan description) { SwapDescription(description, FieldSwapper::kToFile); }

Result<Layout> LayoutOf(const SoundSampleDescription& sound) {
  const FourCc format = sound.header.format;
  const bool uncompressed = format == kSoundRaw || format == kSoundBigEndian;
  if (StatesItsPacking(sound)) {
    return MakeLayout(sound, uncompressed ? kCompressionNone : kCompressionByFormat, sound.samplesPerPacket,
                      sound.bytesPerPacket, sound.bytesPerFrame);
  }
  // The last 0 is a placeholder, since MakeLayout computes the packet's bytes itself for
  // kCompressionNone.
  if (uncompressed) return MakeLayout(sound, kCompressionNone, 1, sound.sampleSize / 8, 0);
  // In stereo, 6 frames take 2 * 2 = 4 bytes here and 2 bytes in the format below.
  if (format == kSoundTove3) return MakeLayout(sound, kCompressionTove3, kTovePacketFrames, 2, 2 * sound.channelCount);
  if (format == kSoundTove6) return MakeLayout(sound, kCompressionTove6, kTovePacketFrames, 1, sound.channelCount);
  return Error::kBadSoundCompression;
}

Result<Layout> LayoutOf(const SoundSampleDescription& sound, const CompressionInfo& packing) {
  return MakeLayout(sound, packing.compressionId, packing.samplesPerPacket, packing.bytesPerPacket,
                    packing.bytesPerFrame);
}

}  // namespace hvml::sound_handler
