#pragma once

#include "hvml/component_table.h"
#include "hvml/sound_components.h"

namespace hvml::sound {

/// The entry of a sound component whose storage has a `source`: the high selectors that have no row go on to it.
template <const auto& kRows>
int32_t DispatchOrForward(const ComponentCallBlock* block, void* storageWord) {
  using Table = ComponentTable<kRows>;
  auto* storage = static_cast<typename std::remove_cvref_t<decltype(kRows[0])>::StorageType*>(storageWord);

  if (block->selector >= kFirstForwardedSoundSelector && !Table::CanDo(storage, block->selector)) {
    return ForwardCallBlockToInstance(block, storage ? storage->source : ComponentId::kNone);
  }
  // Asked whether it can tell its version, a sound component tells it.
  if (block->selector == ComponentCanDo.kSelector &&
      FromWords<int16_t>(block->Parameters()[0]) == ComponentVersion.kSelector) {
    constexpr ComponentCallBlock kVersion = {.selector = ComponentVersion.kSelector};
    return Table::Dispatch(&kVersion, storage);
  }
  return Table::Dispatch(block, storage);
}

}  // namespace hvml::sound
