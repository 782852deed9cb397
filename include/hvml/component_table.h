// The selector table of a component, for those who write one.
//
//   constexpr ComponentRow<Clock> kRows[] = {
//       Serves<ComponentOpen, &Clock::Open>,
//       Serves<ComponentClose, &Clock::Close>,
//       Answers<ComponentVersion, 0x00010008>,
//       Refuses<ComponentSetTarget>,
//       Serves<ClockGetTime, &Clock::GetTime>,
//   };
//
//   extern "C" int32_t ClockComponentDispatch(const ComponentCallBlock* block, void* storage) {
//     return ComponentTable<kRows>::Dispatch(block, storage);
//   }
//
// CanDo is answered from the table unless it has a row of its own. If the storage has a member
// `ComponentInstance delegate`, selectors without a row are passed on to that instance.
#pragma once

#include <algorithm>
#include <array>
#include <iterator>

#include "hvml/arguments.h"
#include "hvml/component_call.h"

namespace hvml {

template <typename Storage>
struct ComponentRow {
  using StorageType = Storage;

  int16_t selector;
  int32_t (*run)(Storage* storage, const Word* words);  ///< Null for a refused selector.
};

namespace detail {

template <typename CallType, auto kRoutine>
struct ServingRow;

template <int kNumber, typename Result, typename... Arguments, auto kRoutine>
struct ServingRow<const ComponentCall<kNumber, Result(Arguments...)>, kRoutine> {
  template <typename Storage>
  constexpr operator ComponentRow<Storage>() const {
    return {kNumber, &Run<Storage>};
  }

  template <typename Storage>
  static int32_t Run(Storage* storage, const Word* words) {
    using Routine = decltype(kRoutine);
    using Words = ArgumentWords<Arguments...>;
    if constexpr (std::is_convertible_v<Routine, Result (*)(Arguments...)>) {
      return Words::Apply(kRoutine, words);
    } else {
      if (!storage) return kNumber == ComponentClose.kSelector ? 0 : Widen(Error::kBadInstance);
      if constexpr (std::is_member_function_pointer_v<Routine>) {
        static_assert(std::is_convertible_v<Routine, Result (Storage::*)(Arguments...)> ||
                          std::is_convertible_v<Routine, Result (Storage::*)(Arguments...) const>,
                      "the routine's signature differs from the call's");
        return Words::Apply([storage](Arguments... a) { return (storage->*kRoutine)(a...); }, words);
      } else {
        static_assert(std::is_convertible_v<Routine, Result (*)(Storage&, Arguments...)> ||
                          std::is_convertible_v<Routine, Result (*)(const Storage&, Arguments...)>,
                      "the routine's signature differs from the call's");
        return Words::Apply([storage](Arguments... a) { return kRoutine(*storage, a...); }, words);
      }
    }
  }
};

template <int16_t kSelector, auto kAnswer>
struct AnsweringRow {
  template <typename Storage>
  constexpr operator ComponentRow<Storage>() const {
    return {kSelector, [](Storage*, const Word*) { return static_cast<int32_t>(ToWords(kAnswer)); }};
  }
};

template <int16_t kSelector>
struct RefusingRow {
  template <typename Storage>
  constexpr operator ComponentRow<Storage>() const {
    return {kSelector, nullptr};
  }
};

}  // namespace detail

/// A row that runs a routine with the call's signature: a member of the storage, a function that takes a reference to
/// the storage first, or (as for Open) a function that needs no storage. Without storage, Close succeeds at once.
template <const auto& kCall, auto kRoutine>
inline constexpr detail::ServingRow<std::remove_reference_t<decltype(kCall)>, kRoutine> Serves;

/// A row that runs nothing and gives a fixed answer.
template <const auto& kCall, auto kAnswer = 0>
inline constexpr detail::AnsweringRow<kCall.kSelector, kAnswer> Answers;

/// A row that answers Error::kBadSelector and is not passed on to the delegate.
template <const auto& kCall>
inline constexpr detail::RefusingRow<kCall.kSelector> Refuses;

/// Finds a selector's row by one index into a constant array, whatever the order of the rows.
template <const auto& kRows>
class ComponentTable {
  using Row = std::remove_cvref_t<decltype(kRows[0])>;
  using Storage = typename Row::StorageType;

 public:
  static int32_t Dispatch(const ComponentCallBlock* block, void* storageWord) {
    auto* storage = static_cast<Storage*>(storageWord);
    if (const Row* row = Find(block->selector)) {
      return row->run ? row->run(storage, block->Parameters()) : Widen(Error::kBadSelector);
    }
    if (block->selector == ComponentCanDo.kSelector) return CanDo(storage, FromWords<int16_t>(block->Parameters()[0]));
    if constexpr (kDerived) {
      return ForwardCallBlockToInstance(block, storage ? storage->delegate : ComponentId::kNone);
    } else {
      return Widen(Error::kBadSelector);
    }
  }

  static int32_t CanDo([[maybe_unused]] const Storage* storage, int16_t selector) {
    const Row* row = Find(selector);
    if (row ? row->run != nullptr : selector == ComponentCanDo.kSelector) return 1;
    if constexpr (kDerived) {
      if (storage && storage->delegate != ComponentId::kNone) return ComponentCanDo(storage->delegate, selector);
    }
    return 0;
  }

 private:
  static constexpr bool kDerived = requires(Storage storage) { ComponentInstance{storage.delegate}; };

  static constexpr int kFirst = std::min_element(std::begin(kRows), std::end(kRows), [](Row a, Row b) {
                                  return a.selector < b.selector;
                                })->selector;
  static constexpr int kLast = std::max_element(std::begin(kRows), std::end(kRows), [](Row a, Row b) {
                                 return a.selector < b.selector;
                               })->selector;

  /// For each selector from kFirst to kLast, one more than the index of its row, or 0.
  static constexpr auto kPlaces = [] {
    static_assert(std::size(kRows) < 256);
    std::array<uint8_t, kLast - kFirst + 1> places{};
    for (size_t i = 0; i < std::size(kRows); ++i) {
      uint8_t& place = places[kRows[i].selector - kFirst];
      if (place != 0) __builtin_unreachable();  // Two rows for one selector do not compile.
      place = static_cast<uint8_t>(i + 1);
    }
    return places;
  }();

  static const Row* Find(int selector) {
    if (selector < kFirst || selector > kLast) return nullptr;
    const uint8_t place = kPlaces[selector - kFirst];
    return place ? &kRows[place - 1] : nullptr;
  }
};

}  // namespace hvml
