// The bytes of a menu, and the texts that go into it and come out of it.
#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <vector>

#include "hvml/menus.h"
#include "support/bytes.h"

namespace hvml::menus {

/// A menu's enable flags have a bit for the whole menu and one for each of its first 31 items. The items after those
/// have no bit of their own, and go with the whole menu.
inline constexpr int kEnableBits = 32;
constexpr bool IsEnabledIn(uint32_t enableFlags, int item) {
  constexpr int kWholeMenu = 0;
  return enableFlags >> (item < kEnableBits ? item : kWholeMenu) & 1;
}

struct MenuItem {
  int number;
  size_t offset;  ///< Of its length byte.
  std::string_view text;
  MenuItemAttributes* attributes;

  size_t Size() const { return 1 + text.size() + sizeof *attributes; }
  bool IsSeparator() const { return text.starts_with('-'); }
};

/// Looks into a menu's bytes, and never beyond them: an item that is cut short ends the menu.
class MenuView {
 public:
  /// Nothing, when the bytes are too few for a header and a title.
  static std::optional<MenuView> Of(ByteSpan bytes);

  MenuRecord& Header() const { return *reinterpret_cast<MenuRecord*>(bytes_.data()); }
  std::string_view Title() const { return title_; }
  /// Item 0 is the whole menu.
  bool IsEnabled(int item) const { return IsEnabledIn(Header().enableFlags, item); }

  /// `for (auto item = menu.First(); item; item = menu.After(*item))`
  std::optional<MenuItem> First() const { return ItemAt(FirstOffset(), 1); }
  std::optional<MenuItem> After(const MenuItem& item) const {
    return ItemAt(item.offset + item.Size(), item.number + 1);
  }
  std::optional<MenuItem> Item(int number) const;
  int Count() const;
  /// Where an item goes that is to follow `count` others.
  size_t OffsetBehind(int count) const;

 private:
  MenuView(ByteSpan bytes, std::string_view title) : bytes_(bytes), title_(title) {}
  size_t FirstOffset() const { return sizeof(MenuRecord) + 1 + title_.size(); }
  std::optional<MenuItem> ItemAt(size_t offset, int number) const;

  ByteSpan bytes_;
  std::string_view title_;
};

struct NewMenuItem {
  std::string_view text;
  MenuItemAttributes attributes = {};
  bool enabled = true;
};

/// The items of a string with meta characters, whose texts point into it.
std::vector<NewMenuItem> ParseItemString(std::string_view items);

// The enable bits move with their items.
uint32_t EnableFlagsAfterInsertion(uint32_t flags, int item, bool enabled);
uint32_t EnableFlagsAfterRemoval(uint32_t flags, int item);

/// A text with its length byte. An empty one, which would end the menu, becomes a space.
std::string StoredItemText(std::string_view text);
/// Three final points are stored as one character.
std::string WithEllipsisPacked(std::string_view text);
std::string WithEllipsisExpanded(std::string_view text);

using CharacterSet = std::bitset<256>;

/// Marks the mnemonic: `preferred` (0 for none) in either case, or else the first character not yet `used`.
std::string ConvertMenuTextForHost(std::string_view text, char preferred, CharacterSet& used);

}  // namespace hvml::menus
