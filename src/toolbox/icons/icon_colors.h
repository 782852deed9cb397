// How a label, selection and dimming change an icon's colours.
#pragma once

#include <optional>

#include "hvml/pixel_maps.h"
#include "support/bytes.h"

namespace hvml::icons {

struct Recoloring {
  std::optional<RgbColor> label;
  bool selected;
  bool dimmed;
  /// In a small table, the one entry that takes the label's colour. Without it every entry is blended with the label.
  std::optional<size_t> labelEntry;
  /// The indices, ascending, of the only entries that a label or selection may change.
  std::optional<ByteView> changeable;
};

void Recolor(std::span<ColorTableEntry> entries, const Recoloring& recoloring);

RgbColor DarkenedForSelection(RgbColor color);
size_t DarkestEntry(std::span<const ColorTableEntry> entries);
/// From white down towards black.
void FillWithGrayRamp(std::span<ColorTableEntry> entries);

}  // namespace hvml::icons
