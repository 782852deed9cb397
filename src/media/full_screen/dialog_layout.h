// A stored dialog layout, 'DLOG', as the resource manager delivers it: in the host's byte order.
#pragma once

#include <optional>

#include "hvml/types.h"
#include "support/bytes.h"

namespace hvml::media {

struct StoredDialog {
  Rect bounds;
  int16_t procedure;
  bool visible;
  bool closeBox;
  int32_t reference;
  int16_t itemListId;
  PString title;
  std::optional<uint16_t> position;  ///< The word after the title, when the layout has one.
};

/// Nothing when the layout is too short for its fixed fields; a title is cut to the bytes that are there.
std::optional<StoredDialog> ReadStoredDialog(ByteView bytes);

/// The position word of a dialog that goes where alerts go.
inline constexpr uint16_t kAlertPosition = 0x300A;

/// Where a position word puts a window of these bounds on a screen whose free area is `screen`. Bits 11-12 name the
/// way (1 centred, 2 where alerts go, 3 staggered), and only with bit 13 set; any other word leaves the bounds.
Rect PositionDialog(const Rect& bounds, uint16_t position, const Rect& screen);

}  // namespace hvml::media
