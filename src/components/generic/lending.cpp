/*
 * Lends samples in place, as pointers into cached chunks. A chunk's handle starts with a
 * LentChunkHeader, in which ChunkReadCompleted notes the outcome of the read and LoadChunk checks
 * it. The loans are recorded in lentChunks, which decides whether a request to unlock or release a
 * chunk goes on to the delegate. Tracks that are fed get the same kind of loan, with a completion
 * record that ends it.
 */
#include "components/generic/lending.h"

#include "hvml/movie_files.h"

namespace hvml::generic_handler {
namespace {

constexpr int32_t kHeaderBytes = sizeof(LentChunkHeader);

// Finds the handle again from the sample number, as borrowers are given only a pointer to the
// data.
Result<Handle> CachedChunkOf(const Handler& generic, int32_t sample) {
  Handle buffer = nullptr;
  TRY(ask::ChunkStatus(
      media_handler::GetChunkData(generic.target, TRY(ask::ChunkOf(generic, sample)).chunk, &buffer, 0)));
  return buffer;
}

/// Waits for a chunk, and makes sure that it holds `size` bytes. One that does not is dropped from the cache.
Result<Handle> LoadChunk(Handler& generic, int32_t chunk, int64_t size) {
  Handle buffer = nullptr;
  TRY(ask::ChunkStatus(media_handler::ScheduleChunkRead(generic.target, chunk, &buffer, nullptr, nullptr)));

  // A sample of 200 bytes at offset 1000 needs 1200 bytes after the header. A chunk that is too
  // short gives kSampleNotUsable, on which BorrowSampleData tries once more; one with room whose
  // read failed gives kInputOutput, which is final.
  const bool hasRoom = std::cmp_greater_equal(BytesOf(buffer).size(), kHeaderBytes + size);
  if (hasRoom && buffer.Data<LentChunkHeader>()->state == kChunkRead) return buffer;
  media_handler::ReleaseChunkHandle(generic.target, buffer);
  return hasRoom ? Error::kInputOutput : Error::kSampleNotUsable;
}

Error LendTo(Handler& generic, const inputs::Receiver& receiver, int32_t sample) {
  void* data = nullptr;
  int32_t size = 0;
  int32_t descriptionIndex = 0;
  TRY(media_handler::BorrowSampleData(generic.target, sample, &data, &size, &descriptionIndex));
  const CompletionRecord loan = LentChunks::ReturnRecordFor(TRY(CachedChunkOf(generic, sample)));
  // Ends the loan on every way out, including a failure to get the description, until a receiver
  // has taken it over.
  ScopeExit takeBack([&] { inputs::GiveBack(&loan); });

  const Handle description = TRY(ask::Target<Handle>(generic, media_handler::GetDescriptionHandle, descriptionIndex));
  const Error error = media_handler::SetSourceSample(receiver.handler, receiver.input, descriptionIndex, description,
                                                     data, size, &loan, 0, 0);
  // A receiver that has had the call ends the loan, whatever it answers.
  if (error != Error::kBadSelector && error != Error::kBadInstance) takeBack.Dismiss();
  return Error::kNone;
}

// Null data of size 0 tells the receiver that the input has ended. Nothing is lent, so there is no
// completion record.
Error EndInputOf(const Handler& generic, const inputs::Receiver& receiver) {
  constexpr int32_t kDescriptionIndex = 1;
  const Handle description = TRY(ask::Target<Handle>(generic, media_handler::GetDescriptionHandle, kDescriptionIndex));
  media_handler::SetSourceSample(receiver.handler, receiver.input, kDescriptionIndex, description, nullptr, 0, nullptr,
                                 0, 0);
  return Error::kNone;
}

}  // namespace

void ChunkReadCompleted(void* data, void* handler, Error outcome) {
  const Handler& generic = *static_cast<Handler*>(handler);
  // The read was aimed behind the header, so the header is found by stepping back from the data.
  auto& header = *reinterpret_cast<LentChunkHeader*>(static_cast<uint8_t*>(data) - kHeaderBytes);
  header.state = Failed(outcome) ? kChunkNotRead : kChunkRead;

  const Handle buffer = FindHandleForBlock(&header);
  if (!buffer) return;
  if (generic.preloading && !Failed(outcome)) {
    header.marks |= kChunkInUse;
    // Progress counts the bytes of media only, without the header.
    AdvanceMovieProgress.KeepingError(generic.movie, HandleLogicalSize(buffer) - kHeaderBytes);
  }
  // Comes last, since `header` points into the block, which may move once it is unlocked.
  UnlockHandle(buffer);
}

Error BorrowSampleData(Handler& generic, int32_t sample, void** data, int32_t* size, int32_t* descriptionIndex) {
  const ChunkRecord chunk = TRY(ask::ChunkOf(generic, sample));
  const int32_t offset = TRY(ask::OffsetInChunk(generic, chunk, sample));
  const int32_t bytes = TRY(ask::SizeOf(generic, sample, 1));

  // The sum is made in 64 bits, so a large offset plus a large size cannot overflow.
  Result<Handle> buffer = LoadChunk(generic, chunk.chunk, int64_t{offset} + bytes);
  // The chunk may have grown since it was read.
  if (buffer.error() == Error::kSampleNotUsable) buffer = LoadChunk(generic, chunk.chunk, int64_t{offset} + bytes);
  generic.lentChunks.Lend(TRY(buffer));
  media_handler::MakeChunkPurgeable(generic.target, *buffer);

  // Points into the cached chunk itself, so it is good only for the length of the loan.
  Deliver(data, buffer->Data() + kHeaderBytes + offset);
  Deliver(size, bytes);
  Deliver(descriptionIndex, chunk.descriptionIndex);
  return Error::kNone;
}

Error ReturnSampleData(Handler& generic, int32_t sample) {
  const Handle buffer = TRY(CachedChunkOf(generic, sample));
  LentChunks::Return(buffer);
  // With two samples of one chunk on loan, the first return leaves the chunk lent and the second
  // releases it.
  return generic.lentChunks.IsLent(buffer) ? Error::kNone : media_handler::ReleaseChunkHandle(generic.target, buffer);
}

void ReclaimChunks(Handler& generic) {
  // Goes to the delegate, since a call to the target would come back to UnlockChunkHandle below.
  generic.lentChunks.Drain([&](Handle buffer) { media_handler::UnlockChunkHandle(generic.delegate, buffer); });
}

Error UnlockChunkHandle(Handler& generic, Handle buffer) {
  return generic.lentChunks.Withdraw(buffer) ? media_handler::UnlockChunkHandle(generic.delegate, buffer)
                                             : Error::kNone;
}

Error ReleaseChunkHandle(Handler& generic, Handle buffer) {
  if (!generic.lentChunks.Withdraw(buffer)) return Error::kNone;
  return media_handler::ReleaseChunkHandle(generic.delegate, buffer);
}

Error SendToReceivers(Handler& generic, int32_t sample) {
  // A sample that is drawn again is not sent again, and a second kNoSample in a row does nothing.
  if (std::exchange(generic.sentSample, sample) == sample) return Error::kNone;
  for (const inputs::Receiver& receiver : generic.receivers) {
    TRY(sample == kNoSample ? EndInputOf(generic, receiver) : LendTo(generic, receiver, sample));
  }
  return Error::kNone;
}

void DropReceivers(Handler& generic) {
  // Forgotten so that the next receivers get the current sample even if its number is the same.
  generic.sentSample = kNoSample;
  // The list is emptied before the calls, so a receiver that calls back finds nobody left to feed.
  for (const inputs::Receiver& receiver : std::exchange(generic.receivers, {})) {
    media_handler::SetSourceSample(receiver.handler, receiver.input, 0, nullptr, kFlushInput, 0, nullptr, 0, 0);
  }
}

}  // namespace hvml::generic_handler
