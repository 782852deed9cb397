/*
 * Brings the chunks that frames lie in into memory and gives that memory back. A chunk sits either
 * in a handle of the media handler's cache or in a block from the open codec sequence, and a
 * header before the data records how its read went. For scheduled frames, StartReading finds or
 * starts a read, FinishReading waits for it and LetGo returns the memory once no frame needs it.
 * SampleData takes a single sample past the schedule. Chunks left in the cache are remembered as
 * one range of numbers, which PurgeSpareChunks later empties.
 */
#include "components/video/chunk_buffers.h"

#include "components/video/hand_over.h"
#include "components/video/schedule.h"
#include "hvml/movie_files.h"

namespace hvml::video_handler {
namespace {

Result<ComponentInstance> DataHandlerOf(const Handler& video, int32_t chunk) {
  return ask::Target<ComponentInstance>(video, media_handler::DataHandlerOfSample, chunk);
}

Error EndRead(Handler& video, const ChunkBuffer& buffer, bool cancel) {
  // ChunkReadCompleted may run inside this call; while busy is set it hands no frames over.
  ScopedValue busy(video.busy, true);
  return data_handler::FinishRead(TRY(DataHandlerOf(video, buffer.chunk)), buffer.Data(), cancel);
}

// Keeps one range, with 0 for none. Noting chunks 7, 4 and 9 gives 4 to 9, which also takes in
// those between that were never noted.
void NoteSpareChunk(Handler& video, int32_t chunk) {
  if (video.firstSpareChunk == 0 || chunk < video.firstSpareChunk) video.firstSpareChunk = chunk;
  video.lastSpareChunk = std::max(video.lastSpareChunk, chunk);
}

/// A chunk may have grown since it was read.
bool HasRoomFor(const ChunkBuffer& buffer, const SampleLocation& sample) {
  // The cached block begins with the header, so a sample of 200 bytes at offset 1000 needs 1200
  // bytes beyond it. The sum is made in 64 bits because the table's values could overflow 32.
  return std::cmp_greater_equal(BytesOf(buffer.cached).size(),
                                int64_t{kChunkHeaderBytes} + sample.offsetInChunk + sample.size);
}

/// The chunk's buffer in the cache, if it has been read or is being read.
std::optional<ChunkBuffer> FindCached(Handler& video, int32_t chunk) {
  ChunkBuffer buffer = {.chunk = chunk};
  const int32_t found = media_handler::GetChunkData(video.target, chunk, &buffer.cached, 0);
  // A pending chunk counts as found, so a caller must finish the read before using the bytes.
  if (found == kChunkLoaded || found == kChunkPending) return buffer;
  // Asking has taken one of the cache's few places.
  if (buffer.cached) media_handler::ReleaseChunkHandle(video.target, buffer.cached);
  return std::nullopt;
}

// The read may still be under way on return.
Result<ChunkBuffer> ReadIntoCache(Handler& video, int32_t chunk, const ReadScheduleRecord* when) {
  ChunkBuffer buffer = {.chunk = chunk};
  TRY(ask::ChunkStatus(media_handler::ScheduleChunkRead(video.target, chunk, &buffer.cached, nullptr, when)));
  return buffer;
}

// The codec calls this when it takes a block back. If a scheduled frame still uses the block, the
// whole schedule is flushed, not just that frame.
void CodecMemoryIsGoing(void* block, void* handler) {
  Handler& video = *static_cast<Handler*>(handler);
  if (video.schedule.frames.Find([=](const ScheduledFrame& frame) { return frame.buffer.codecBlock == block; })) {
    FlushSchedule(video, Leftovers::kDiscard);
  }
}

/// Room for a header and `size` bytes; null when the codec has no memory of its own to offer.
Result<uint8_t*> AllocateCodecBlock(Handler& video, const SampleLocation& sample, int32_t size) {
  const std::optional<int32_t> total = CheckedAdd<int32_t>(kChunkHeaderBytes, size);
  // The block belongs to the open sequence. A sample of another description might close that
  // sequence, and the block would go with it.
  const bool staysOpen = video.decoder.sequence && sample.chunk.descriptionIndex == video.decoder.descriptionIndex;
  if (!total || !staysOpen || (video.rate == 0 && !video.prerollTime)) return nullptr;

  void* block = nullptr;
  const Error error =
      AllocateSequenceCodecMemory(video.decoder.sequence, &block, *total, 0, CodecMemoryIsGoing, &video);
  // A refusal goes up as an error, while any other failure gives null, and the caller finds memory
  // elsewhere.
  if (error == Error::kCodecMemoryRefused) return error;
  return Failed(error) ? nullptr : static_cast<uint8_t*>(block);
}

Result<ChunkBuffer> ReadUncached(Handler& video, const SampleLocation& sample, const ReadScheduleRecord& when) {
  const int32_t chunk = sample.chunk.chunk;
  int32_t size = 0;
  int32_t offset = 0;
  TRY(media_handler::ChunkOffsetAndSize(video.target, chunk, &size, &offset));
  const ComponentInstance source = TRY(DataHandlerOf(video, chunk));

  const ChunkBuffer buffer = {.chunk = chunk, .codecBlock = TRY(AllocateCodecBlock(video, sample, size))};
  if (!buffer.codecBlock) return ReadIntoCache(video, chunk, &when);

  // The header must be ready before the read starts, since the completion finds the chunk's number
  // there and writes the state into it.
  buffer.Header() = {.chunk = chunk};
  const Error error =
      data_handler::ScheduleRead(source, buffer.Data(), offset, size, &video, &when, ChunkReadCompleted);
  if (!Failed(error)) return buffer;
  // No caller ever sees this buffer, so nobody else could free the block.
  FreeSequenceCodecMemory(video.decoder.sequence, buffer.codecBlock);
  return error;
}

std::optional<ChunkBuffer> FindScheduled(const Handler& video, int32_t chunk) {
  const ScheduledFrame* user = video.schedule.frames.Find(
      [=](const ScheduledFrame& frame) { return frame.buffer.chunk == chunk && !frame.buffer.IsGone(); });
  return user ? std::optional(user->buffer) : std::nullopt;
}

void NotePreloaded(Handler& video, ChunkBufferHeader& header) {
  const Handle buffer = FindHandleForBlock(&header);
  // Only a block that is a handle's own, as a cached chunk is, can be marked and counted. The
  // header is left out of the progress, as it was not read from the movie.
  if (!buffer) return;
  header.marks |= kChunkInUse;
  AdvanceMovieProgress.KeepingError(video.movie, HandleLogicalSize(buffer) - kChunkHeaderBytes);
}

}  // namespace

Result<SampleLocation> LocateSample(const Handler& video, int32_t sample) {
  const ChunkRecord chunk = TRY(ask::ChunkOf(video, sample));
  return SampleLocation{chunk, TRY(ask::OffsetInChunk(video, chunk, sample)), TRY(ask::SizeOf(video, sample, 1))};
}

// Looks first among the scheduled frames, then in the cache, and only then starts a read. The
// first step is the only one that can find a chunk in codec memory, which the cache knows nothing
// of.
Result<ChunkBuffer> StartReading(Handler& video, const SampleLocation& sample, const ReadScheduleRecord& when) {
  std::optional<ChunkBuffer> buffer = FindScheduled(video, sample.chunk.chunk);
  if (!buffer) buffer = FindCached(video, sample.chunk.chunk);
  if (buffer && buffer->cached && !HasRoomFor(*buffer, sample)) {
    // Thrown out rather than kept, so that a later attempt can read the chunk at its present
    // length.
    LetGo(video, *buffer, Leftovers::kDiscard);
    return Error::kSampleNotUsable;
  }
  if (!buffer) buffer = TRY(ReadUncached(video, sample, when));
  Pin(*buffer);
  return *buffer;
}

Error FinishReading(Handler& video, const ChunkBuffer& buffer) {
  if (!buffer.IsGone() && !buffer.IsLoaded()) TRY(EndRead(video, buffer, false));
  // Asked again after waiting, because the read can end without having brought the data.
  return buffer.IsLoaded() ? Error::kNone : Error::kInputOutput;
}

void Pin(const ChunkBuffer& buffer) {
  // Codec blocks have no handle and need no lock.
  if (!buffer.cached) return;
  LockHandle(buffer.cached);
  MarkHandleUnpurgeable(buffer.cached);
}

void Unpin(Handler& video, const ChunkBuffer& buffer) {
  // A buffer that is not locked has been unpinned already, or was never pinned.
  if (!buffer.cached || !(GetHandleState(buffer.cached) & kHandleLocked)) return;
  UnlockHandle(buffer.cached);
  NoteSpareChunk(video, buffer.chunk);
  media_handler::MakeChunkPurgeable(video.target, buffer.cached);
}

void LetGo(Handler& video, const ChunkBuffer& buffer, Leftovers leftovers) {
  // The caller must first take its own frame off the schedule or change that frame's buffer;
  // otherwise the frame itself keeps the memory alive.
  if (video.schedule.frames.Find([&](const ScheduledFrame& frame) { return frame.buffer == buffer; })) return;
  // A SampleData is still reading from this one and lets go of it when it ends.
  if (buffer.cached && buffer.cached == video.bufferInUse) return;
  if (buffer.IsGone()) {
    if (!buffer.Start()) media_handler::ReleaseChunkHandle(video.target, buffer.cached);
    return;
  }

  // The read has to be cancelled before the memory is freed, or it could go on writing there.
  if (!buffer.IsLoaded()) EndRead(video, buffer, true);
  if (buffer.codecBlock) {
    FreeSequenceCodecMemory(video.decoder.sequence, buffer.codecBlock);
    return;
  }

  media_handler::UnlockChunkHandle(video.target, buffer.cached);
  if (!buffer.IsLoaded()) {
    // Whatever a preload wants, it must not stay behind to pass for a read that is under way.
    buffer.Header().marks = 0;
  } else if (leftovers == Leftovers::kKeep || video.Has(kPlayHintKeepsData)) {
    // Kept data is noted so that PurgeSpareChunks can find it later.
    NoteSpareChunk(video, buffer.chunk);
    media_handler::ForgetChunkHandle(video.target, buffer.cached);
    return;
  }
  media_handler::ReleaseChunkHandle(video.target, buffer.cached);
}

bool HoldsCodecMemory(const Handler& video) {
  return video.schedule.frames.Find([](const ScheduledFrame& frame) { return frame.buffer.codecBlock; });
}

void PurgeSpareChunks(Handler& video) {
  // The range is emptied before the test, so with kPlayHintKeepsData it is forgotten and nothing
  // is purged.
  const int32_t first = std::exchange(video.firstSpareChunk, 0);
  const int32_t last = std::exchange(video.lastSpareChunk, 0);
  if (first == 0 || video.Has(kPlayHintKeepsData)) return;
  media_handler::LoadChunksWithFlags(video.target, first, last, kChunksPurge, nullptr, nullptr);
}

void ChunkReadCompleted(void* data, void* handler, Error outcome) {
  Handler& video = *static_cast<Handler*>(handler);
  // The read was given the address after the header, so the header lies that many bytes before it.
  auto& header = *reinterpret_cast<ChunkBufferHeader*>(static_cast<uint8_t*>(data) - kChunkHeaderBytes);
  header.state = Failed(outcome) ? kChunkNotRead : kChunkRead;
  if (Failed(outcome)) return;
  if (video.preloading) return NotePreloaded(video, header);

  const bool isPlaying = video.MayHandAhead() && !video.prerollTime && video.position.shown != 0;
  // A finished read may hand frames on only during playback, when no other work on the handler is
  // going on and a scheduled frame wants this very chunk.
  if (isPlaying && !video.busy && FindScheduled(video, header.chunk))
    HandOverFrames(video, video.Now(), Tidying::kNone);
}

SampleData::~SampleData() {
  if (codecBlock_) FreeSequenceCodecMemory(video_.decoder.sequence, codecBlock_);
  if (!IsFromCache()) return;
  // Must be cleared first: LetGo leaves the buffer in use alone, and would return without doing
  // anything.
  video_.bufferInUse = nullptr;
  LetGo(video_, cached_, Leftovers::kKeep);
}

// One object serves one call, as the destructor gives back only what the last call took.
Error SampleData::Read(int32_t sample) {
  ScopedValue busy(video_.busy, true);
  location_ = TRY(LocateSample(video_, sample));
  return TakeFromCache() ? Error::kNone : ReadAlone();
}

bool SampleData::TakeFromCache() {
  std::optional<ChunkBuffer> buffer = FindCached(video_, location_.chunk.chunk);
  // When the chunk is the sample, reading it whole costs nothing extra and leaves it cached. A
  // larger chunk is used only if the cache already has it.
  if (!buffer && location_.chunk.samplesPerChunk == 1) {
    if (const Result<ChunkBuffer> read = ReadIntoCache(video_, location_.chunk.chunk, nullptr)) buffer = *read;
  }
  if (!buffer) return false;
  if (Failed(FinishReading(video_, *buffer)) || !HasRoomFor(*buffer, location_)) {
    // Not a failure of the sample: Read then goes on to ReadAlone.
    LetGo(video_, *buffer, Leftovers::kDiscard);
    return false;
  }

  cached_ = *buffer;
  // Protects the buffer from a LetGo made elsewhere while this object lives.
  video_.bufferInUse = cached_.cached;
  Pin(cached_);
  bytes_ = ByteView(cached_.Data() + location_.offsetInChunk, location_.size);
  return true;
}

Error SampleData::ReadAlone() {
  int32_t chunkOffset = 0;
  TRY(media_handler::ChunkOffsetAndSize(video_.target, location_.chunk.chunk, nullptr, &chunkOffset));
  // A chunk at 4000 with the sample 300 bytes in is read from 4300.
  const std::optional<int32_t> offset = CheckedAdd<int32_t>(chunkOffset, location_.offsetInChunk);
  if (!offset) return Error::kBadParameter;
  const ComponentInstance source = TRY(DataHandlerOf(video_, location_.chunk.chunk));
  // A frame of more bytes than all of its data lies in part past the end of it, whether the file was cut short or the
  // table lies; no room made for it would ever be filled.
  int32_t dataSize = 0;
  if (!Failed(data_handler::GetDataSize(source, &dataSize)) && location_.size > dataSize) return Error::kEndOfFile;

  codecBlock_ = TRY(AllocateCodecBlock(video_, location_, location_.size));
  if (!codecBlock_) {
    own_.Reset(AllocateClearedHandle(location_.size));
    if (!own_) return Error::kOutOfMemory;
    // bytes_ points straight into the block, so it must not move.
    LockHandle(own_.Get());
  }
  // A codec block has room for a header in front, which is skipped here though no completion will
  // use it.
  uint8_t* room = codecBlock_ ? codecBlock_ + kChunkHeaderBytes : own_.Get().Data();
  bytes_ = ByteView(room, location_.size);
  return data_handler::ScheduleRead(source, room, *offset, location_.size, nullptr, nullptr, nullptr);
}

}  // namespace hvml::video_handler
