// Reading the atoms that describe a tween.
#pragma once

#include "hvml/tweens.h"
#include "media/atom_containers/atom_tree.h"

namespace hvml::tweens {

using atom_containers::AtomTree;

/// 0 when there is none.
AtomRef ChildOf(AtomTree tree, AtomRef parent, FourCc type, AtomId id = 1);
AtomRef FirstChildOf(AtomTree tree, AtomRef parent, FourCc type);

/// None for a parent, or for atom 0.
ByteView DataOf(AtomTree tree, AtomRef leaf);

/// The number in the child with ID 1; nothing when that is missing or short.
std::optional<int32_t> ReadNumber(AtomTree tree, AtomRef parent, FourCc type);

/// The atoms that hold over a part of a tween's duration.
struct Segment {
  AtomRef tween = 0;
  AtomRef data = 0;
  Fixed start = 0;
  Fixed end = kFixedOne;
};

/// The entry of a sequence in which a fraction lies, or else the last. kBadParameter for a damaged one.
Result<Segment> ChooseSegment(AtomTree tree, AtomRef sequence, Fixed fraction);

/// What a region tween moves, as it is stored.
struct Shape {
  FourCc type;  ///< kTweenRegionAtom or kTweenPictureAtom.
  ByteView bytes;
};

/// kAtomNotFound when there is none, or it is cut short.
Result<Shape> FindShape(AtomTree tree, const Segment& segment);

}  // namespace hvml::tweens
