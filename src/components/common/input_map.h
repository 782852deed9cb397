// What a track's input map says of its inputs.
#pragma once

#include <optional>

#include "hvml/atom_containers.h"
#include "hvml/track_inputs.h"
#include "support/buffer.h"
#include "support/result.h"

namespace hvml::inputs {

/// The atom that describes an input; 0 when there is none, or no map.
AtomRef FindInput(AtomContainer map, int32_t input);

/// The word in a leaf of an input's atom; kAtomNotFound without that leaf.
Result<uint32_t> ReadInputWord(AtomContainer map, AtomRef input, FourCc leaf);

/// The same for a leaf that may be missing.
Result<uint32_t> ReadInputWordOr(AtomContainer map, AtomRef input, FourCc leaf, uint32_t fallback);

/// A track's input map, which stays the media's, and the types that have been looked up in it.
class InputTypes {
 public:
  AtomContainer Map() const { return map_; }

  void SetMap(AtomContainer map) {
    map_ = map;
    known_.Clear();
  }

  /// kUnknown for an input that the map does not describe.
  Result<InputType> Of(int32_t input);

 private:
  struct Known {
    int32_t input;
    InputType type;
  };

  AtomContainer map_ = nullptr;
  Buffer<Known> known_;
};

}  // namespace hvml::inputs
