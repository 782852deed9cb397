/*
 * Supplies the texts of a host's edit menu and enables its items to suit the edits that are
 * possible now. SetUpEditMenu and GetMenuString both store the modifiers, fetch the controller's
 * info flags, and then pick texts from the string list. While editing is on, a possible undo is
 * named after the last edit, and paste and clear after the modifiers. The edits themselves use the
 * same naming functions, so the menu and the deed agree.
 */
#include "components/controller/edit_menu.h"

#include <string>

#include "hvml/menus.h"
#include "hvml/strings.h"

namespace hvml::controller {
namespace {

constexpr std::pair<EditMenuItem, uint32_t> kItems[] = {
    {kUndoItem, kControllerCanUndo},   {kCutItem, kControllerCanCut},     {kCopyItem, kControllerCanCopy},
    {kPasteItem, kControllerCanPaste}, {kClearItem, kControllerCanClear},
};

PString TextOf(const Controller& c, MenuText text) {
  constexpr int16_t kMenuStringsId = -19181;
  PString string = {};
  if (text != MenuText::kNone)
    ComponentPublicIndexedString(c.self, &string, kMenuStringsId, static_cast<int16_t>(text));
  return string;
}

/// "Undo Cut", or in the order that the language asks for.
PString UndoText(const Controller& c) {
  const PString verb = TextOf(c, c.undo.undone ? MenuText::kRedo : MenuText::kUndo);
  const PString edit = TextOf(c, c.undo.edit);
  const PString placement = TextOf(c, MenuText::kNamePlacement);
  int32_t order = 0;
  PStringToNumber(&placement, &order);
  // Only the sign of the number counts: below zero the edit's name comes first, otherwise the verb
  // does. Nothing is put between the two, so any space must come from the strings.
  const auto [first, second] = order < 0 ? std::pair(edit.View(), verb.View()) : std::pair(verb.View(), edit.View());
  return PString::From(std::string(first).append(second));
}

PString TextOfItem(const Controller& c, uint32_t info, int16_t item) {
  if (info & kControllerIsEditing) {
    if (item == kUndoItem && (info & kControllerCanUndo)) return UndoText(c);
    if (item == kPasteItem && (info & kControllerCanPaste)) return TextOf(c, NameOfPaste(c.eventModifiers));
    if (item == kClearItem) return TextOf(c, NameOfClear(c.eventModifiers));
  }
  // An undo or paste that is not possible falls through to here and gets its plain name.
  return TextOf(c, static_cast<MenuText>(item));
}

/// The edit that the user picks from the menu takes the variant that the menu has shown.
uint32_t PrepareMenu(Controller& c, uint32_t modifiers) {
  c.eventModifiers = modifiers;
  uint32_t info = 0;
  movie_controller::GetControllerInfo(c.target, &info);
  return info;
}

}  // namespace

MenuText NameOfPaste(uint32_t modifiers) {
  if (modifiers & kOptionModifier) return modifiers & kShiftModifier ? MenuText::kAddScaled : MenuText::kAdd;
  return modifiers & kShiftModifier ? MenuText::kReplace : MenuText::kPaste;
}

MenuText NameOfClear(uint32_t modifiers) { return modifiers & kOptionModifier ? MenuText::kTrim : MenuText::kClear; }

Error SetUpEditMenu(Controller& c, uint32_t modifiers, MenuHandle menu) {
  const uint32_t info = PrepareMenu(c, modifiers);
  for (const auto& [item, possible] : kItems) {
    const PString text = TextOfItem(c, info, item);
    // An empty text leaves the entry's old wording but disables it, even where the edit is
    // possible.
    if (text.length != 0) StoreMenuEntryText(menu, item, &text);
    if (text.length != 0 && (info & possible)) {
      EnableMenuEntry(menu, item);
    } else {
      DisableMenuEntry(menu, item);
    }
  }
  return Error::kNone;
}

Error GetMenuString(Controller& c, uint32_t modifiers, int16_t item, PString* text) {
  const uint32_t info = PrepareMenu(c, modifiers);
  if (text) text->Assign(TextOfItem(c, info, item).View());
  const bool isEditItem = std::ranges::any_of(kItems, [&](const auto& known) { return known.first == item; });
  // The text is filled in even when the answer is an error, which takes an unlisted item while
  // editing is on.
  return isEditItem || !(info & kControllerIsEditing) ? Error::kNone : Error::kBadParameter;
}

}  // namespace hvml::controller
