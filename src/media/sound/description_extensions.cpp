/*
 * Walks the extensions that follow the version 1 fields and answers a view into the caller's
 * bytes, so it copies nothing. Version 0 has no extensions.
 */
#include "media/sound/description_extensions.h"

#include "support/byte_reader.h"

namespace hvml::media {

Result<ByteView> FindSoundExtension(ByteView description, FourCc type) {
  if (description.size() < kSoundDescriptionV0Bytes) return Error::kBadCodecData;
  ByteReader fields(description);
  const auto size = fields.Little<uint32_t>();
  fields.Seek(offsetof(SoundDescriptionStart, version));
  if (fields.Little<uint16_t>() == 0) return ByteView();
  if (size > description.size()) return Error::kBadCodecData;
  if (size <= kSoundDescriptionV1Bytes) return ByteView();

  for (ByteReader extensions(description.first(size).subspan(kSoundDescriptionV1Bytes)); !extensions.AtEnd();) {
    ByteReader peek = extensions;
    const SoundExtensionHeader header = {peek.U32(), peek.FourCc()};
    const ByteView extension = extensions.Bytes(header.size);
    // A size below 8, or one past the end, stops the search here; a size of 0 would otherwise keep
    // the loop in place.
    if (extension.size() < sizeof header) return Error::kBadCodecData;
    if (header.type == type) return extension;
  }
  return ByteView();
}

}  // namespace hvml::media
