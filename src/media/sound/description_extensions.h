// Finding the extensions of a sound description whose fields are in host order.
#pragma once

#include "hvml/types.h"
#include "support/bytes.h"
#include "support/result.h"

namespace hvml::media {

/// The leading fields, which both versions have.
struct SoundDescriptionStart {
  uint32_t size;  ///< With the extensions.
  FourCc format;
  uint8_t reserved[6];
  uint16_t dataReferenceIndex;
  uint16_t version;
};

inline constexpr size_t kSoundDescriptionV0Bytes = 36;
inline constexpr size_t kSoundDescriptionV1Bytes = 52;

/// Extensions are atoms, big-endian in memory as in a file, like those of other descriptions.
struct SoundExtensionHeader {
  uint32_t size;  ///< With this header.
  FourCc type;
};

/// The first extension of a type, with its header; nothing when there is none, and kBadCodecData when the description
/// or an extension before that one does not fit where it stands.
Result<ByteView> FindSoundExtension(ByteView description, FourCc type);

}  // namespace hvml::media
