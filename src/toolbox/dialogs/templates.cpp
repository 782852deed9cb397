#include "toolbox/dialogs/templates.h"

#include "support/byte_reader.h"

namespace hvml::dialogs {
namespace {

constexpr size_t kReferenceBytes = 4;

int16_t ReadShort(ByteReader& fields) { return fields.Little<int16_t>(); }
Rect ReadRect(ByteReader& fields) {
  return {ReadShort(fields), ReadShort(fields), ReadShort(fields), ReadShort(fields)};
}

Flag ReadPaddedFlag(ByteReader& fields) {
  const Flag flag = fields.U8();
  fields.Skip(1);
  return flag;
}

std::string ReadTitle(ByteReader& fields) {
  const size_t length = fields.U8();
  return std::string(AsText(fields.Bytes(std::min(length, fields.Remaining()))));
}

void SkipToEven(ByteReader& fields) { fields.Skip(fields.Position() % 2); }

}  // namespace

int16_t ItemTemplate::Number() const { return ByteReader(AsBytes(data)).Little<int16_t>(); }

std::optional<DialogTemplate> ReadDialogTemplate(ByteView bytes) {
  ByteReader fields(bytes);
  DialogTemplate dialog = {.bounds = ReadRect(fields),
                           .definition = ReadShort(fields),
                           .visible = ReadPaddedFlag(fields) != 0,
                           .closeBox = ReadPaddedFlag(fields) != 0,
                           .reference = fields.Little<int32_t>()};
  dialog.itemListId = ReadShort(fields);
  if (!fields.Ok()) return std::nullopt;

  dialog.title = ReadTitle(fields);
  SkipToEven(fields);
  dialog.placement = ReadShort(fields);
  return dialog;
}

std::optional<DialogTemplate> ReadAlertTemplate(ByteView bytes) {
  constexpr size_t kStageBytes = 2;
  ByteReader fields(bytes);
  DialogTemplate alert = {.bounds = ReadRect(fields), .itemListId = ReadShort(fields)};
  if (!fields.Ok()) return std::nullopt;

  fields.Skip(kStageBytes);
  alert.placement = ReadShort(fields);
  return alert;
}

std::optional<ControlTemplate> ReadControlTemplate(ByteView bytes) {
  ByteReader fields(bytes);
  ControlTemplate control = {.rect = ReadRect(fields),
                             .value = ReadShort(fields),
                             .visible = ReadPaddedFlag(fields),
                             .maximum = ReadShort(fields),
                             .minimum = ReadShort(fields),
                             .procId = ReadShort(fields)};
  if (!fields.Ok()) return std::nullopt;

  fields.Skip(kReferenceBytes);
  control.title = ReadTitle(fields);
  return control;
}

std::vector<ItemTemplate> ReadItemTemplates(ByteView bytes) {
  constexpr size_t kPlaceholderBytes = 4;
  constexpr uint8_t kDisabledBit = 0x80;
  ByteReader fields(bytes);
  std::vector<ItemTemplate> items;
  for (int remaining = ReadShort(fields) + 1; remaining > 0; --remaining) {
    fields.Skip(kPlaceholderBytes);
    const Rect rect = ReadRect(fields);
    const uint8_t type = fields.U8();
    const std::string_view data = fields.PString();
    if (!fields.Ok()) break;
    items.push_back({rect, static_cast<int16_t>(type & ~kDisabledBit), !(type & kDisabledBit), std::string(data)});
    SkipToEven(fields);
  }
  return items;
}

}  // namespace hvml::dialogs
