// How a call reaches a component: a block of words, routed by the component manager.
#pragma once

#include <cstring>

#include "hvml/call.h"

namespace hvml {

/// The head of one component call. The arguments follow it as words, the first argument first.
struct ComponentCallBlock {
  uint8_t flags;
  uint8_t parameterBytes;
  int16_t selector;

  const Word* Parameters() const { return reinterpret_cast<const Word*>(this + 1); }
};
static_assert(sizeof(ComponentCallBlock) == 4);

inline constexpr int kMaxComponentCallWords = 16;

/// What a component exports. `storage` is null until the instance's Open has stored it.
using ComponentEntryRoutine = int32_t(const ComponentCallBlock* block, void* storage);

/// Routes a call to an instance. Given a component, opens an instance of it for the length of the call.
/// Answers Error::kBadInstance, widened, when the identifier names neither.
inline constexpr Call<1, 0, int32_t(ComponentId target, const ComponentCallBlock* block)> CallComponent;

/// Hands a call on, unchanged, to the instance that a derived component is built on.
inline constexpr Call<1, 0x24, int32_t(const ComponentCallBlock* block, ComponentInstance delegate)>
    ForwardCallBlockToInstance;

/// One operation of a component interface. It is called with the instance first, then the signature's arguments.
template <int kNumber, typename Signature>
struct ComponentCall;

template <int kNumber, typename Result, typename... Arguments>
struct ComponentCall<kNumber, Result(Arguments...)> {
  static constexpr int16_t kSelector = kNumber;

  Result operator()(ComponentId target, Arguments... arguments) const {
    constexpr size_t kBytes = (0 + ... + sizeof(Widened<Arguments>));
    static_assert(OnTarget(kBytes <= kMaxComponentCallWords * sizeof(Word)));

    struct alignas(Word) {
      ComponentCallBlock head;
      uint8_t parameters[kBytes ? kBytes : 1];
    } block;
    block.head = {.flags = 0, .parameterBytes = kBytes, .selector = kSelector};
    [[maybe_unused]] uint8_t* next = block.parameters;
    (Append(next, ToWords(arguments)), ...);
    return FromWords<Result>(static_cast<Word>(CallComponent(target, &block.head)));
  }

 private:
  static void Append(uint8_t*& next, auto words) {
    std::memcpy(next, &words, sizeof words);
    next += sizeof words;
  }
};

// The standard selectors, which every component may serve.

/// Sets up a new instance. Any failure makes the component manager send Close and discard the instance.
inline constexpr ComponentCall<-1, Error(ComponentInstance self)> ComponentOpen;
/// Frees the instance's storage, which is null if Open stored none.
inline constexpr ComponentCall<-2, Error(ComponentInstance self)> ComponentClose;
/// 1 when the component serves `selector`, 0 when it does not.
inline constexpr ComponentCall<-3, int32_t(int16_t selector)> ComponentCanDo;
/// The version of the component's interface in the high word, and of its code in the low word.
inline constexpr ComponentCall<-4, int32_t()> ComponentVersion;
/// Sent after registration to components that ask for it; anything but 0 undoes the registration.
inline constexpr ComponentCall<-5, int32_t()> ComponentRegister;
/// Names the outermost instance of a chain, through which every level calls back into it.
inline constexpr ComponentCall<-6, Error(ComponentInstance target)> ComponentSetTarget;
/// Sent before a component that asked for it is unregistered.
inline constexpr ComponentCall<-7, int32_t()> ComponentUnregister;

}  // namespace hvml
