// The input is a type, a time and a sample, each atom of whose root is run as a tween.
#include "media/tweens/interpolation.h"
#include "media/tweens/tween_atoms.h"
#include "support/byte_reader.h"

namespace hvml::tweens {
namespace {

void Run(AtomTree tree, AtomRef atom, TweenType type, int32_t time) {
  // An atom without an offset starts at 0 and one without a duration lasts 100, so a bare atom
  // still gets a fraction.
  const int32_t offset = ReadNumber(tree, atom, kTweenOffsetAtom).value_or(0);
  // Widened before the subtraction, as a time of INT32_MIN less an offset of 1 does not fit 32
  // bits.
  const Fixed fraction = FractionOf(int64_t{time} - offset, ReadNumber(tree, atom, kTweenDurationAtom).value_or(100));
  if (fraction < 0 || fraction > kFixedOne) __builtin_trap();

  const Result<Segment> chosen = ChooseSegment(tree, atom, fraction);
  // If no segment can be chosen, the atom itself stands in with its own data child, so that the
  // calls below still run.
  const Segment segment = chosen ? *chosen : Segment{atom, ChildOf(tree, atom, kTweenDataAtom)};
  static_cast<void>(FindShape(tree, segment));
  static_cast<void>(Interpolate(type, DataOf(tree, segment.data), fraction));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader input({data, size});
  const TweenType type{input.U8()};
  const int32_t time = input.I32();
  // Interpolated without a tree as well, so that input holding no usable atoms still reaches the
  // decoding of samples.
  static_cast<void>(Interpolate(type, input.Rest(), FractionOf(time, INT32_MAX)));

  const AtomTree tree(input.Rest());
  if (const auto root = tree.At(kRootAtom)) {
    for (const auto& atom : tree.ChildrenOf(*root)) Run(tree, atom.offset, type, time);
  }
  return 0;
}

}  // namespace hvml::tweens
