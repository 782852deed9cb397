// The input is read as every kind of data that a sprite track stores. No image may reach outside it.
#include <vector>

#include "components/sprite/sprite_atoms.h"
#include "support/stored_records.h"

namespace hvml::sprite_handler {
namespace {

std::vector<uint8_t> CopyOf(ByteView bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ByteView input(data, size);
  std::vector<uint8_t> description = CopyOf(input);
  atom_samples::SwapDescriptionWords(description, 3);
  atom_samples::DecompressorOf(description);
  if (const auto compressed = atom_samples::ReadCompressed(input)) CopyOf(compressed->bytes);
  atom_samples::Check(input);

  const AtomTree tree(input);
  ReadMediaProperties(tree);
  const Result<KeyFrame> key = ReadKeyFrame(tree);
  if (!key) return 0;
  for (const StoredSprite& sprite : key->sprites) ReadSettingsOf(tree, sprite.id);
  for (const StoredImage& image : key->images) {
    description = CopyOf(image.description);
    if (!description.empty() && description.size() < sizeof(ImageDescription)) __builtin_trap();
    SwapImageDescriptionToHost(description);
    CopyOf(image.data);
  }
  return 0;
}

}  // namespace hvml::sprite_handler
