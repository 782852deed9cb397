// Atoms built by hand: `AtomOf("stco", {Words({0, 1, 4096})})`.
#pragma once

#include <vector>

#include "hvml/types.h"
#include "support/bytes.h"

namespace hvml {

using Bytes = std::vector<uint8_t>;

/// Big-endian 32-bit words.
inline Bytes Words(std::initializer_list<int64_t> words) {
  Bytes bytes;
  for (const int64_t word : words) {
    // Only the low 32 bits go out, highest byte first: 4096 gives 00 00 10 00, and -1 gives four
    // FF bytes.
    for (const int shift : {24, 16, 8, 0}) bytes.push_back(static_cast<uint8_t>(word >> shift));
  }
  return bytes;
}

// An empty piece adds nothing, so a caller can pass empty Bytes for an atom to leave out.
inline Bytes Joined(std::initializer_list<Bytes> pieces) {
  Bytes bytes;
  for (const Bytes& piece : pieces) bytes.insert(bytes.end(), piece.begin(), piece.end());
  return bytes;
}

inline Bytes AtomOf(std::string_view type, std::initializer_list<Bytes> body) {
  const Bytes joined = Joined(body);
  // The 8 covers the size word and a type of exactly four characters; a 12-byte body gives 20.
  return Joined({Words({static_cast<int64_t>(joined.size()) + 8}), Bytes(type.begin(), type.end()), joined});
}

}  // namespace hvml
