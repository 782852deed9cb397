// Changing an atom container. Whatever can fail comes before the first byte is touched, so the tree stays consistent.
#pragma once

#include "media/atom_containers/atom_tree.h"

namespace hvml::atom_containers {

/// Where a container's bytes live.
struct AtomStorage {
  ByteSpan bytes;
  bool locked;
  /// Keeps the contents and answers where they are now. Shrinking never fails.
  Result<ByteSpan> (*resize)(void* owner, int32_t size);
  void* owner;
};

/// All of an atom but its type and ID: data, or children.
struct AtomContents {
  ByteView body;
  uint16_t childCount = 0;
  AtomRef searchLink = 0;
};

/// Bytes that are passed in may lie in the container itself.
class AtomEditor {
 public:
  explicit AtomEditor(const AtomStorage& storage) : storage_(storage) {}

  AtomTree Tree() const { return AtomTree(storage_.bytes); }

  /// Leaves only an empty root behind the container's header.
  Error Reset();

  /// ID 0 takes the lowest free ID; index 0 is the place behind the other children of the type.
  Result<AtomRef> Insert(AtomRef parent, FourCc type, AtomId id, int32_t index, AtomContents contents);
  /// Stops at the first child that cannot be inserted.
  Error InsertChildrenOf(AtomRef parent, AtomTree source);
  Error Remove(AtomRef place);
  Error RemoveChildren(AtomRef parent);

  Error SetData(AtomRef leaf, ByteView data);
  Error CopyContents(AtomRef destination, AtomTree source, AtomRef sourceAtom);
  Error SwapContents(AtomRef a, AtomRef b);

  Error SetId(AtomRef place, AtomId id);
  Error SetSearchLink(AtomRef place, AtomRef link);

 private:
  /// A run of bytes in one atom's body that gives way to one of another length.
  struct Splice {
    AtomRef offset;
    int32_t removed;
    int64_t added;
    int childCountChange;
  };

  Error SetContents(AtomRef place, AtomContents contents);
  /// Makes the gap, for the caller to fill, and corrects the sizes of `owner` and the atoms above it.
  Error Apply(AtomRef owner, const Splice& splice);
  Error MoveTail(AtomRef from, int64_t distance);
  /// If `bytes` lie in the container, which is about to change, points them to a copy in `shelter`.
  Error Shelter(ByteView& bytes, Buffer<uint8_t>& shelter) const;

  AtomStorage storage_;
};

}  // namespace hvml::atom_containers
