// Moving through the atoms of a read stream. All that this asks of the stream's source is its refill routine.
#pragma once

#include <span>

#include "hvml/atom_streams.h"
#include "support/atoms.h"
#include "support/result.h"

namespace hvml::media {

/// The refill routine of a stream that holds all there is.
Error RefuseRefill(AtomReadStream* stream, int32_t count);

// Bytes that these answer lie in the stream's buffer, and hold until the stream is next used. A buffer is never
// purgeable.

/// The bytes at the position, which stays.
Result<ByteView> PeekBytes(AtomReadStream* stream, int64_t count);
/// The body of the atom at the position, which stays.
Result<ByteView> PeekAtomBody(AtomReadStream* stream);
/// The same, stepping over the atom.
Result<ByteView> TakeAtomBody(AtomReadStream* stream);
/// The same for a container whose children are read from its body: they end at a child that reaches past it, and the
/// position is left at that child's header, for the enclosing visit to go on from.
Result<ByteView> TakeContainerBody(AtomReadStream* stream);

FourCc PeekAtomType(AtomReadStream* stream);
int64_t StreamOffsetOf(const AtomReadStream& stream);
Error EnterAtom(AtomReadStream* stream, int32_t* end);
Error SkipAtom(AtomReadStream* stream);

Error DispatchChildAtoms(AtomReadStream* stream, int32_t count, AtomDispatchEntry* entries);

/// A kind of child atom, and the routine that reads it into its parent.
template <typename Parent>
struct ChildAtom {
  FourCc type;
  uint16_t flags;  ///< AtomDispatchFlags.
  Error (*read)(AtomReadStream* stream, Parent& parent);
};

inline constexpr uint16_t kAtomAnyNumber = 0;
inline constexpr uint16_t kAtomExactlyOnce = kAtomAtMostOnce | kAtomRequired;

/// DispatchChildAtoms for a constant table.
template <typename Parent, size_t kCount>
Error ReadChildAtoms(AtomReadStream* stream, const ChildAtom<Parent> (&children)[kCount], Parent& parent) {
  struct Binding {
    const ChildAtom<Parent>* child;
    Parent* parent;

    static Error Read(AtomReadStream* stream, void* refCon) {
      const Binding& binding = *static_cast<Binding*>(refCon);
      return binding.child->read(stream, *binding.parent);
    }
  };
  Binding bindings[kCount];
  AtomDispatchEntry entries[kCount];
  for (size_t i = 0; i < kCount; ++i) {
    bindings[i] = {&children[i], &parent};
    entries[i] = {children[i].type, children[i].flags, Binding::Read, &bindings[i]};
  }
  return DispatchChildAtoms(stream, kCount, entries);
}

}  // namespace hvml::media
