// Atom containers built by hand: `ContainerOf({Parent("twen"_cc, 1, {Leaf("twnt"_cc, Words({2}))})})`.
#pragma once

#include "harness/movie_bytes.h"

namespace hvml {

// Builds the header that Leaf and Parent share. It takes 20 bytes, three words, two shorts and a
// closing zero word, and the size counts them with the body: a leaf with 4 bytes of data says 24.
inline Bytes TreeAtom(FourCc type, int32_t id, int childCount, const Bytes& body) {
  return Joined({Words({20 + std::ssize(body), type, id}), Shorts({0, childCount}), Words({0}), body});
}

inline Bytes Leaf(FourCc type, const Bytes& data, int32_t id = 1) { return TreeAtom(type, id, 0, data); }

inline Bytes Parent(FourCc type, int32_t id, std::initializer_list<Bytes> children) {
  return TreeAtom(type, id, children.size(), Joined(children));
}

// The 12 zero bytes come before the root atom, and its size leaves them out.
inline Bytes ContainerOf(std::initializer_list<Bytes> children) {
  return Joined({Bytes(12), Parent("zorq"_cc, 1, children)});
}

inline Bytes StoredTranslation(int h, int v) {
  return Words({kFixedOne, 0, 0, 0, kFixedOne, 0, h * kFixedOne, v * kFixedOne, kFractOne});
}

inline Bytes TweenAtom(int32_t id, uint32_t type, const Bytes& startAndEnd) {
  return Parent("twen"_cc, id, {Leaf("twnt"_cc, Words({type})), Leaf("data"_cc, startAndEnd)});
}

}  // namespace hvml
