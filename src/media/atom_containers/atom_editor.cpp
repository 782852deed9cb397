/*
 * Edits a tree of atoms stored in one run of bytes, where a parent's body is simply its children
 * one after another. Every change of size goes through Apply, which moves the bytes behind the
 * splice and then corrects the sizes of the owner and its ancestors. The bytes can move or be
 * reallocated by that, so Insert and SetContents first shelter contents that lie in the container
 * itself, and references to later atoms go stale. SetId and SetSearchLink rewrite a header without
 * changing a size, and do not consult the lock.
 */
#include "media/atom_containers/atom_editor.h"

#include <functional>
#include <vector>

namespace hvml::atom_containers {
namespace {

// The body is a view into the tree's bytes, good until those move.
AtomContents ContentsOf(AtomTree tree, const Atom& atom) { return {tree.Body(atom), atom.childCount, atom.searchLink}; }

/// Some ID from 1 to one past the number of children is free, as each child holds one.
AtomId LowestFreeId(AtomTree tree, const Atom& parent, FourCc type) {
  // For IDs 1, 2 and 5 the vector covers 0 to 4, so 5 is skipped and the answer is 3. The cast
  // turns negative IDs into large numbers, which are skipped as well.
  std::vector<bool> taken(parent.childCount + 2);
  for (const Atom& child : tree.ChildrenOf(parent)) {
    if (child.type == type && static_cast<uint32_t>(child.id) < taken.size()) taken[child.id] = true;
  }
  AtomId id = 1;
  while (taken[id]) ++id;
  return id;
}

/// Where a new child goes, so that the children of each type stay together.
Result<AtomRef> InsertionPoint(AtomTree tree, const Atom& parent, FourCc type, int32_t index) {
  if (index < 0) return Error::kBadParameter;
  // Index 0 means after the last of its type. With children A, A, B a new A gets index 3; none is
  // there to displace, so it goes to the end of the second A, before B.
  if (index == 0) index = tree.Count(parent.offset, type) + 1;
  if (const auto displaced = tree.Find(parent.offset, {.type = type, .index = index})) return displaced->atom.offset;
  // No child of this type exists yet, so it goes after all the others, or to the start of the body
  // if there are none.
  if (index == 1) {
    AtomRef end = parent.BodyOffset();
    for (const Atom& child : tree.ChildrenOf(parent)) end = child.End();
    return end;
  }
  if (const auto previous = tree.Find(parent.offset, {.type = type, .index = index - 1})) return previous->atom.End();
  // The index would leave a gap, such as 4 when there are two of the type.
  return Error::kBadAtomIndex;
}

}  // namespace

Error AtomEditor::Reset() {
  if (storage_.locked) return Error::kContainerLocked;
  if (storage_.bytes.size() < sizeof(ContainerHeader)) return Error::kInvalidAtom;
  storage_.bytes = TRY(storage_.resize(storage_.owner, kEmptyContainerBytes));
  WriteAtomHeader(storage_.bytes, NewRoot());
  return Error::kNone;
}

Result<AtomRef> AtomEditor::Insert(AtomRef parentPlace, FourCc type, AtomId id, int32_t index, AtomContents contents) {
  if (type == 0) return Error::kBadAtomType;
  if (storage_.locked) return Error::kContainerLocked;
  const Atom parent = TRY(Tree().At(parentPlace));
  // The searches below walk the children, so their layout is checked first.
  TRY(Tree().CheckChildren(parent));
  if (id != 0 && Tree().Find(parent.offset, {.type = type, .id = id})) return Error::kDuplicateAtomId;
  // The count has 16 bits and would wrap to 0.
  if (parent.childCount == UINT16_MAX) return Error::kOutOfMemory;
  if (id == 0) id = LowestFreeId(Tree(), parent, type);
  const AtomRef offset = TRY(InsertionPoint(Tree(), parent, type, index));

  Buffer<uint8_t> shelter;
  // Must precede Apply, which may move or overwrite the bytes that the contents refer to.
  TRY(Shelter(contents.body, shelter));
  const int64_t size = kAtomHeaderBytes + static_cast<int64_t>(contents.body.size());
  // An atom holds either data or children, so a leaf that gets its first child loses its data in
  // the same splice.
  const int32_t leafData = parent.childCount == 0 ? parent.BodySize() : 0;
  TRY(Apply(parent.offset, {.offset = offset, .removed = leafData, .added = size, .childCountChange = 1}));

  const Atom atom = {offset, static_cast<int32_t>(size), type, id, 0, contents.childCount, contents.searchLink};
  // The header and body go in after Apply, which has just opened the gap for them. The offset
  // stays valid, as the headers that Apply corrects all lie before it.
  WriteAtomHeader(storage_.bytes, atom);
  std::ranges::copy(contents.body, storage_.bytes.begin() + atom.BodyOffset());
  return offset;
}

Error AtomEditor::InsertChildrenOf(AtomRef parentPlace, AtomTree source) {
  const Atom root = TRY(source.At(kRootAtom));
  if (root.childCount == 0) return Error::kNone;
  TRY(source.CheckChildren(root));
  const Atom parent = TRY(Tree().At(parentPlace));
  // Without children to merge with, the whole body can be taken over in one step. Data of a leaf
  // is replaced by it.
  if (parent.childCount == 0) return SetContents(parentPlace, {source.Body(root), root.childCount, parent.searchLink});

  ByteView sourceBytes = source.Bytes();
  Buffer<uint8_t> shelter;
  TRY(Shelter(sourceBytes, shelter));
  // The source may be the container being edited, so the loop reads from the sheltered copy.
  // Offsets within it are the same, so root still fits.
  source = AtomTree(sourceBytes);
  for (const Atom& child : source.ChildrenOf(root)) {
    // Stops at the first failure, such as an ID already in use; children inserted before that
    // stay.
    TRY(Insert(parentPlace, child.type, child.id, 0, {source.Body(child), child.childCount}));
  }
  return Error::kNone;
}

Error AtomEditor::Remove(AtomRef place) {
  if (IsRoot(place)) return Error::kBadParameter;
  const Buffer<Atom> path = TRY(Tree().PathTo(place));
  // The path runs from the root to the atom, so the parent is the last but one. The root has none,
  // hence the test above.
  const Atom& parent = path[path.size() - 2];
  return Apply(parent.offset, {.offset = place, .removed = path.back().size, .childCountChange = -1});
}

Error AtomEditor::RemoveChildren(AtomRef parentPlace) {
  if (IsRoot(parentPlace)) return Reset();
  const Atom parent = TRY(Tree().At(parentPlace));
  // A leaf keeps its data, as it has no children to remove.
  return parent.childCount == 0 ? Error::kNone : SetContents(parentPlace, {.searchLink = parent.searchLink});
}

Error AtomEditor::SetData(AtomRef leaf, ByteView data) {
  const Atom atom = TRY(Tree().At(leaf));
  if (atom.childCount != 0) return Error::kAtomNotLeaf;
  return SetContents(leaf, {.body = data, .searchLink = atom.searchLink});
}

Error AtomEditor::CopyContents(AtomRef destination, AtomTree source, AtomRef sourceAtom) {
  const Atom from = TRY(source.At(sourceAtom));
  if (TRY(Tree().At(destination)).type != from.type) return Error::kAtomTypesDiffer;
  return SetContents(destination, ContentsOf(source, from));
}

Error AtomEditor::SwapContents(AtomRef a, AtomRef b) {
  if (IsRoot(a) || IsRoot(b)) return Error::kBadParameter;
  Atom smaller = TRY(Tree().PathTo(a)).back();
  Atom larger = TRY(Tree().PathTo(b)).back();
  if (smaller.type != larger.type) return Error::kAtomTypesDiffer;
  if (a == b) return Error::kNone;
  if (smaller.size > larger.size) std::swap(smaller, larger);

  AtomContents smallerContents = ContentsOf(Tree(), smaller);
  Buffer<uint8_t> shelter;
  // The first SetContents overwrites the smaller atom, so its contents are set aside here.
  TRY(Shelter(smallerContents.body, shelter));
  // Growing can fail, so it goes first. An atom inside the other is about to be overwritten anyway.
  if (!larger.Holds(smaller.offset)) {
    TRY(SetContents(smaller.offset, ContentsOf(Tree(), larger)));
    // Growing the smaller one pushes back what follows it: with sizes 20 at offset 100 and 50 at
    // 200, the larger moves to 230.
    if (larger.offset > smaller.offset) larger.offset += larger.size - smaller.size;
  }
  return SetContents(larger.offset, smallerContents);
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the container that it edits.
Error AtomEditor::SetId(AtomRef place, AtomId id) {
  if (IsRoot(place)) return Error::kInvalidAtom;
  const Buffer<Atom> path = TRY(Tree().PathTo(place));
  const Atom& parent = path[path.size() - 2];
  Atom atom = path.back();
  // The duplicate search walks the siblings, so they are checked first.
  TRY(Tree().CheckChildren(parent));
  if (Tree().Find(parent.offset, {.type = atom.type, .id = id})) return Error::kDuplicateAtomId;
  atom.id = id;
  WriteAtomHeader(storage_.bytes, atom);
  return Error::kNone;
}

// NOLINTNEXTLINE(readability-make-member-function-const): as SetId.
Error AtomEditor::SetSearchLink(AtomRef place, AtomRef link) {
  Atom atom = TRY(Tree().PathTo(place)).back();
  atom.searchLink = link;
  WriteAtomHeader(storage_.bytes, atom);
  return Error::kNone;
}

Error AtomEditor::SetContents(AtomRef place, AtomContents contents) {
  Atom atom = TRY(Tree().At(place));
  Buffer<uint8_t> shelter;
  TRY(Shelter(contents.body, shelter));
  const auto bodySize = static_cast<int32_t>(contents.body.size());
  // Replaces the whole body in one splice. If it is refused because the container is locked or
  // cannot grow, the atom is unchanged.
  TRY(Apply(place, {.offset = atom.BodyOffset(), .removed = atom.BodySize(), .added = bodySize}));

  // Apply has written this header with the new size but the old child count and link, so it is
  // written again in full.
  atom.size = kAtomHeaderBytes + bodySize;
  atom.childCount = contents.childCount;
  atom.searchLink = contents.searchLink;
  WriteAtomHeader(storage_.bytes, atom);
  std::ranges::copy(contents.body, storage_.bytes.begin() + atom.BodyOffset());
  return Error::kNone;
}

Error AtomEditor::Apply(AtomRef owner, const Splice& splice) {
  if (storage_.locked) return Error::kContainerLocked;
  // These are copies of the headers, read before the bytes move. The owner and its ancestors start
  // before the splice, so their offsets stay right afterwards.
  Buffer<Atom> path = TRY(Tree().PathTo(owner));
  const int64_t growth = splice.added - splice.removed;
  TRY(MoveTail(splice.offset + splice.removed, growth));

  // Just the owner gains or loses a child; the sizes change all the way up to the root.
  path.back().childCount += splice.childCountChange;
  for (Atom& atom : path) {
    atom.size += static_cast<int32_t>(growth);
    WriteAtomHeader(storage_.bytes, atom);
  }
  return Error::kNone;
}

Error AtomEditor::MoveTail(AtomRef from, int64_t distance) {
  ByteSpan& bytes = storage_.bytes;
  // Counted from the old size, so it has to be taken before a resize.
  const size_t tailBytes = bytes.size() - from;
  const int64_t newSize = static_cast<int64_t>(bytes.size()) + distance;
  if (newSize > INT32_MAX) return Error::kOutOfMemory;

  // Growing makes room before the tail moves, and shrinking cuts the end off after it has moved;
  // the other way round the move would run past the end or lose the tail. The data pointer is read
  // again after the resize, which may have changed it.
  if (distance > 0) bytes = TRY(storage_.resize(storage_.owner, static_cast<int32_t>(newSize)));
  std::memmove(bytes.data() + from + distance, bytes.data() + from, tailBytes);
  if (distance < 0) bytes = TRY(storage_.resize(storage_.owner, static_cast<int32_t>(newSize)));
  return Error::kNone;
}

Error AtomEditor::Shelter(ByteView& bytes, Buffer<uint8_t>& shelter) const {
  const ByteView container = storage_.bytes;
  // The view may belong to another object, and std::less orders such pointers where the plain
  // operator does not promise to.
  const std::less before;
  if (before(bytes.data(), container.data()) || !before(bytes.data(), container.data() + container.size())) {
    return Error::kNone;
  }
  // From here bytes refers to shelter, so the caller must keep shelter alive as long as it uses
  // bytes. A view from elsewhere is left as it is, without a copy.
  if (!shelter.Assign(bytes)) return Error::kOutOfMemory;
  bytes = shelter;
  return Error::kNone;
}

}  // namespace hvml::atom_containers
