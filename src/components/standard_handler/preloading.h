// Loading, keeping and letting go of whole ranges of chunks.
#pragma once

#include "components/standard_handler/handler.h"

namespace hvml::standard_handler {

Error LoadChunkRange(Handler& handler, int32_t first, int32_t last, const ReadScheduleRecord* schedule);
Error LoadChunksWithFlags(Handler& handler, int32_t first, int32_t last, uint16_t flags,
                          ChunkCancelledRoutine* cancelled, void* refCon);

Error PreloadRange(Handler& handler, int32_t time, int32_t duration, uint32_t flags);
Error ReleasePreload(Handler& handler);

}  // namespace hvml::standard_handler
