/*
 * Keeps a record of each block that a codec lends a sequence. The record's address is the
 * reference that the codec hands back with its notice, so ReleaseSequenceMemoryOnNotice looks it
 * up in the lists of the open sequences before reading it. A block that the client frees, or that
 * is left when the list is emptied, goes back to its codec through GiveBack. When the codec itself
 * asks, the record is merely dropped.
 */
#include "compression/sequences/codec_memory.h"

#include "compression/sequences/completion.h"

namespace hvml::compression {

struct CodecMemory {
  SequenceId sequence;
  ComponentInstance codec;
  void* block = nullptr;
  RoutineRecord<MemoryNoticeRoutine> holder{};
  bool isImageBuffer = false;
  // Set while a notice from the codec is being handled. From then on FreeCodecMemory is not called
  // for the block.
  bool isBeingTakenBack = false;
};

namespace {

void Forget(CodecMemory* memory) {
  std::erase(memory->sequence->codecMemory, memory);
  DisposeObject(memory);
}

// Works from a copy, since Forget disposes of the record. The record leaves the list before the
// codec is called, so a notice sent from within FreeCodecMemory finds nothing to act on.
Error GiveBack(CodecMemory* memory) {
  const CodecMemory given = *memory;
  Forget(memory);
  return given.codec == ComponentInstance::kNone ? Error::kNone : FreeCodecMemory(given.codec, given.block);
}

/// The chained sequence stays, since it is its codec that is calling. The parent's next frame replaces it.
void DropBufferOn(const CodecMemory& memory) {
  const SequenceId parent = memory.sequence->chain.parent;
  if (!parent || !parent->buffer.world || (*parent->buffer.world->pixelMap)->baseAddress != memory.block) return;
  // The queue is drained while the world still exists, as frames under way may be using its
  // pixels.
  DrainSequenceQueue(parent->codecs.current, parent, true);
  DestroyOffscreenWorld(std::exchange(parent->buffer.world, nullptr));
  parent->buffer.isCurrent = false;
  parent->state.Clear(kHasImageBuffer);
}

// Compares addresses only, so it can be asked about a record that has been disposed of.
bool IsLentOut(const CodecMemory* memory) {
  const auto holdsIt = [=](SequenceId sequence) { return std::ranges::count(sequence->codecMemory, memory) != 0; };
  return std::ranges::any_of(OpenSequences(), holdsIt);
}

bool CanLend(Sequence& sequence, ComponentInstance codec) {
  const auto ask = [=] { return ComponentCanDo(codec, AllocateCodecMemory.kSelector) == 1; };
  SequenceCodecEntry* entry = sequence.codecs.EntryOf(codec);
  if (!entry) return ask();
  // A refusal is remembered too: the test is whether there is an answer, not what it was.
  if (!entry->canLend) entry->canLend = ask();
  return *entry->canLend;
}

}  // namespace

Error AllocateSequenceCodecMemory(SequenceId sequence, void** block, int32_t size, int32_t kind,
                                  MemoryNoticeRoutine notice, void* refCon) {
  if (!IsOpenSequence(sequence) || !block || !notice) return Error::kBadParameter;
  const ComponentInstance codec = sequence->codecs.current;
  if (codec == ComponentInstance::kNone || !CanLend(*sequence, codec)) {
    return Error::kCodecUnimplemented;
  }

  // The record has to exist before the codec is asked, because its address goes along with the
  // request. It joins the list only once the block is known.
  OwnedObject<CodecMemory> memory(NewObject<CodecMemory>(CodecMemory{sequence, codec, nullptr, {notice, refCon}}));
  if (!memory) return Error::kOutOfMemory;
  TRY(AllocateCodecMemory(codec, block, size, kind, ReleaseSequenceMemoryOnNotice, memory.Get()));
  memory.Get()->block = *block;
  sequence->codecMemory.push_back(memory.Take());
  return Error::kNone;
}

Error AllocateCodecImageBuffer(Sequence& chained, DecompressParams& params) {
  const ComponentInstance codec = chained.codecs.current;
  OwnedObject<CodecMemory> memory(
      NewObject<CodecMemory>(CodecMemory{.sequence = &chained, .codec = codec, .isImageBuffer = true}));
  if (!memory) return Error::kOutOfMemory;
  TRY(AllocateImageBuffer(codec, &params, 0, ReleaseSequenceMemoryOnNotice, memory.Get()));
  if (!params.destination.baseAddress) return Error::kOutOfMemory;
  memory.Get()->block = params.destination.baseAddress;
  chained.codecMemory.push_back(memory.Take());
  return Error::kNone;
}

Error FreeSequenceCodecMemory(SequenceId sequence, void* block) {
  if (!IsOpenSequence(sequence) || !block) return Error::kBadParameter;
  std::vector<CodecMemory*>& blocks = sequence->codecMemory;
  const auto found = std::ranges::find(blocks, block, &CodecMemory::block);
  if (found == blocks.end()) return Error::kBadParameter;
  // A holder that frees the block from within its notice routine hears success, and nothing is
  // freed twice.
  return (*found)->isBeingTakenBack ? Error::kNone : GiveBack(*found);
}

void ReleaseSequenceMemoryOnNotice(void* block, void* record) {
  auto* memory = static_cast<CodecMemory*>(record);
  // A holder that asks for the block again as it lets go of it has been told already.
  if (!IsLentOut(memory) || memory->isBeingTakenBack) return;
  memory->isBeingTakenBack = true;
  if (memory->isImageBuffer) DropBufferOn(*memory);
  if (memory->holder) memory->holder.routine(block, memory->holder.refCon);
  // The holder may have closed the sequence.
  if (IsLentOut(memory)) Forget(memory);
}

void FreeAllCodecMemory(Sequence& sequence) {
  // Either branch removes the record, so the loop ends even if a codec fails to take its block.
  while (!sequence.codecMemory.empty()) {
    CodecMemory* memory = sequence.codecMemory.back();
    if (memory->isBeingTakenBack) {
      Forget(memory);
    } else {
      GiveBack(memory);
    }
  }
}

void ForgetLender(Sequence& sequence, ComponentInstance closed) {
  for (CodecMemory* memory : sequence.codecMemory) {
    // With no codec named, GiveBack drops the record and answers success without a call.
    if (memory->codec == closed) memory->codec = ComponentInstance::kNone;
  }
}

}  // namespace hvml::compression
