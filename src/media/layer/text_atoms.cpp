/*
 * Stores strings as text atoms under a parent atom, one for each index. A caller's index counts
 * from 0 and an atom's ID from 1, so index 0 is ID 1. Setting a string reads the old one, deletes
 * its atom and inserts the new one, and puts the old one back if that fails.
 */
#include "media/layer/text_atoms.h"

#include "media/errors.h"

namespace hvml::media {
namespace {

constexpr FourCc kTextAtomType = "text"_cc;

AtomRef FindText(AtomContainer container, AtomRef parent, AtomId id) {
  return hvml::FindChildAtomByID.KeepingError(container, parent, kTextAtomType, id, nullptr);
}

Error InsertText(AtomContainer container, AtomRef parent, int16_t index, const PString& text) {
  return hvml::InsertChildAtom.KeepingError(container, parent, kTextAtomType, index + 1, 0, text.length, text.text,
                                            nullptr);
}

}  // namespace

Error SetTextAtom(AtomContainer container, AtomRef parent, int16_t index, const PString* text) {
  if (!text) return Error::kBadParameter;
  PString oldText;
  int16_t oldIndex = 0;
  // GetTextAtom may answer with the text of another index. Without the comparison, a failed
  // insertion would put that foreign text back under this index.
  const bool existed = !Failed(GetTextAtom(container, parent, index, &oldIndex, &oldText)) && oldIndex == index;

  DeleteTextAtom(container, parent, index);
  const Error outcome = InsertText(container, parent, index, *text);
  if (Failed(outcome) && existed) InsertText(container, parent, index, oldText);
  return outcome;
}

Error DeleteTextAtom(AtomContainer container, AtomRef parent, int16_t index) {
  const AtomRef atom = FindText(container, parent, index + 1);
  // A missing atom counts as deleted, so SetTextAtom need not look first.
  return atom ? hvml::RemoveAtom.KeepingError(container, atom) : Error::kNone;
}

Error GetTextAtom(AtomContainer container, AtomRef parent, int16_t index, int16_t* foundIndex, PString* text) {
  AtomId id = index + 1;
  AtomRef atom = FindText(container, parent, id);
  if (!atom) atom = FindText(container, parent, id = 1);
  // The last resort after the wanted ID and ID 1 is the first text atom, whatever its ID, which
  // this call stores in `id`.
  if (!atom) atom = hvml::FindChildAtomByIndex.KeepingError(container, parent, kTextAtomType, 1, &id);
  if (!atom) return Error::kFailed;

  Deliver(foundIndex, static_cast<int16_t>(static_cast<uint32_t>(id) - 1));
  if (!text) return Error::kNone;
  int32_t size = 0;
  const Error copied =
      hvml::CopyAtomDataToBuffer.KeepingError(container, atom, true, sizeof text->text, text->text, &size);
  // A text that cannot be copied or is larger than the buffer becomes an empty string, yet the
  // call succeeds.
  text->length = Failed(copied) || std::cmp_greater(size, sizeof text->text) ? 0 : size;
  return Error::kNone;
}

}  // namespace hvml::media
