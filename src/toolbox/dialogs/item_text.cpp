#include "core/handles.h"
#include "core/low_memory/low_memory.h"
#include "core/text/strings.h"
#include "support/byte_reader.h"
#include "toolbox/dialogs/items.h"

namespace hvml::dialogs {
namespace {

/// An item's text is copied as far as its length byte says before a literal is fixed, so a literal's terminator is
/// looked for no further than the mark's own length.
std::string_view ItemTextOf(const PString& text) { return core::TextOfStringOrLiteral(text, core::kLiteralMark); }

ComponentInstance ComponentOf(Handle item) { return ReadControlComponent(item.As<ControlDescription>()); }

void SetItemText(Handle item, std::string_view text) {
  const PString copy = PString::From(text);
  if (item) control_component::SetText(ComponentOf(item), &copy);
}

void StoreOneParamText(Handle parameter, const PString* text) {
  if (BytesOf(parameter).empty()) return;
  parameter.Data<PString>()->length = 0;
  const PString copy = PString::From(text ? ItemTextOf(*text) : "");
  SetHandleBytes(&copy, parameter, copy.length + 1);
}

}  // namespace

void StoreParamTexts(const PString* text0, const PString* text1, const PString* text2, const PString* text3) {
  const PString* const texts[] = {text0, text1, text2, text3};
  for (size_t i = 0; i < std::size(texts); ++i) StoreOneParamText(gLowMemory.paramText[i], texts[i]);
}

std::string ExpandParamPlaceholders(std::string text) {
  std::string placeholder = "^0";
  for (const Handle parameter : gLowMemory.paramText) {
    if (const size_t at = text.find(placeholder); at != std::string::npos) {
      text.replace(at, placeholder.size(), ByteReader(BytesOf(parameter)).PString());
    }
    ++placeholder.back();
  }
  return text;
}

void SelectEditItemRange(ToolboxWindow dialog, int16_t item, int16_t start, int16_t end) {
  const DialogItemEntry* entry = EntryOf(dialog, item);
  if (entry && entry->type == kEditTextDialogItem)
    control_component::SelectRange(ComponentOf(entry->control), start, end);
}

void ReadDialogItemText(Handle item, PString* text) {
  if (!text) return;
  text->length = 0;
  if (item) control_component::GetText(ComponentOf(item), text);
}

void ChangeDialogItemText(Handle item, const PString* text) {
  if (text) SetItemText(item, ItemTextOf(*text));
}

void ChangeDialogItemTextC(Handle item, const char* text) {
  if (text) SetItemText(item, text);
}

}  // namespace hvml::dialogs
