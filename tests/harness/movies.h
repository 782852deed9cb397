// For tests of movies and time bases.
#pragma once

#include "harness/host.h"
#include "hvml/clocks.h"
#include "hvml/component_storage.h"
#include "hvml/component_table.h"
#include "hvml/media_layer.h"

namespace hvml {

/// The library, started, with the process registered for movies.
struct MoviesStarted : Started {
  MoviesStarted() { REQUIRE(RegisterClientProcess() == Error::kNone); }
};

/// Registers a component that is served by a table of the test's.
template <const auto& kRows>
Component RegisterTestComponent(FourCc type, FourCc subtype) {
  const ComponentKey key = {type, subtype, "test"_cc};
  const Component component =
      RegisterComponentEntry(&key, ComponentTable<kRows>::Dispatch, 0, nullptr, nullptr, nullptr);
  REQUIRE(component != ComponentId::kNone);
  return component;
}

/// A clock that stands at `now` until the test moves it. Its rate and jump callbacks work as usual; those that wait
/// for a time still count their delay in real time.
struct ManualClock : DerivedStorage {
  static constexpr TimeScale kScale = 600;
  static inline int64_t now = 0;

  static Component Register();

  static Error Open(ComponentInstance self) {
    ManualClock* clock = NewStorage<ManualClock>(self);
    return clock ? clock->OpenDelegate(kClockComponentType, kMicrosecondClock) : Error::kOutOfMemory;
  }

  static Error ReadTime(TimeRecord* time) {
    time->value = now;
    time->scale = kScale;
    return Error::kNone;
  }
};

inline constexpr ComponentRow<ManualClock> kManualClockRows[] = {
    Serves<ComponentOpen, ManualClock::Open>,
    Serves<ComponentClose, CloseStorage<ManualClock>>,
    Serves<ClockReadTime, ManualClock::ReadTime>,
};

inline Component ManualClock::Register() {
  now = 0;
  return RegisterTestComponent<kManualClockRows>(kClockComponentType, "hand"_cc);
}

}  // namespace hvml
