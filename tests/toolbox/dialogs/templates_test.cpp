/*
 * Assembles resource bytes field by field and checks what the template readers make of them when
 * they are whole and when they are cut at or just before a field boundary. A missing fixed field
 * makes the whole template missing, while a cut title or placement only shortens or defaults that
 * part.
 */
#include "toolbox/dialogs/templates.h"

#include <string>

#include "harness/test.h"

namespace hvml::dialogs {
namespace {

/// Fields in the host's order, as the resource manager hands dialog resources over.
struct Fields {
  // Keeps the low 8 bits, which lets U16 pass its value shifted but not masked.
  Fields& U8(int value) {
    bytes.push_back(static_cast<uint8_t>(value));
    return *this;
  }
  // The low byte goes first: 130 becomes 0x82, 0x00.
  Fields& U16(int value) { return U8(value).U8(value >> 8); }
  Fields& Text(std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  Fields& Zeros(size_t count) {
    bytes.resize(bytes.size() + count);
    return *this;
  }
  // Writes a head of 4 + 8 + 1 + 1 = 14 bytes and then the data. No filler is added, so a caller
  // has to put one after data of odd length if another item follows.
  Fields& Item(int type, std::string_view data) {
    return Zeros(4).U16(10).U16(20).U16(30).U16(40).U8(type).U8(data.size()).Text(data);
  }
  // The view borrows the bytes, so it must not outlive this object or a later append.
  ByteView First(size_t count) const { return ByteView(bytes).first(count); }

  std::vector<uint8_t> bytes;
};

// The fixed fields take 20 bytes, so the title's length is at offset 20 and its text starts at 21.
// Filler and placement are left to the caller.
Fields DialogWithTitle(std::string_view title) {
  return Fields()
      .U16(1)
      .U16(2)
      .U16(3)
      .U16(4)
      .U16(5)
      .U8(1)
      .U8(0)
      .U8(1)
      .U8(0)
      .Zeros(4)
      .U16(128)
      .U8(title.size())
      .Text(title);
}

TEST_CASE("an item list gives the items that lie wholly inside it") {
  // The items take 14 + 3 + 1 = 18, 14 + 2 = 16 and 14 + 3 = 17 bytes, which with the count word
  // makes 53. The count word of 2 means three items.
  const Fields list = Fields().U16(2).Item(4, "abc").U8(0).Item(8, "de").Item(16, "fgh");
  const struct {
    size_t size;
    std::vector<std::string> data;
  } kCases[] = {
      {list.bytes.size(), {"abc", "de", "fgh"}},  // Three items, the last without its filler.
      {list.bytes.size() - 1, {"abc", "de"}},     // The last one's data is cut.
      {2 + 18 + 16 + 13, {"abc", "de"}},          // The last one's head is cut.
      {2, {}},
      {1, {}},
  };
  for (const auto& test : kCases) {
    CAPTURE(test.size);
    std::vector<std::string> data;
    for (const ItemTemplate& item : ReadItemTemplates(list.First(test.size))) data.emplace_back(item.data);
    CHECK(data == test.data);
  }

  const std::vector<ItemTemplate> items = ReadItemTemplates(Fields().U16(0).Item(0x80 | 32, "\x07\x01").bytes);
  REQUIRE(items.size() == 1);
  CHECK(items[0].rect == Rect{10, 20, 30, 40});
  // The 0x80 bit marks a disabled item: it shows up in enabled and is not part of the type.
  CHECK(items[0].type == 32);
  CHECK_FALSE(items[0].enabled);
  CHECK(items[0].Number() == 0x0107);
  // One byte is too short for a number, which gives 0.
  CHECK(ItemTemplate{.data = "\x07"}.Number() == 0);
}

TEST_CASE("a dialog's placement follows its title at an even offset, if it is there") {
  for (const std::string_view title : {"", "A", "AB"}) {
    CAPTURE(title);
    // A title of even length ends at an odd offset and needs a filler: "AB" ends at 23, so the
    // placement is at 24. "A" ends at 22 and needs none.
    const Fields dialog = DialogWithTitle(title).Zeros(title.size() % 2 ? 0 : 1).U16(kAlertOnFrontWindow);
    const std::optional<DialogTemplate> read = ReadDialogTemplate(dialog.bytes);
    REQUIRE(read);
    CHECK(read->title == title);
    CHECK(read->placement == kAlertOnFrontWindow);
    CHECK(read->bounds == Rect{1, 2, 3, 4});
    CHECK(read->itemListId == 128);
    // With half of the placement word gone, the dialog is still read and gets the default
    // placement.
    CHECK(ReadDialogTemplate(dialog.First(dialog.bytes.size() - 1))->placement == kPlaceAsStored);
  }

  const Fields longTitle = DialogWithTitle("Options");
  // The length byte says 7, but 23 - 21 = 2 characters are there. At 20 bytes even the length byte
  // is gone and the title is empty; at 19 the item list's number is cut, so there is no template.
  CHECK(ReadDialogTemplate(longTitle.First(23))->title == "Op");
  CHECK(ReadDialogTemplate(longTitle.First(20))->title.empty());
  CHECK_FALSE(ReadDialogTemplate(longTitle.First(19)));
}

TEST_CASE("an alert or a control that is too short for its fixed fields is missing") {
  const Fields alert = Fields().U16(1).U16(2).U16(3).U16(4).U16(130).U16(0).U16(kAlertOnMainScreen);
  // The rectangle and the item list's number need 10 bytes. The placement lies at offsets 12 and
  // 13, so 13 bytes hold just half of it.
  CHECK_FALSE(ReadAlertTemplate(alert.First(9)));
  CHECK(ReadAlertTemplate(alert.First(10))->itemListId == 130);
  CHECK(ReadAlertTemplate(alert.First(13))->placement == kPlaceAsStored);
  CHECK(ReadAlertTemplate(alert.bytes)->placement == kAlertOnMainScreen);

  const Fields control =
      Fields().U16(1).U16(2).U16(3).U16(4).U16(5).U8(1).U8(0).U16(9).U16(6).U16(16).Zeros(4).U8(5).Text("Title");
  // The fixed fields take 18 bytes. After 4 more the title's length is at offset 22, so 25 bytes
  // leave room for 2 of its 5 characters.
  CHECK_FALSE(ReadControlTemplate(control.First(17)));
  const std::optional<ControlTemplate> read = ReadControlTemplate(control.First(25));
  REQUIRE(read);
  CHECK(read->title == "Ti");
  // The maximum, 9, is stored before the minimum, 6; unequal values show a mix-up of the two.
  CHECK((read->value == 5 && read->maximum == 9 && read->minimum == 6 && read->procId == 16));
  CHECK(ReadControlTemplate(control.bytes)->title == "Title");
}

}  // namespace
}  // namespace hvml::dialogs
