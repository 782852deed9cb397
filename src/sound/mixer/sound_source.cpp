// The sound source: the far end of every chain, which holds the buffer that a channel has queued.
#include "hvml/component_table.h"
#include "hvml/sound_components.h"
#include "sound/sound_storage.h"

namespace hvml::sound {
namespace {

struct SoundSource {
  static Error QuerySource(SoundSourceId, ComponentInstance* source) {
    *source = ComponentId::kNone;
    return Error::kNoSuchHandler;
  }

  Error QueueSourceBuffer(SoundSourceId, SoundParameterBlock* queued, uint32_t) {
    block = queued;
    remaining = block->data;
    return Error::kNone;
  }

  Error PullSourceData(SoundDataDescriptor** result) {
    if (remaining.frameCount <= 0 && block && block->refill) {
      remaining.frameCount = 0;
      if (block->refill(&block)) remaining = block->data;
    }
    *result = &remaining;
    return Error::kNone;
  }

  SoundDataDescriptor remaining;
  SoundParameterBlock* block;
};

constexpr ComponentRow<SoundSource> kRows[] = {
    Serves<ComponentOpen, OpenSoundStorage<SoundSource>>,
    Serves<ComponentClose, CloseStorage<SoundSource>>,
    Answers<ComponentVersion, 0x10001>,
    Refuses<ComponentCanDo>,
    Serves<QuerySource, &SoundSource::QuerySource>,
    Serves<PullSourceData, &SoundSource::PullSourceData>,
    Answers<NegotiateOutputFormat>,
    Answers<QueryInfo, Error::kBadParameter>,
    Answers<ChangeInfo, Error::kBadParameter>,
    Serves<QueueSourceBuffer, &SoundSource::QueueSourceBuffer>,
};

}  // namespace

extern "C" int32_t SndSourceComponent(const ComponentCallBlock* block, void* storage) {
  using Table = ComponentTable<kRows>;
  // What the rest of the chain has passed on ends here.
  if (block->selector >= kFirstForwardedSoundSelector && !Table::CanDo(nullptr, block->selector)) return 0;
  return Table::Dispatch(block, storage);
}

}  // namespace hvml::sound
