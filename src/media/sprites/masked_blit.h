#pragma once

#include "core/handles.h"
#include "hvml/offscreen.h"
#include "hvml/sequences.h"
#include "media/sprites/cell_grid.h"
#include "support/result.h"

namespace hvml::sprites {

using OwnedSequence = Owned<SequenceId, CloseSequence>;

/// A sequence that draws only the invalid cells of a grid: the pixels of a world, or one colour.
class MaskedBlit {
 public:
  /// The grid must outlive this.
  Error Open(OffscreenWorld source, ColorDrawingPort* destination, const TransformMatrix3x3* matrix,
             const CellGrid& grid);

  SequenceId Sequence() const { return sequence_.Get(); }

  Error Copy(uint16_t callerFlags = 0, uint16_t* outFlags = nullptr) const;
  Error Fill(const RgbColor& color) const;

 private:
  Error Draw(const void* data, int32_t size, uint16_t callerFlags, uint16_t* outFlags) const;

  OffscreenWorld source_ = nullptr;
  OwnedHandle maskLayout_;
  OwnedSequence sequence_;
  SequenceDataSource* mask_ = nullptr;
};

}  // namespace hvml::sprites
