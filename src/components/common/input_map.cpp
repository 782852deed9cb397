/*
 * Finds an input's atom in a track's input map, reads 32-bit words from the leaves below it, and
 * remembers the type of each input asked about. InputTypes::Of goes through FindInput and
 * ReadInputWord only on a miss.
 */
#include "components/common/input_map.h"

#include "support/byte_reader.h"

namespace hvml::inputs {
namespace {

AtomRef FindLeaf(AtomContainer map, AtomRef input, FourCc leaf) {
  // A leaf with ID 1 is preferred; failing that, the first leaf of the type counts, whatever its
  // ID.
  const AtomRef first = FindChildAtomByID.KeepingError(map, input, leaf, 1, nullptr);
  return first != 0 ? first : FindChildAtomByIndex.KeepingError(map, input, leaf, 1, nullptr);
}

}  // namespace

AtomRef FindInput(AtomContainer map, int32_t input) {
  return map ? FindChildAtomByID.KeepingError(map, kRootAtom, kInputAtom, input, nullptr) : 0;
}

Result<uint32_t> ReadInputWord(AtomContainer map, AtomRef input, FourCc leaf) {
  const AtomRef atom = FindLeaf(map, input, leaf);
  if (atom == 0) return Error::kAtomNotFound;

  uint8_t word[sizeof(uint32_t)];
  TRY(CopyAtomDataToBuffer.KeepingError(map, atom, false, sizeof word, word, nullptr));
  return ByteReader(word).U32();
}

Result<uint32_t> ReadInputWordOr(AtomContainer map, AtomRef input, FourCc leaf, uint32_t fallback) {
  return FindLeaf(map, input, leaf) != 0 ? ReadInputWord(map, input, leaf) : fallback;
}

Result<InputType> InputTypes::Of(int32_t input) {
  const auto known = std::ranges::find(known_, input, &Known::input);
  if (known != known_.end()) return known->type;

  const AtomRef atom = FindInput(map_, input);
  // An input without an atom is remembered as kUnknown, but a failed read returns before Push, so
  // the next call tries again.
  const InputType type = atom != 0 ? InputType{TRY(ReadInputWord(map_, atom, kInputTypeAtom))} : InputType::kUnknown;
  if (!known_.Push({input, type})) return Error::kOutOfMemory;
  return type;
}

}  // namespace hvml::inputs
