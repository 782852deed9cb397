// Reading an atom container. Its bytes may come from a file, so each atom is checked as it is reached.
#pragma once

#include <iterator>
#include <optional>

#include "hvml/atom_containers.h"
#include "support/buffer.h"
#include "support/bytes.h"
#include "support/result.h"

namespace hvml::atom_containers {

#pragma pack(push, 2)

/// What comes before the root.
struct ContainerHeader {
  uint8_t reserved[8];
  int16_t userWord;   ///< Big-endian.
  int16_t lockCount;  ///< In host order.
};

#pragma pack(pop)

inline constexpr AtomRef kRootOffset = sizeof(ContainerHeader);
inline constexpr int32_t kAtomHeaderBytes = 20;
inline constexpr int32_t kEmptyContainerBytes = kRootOffset + kAtomHeaderBytes;

constexpr bool IsRoot(AtomRef atom) { return atom == kRootAtom || atom == kRootOffset; }

/// An atom's place and header.
struct Atom {
  AtomRef offset;
  int32_t size;  ///< With the header.
  FourCc type;
  AtomId id;
  uint16_t reserved;
  uint16_t childCount;
  AtomRef searchLink;

  AtomRef BodyOffset() const { return offset + kAtomHeaderBytes; }
  int32_t BodySize() const { return size - kAtomHeaderBytes; }
  AtomRef End() const { return offset + size; }
  bool Holds(AtomRef place) const { return place >= BodyOffset() && place < End(); }
};

constexpr Atom NewRoot(int32_t bodySize = 0, uint16_t childCount = 0) {
  return {
      .offset = kRootOffset, .size = kAtomHeaderBytes + bodySize, .type = "zorq"_cc, .id = 1, .childCount = childCount};
}

/// Stores an atom's header at its offset.
void WriteAtomHeader(ByteSpan container, const Atom& atom);

/// Looks for a child by its index among those of its type or, when the index is 0, by its ID.
struct ChildQuery {
  FourCc type;
  int32_t index = 0;
  AtomId id = 0;
};

struct FoundChild {
  Atom atom;
  int32_t index;
};

class AtomTree {
 public:
  class Children;

  explicit AtomTree(ByteView bytes) : bytes_(bytes) {}

  ByteView Bytes() const { return bytes_; }
  ByteView Body(const Atom& atom) const { return bytes_.subspan(atom.BodyOffset(), atom.BodySize()); }

  /// kInvalidAtom unless a whole atom lies there.
  Result<Atom> At(AtomRef place) const;
  /// The data of a leaf.
  Result<ByteView> Data(AtomRef leaf) const;

  /// In order, up to the first that is damaged.
  Children ChildrenOf(const Atom& parent) const;
  /// kInvalidAtom when one of the children is damaged.
  Error CheckChildren(const Atom& parent) const;
  /// The atom that follows `child` in its parent, or the first for 0; 0 at the end.
  Result<AtomRef> NextChild(AtomRef parent, AtomRef child) const;

  std::optional<FoundChild> Find(AtomRef parent, const ChildQuery& query) const;
  std::optional<FoundChild> FindFollowingLinks(AtomRef parent, const ChildQuery& query) const;
  /// The length of the first run of children of this type; for type 0, the number of all children.
  int32_t Count(AtomRef parent, FourCc type) const;
  /// The type that ends the first run of children of this type; for type 0, that of the first child.
  FourCc NextType(AtomRef parent, FourCc type) const;

  /// The atoms from the root down to this one; kInvalidAtom when no walk from the root arrives there.
  Result<Buffer<Atom>> PathTo(AtomRef place) const;

 private:
  /// The atom at `offset`, which must end by `limit`.
  Result<Atom> Read(AtomRef offset, AtomRef limit) const;

  ByteView bytes_;
};

/// A range that is its own iterator.
class AtomTree::Children {
 public:
  Children(AtomTree tree, const Atom& parent) : tree_(tree), limit_(parent.End()), unread_(parent.childCount) {
    Reach(parent.BodyOffset());
  }

  Children begin() const { return *this; }
  static std::default_sentinel_t end() { return {}; }

  explicit operator bool() const { return static_cast<bool>(child_); }
  bool operator==(std::default_sentinel_t) const { return !child_; }
  const Atom& operator*() const { return *child_; }
  const Atom* operator->() const { return &*child_; }
  void operator++() { Reach(child_->End()); }

 private:
  void Reach(AtomRef offset) { child_ = unread_-- > 0 ? tree_.Read(offset, limit_) : Error::kAtomNotFound; }

  AtomTree tree_;
  AtomRef limit_;
  int unread_;
  Result<Atom> child_ = Error::kAtomNotFound;
};

inline AtomTree::Children AtomTree::ChildrenOf(const Atom& parent) const { return {*this, parent}; }

}  // namespace hvml::atom_containers
