/*
 * Parses the input as a sound resource, aborts if the header found in it ends past the input, then
 * checks the implied command and each stored one.
 */
#include "sound/formats/sound_resource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto resource = hvml::sound::SoundResource::Read({data, size});
  if (!resource) return 0;
  if (const auto offset = resource->FindHeader(); offset && *offset + resource->HeaderAt(*offset)->Bytes() > size) {
    std::abort();
  }
  resource->Check(resource->ImpliedCommand(), false);
  for (size_t index = 0; index < resource->CommandCount(); ++index)
    resource->Check(resource->Command(index), index % 2);
  return 0;
}
