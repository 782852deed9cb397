/*
 * Finds atoms in a container by walking their headers, with no state but a view of the bytes.
 * Every header passes through Read, which holds its size to a limit. At and the child iterator
 * build on Read, and the searches, the counts and the descent of PathTo build on those two. Places
 * are byte offsets, so an edit of the container can make an earlier answer stale.
 */
#include "media/atom_containers/atom_tree.h"

#include "support/byte_reader.h"
#include "support/byte_writer.h"

namespace hvml::atom_containers {
namespace {

/// Moves on to the first child of the type.
void SkipToType(AtomTree::Children& children, FourCc type) {
  while (children && children->type != type) ++children;
}

/// Moves past the children of the type that come next, and counts them.
int32_t SkipRun(AtomTree::Children& children, FourCc type) {
  int32_t count = 0;
  for (; children && children->type == type; ++children) ++count;
  return count;
}

}  // namespace

// Stores the 20 header bytes in the order in which Read takes them, so the two must change
// together. The body is left alone.
void WriteAtomHeader(ByteSpan container, const Atom& atom) {
  ByteWriter header(container.subspan(atom.offset, kAtomHeaderBytes));
  header.I32(atom.size);
  header.FourCc(atom.type);
  header.I32(atom.id);
  header.U16(atom.reserved);
  header.U16(atom.childCount);
  header.I32(atom.searchLink);
}

Result<Atom> AtomTree::Read(AtomRef offset, AtomRef limit) const {
  if (offset < kRootOffset || offset > limit) return Error::kInvalidAtom;
  ByteReader header(bytes_.subspan(offset, limit - offset));
  const Atom atom = {offset, header.I32(), header.FourCc(), header.I32(), header.U16(), header.U16(), header.I32()};
  // With fewer than 20 bytes left no size can pass both tests, so a header cut short is refused
  // whatever was read.
  if (atom.size < kAtomHeaderBytes || atom.size > limit - offset) return Error::kInvalidAtom;
  return atom;
}

Result<Atom> AtomTree::At(AtomRef place) const {
  // The limit is the container's end, not the parent's, so data that happens to look like a header
  // passes too. PathTo is the stricter test.
  return Read(IsRoot(place) ? kRootOffset : place, static_cast<AtomRef>(bytes_.size()));
}

Result<ByteView> AtomTree::Data(AtomRef leaf) const {
  const Atom atom = TRY(At(leaf));
  if (atom.childCount != 0) return Error::kAtomNotLeaf;
  return Body(atom);
}

Error AtomTree::CheckChildren(const Atom& parent) const {
  // The walk stops at the first child that does not fit, which leaves the count short of the
  // stored one.
  return Count(parent.offset, 0) == parent.childCount ? Error::kNone : Error::kInvalidAtom;
}

Result<AtomRef> AtomTree::NextChild(AtomRef parentPlace, AtomRef child) const {
  const Atom parent = TRY(At(parentPlace));
  AtomRef next = parent.BodyOffset();
  if (child == 0) {
    if (parent.childCount == 0) return 0;
  } else {
    if (!parent.Holds(child)) return Error::kInvalidAtom;
    next = TRY(Read(child, parent.End())).End();
    // Too little is left for another header, so the children end here, whatever the stored child
    // count says.
    if (parent.End() - next < kAtomHeaderBytes) return 0;
  }
  return TRY(Read(next, parent.End())).offset;
}

std::optional<FoundChild> AtomTree::Find(AtomRef parentPlace, const ChildQuery& query) const {
  const Result<Atom> parent = At(parentPlace);
  if (!parent) return std::nullopt;
  Children children = ChildrenOf(*parent);
  SkipToType(children, query.type);
  for (int32_t position = 1, ofType = 0; children; ++children, ++position) {
    if (children->type != query.type) continue;
    // A non-zero index counts matching children only: index 2 among the types A, B, A is the third
    // child.
    if (query.index != 0 ? ++ofType == query.index : children->id == query.id) return FoundChild{*children, position};
  }
  return std::nullopt;
}

std::optional<FoundChild> AtomTree::FindFollowingLinks(AtomRef parent, const ChildQuery& query) const {
  // A cycle of links comes back to the landmark, which moves up after 1, 2, 4... steps.
  AtomRef landmark = parent;
  for (uint32_t steps = 1;; ++steps) {
    // The index starts over in each linked parent.
    if (const auto found = Find(parent, query)) return found;
    const Result<Atom> atom = At(parent);
    if (!atom || atom->searchLink == 0 || atom->searchLink == landmark) return std::nullopt;
    parent = atom->searchLink;
    if (std::has_single_bit(steps)) landmark = parent;
  }
}

int32_t AtomTree::Count(AtomRef parentPlace, FourCc type) const {
  const Result<Atom> parent = At(parentPlace);
  if (!parent) return 0;
  Children children = ChildrenOf(*parent);
  if (type != 0) {
    SkipToType(children, type);
    // Among A, A, B, A this counts 2 for A, since the last one lies outside the first run.
    return SkipRun(children, type);
  }
  int32_t count = 0;
  for (; children; ++children) ++count;
  return count;
}

FourCc AtomTree::NextType(AtomRef parentPlace, FourCc type) const {
  const Result<Atom> parent = At(parentPlace);
  if (!parent) return 0;
  Children children = ChildrenOf(*parent);
  if (type != 0) {
    SkipToType(children, type);
    SkipRun(children, type);
  }
  return children ? children->type : 0;
}

Result<Buffer<Atom>> AtomTree::PathTo(AtomRef place) const {
  Buffer<Atom> path;
  Atom atom = TRY(At(kRootAtom));
  while (path.Push(atom)) {
    if (IsRoot(place) || atom.offset == place) return path;
    Children children = ChildrenOf(atom);
    while (children && children->End() <= place) ++children;
    // A place inside a header or a leaf's data is not the start of an atom, and the descent ends
    // here.
    if (!children || children->offset > place) return Error::kInvalidAtom;
    atom = *children;
  }
  return Error::kOutOfMemory;
}

}  // namespace hvml::atom_containers
