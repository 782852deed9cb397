// A stored sound description, whose bytes then also stand for a chunk of its samples.
#include <vector>

#include "components/sound_handler/samples.h"
#include "support/atoms.h"

using namespace hvml;
using namespace hvml::sound_handler;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The swaps work in place, so they need a copy that may be written.
  std::vector<uint8_t> bytes(data, data + size);
  SwapDescriptionToHost(bytes);
  // The walk itself is the test. Where no extensions are found, the empty view ends it at once.
  for (ByteReader atoms(ExtensionsOf(bytes).value_or(ByteView())); NextAtom(atoms);) {
  }
  const Result<SoundSampleDescription> sound = ReadDescription(bytes);
  // The bytes return to file order before they serve as samples.
  SwapDescriptionToFile(bytes);
  if (!sound) return 0;
  const Result<Layout> layout = LayoutOf(*sound);
  if (!layout) return 0;

  const auto byteCount = static_cast<int32_t>(size);
  // Whole frames may not outgrow the chunk: with frames of 4 bytes, 10 bytes hold 2 frames, which
  // take 8.
  if (layout->BytesOf(static_cast<int32_t>(std::min<int64_t>(layout->FramesIn(byteCount), INT32_MAX))) > byteCount)
    __builtin_trap();
  SampleForm form = {sound->header.format, sound->channelCount, sound->sampleSize, *layout, byteCount};
  // The two low bits of the size choose the output, so a size of 3 asks for stereo and sixteen
  // bits.
  ConvertForOutput(form, bytes.data(), {.stereo = (size & 1) != 0, .sixteenBit = (size & 2) != 0});
  SetOrder(form, bytes.data(), false);
  return 0;
}
