/*
 * Looks up the atoms of a tween and checks what they hold. Lookups answer atom 0 or an empty view
 * for what is missing, and a reader over an empty view then reports failure. ChooseSegment picks
 * the part of a sequence that holds at a fraction, and FindShape searches that segment for a
 * region or a picture.
 */
#include "media/tweens/tween_atoms.h"

#include "hvml/regions.h"
#include "support/byte_reader.h"

namespace hvml::tweens {
namespace {

AtomRef Find(AtomTree tree, AtomRef parent, const atom_containers::ChildQuery& query) {
  const auto found = tree.FindFollowingLinks(parent, query);
  return found ? found->atom.offset : 0;
}

/// A picture and a region both start with a size and a rectangle, but only a region's size means anything.
bool IsWhole(const Shape& shape) {
  if (shape.bytes.size() < sizeof(RegionRecord)) return false;
  const size_t size = ByteReader(shape.bytes).U16();
  return shape.type == kTweenPictureAtom || (size >= sizeof(RegionRecord) && size <= shape.bytes.size());
}

}  // namespace

AtomRef ChildOf(AtomTree tree, AtomRef parent, FourCc type, AtomId id) {
  return Find(tree, parent, {.type = type, .id = id});
}

AtomRef FirstChildOf(AtomTree tree, AtomRef parent, FourCc type) {
  return Find(tree, parent, {.type = type, .index = 1});
}

ByteView DataOf(AtomTree tree, AtomRef leaf) {
  const Result<ByteView> data = tree.Data(leaf);
  return leaf != 0 && data ? *data : ByteView();
}

std::optional<int32_t> ReadNumber(AtomTree tree, AtomRef parent, FourCc type) {
  ByteReader data(DataOf(tree, ChildOf(tree, parent, type)));
  const int32_t number = data.I32();
  return data.Ok() ? std::optional(number) : std::nullopt;
}

Result<Segment> ChooseSegment(AtomTree tree, AtomRef sequence, Fixed fraction) {
  Segment segment = {.end = 0};
  AtomId tweenId = 0;
  AtomId dataId = 0;
  for (int32_t index = 1; const AtomRef atom = Find(tree, sequence, {kTweenSequenceAtom, index}); ++index) {
    ByteReader entry(DataOf(tree, atom));
    // An entry stores its end; its start is the end of the entry before, or 0 for the first. With
    // ends at 0.5 and 1, a fraction of 0.5 stays in the first entry, and 0.75 goes on to the
    // second, from 0.5 to 1.
    segment.start = std::exchange(segment.end, entry.Fixed());
    tweenId = entry.I32();
    dataId = entry.I32();
    if (!entry.Ok()) return Error::kBadParameter;
    if (fraction <= segment.end) break;
  }

  segment.tween = ChildOf(tree, sequence, kTweenAtom, tweenId);
  if (segment.tween != 0) segment.data = ChildOf(tree, segment.tween, kTweenDataAtom, dataId);
  // Without a tween the data stays 0 too, so one test covers both.
  if (segment.data == 0) return Error::kBadParameter;
  return segment;
}

Result<Shape> FindShape(AtomTree tree, const Segment& segment) {
  if (segment.data == 0) return Error::kAtomNotFound;
  // The data atom goes before the tween, and a region before a picture in either. A shape cut
  // short is passed over for the next place.
  for (const AtomRef parent : {segment.data, segment.tween}) {
    for (const FourCc type : {kTweenRegionAtom, kTweenPictureAtom}) {
      const Shape shape = {type, DataOf(tree, ChildOf(tree, parent, type))};
      if (IsWhole(shape)) return shape;
    }
  }
  return Error::kAtomNotFound;
}

}  // namespace hvml::tweens
