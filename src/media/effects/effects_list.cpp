/*
 * Finds the effects among the registered decompressors and gathers their names and types in an
 * atom container. ListEffectComponents opens the components in turn, lets ListEffect decide from
 * the parameter description whether one belongs, and closes it before going on; the finished list
 * becomes the caller's. AskEffectComponent starts from the other end: it takes the effect type out
 * of a set of parameters and puts a question to a component of that type.
 */
#include "hvml/components.h"
#include "media/effects/effects.h"
#include "support/byte_order.h"
#include "support/byte_reader.h"

namespace hvml::media {
namespace {

// An effect whose description lacks the number of sources is refused even when any number will do.
// The wildcard needs both bounds: -1 and 2 is an ordinary range that admits 0, 1 and 2, while 1
// and -1 admits nothing.
bool TakesSources(std::optional<uint32_t> sources, int32_t minimum, int32_t maximum) {
  if (!sources) return false;
  if (minimum == kAnySourceCount && maximum == kAnySourceCount) return true;
  const int32_t count = static_cast<int32_t>(*sources);
  return minimum <= count && count <= maximum;
}

/// Adds the effect as the list's next, when it takes a number of sources that the list wants.
Error ListEffect(ComponentInstance effect, Component component, AtomContainer list, AtomId& next, int32_t minimum,
                 int32_t maximum) {
  OwnedContainer description;
  // A component that cannot describe its parameters is passed over; an error answered here would
  // end the whole listing.
  if (Failed(GetParameterDescription(effect, description.Out()))) return Error::kNone;
  const bool listed = TakesSources(ReadAtomWord(description.Get(), kRootAtom, kEffectSourcesAtom, 1), minimum, maximum);

  ComponentKey key = {};
  const OwnedHandle name(AllocateHandle(0));
  if (!name) return Error::kOutOfMemory;
  TRY(DescribeComponent(component, &key, name.Get(), nullptr, nullptr));
  if (!listed) return Error::kNone;

  const HandleLock lock(name.Get());
  const ByteView nameBytes = BytesOf(name.Get());
  // The name and the type of one effect share an id, and `next` rises only when both are in, so
  // ids run from 1 without gaps.
  TRY(InsertChildAtom(list, kRootAtom, kEffectNameAtom, next, 0, nameBytes.size(), nameBytes.data(), nullptr));
  uint8_t type[sizeof key.subtype];
  StoreBig<FourCc>(type, key.subtype);
  TRY(InsertChildAtom(list, kRootAtom, kEffectTypeAtom, next, 0, sizeof type, type, nullptr));
  ++next;
  return Error::kNone;
}

}  // namespace

std::optional<uint32_t> ReadAtomWord(AtomContainer container, AtomRef parent, FourCc type, int32_t index) {
  const AtomRef atom = FindChildAtomByIndex.KeepingError(container, parent, type, index, nullptr);
  uint8_t word[sizeof(uint32_t)];
  if (atom == 0 || Failed(CopyAtomDataToBuffer.KeepingError(container, atom, false, sizeof word, word, nullptr))) {
    return std::nullopt;
  }
  return ByteReader(word).U32();
}

Error ListEffectComponents(AtomContainer* out, int32_t minimum, int32_t maximum) {
  if (!out) return Error::kBadParameter;
  *out = nullptr;
  OwnedContainer list;
  TRY(AtomContainerCreate(list.Out()));

  const ComponentKey effects = {.type = kDecompressorType};
  AtomId next = 1;
  for (Component component = NextMatchingComponent(Component::kNone, &effects); component != Component::kNone;
       component = NextMatchingComponent(component, &effects)) {
    // Most decompressors are no effects, and some that are registered have no code here: those are passed over.
    ComponentInstance effect = ComponentInstance::kNone;
    if (Failed(OpenInstanceOfComponent(component, &effect))) continue;
    const Error error = ListEffect(effect, component, list.Get(), next, minimum, maximum);
    CloseInstance(effect);
    // Checked only after the instance is closed, since TRY returns at once. The caller then finds
    // a null list.
    TRY(error);
  }
  *out = list.Take();
  return Error::kNone;
}

Error AskEffectComponent(AtomContainer parameters, Word* value) {
  if (value) *value = 0;
  const std::optional<uint32_t> type = ReadAtomWord(parameters, kRootAtom, kEffectWhatAtom, 1);
  // Parameters that name no effect are no failure: the value stays 0.
  if (!type) return Error::kNone;
  ComponentInstance effect = ComponentInstance::kNone;
  TRY(OpenFirstWorkingComponentOfType(kDecompressorType, *type, &effect));
  const Error error = AskEffect(effect, parameters, value);
  CloseInstance(effect);
  return error;
}

}  // namespace hvml::media
