/*
 * Checks the structure of atom containers and reads or converts the few fields that surround them.
 * The functions share no state and can be called in any order. One walks a whole tree, two deal
 * with the words behind a description's header, and one splits a compressed sample into its
 * claimed size and its bytes.
 */
#include "components/common/atom_samples.h"

#include "support/byte_reader.h"

namespace hvml::atom_samples {

Error Check(ByteView sample) {
  using atom_containers::Atom;
  if (sample.empty()) return Error::kNone;
  const AtomTree tree(sample);
  const Result<Atom> root = tree.At(kRootAtom);
  if (!root) return Error::kBadParameter;

  // A stack of its own instead of recursion, so a deeply nested sample costs memory, whose lack is
  // reported, and not call depth.
  Buffer<Atom> parents;
  if (!parents.Push(*root)) return Error::kOutOfMemory;
  while (!parents.empty()) {
    const Atom parent = parents.back();
    parents.Truncate(parents.size() - 1);
    // The children have to pass before the loop below walks them.
    if (Failed(tree.CheckChildren(parent))) return Error::kBadParameter;
    for (const Atom& child : tree.ChildrenOf(parent)) {
      if (child.childCount != 0 && !parents.Push(child)) return Error::kOutOfMemory;
    }
  }
  return Error::kNone;
}

FourCc DecompressorOf(ByteView description) {
  constexpr size_t kVersionBytes = 4;
  ByteReader fields(description);
  fields.Skip(sizeof(SampleDescriptionHeader) + kVersionBytes);
  return fields.Little<FourCc>();
}

void SwapDescriptionWords(ByteSpan description, size_t count) {
  // A description shorter than its header leaves nothing to convert.
  ByteSpan rest = description.subspan(std::min(description.size(), sizeof(SampleDescriptionHeader)));
  // With 10 bytes behind the header and a count of 5, two words are reversed and the last 2 bytes
  // stay as they are.
  for (; count > 0 && rest.size() >= sizeof(uint32_t); --count, rest = rest.subspan(sizeof(uint32_t))) {
    std::ranges::reverse(rest.first(sizeof(uint32_t)));
  }
}

Result<CompressedSample> ReadCompressed(ByteView sample) {
  // No data codec does so well on a container, so a larger claim is damage, and not worth allocating for.
  constexpr uint64_t kBestCompressionRatio = 1 << 16;
  ByteReader reader(sample);
  const uint32_t wholeSize = reader.U32();
  if (!reader.Ok()) return Error::kBadParameter;
  const ByteView compressed = reader.Rest();
  // Ten compressed bytes may claim at most 655,360. The first test keeps the size within the
  // signed field.
  if (wholeSize > INT32_MAX || wholeSize > compressed.size() * kBestCompressionRatio) return Error::kInvalidMovieData;
  return CompressedSample{static_cast<int32_t>(wholeSize), compressed};
}

}  // namespace hvml::atom_samples
