/*
 * Builds stored dialog layouts byte by byte and checks how they are read back, whole or cut short,
 * then how a position word moves a dialog's rectangle on a screen.
 */
#include "media/full_screen/dialog_layout.h"

#include <cstring>

#include "harness/test.h"

namespace hvml::media {
namespace {

/// A 'DLOG' in the host's byte order, as the resource manager hands it over.
std::vector<uint8_t> Layout(std::string_view title, std::optional<uint16_t> position) {
  std::vector<uint8_t> bytes;
  // Writes as many bytes as the value's type has, so the callers' int16_t and int32_t are part of
  // the layout.
  const auto put = [&](auto value) {
    uint8_t raw[sizeof value];
    std::memcpy(raw, &value, sizeof value);
    bytes.insert(bytes.end(), raw, raw + sizeof value);
  };
  for (const int16_t edge : {10, 20, 110, 220}) put(edge);
  put(int16_t{5});
  bytes.insert(bytes.end(), {1, 0, 0, 0});
  put(int32_t{-7});
  put(int16_t{-300});
  bytes.push_back(static_cast<uint8_t>(title.size()));
  bytes.insert(bytes.end(), title.begin(), title.end());
  // The title starts 21 bytes in, so "Odd" ends on an even offset and "Even" needs a byte of
  // padding before the position word.
  if (bytes.size() % 2) bytes.push_back(0);
  if (position) put(*position);
  return bytes;
}

TEST_CASE("a stored layout gives its fields, and its position word only when there is one") {
  for (const std::string_view title : {"Odd", "Even"}) {
    const std::optional<StoredDialog> dialog = ReadStoredDialog(Layout(title, 0x280A));
    REQUIRE(dialog);
    CHECK(dialog->bounds == Rect{10, 20, 110, 220});
    CHECK(dialog->procedure == 5);
    CHECK((dialog->visible && !dialog->closeBox));
    CHECK(dialog->reference == -7);
    CHECK(dialog->itemListId == -300);
    CHECK(dialog->title.View() == title);
    CHECK(dialog->position == 0x280A);
  }
  CHECK_FALSE(ReadStoredDialog(Layout("Plain", std::nullopt))->position);
  CHECK_FALSE(ReadStoredDialog(ByteView(Layout("", std::nullopt)).first(17)));
  const std::vector<uint8_t> cut = Layout("A long title", std::nullopt);
  // 21 bytes come before the title, so 27 hold 6 of its 12 letters.
  CHECK(ReadStoredDialog(ByteView(cut).first(27))->title.View() == "A long");
}

TEST_CASE("a position word places the dialog on the screen") {
  const Rect bounds = {10, 20, 110, 220};
  // Edges run top, left, bottom, right. Centring gives left (800 - 200) / 2 = 300 and top 20 +
  // (600 - 100) / 2 = 270; a third of the way down is 20 + 500 / 3 = 186.
  const Rect screen = {20, 0, 620, 800};
  const struct {
    uint16_t position;
    Rect placed;
  } cases[] = {
      {0x280A, {270, 300, 370, 500}},  // centred
      {0x300A, {186, 300, 286, 500}},  // a third of the way down
      {0x380A, {30, 10, 130, 210}},    // staggered
      {0x080A, bounds},                // no position bit
      {0x200A, bounds},                // no way
      {0, bounds},
  };
  for (const auto& [position, placed] : cases) {
    CAPTURE(position);
    CHECK(PositionDialog(bounds, position, screen) == placed);
  }
}

}  // namespace
}  // namespace hvml::media
