/*
 * Keeps the list of open sequences, and opens and closes their records. A SequenceId is the
 * record's address, so an id is looked up in the list before anything is read through it. Heap
 * records and those on a caller's stack share InitSequenceRecord and TearDownSequence;
 * DisposeSequenceRecord also frees the storage, and so refuses temporary ones. gListLock guards
 * the list, not the records.
 */
#include "compression/sequences/sequence.h"

#include <memory>

#include "compression/sequences/chain_clock.h"
#include "compression/sequences/codec_memory.h"
#include "compression/sequences/completion.h"
#include "compression/sequences/data_sources.h"
#include "compression/sequences/destination.h"
#include "compression/sequences/field_sequences.h"
#include "compression/sequences/image_buffer.h"
#include "compression/transfer/codec_maps.h"
#include "compression/transfer/raw_transfer.h"
#include "core/critical_section.h"
#include "support/matrix.h"

namespace hvml::compression {
namespace {

/// Codecs name their sequences from their own threads too.
CriticalSection gListLock;
std::vector<SequenceId> gSequences;

/// Answers whether that was the last one.
bool Unlist(SequenceId sequence) {
  // Removal and test share one lock, so when two threads close the last two sequences, exactly one
  // is told that it was the last.
  CriticalSection::Guard guard(gListLock);
  std::erase(gSequences, sequence);
  return gSequences.empty();
}

// Passes over temporary sequences because DisposeSequenceRecord refuses them: returning one would
// keep DisposeSequencesInRange looping for ever. New sequences are appended, so the first match is
// the oldest.
SequenceId FirstSequenceInRange(const void* start, const void* end) {
  CriticalSection::Guard guard(gListLock);
  const auto found = std::ranges::find_if(gSequences, [=](const Sequence* sequence) {
    const void* address = sequence;
    return address >= start && address < end && !sequence->isTemporary;
  });
  return found == gSequences.end() ? nullptr : *found;
}

}  // namespace

bool IsOpenSequence(SequenceId sequence) {
  CriticalSection::Guard guard(gListLock);
  return std::ranges::find(gSequences, sequence) != gSequences.end();
}

std::vector<SequenceId> OpenSequences() {
  CriticalSection::Guard guard(gListLock);
  return gSequences;
}

Error InitSequenceRecord(SequenceId storage) {
  if (!storage || IsOpenSequence(storage)) return Error::kBadParameter;
  LinkSequenceShield(*new (storage) Sequence);
  CriticalSection::Guard guard(gListLock);
  gSequences.push_back(storage);
  return Error::kNone;
}

SequenceId NewSequenceRecord(FourCc codecType) {
  const auto sequence = static_cast<SequenceId>(AllocateClearedPointer(sizeof(Sequence)));
  // A failed allocation surfaces here, as InitSequenceRecord turns null away.
  if (Failed(InitSequenceRecord(sequence))) return nullptr;
  sequence->codecType = codecType;
  // Until this is cleared the record counts as temporary, and DisposeSequenceRecord will not free
  // it.
  sequence->isTemporary = false;
  return sequence;
}

void TearDownSequence(SequenceId sequence) {
  if (!IsOpenSequence(sequence)) return;

  // Even with nothing queued, the thread that made the last report may not have left the codec yet.
  DrainSequenceQueue(sequence->codecs.current, sequence, true);
  // The codec instances go after the world and the memory blocks, since a codec may have made the
  // one and lent the others.
  ReleaseSequenceImageWorld(sequence);
  FreeAllCodecMemory(*sequence);
  DisposeSequenceRecord(sequence->compressing.previewSequence);
  if (sequence->transcoder) hvml::CloseTranscoder(sequence->transcoder);
  DisposeDataSources(*sequence);
  ReleaseSequenceCodecInstances(sequence);

  DisposeChainClock(sequence->chain);
  // The parent may be closed already or have another sequence chained; only a link that still
  // points here is cut.
  if (const SequenceId parent = sequence->chain.parent; IsOpenSequence(parent) && parent->chain.chained == sequence) {
    parent->chain.chained = nullptr;
    parent->buffer.isCurrent = false;
  }
  ReleaseMaskBits(sequence->deviceMask.bits);
  DetachDestination(*sequence);
  UnlinkSequenceShield(*sequence);

  // Listed up to here, so calls made during the teardown still find the sequence open.
  const bool wasLast = Unlist(sequence);
  std::destroy_at(sequence);
  if (wasLast) CloseRawTransferInstance();
}

Error DisposeSequenceRecord(SequenceId sequence) {
  if (!IsOpenSequence(sequence) || sequence->isTemporary) return Error::kBadParameter;
  TearDownSequence(sequence);
  ReleasePointer(sequence);
  return Error::kNone;
}

void PlaceImage(Sequence& sequence, const Rect& sourceRect, const TransformMatrix3x3& matrix) {
  sequence.sourceRect = sourceRect;
  sequence.matrix = matrix;
  sequence.matrixKind = math::MatrixKindOf(matrix);
  sequence.destinationRect = sequence.sourceRect;
  math::MapIntRect(matrix, sequence.destinationRect);

  math::Corners corners = math::CornersOf(math::ToFixed(sourceRect));
  const auto inPlane = [](Fixed x) { return x >= math::LongToFixed(INT16_MIN) && x <= math::LongToFixed(INT16_MAX); };
  // Mapped corners must lie from -32768 to 32767: one at 32767 fits, one at 32767.5 does not.
  sequence.imageFits = !Failed(math::MapFixedPoints(matrix, corners)) &&
                       std::ranges::all_of(corners, [&](FixedPoint p) { return inPlane(p.x) && inPlane(p.y); });
  // Emptied so that the next frame sees a changed destination.
  sequence.last.destinationRect = {};
}

Sequence& FirstOfChain(Sequence& sequence) {
  return sequence.chain.parent ? FirstOfChain(*sequence.chain.parent) : sequence;
}

void DisposeSequencesInRange(const void* start, const void* end) {
  // The oldest goes first, and takes the sequences that it made for itself with it.
  while (const SequenceId sequence = FirstSequenceInRange(start, end)) DisposeSequenceRecord(sequence);
  DisposeShieldsInRange(start, end);
}

// The records are dropped without teardown, because their memory can no longer be read.
void ForgetSequences() {
  ForgetShields();
  ForgetFieldSequences();
  CriticalSection::Guard guard(gListLock);
  gSequences = {};
}

}  // namespace hvml::compression
