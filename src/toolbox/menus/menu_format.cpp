/*
 * Reads the packed bytes of a menu and prepares what is written into them. Reading starts with a
 * check of the header and title, then steps from item to item, each found from the size of the one
 * before. Other functions split an item string into new items, shift the enable bits when items
 * come or go, and convert texts between their stored and shown forms. Nothing here resizes a menu.
 */
#include "toolbox/menus/menu_format.h"

#include "support/text.h"

namespace hvml::menus {
namespace {

constexpr std::string_view kItemSeparators = ";\r";
constexpr std::string_view kMetaCharacters = "!(/<^";
/// In the order of their bits.
constexpr std::string_view kStyleLetters = "BIUOS";
constexpr std::string_view kThreePoints = "...";
constexpr char kEllipsis = '\xC9';
constexpr size_t kLongestText = 255;
constexpr size_t kNowhere = std::string_view::npos;

/// The length-prefixed string at `offset`, if it and `trailer` more bytes are there.
std::optional<std::string_view> StringAt(ByteView bytes, size_t offset, size_t trailer) {
  // The first test keeps the subtraction from wrapping. With 10 bytes, offset 4, a length byte of
  // 3 and a trailer of 4, 5 bytes are left where 7 are needed, so there is no string.
  if (offset >= bytes.size() || bytes.size() - offset - 1 < bytes[offset] + trailer) return std::nullopt;
  return AsText(bytes.subspan(offset + 1, bytes[offset]));
}

void ApplyMetaCharacter(char meta, char argument, NewMenuItem& item) {
  MenuItemAttributes& attributes = item.attributes;
  switch (meta) {
    case '(': item.enabled = false; break;
    case '/': attributes.key = argument; break;
    case '!': attributes.mark = argument; break;
    case '^':
      if (argument >= '0' && argument <= '9') attributes.icon = argument - '0';
      break;
    case '<':
      // Styles add up: 'U' is at place 2 and sets the value 4. A letter that is not in the list
      // changes nothing.
      if (const size_t bit = kStyleLetters.find(argument); bit != kNowhere) attributes.style |= 1 << bit;
      break;
  }
}

/// The item is the first `length` characters of `rest`. A meta character's argument is itself looked at next.
NewMenuItem ParseItem(std::string_view rest, size_t length) {
  NewMenuItem item = {.text = rest.substr(0, std::min(length, rest.find_first_of(kMetaCharacters)))};
  // The argument is taken from `rest`, not from the item alone, so a meta character at the item's
  // end takes the separator: "A/;B" gives the first item the key ';'.
  for (size_t i = item.text.size(); i < length; ++i)
    ApplyMetaCharacter(rest[i], i + 1 < rest.size() ? rest[i + 1] : '\0', item);
  return item;
}

// `item` must be below 32, as a longer shift is undefined; both callers return before that.
constexpr uint32_t BitsBelow(int item) { return (uint32_t{1} << item) - 1; }

size_t FindMnemonic(std::string_view text, char preferred, const CharacterSet& used) {
  if (preferred) {
    // The exact case wins even if the other case comes earlier in the text. A preferred character
    // is taken even when it is already used.
    for (const char wanted : {preferred, UpperCase(preferred), LowerCase(preferred)}) {
      if (const size_t place = text.find(wanted); place != kNowhere) return place;
    }
  }
  // Taken as unsigned, so that characters above 127 do not become negative indexes.
  const auto unused = std::ranges::find_if(text, [&](uint8_t c) { return !used[c]; });
  return unused == text.end() ? kNowhere : unused - text.begin();
}

}  // namespace

std::optional<MenuView> MenuView::Of(ByteSpan bytes) {
  const auto title = StringAt(bytes, sizeof(MenuRecord), 0);
  return title ? std::optional(MenuView(bytes, *title)) : std::nullopt;
}

std::optional<MenuItem> MenuView::ItemAt(size_t offset, int number) const {
  const auto text = StringAt(bytes_, offset, sizeof(MenuItemAttributes));
  // An empty text ends the menu, just as one that is cut short does.
  if (!text || text->empty()) return std::nullopt;
  return MenuItem{number, offset, *text, reinterpret_cast<MenuItemAttributes*>(&bytes_[offset + 1 + text->size()])};
}

std::optional<MenuItem> MenuView::Item(int number) const {
  auto item = First();
  while (item && item->number != number) item = After(*item);
  return item;
}

int MenuView::Count() const {
  int count = 0;
  for (auto item = First(); item; item = After(*item)) ++count;
  return count;
}

size_t MenuView::OffsetBehind(int count) const {
  // A count of 0 finds no item and gives the place of the first. So would a count beyond the last,
  // which is why `InsertMenuItem` limits it beforehand.
  const auto last = Item(count);
  return last ? last->offset + last->Size() : FirstOffset();
}

std::vector<NewMenuItem> ParseItemString(std::string_view items) {
  std::vector<NewMenuItem> parsed;
  if (items.empty()) return parsed;
  // Runs once more when the string ends in a separator, so "A;" gives "A" and an empty item.
  for (size_t start = 0; start <= items.size();) {
    const std::string_view rest = items.substr(start);
    const std::string_view own = rest.substr(0, rest.find_first_of(kItemSeparators));
    parsed.push_back(ParseItem(rest, own.size()));

    // Only the first character of the whole string can give a dash its meaning.
    const bool isLine = items[0] == '(' ? own.find('-') != kNowhere : items[0] == '-' && start == 0;
    if (isLine) parsed.back().text = "-";
    start += own.size() + 1;
  }
  return parsed;
}

uint32_t EnableFlagsAfterInsertion(uint32_t flags, int item, bool enabled) {
  if (item >= kEnableBits) return flags;
  // Bits from `item` up move one place: 1011 with a disabled item 2 becomes 10011. The bit of item
  // 31 drops out, as that item is now number 32.
  return (flags & BitsBelow(item)) | uint32_t{enabled} << item | (flags & ~BitsBelow(item)) << 1;
}

uint32_t EnableFlagsAfterRemoval(uint32_t flags, int item) {
  if (item >= kEnableBits) return flags;
  // The bits above move down, and the top one is set, because the item that becomes number 31 had
  // no bit of its own.
  return (flags & BitsBelow(item)) | (flags >> 1 & ~BitsBelow(item)) | uint32_t{1} << (kEnableBits - 1);
}

std::string StoredItemText(std::string_view text) {
  std::string stored(text.empty() ? " " : text.substr(0, kLongestText));
  stored.insert(stored.begin(), static_cast<char>(stored.size()));
  return stored;
}

std::string WithEllipsisPacked(std::string_view text) {
  // A text of nothing but three points is left as it is.
  if (text.size() <= kThreePoints.size() || !text.ends_with(kThreePoints)) return std::string(text);
  return std::string(text.substr(0, text.size() - kThreePoints.size())) + kEllipsis;
}

std::string WithEllipsisExpanded(std::string_view text) {
  if (!text.ends_with(kEllipsis)) return std::string(text);
  return std::string(text.substr(0, text.size() - 1)).append(kThreePoints);
}

std::string ConvertMenuTextForHost(std::string_view text, char preferred, CharacterSet& used) {
  std::string marked(text);
  if (const size_t place = FindMnemonic(text, preferred, used); place != kNowhere) {
    const bool isPreferred = UpperCase(text[place]) == UpperCase(preferred);
    used.set(static_cast<uint8_t>(isPreferred ? preferred : text[place]));
    // "Open" becomes "&Open", or "O&pen" when 'O' is used. The cut to 255 characters comes after
    // this, so the mark counts towards the length.
    marked.insert(place, 1, '&');
  }
  return marked.substr(0, kLongestText);
}

}  // namespace hvml::menus
