// The road of every component call.
#include "storage/components/code.h"
#include "storage/components/registry.h"

namespace hvml::registry {
namespace {

/// What one call of an instance needs, taken together under the guard.
struct Road {
  ComponentEntryRoutine* entry = nullptr;
  void* storage = nullptr;
  HMODULE library = nullptr;  ///< Counted by BeginCallInto.
};

int32_t CallTemporaryInstance(Component component, const ComponentCallBlock* block) {
  const ComponentInstance instance = OpenInstanceOrZero(component);
  if (instance == ComponentId::kNone) return Widen(Error::kBadInstance);
  const int32_t answer = CallComponent(instance, block);
  CloseInstance(instance);
  return answer;
}

}  // namespace

int32_t CallComponent(ComponentId target, const ComponentCallBlock* block) {
  // Routing is lenient: it looks at neither the top bit of the index nor the top byte of the generation.
  const IdParts id = IdParts::Of(target);
  const size_t index = id.index & kMaxIndex;
  Road road;
  {
    Guard guard(gRegistryGuard);
    if (index >= gRegistry.slots.size()) return Widen(Error::kBadInstance);
    const InstanceSlot& slot = gRegistry.slots[index];
    if (static_cast<uint8_t>(id.generation) == slot.id.generation) {
      if (!slot.record || !slot.record->entry) return Widen(Error::kBadInstance);
      road = {slot.record->entry, slot.storage, BeginCallInto(*slot.record)};
    }
  }
  if (!road.entry) return CallTemporaryInstance(target, block);
  const int32_t answer = road.entry(block, road.storage);
  if (road.library) EndCallInto(road.library);
  return answer;
}

int32_t ForwardCallBlockToInstance(const ComponentCallBlock* block, ComponentInstance delegate) {
  return CallComponent(delegate, block);
}

extern "C" int32_t _CallComponent(ComponentId target, const ComponentCallBlock* block) {
  return CallComponent(target, block);
}

extern "C" int32_t _CallComponentFunctionWithStorage(void* storage, const ComponentCallBlock* block, void* routine) {
  using Words = std::array<Word, kMaxComponentCallWords>;
  const size_t count = block->parameterBytes / sizeof(Word);
  if (count > kMaxComponentCallWords) return Widen(Error::kBadParameter);

  // An array passed by value lies on the stack as its words would, and a routine ignores those that it does not take.
  Words words = {};
  std::copy_n(block->Parameters(), count, words.begin());
  return reinterpret_cast<int32_t (*)(void*, Words)>(routine)(storage, words);
}

}  // namespace hvml::registry
