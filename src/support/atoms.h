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

/// The next child of a container. There is none at the end; a child that is shorter than its own header, or that
/// reaches past the container, fails the reader, since what it holds would otherwise be lost without a word.
inline std::optional<Atom> NextAtom(ByteReader& children) {
  if (!children.Holds(kAtomHeaderBytes)) return std::nullopt;
  ByteReader atom = children;
  const uint32_t size = atom.U32();
  if (size < kAtomHeaderBytes) children.Fail();
  if (!children.Holds(size)) {
    children.Fail();
    return std::nullopt;
  }
  children.Skip(size);
  return Atom{atom.FourCc(), atom.Bytes(size - kAtomHeaderBytes)};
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
