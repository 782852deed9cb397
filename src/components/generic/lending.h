// Lending samples where they lie in the chunk cache: to the derived handler, and to the tracks that this one feeds.
#pragma once

#include "components/generic/handler.h"

namespace hvml::generic_handler {

void ChunkReadCompleted(void* data, void* handler, Error outcome);

Error BorrowSampleData(Handler& generic, int32_t sample, void** data, int32_t* size, int32_t* descriptionIndex);
Error ReturnSampleData(Handler& generic, int32_t sample);
/// Gives the cache back the chunks whose last loan has ended.
void ReclaimChunks(Handler& generic);

/// These two leave a lent chunk as it is.
Error UnlockChunkHandle(Handler& generic, Handle buffer);
Error ReleaseChunkHandle(Handler& generic, Handle buffer);

/// kNoSample ends the receivers' inputs.
Error SendToReceivers(Handler& generic, int32_t sample);
/// Has the receivers let go of what they hold, and forgets them.
void DropReceivers(Handler& generic);

}  // namespace hvml::generic_handler
