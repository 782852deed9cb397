// The calls of hvml/movie_sound.h.
#include "core/handles.h"
#include "hvml/components.h"
#include "hvml/low_memory.h"
#include "hvml/movie_sound.h"
#include "media/serve.h"
#include "media/sound/description_extensions.h"
#include "support/byte_order.h"

namespace hvml {
namespace {

using media::Checked;
using media::FindSoundExtension;
using media::kSoundDescriptionV0Bytes;
using media::kSoundDescriptionV1Bytes;
using media::SoundDescriptionStart;
using media::SoundExtensionHeader;

constexpr Word kRetryingHookBit = 1;

// Tries a second time, without the resource type index cache and with the retrying bit set in the
// hook word, and answers the second outcome. Both globals get their old values back: the cache
// when `withoutCache` leaves scope, the hook word by hand.
Error NewChannel(SoundChannel** channel, uint16_t synthesizer, uint32_t initFlags, SoundCallback* callback) {
  if (!Failed(SoundChannelCreate(channel, synthesizer, initFlags, callback))) return Error::kNone;

  const ScopedValue withoutCache(GetExtensionGlobals()->resourceTypeIndexCache, nullptr);
  const Word hookWord = ComponentHookWord();
  SetComponentHookWord(hookWord | kRetryingHookBit);
  const Error outcome = SoundChannelCreate(channel, synthesizer, initFlags, callback);
  SetComponentHookWord(hookWord);
  return outcome;
}

SoundDescriptionStart& StartOf(Handle description) { return *description.Data<SoundDescriptionStart>(); }

Error GetExtension(Handle description, Handle* data, FourCc type) {
  media::Deliver(data, nullptr);
  if (!description || !data || type == 0) return Error::kBadParameter;
  // `extension` points into the description, so the block must not move while HandleFromBytes
  // allocates the copy.
  const HandleLock lock(description);
  const ByteView extension = TRY(FindSoundExtension(BytesOf(description), type));
  if (extension.empty()) return Error::kNoSuchExtension;

  const ByteView body = extension.subspan(sizeof(SoundExtensionHeader));
  return HandleFromBytes(body.data(), data, body.size());
}

// Succeeds when there is no such extension, which lets AddExtension call it first to replace one.
Error RemoveExtension(Handle description, FourCc type) {
  if (!description || type == 0) return Error::kBadParameter;
  const ByteSpan bytes = BytesOf(description);
  const ByteView extension = TRY(FindSoundExtension(bytes, type));
  if (extension.empty()) return Error::kNone;

  // The bytes after the extension close the gap: with 20 bytes at 60 of 100, bytes 80 to 99 move
  // to 60 and the size becomes 80.
  const ByteSpan rest = bytes.subspan(extension.data() - bytes.data());
  std::shift_left(rest.begin(), rest.end(), extension.size());
  StartOf(description).size -= extension.size();
  return TryResizeHandle(description, bytes.size() - extension.size());
}

Error AddExtension(Handle description, Handle data, FourCc type) {
  if (!data) return Error::kBadParameter;
  // This also refuses a null description, or one too short for the version 0 fields, before they
  // are read below.
  TRY(RemoveExtension(description, type));
  const bool isVersion0 = StartOf(description).version == 0;
  // A version 0 description first grows to the 52 bytes of version 1, so 12 bytes of data make an
  // extension of 20 at 52 and a size of 72.
  const size_t end = isVersion0 ? kSoundDescriptionV1Bytes : StartOf(description).size;
  if (end < kSoundDescriptionV1Bytes) return Error::kBadCodecData;

  const SoundExtensionHeader header = {sizeof(SoundExtensionHeader) + BytesOf(data).size(), type};
  TRY(TryResizeHandle(description, int64_t{end} + header.size));
  // Taken only after the resize, which may move the block.
  uint8_t* bytes = description.Data();
  if (isVersion0) {
    std::fill(bytes + kSoundDescriptionV0Bytes, bytes + kSoundDescriptionV1Bytes, 0);
    StartOf(description).version = 1;
  }
  StoreBig<uint32_t>(bytes + end, header.size);
  StoreBig<FourCc>(bytes + end + sizeof(uint32_t), header.type);
  std::copy_n(data.Data(), header.size - sizeof(SoundExtensionHeader), bytes + end + sizeof(SoundExtensionHeader));
  StartOf(description).size = end + header.size;
  return Error::kNone;
}

constexpr Row kRows[] = {
    Serve<NewSoundChannelWithRetry, NewChannel>,
    Checked<AddSoundDescriptionExtension, AddExtension>,
    Checked<GetSoundDescriptionExtension, GetExtension>,
    Checked<RemoveSoundDescriptionExtension, RemoveExtension>,
};

}  // namespace

extern constexpr SelectorGroup kMovieSoundSelectors = kRows;

}  // namespace hvml
