// Sound sample descriptions, and how the frames that they describe lie in bytes.
#pragma once

#include <optional>

#include "hvml/media_handler_types.h"
#include "hvml/sound_headers.h"
#include "support/bytes.h"
#include "support/result.h"

namespace hvml::sound_handler {

/// Frames are stored in packets. An uncompressed frame is a packet by itself.
struct Layout {
  int16_t compressionId;
  int32_t granule;             ///< The samples per packet that the description states.
  int32_t channelPacketBytes;  ///< Of one channel.
  int32_t packetFrames;        ///< At least 1.
  int32_t packetBytes;         ///< Of all channels; at least 1.

  /// These two count whole packets only.
  int64_t BytesOf(int32_t frames) const { return int64_t{frames / packetFrames} * packetBytes; }
  int64_t FramesIn(int32_t bytes) const { return int64_t{bytes / packetBytes} * packetFrames; }
};

constexpr bool IsSigned(FourCc format) { return format == kSoundBigEndian || format == kSoundLittleEndian; }
constexpr bool IsPlain(FourCc format) { return format == kSoundRaw || IsSigned(format); }

/// A description in host order, with zeros for the fields that it lacks and kSoundRaw for a format of 0.
SoundSampleDescription ReadFields(ByteView bytes);
/// The same, for a description that is to be laid out: kBadSoundCompression when it is shorter than one of version 0.
Result<SoundSampleDescription> ReadDescription(ByteView bytes);

/// What follows the fields of version 1; nothing for a description that is too short to have them.
std::optional<ByteView> ExtensionsOf(ByteView description);

/// Converts the fields behind the header, as far as they are there. Extensions stay big-endian.
void SwapDescriptionToHost(ByteSpan description);
void SwapDescriptionToFile(ByteSpan description);

constexpr bool StatesItsPacking(const SoundSampleDescription& sound) {
  return sound.version >= 1 && sound.samplesPerPacket != 0;
}

// These answer kBadSoundCompression for counts that make no sense.

/// By the description's own packing, or else by that of one of the few formats that every output plays.
Result<Layout> LayoutOf(const SoundSampleDescription& sound);
/// By what the sound manager knows of the format.
Result<Layout> LayoutOf(const SoundSampleDescription& sound, const CompressionInfo& packing);

}  // namespace hvml::sound_handler
