// Atoms, of which movies are made: a 32-bit size that includes the header, a type, and the body.
#pragma once

#include <optional>

#include "support/byte_reader.h"
#include "support/byte_writer.h"
#include "support/scope.h"

namespace hvml {

inline constexpr size_t kAtomHeaderBytes = 8;

struct Atom {
  FourCc type;
  ByteView body;
};

/// The next child of a container. There is none at the end, nor when the child reaches past it: the children before it
/// stay read, as they do in a movie's containers. A child that is shorter than its own header fails the reader.
inline std::optional<Atom> NextAtom(ByteReader& children) {
  if (!children.Holds(kAtomHeaderBytes)) return std::nullopt;
  ByteReader atom = children;
  const uint32_t size = atom.U32();
  if (size < kAtomHeaderBytes) children.Fail();
  if (!children.Holds(size)) return std::nullopt;
  children.Skip(size);
  return Atom{atom.FourCc(), atom.Bytes(size - kAtomHeaderBytes)};
}

/// Where the children of a container end: at its end, or at the header of the first child that reaches past it, where
/// the reading of the container around it goes on.
inline size_t EndOfChildren(ByteView body) {
  ByteReader children(body);
  while (NextAtom(children)) {
  }
  // A child shorter than its header is for the reader of the children to refuse, and a few bytes too few for a header
  // are no child at all.
  return children.Ok() && children.Holds(kAtomHeaderBytes) ? children.Position() : body.size();
}

/// Makes all that is written until the end of the scope the body of an atom.
class [[nodiscard]] AtomScope : Pinned {
 public:
  AtomScope(ByteWriter& out, FourCc type) : out_(out), start_(out.Size()) {
    out.U32(0);
    out.FourCc(type);
  }
  ~AtomScope() { out_.Patch<uint32_t>(start_, static_cast<uint32_t>(out_.Size() - start_)); }

 private:
  ByteWriter& out_;
  size_t start_;
};

}  // namespace hvml
