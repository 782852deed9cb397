// Blocks that a sequence's codec has lent out, and may ask back.
#pragma once

#include "compression/sequences/sequence.h"
#include "hvml/codecs.h"

namespace hvml::compression {

Error AllocateSequenceCodecMemory(SequenceId sequence, void** block, int32_t size, int32_t kind,
                                  MemoryNoticeRoutine notice, void* refCon);
Error FreeSequenceCodecMemory(SequenceId sequence, void* block);

/// The routine that codecs are given. `memory` is the manager's record of the block.
void ReleaseSequenceMemoryOnNotice(void* block, void* memory);

/// Has a chained sequence's codec leave the pixels for its parent's image buffer in the destination of `params`.
Error AllocateCodecImageBuffer(Sequence& chained, DecompressParams& params);

void FreeAllCodecMemory(Sequence& sequence);

/// The blocks that a closed instance lent the sequence are no longer given back to it, nor to one that has its number
/// later.
void ForgetLender(Sequence& sequence, ComponentInstance closed);

}  // namespace hvml::compression
