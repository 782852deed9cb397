/*
 * Decodes a stored dialog layout and works out where its position word puts the window.
 * ReadStoredDialog only reads the word and PositionDialog applies it, so a caller may still keep
 * the stored bounds.
 */
#include "media/full_screen/dialog_layout.h"

#include "support/byte_reader.h"
#include "support/geometry.h"

namespace hvml::media {
namespace {

constexpr uint16_t kPositioned = 1 << 13;
constexpr int kWayShift = 11;
constexpr uint16_t kWayMask = 3;
enum PositionWay : uint16_t { kAsStored = 0, kCentred = 1, kAlertPlace = 2, kStaggered = 3 };

/// Alerts stand a third of the way down the room that the screen leaves them.
constexpr int kAlertShare = 3;
constexpr int kStaggerStep = 10;

constexpr Rect MovedTo(const Rect& rect, int left, int top) { return Offset(rect, left - rect.left, top - rect.top); }

int16_t HostShort(ByteReader& fields) { return fields.Little<int16_t>(); }
bool PaddedFlag(ByteReader& fields) {
  const bool flag = fields.U8() != 0;
  fields.Skip(1);
  return flag;
}

}  // namespace

std::optional<StoredDialog> ReadStoredDialog(ByteView bytes) {
  ByteReader fields(bytes);
  // Braced initialisers are evaluated from left to right, so these reads must stay in stored
  // order; together they take 20 bytes.
  StoredDialog dialog = {.bounds = {HostShort(fields), HostShort(fields), HostShort(fields), HostShort(fields)},
                         .procedure = HostShort(fields),
                         .visible = PaddedFlag(fields),
                         .closeBox = PaddedFlag(fields),
                         .reference = fields.Little<int32_t>(),
                         .itemListId = HostShort(fields)};
  if (!fields.Ok()) return std::nullopt;

  const size_t storedLength = fields.U8();
  dialog.title.Assign(AsText(fields.Bytes(std::min(storedLength, fields.Remaining()))));
  // The position word starts at an even offset: a title of 4 characters ends at offset 25, so one
  // byte is skipped.
  fields.Skip(fields.Position() % 2);
  const auto position = fields.Little<uint16_t>();
  if (fields.Ok()) dialog.position = position;
  return dialog;
}

Rect PositionDialog(const Rect& bounds, uint16_t position, const Rect& screen) {
  // For 0x300A bit 13 is set and the shift gives 6, whose low two bits are 2, kAlertPlace.
  const auto way = static_cast<PositionWay>(position >> kWayShift & kWayMask);
  if (!(position & kPositioned) || way == kAsStored) return bounds;

  const int left = screen.left + (screen.Width() - bounds.Width()) / 2;
  switch (way) {
    // On a screen with top 20 and height 460, a dialog 160 high gets top 170 here and 120 at the
    // alert place.
    case kCentred: return MovedTo(bounds, left, screen.top + (screen.Height() - bounds.Height()) / 2);
    case kAlertPlace: return MovedTo(bounds, left, screen.top + (screen.Height() - bounds.Height()) / kAlertShare);
    default: return MovedTo(bounds, screen.left + kStaggerStep, screen.top + kStaggerStep);
  }
}

}  // namespace hvml::media
