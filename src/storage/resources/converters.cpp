#include "storage/resources/converters.h"

#include "support/stored_records.h"

namespace hvml::resources {
namespace {

constexpr size_t kCursorImageAndMaskBytes = 64;
constexpr size_t kColorCursorHandleBytes = 20;
constexpr size_t kAddressBytes = 4;
/// Two one-byte truth values, or one and its padding.
constexpr size_t kFlagPairBytes = 2;

void Nothing(FieldSwapper&) {}

// Cursors, colours and icons

void Cursor(FieldSwapper& fields) {
  fields.Skip(kCursorImageAndMaskBytes);
  fields.Shorts(2);  // The hot spot.
}

void ColorCursor(FieldSwapper& fields) {
  fields.Skip(kColorCursorHandleBytes);
  Cursor(fields);
}

struct BitMapShape {
  uint16_t rowBytes;
  int height;
};

BitMapShape BitMap(FieldSwapper& fields) {
  fields.Skip(kAddressBytes);
  const uint16_t rowBytes = fields.Count();
  const Rect bounds = {fields.Short(), fields.Short(), fields.Short(), fields.Short()};
  return {rowBytes, bounds.Height()};
}

BitMapShape PixelMap(FieldSwapper& fields) {
  const BitMapShape shape = BitMap(fields);
  fields.Shorts(2);  // Version and packing.
  fields.Longs(3);   // Packed size and resolutions.
  fields.Shorts(4);  // Pixel type and size, component count and size.
  fields.Long();     // The pixel format.
  fields.Skip(2 * kAddressBytes);
  return shape;
}

void ColorIcon(FieldSwapper& fields) {
  const BitMapShape pixels = PixelMap(fields);
  const BitMapShape mask = BitMap(fields);
  const BitMapShape bits = BitMap(fields);
  if (pixels.height < 0) return;
  fields.Skip(kAddressBytes + (uint64_t{mask.rowBytes} + bits.rowBytes) * pixels.height);
  SwapColorTable(fields);
}

// Windows, dialogs and menus

void WindowFields(FieldSwapper& fields) {
  fields.Rect();
  fields.Short();  // The kind of window.
  fields.Skip(2 * kFlagPairBytes);
  fields.Long();  // The owner's word.
}

void TitleAndPosition(FieldSwapper& fields) {
  fields.PString();
  fields.SkipToEven();
  fields.Short();
}

void Window(FieldSwapper& fields) {
  WindowFields(fields);
  TitleAndPosition(fields);
}

void Dialog(FieldSwapper& fields) {
  WindowFields(fields);
  fields.Short();  // The item list's id.
  TitleAndPosition(fields);
}

void Alert(FieldSwapper& fields) {
  constexpr size_t kStageBytes = 2;
  fields.Rect();
  fields.Short();  // The item list's id.
  fields.Skip(kStageBytes);
  fields.Short();  // The position.
}

void Control(FieldSwapper& fields) {
  fields.Rect();
  fields.Short();  // The value.
  fields.Skip(kFlagPairBytes);
  fields.Shorts(3);  // Maximum, minimum and kind.
  fields.Long();     // The owner's word.
}

void DialogItem(FieldSwapper& fields) {
  enum : uint8_t { kControl = 7, kStaticText = 8, kEditText = 16, kIcon = 32, kPicture = 64, kKindMask = 0x7F };
  fields.Skip(kAddressBytes);
  fields.Rect();
  const uint8_t kind = fields.Byte() & kKindMask;
  FieldSwapper data = fields.Part(fields.Byte());
  fields.SkipToEven();

  if (kind == kControl || kind == kIcon || kind == kPicture) data.Short();  // A resource id.
  if (kind == kStaticText || kind == kEditText) data.Text(data.Remaining());
}

void DialogItemList(FieldSwapper& fields) {
  for (int count = fields.Short() + 1; count > 0 && !fields.AtEnd(); --count) DialogItem(fields);
}

void Menu(FieldSwapper& fields) {
  fields.Shorts(5);  // Id, width, height, kind and padding.
  fields.Long();     // Which items are enabled.
}

void MenuBar(FieldSwapper& fields) { fields.Shorts(fields.Count()); }

// Text

void Text(FieldSwapper& fields) { fields.Text(fields.Remaining()); }
void String(FieldSwapper& fields) { fields.PString(); }

void StringList(FieldSwapper& fields) {
  for (int count = fields.Count(); count > 0 && !fields.AtEnd(); --count) fields.PString();
}

void StyleRuns(FieldSwapper& fields) {
  constexpr size_t kFaceBytes = 2;
  for (int count = fields.Count(); count > 0 && !fields.AtEnd(); --count) {
    fields.Long();     // Where the run starts.
    fields.Shorts(3);  // Height, ascent and font.
    fields.Skip(kFaceBytes);
    fields.Shorts(4);  // Size and colour.
  }
}

/// A 32-bit word and a 16-bit one; mostly a resource's type and id.
void LongAndShort(FieldSwapper& fields) {
  fields.Long();
  fields.Short();
}

void PreviewNote(FieldSwapper& fields) {
  LongAndShort(fields);  // Date and version.
  LongAndShort(fields);  // The preview.
}

// Components

/// Type, subtype, maker, flags and their mask.
void ComponentKey(FieldSwapper& fields) { fields.Longs(5); }

void ComponentBasics(FieldSwapper& fields) {
  constexpr int kReferences = 4;  // Code, name, description and icon.
  ComponentKey(fields);
  for (int i = 0; i < kReferences; ++i) LongAndShort(fields);
}

void ComponentRegistration(FieldSwapper& fields) {
  ComponentBasics(fields);
  fields.Longs(2);  // Version and registration flags.
  fields.Short();   // The icon family.
  for (uint32_t platforms = fields.Long(); platforms > 0 && !fields.AtEnd(); --platforms) {
    fields.Long();         // The component's flags.
    LongAndShort(fields);  // Its code.
    fields.Short();        // The platform.
  }
}

void ComponentAlias(FieldSwapper& fields) {
  ComponentBasics(fields);
  ComponentKey(fields);
}

void CodecInfo(FieldSwapper& fields) {
  constexpr size_t kNameBytes = 32;
  constexpr size_t kBytePair = 2;
  fields.Skip(kNameBytes);
  fields.Shorts(2);        // Version and revision.
  fields.Longs(4);         // Maker and three sets of flags.
  fields.Skip(kBytePair);  // Accuracies.
  fields.Shorts(2);        // Speeds.
  fields.Skip(kBytePair);  // Compression level and padding.
  fields.Shorts(4);        // Smallest size and latencies.
  fields.Long();           // The codec's own word.
}

template <void (*kRecord)(FieldSwapper&)>
void Convert(ByteSpan data, FieldSwapper::Direction direction) {
  FieldSwapper fields(data, direction);
  kRecord(fields);
}

// The types that need nothing are listed so that no host registers a converter for them.
constexpr BuiltInConverter kTable[] = {
    {"CURS"_cc, Convert<Cursor>},
    {"snd "_cc, ConvertSound},
    {"DLOG"_cc, Convert<Dialog>},
    {"DITL"_cc, Convert<DialogItemList>},
    {"ALRT"_cc, Convert<Alert>},
    {"CNTL"_cc, Convert<Control>},
    {"MENU"_cc, Convert<Menu>},
    {"clut"_cc, Convert<SwapColorTable>},
    {"thng"_cc, Convert<ComponentRegistration>},
    {"thga"_cc, Convert<ComponentAlias>},
    {"cdci"_cc, Convert<CodecInfo>},
    {"MBAR"_cc, Convert<MenuBar>},
    {"WIND"_cc, Convert<Window>},
    {"BNDL"_cc, Convert<Nothing>},
    {"FREF"_cc, Convert<Nothing>},
    {"ICN#"_cc, Convert<Nothing>},
    {"icl4"_cc, Convert<Nothing>},
    {"icl8"_cc, Convert<Nothing>},
    {"ics4"_cc, Convert<Nothing>},
    {"ics8"_cc, Convert<Nothing>},
    {"ICON"_cc, Convert<Nothing>},
    {"STR#"_cc, Convert<StringList>},
    {"pnot"_cc, Convert<PreviewNote>},
    {"styl"_cc, Convert<StyleRuns>},
    {"cicn"_cc, Convert<ColorIcon>},
    {"crsr"_cc, Convert<ColorCursor>},
    {"STR "_cc, Convert<String>},
    {"TEXT"_cc, Convert<Text>},
    {"vers"_cc, Convert<LongAndShort>},
};

}  // namespace

constexpr std::span<const BuiltInConverter> kBuiltInFlipperTable = kTable;

const BuiltInConverter* FindBuiltInConverter(FourCc type) {
  const BuiltInConverter* found = std::ranges::find(kTable, type, &BuiltInConverter::type);
  return found == std::end(kTable) ? nullptr : found;
}

}  // namespace hvml::resources
