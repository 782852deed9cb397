// Atom containers: a tree of tagged records in one handle, big-endian, so that it can be stored as it stands.
//
// An atom is a parent or a leaf; only a leaf has data. Atoms are named by their offset, so any change to a container
// may invalidate the names of the atoms behind the change. A null container, a damaged one, or an offset that is no
// atom gives kInvalidAtom; searches and counts find nothing instead. Changing data or children in a locked container
// gives kContainerLocked. A call that fails leaves the container consistent.
#pragma once

#include "hvml/call.h"

namespace hvml {

using AtomContainer = Handle;
/// The offset of an atom in its container. As an answer, 0 means that there is none.
using AtomRef = int32_t;
/// Tells an atom from its siblings of the same type.
using AtomId = int32_t;

inline constexpr AtomRef kRootAtom = 0;

/// A new container with only its root, which the caller disposes. kBadParameter without `container`.
inline constexpr Call<2, 524, Error(AtomContainer* container)> AtomContainerCreate;
/// This and the two lock calls answer kInvalidAtomContainer for a null container.
inline constexpr Call<2, 525, Error(AtomContainer container)> AtomContainerDispose;
/// Keeps the data where it is, for GetAtomDataPointer. Locks are counted.
inline constexpr Call<2, 533, Error(AtomContainer container)> LockAtomContainer;
/// Undoes one LockAtomContainer; the data may move again once the count is back to 0.
inline constexpr Call<2, 535, Error(AtomContainer container)> UnlockAtomContainer;

/// A word in the container's header that is the host's to use.
inline constexpr Call<2, 489, int16_t(AtomContainer container)> GetAtomContainerUserWord;
/// Sets the header's host word. kInvalidAtom for a null or damaged container.
inline constexpr Call<2, 510, Error(AtomContainer container, int16_t value)> SetAtomContainerUserWord;

// Finding. An index counts the children of one type, from 1. The outputs may be null.

/// When the parent has no such child, goes on to the atom that its search link names.
inline constexpr Call<2, 528, AtomRef(AtomContainer container, AtomRef parent, FourCc type, int32_t index, AtomId* id)>
    FindChildAtomByIndex;
/// The child of that type and ID, following search links as FindChildAtomByIndex does; 0 when there is none. `index`,
/// which may be null, receives its index among its type.
inline constexpr Call<2, 541, AtomRef(AtomContainer container, AtomRef parent, FourCc type, AtomId id, int16_t* index)>
    FindChildAtomByID;
/// The same two, without following search links.
inline constexpr Call<2, 509, AtomRef(AtomContainer container, AtomRef parent, FourCc type, int32_t index, AtomId* id)>
    FindChildAtomByIndexLocal;
/// The same, among the parent's own children only.
inline constexpr Call<2, 490, AtomRef(AtomContainer container, AtomRef parent, FourCc type, AtomId id, int16_t* index)>
    FindChildAtomByIDLocal;
/// Names the atom that searches of this one's children go on to when they find nothing. 0 ends the chain.
inline constexpr Call<2, 508, Error(AtomContainer container, AtomRef atom, AtomRef linked)> SetAtomSearchLink;

/// Type 0 counts all children.
inline constexpr Call<2, 527, int32_t(AtomContainer container, AtomRef parent, FourCc type)> CountChildAtoms;
/// The type that follows `type` among the children: the first for 0, and 0 after the last.
inline constexpr Call<2, 526, FourCc(AtomContainer container, AtomRef parent, FourCc type)> NextChildAtomType;
/// The child that follows `child`, of any type: the first for 0, and 0 after the last. `next` must be given.
inline constexpr Call<2, 512, Error(AtomContainer container, AtomRef parent, AtomRef child, AtomRef* next)>
    NextChildAtom;

/// Both outputs may be null.
inline constexpr Call<2, 562, Error(AtomContainer container, AtomRef atom, FourCc* type, AtomId* id)> GetAtomTypeAndID;

/// As the atom of GetAtomSize: the root and the container's header.
inline constexpr AtomRef kWholeAtomContainer = -1;
/// Counts the atom's 20-byte header too.
inline constexpr Call<2, 584, int32_t(AtomContainer container, AtomRef atom)> GetAtomSize;

// The data of a leaf. A parent gives kAtomNotLeaf.

/// The address holds until the container is next changed. Either output may be null.
inline constexpr Call<2, 534, Error(AtomContainer container, AtomRef atom, int32_t* size, uint8_t** data)>
    GetAtomDataPointer;
/// Resizes `destination` to the leaf's data and copies it in. kContainerLocked when `destination` is locked.
inline constexpr Call<2, 530, Error(AtomContainer container, AtomRef atom, Handle destination)> CopyAtomDataToHandle;
/// kBadParameter unless the data fills the buffer exactly or, if that is allowed, is smaller. `actualSize` may be null.
inline constexpr Call<2, 531,
                      Error(AtomContainer container, AtomRef atom, bool allowSmaller, int32_t bufferSize, void* buffer,
                            int32_t* actualSize)>
    CopyAtomDataToBuffer;
/// Replaces a leaf's data, which may change its size; the search link stays.
inline constexpr Call<2, 529, Error(AtomContainer container, AtomRef atom, int32_t size, const void* data)> SetAtomData;

// Changing the tree.

/// Adds a leaf, which takes the place of any data that the parent had. ID 0 takes the lowest free ID, and index 0 the
/// place behind the other children of its type. `inserted` may be null.
inline constexpr Call<2, 536,
                      Error(AtomContainer container, AtomRef parent, FourCc type, AtomId id, int32_t index,
                            int32_t dataSize, const void* data, AtomRef* inserted)>
    InsertChildAtom;
/// Adds copies of the children of the source's root, with all that they hold.
inline constexpr Call<2, 537, Error(AtomContainer container, AtomRef parent, AtomContainer source)> InsertChildAtoms;
/// Removes the atom and all it holds. The root gives kBadParameter.
inline constexpr Call<2, 538, Error(AtomContainer container, AtomRef atom)> RemoveAtom;
/// Removes every child; for the root, empties the container.
inline constexpr Call<2, 539, Error(AtomContainer container, AtomRef parent)> RemoveChildAtoms;
/// kDuplicateAtomId when a child of the same parent and type, even the atom itself, has that ID.
inline constexpr Call<2, 561, Error(AtomContainer container, AtomRef atom, AtomId id)> SetAtomID;

/// A new container whose root has a copy of the atom as its only child; for the root, a copy of the container.
inline constexpr Call<2, 532, Error(AtomContainer container, AtomRef atom, AtomContainer* copy)> CopyAtomToNewContainer;
/// Gives an atom the data or children, and the search link, of another of the same type. It keeps its ID.
inline constexpr Call<
    2, 540, Error(AtomContainer destination, AtomRef destinationAtom, AtomContainer source, AtomRef sourceAtom)>
    CopyAtomContents;
/// Exchanges the contents of two atoms of one type, neither of which holds the other.
inline constexpr Call<2, 511, Error(AtomContainer container, AtomRef a, AtomRef b)> SwapAtomContents;

}  // namespace hvml
