/*
 * Brings chunks of sound from the data handlers into cached buffers and lends these out for
 * playing. BorrowChunk asks the target for a buffer, GetChunkData fills in the header of a new
 * one, and StartRead schedules the read of the samples behind that header. ChunkReadCompleted
 * converts and orders the samples in place and then marks them read. ReclaimBuffers ends the loans
 * and keeps or releases the buffers; sound.lent records what is lent, and the unlock and release
 * calls consult it before they reach the delegate.
 */
#include "components/sound_handler/chunk_buffers.h"

#include "components/sound_handler/sample_table.h"
#include "hvml/movie_files.h"

namespace hvml::sound_handler {
namespace {

constexpr Fixed kReadPriority = 100 * kFixedOne;
/// What of a buffer does not count as the progress of a preload.
constexpr int32_t kUncountedBytes = 94;

Result<ComponentInstance> DataHandlerOf(const Handler& sound, const SoundChunkHeader& header) {
  // References count from 1, and 0 is taken as the first as well: 0 and 1 give entry 0, 2 gives
  // entry 1.
  const size_t index = header.dataReferenceIndex == 0 ? 0 : header.dataReferenceIndex - 1;
  if (index >= sound.dataHandlers.size()) return Error::kBadDataReferenceIndex;
  if (sound.dataHandlers[index] == ComponentId::kNone) return Error::kNoDataHandler;
  return sound.dataHandlers[index];
}

/// Plain samples are bytes or 16-bit words, or words of 32 bits that the read narrows to 16; and sound of no rate has
/// no time to play in. The channel would refuse either, so the chunk is not read for it.
Error CheckPlayable(const SoundSampleDescription& description) {
  constexpr int16_t kPlainSizes[] = {8, 16, 32};
  if (IsPlain(description.header.format) &&
      std::ranges::find(kPlainSizes, description.sampleSize) == std::end(kPlainSizes))
    return Error::kBadSampleSize;
  return description.sampleRate == 0 ? Error::kBadParameter : Error::kNone;
}

Error FillHeader(const Handler& sound, int32_t chunk, Handle buffer) {
  const int32_t descriptionIndex = TRY(ask::Chunk(sound, chunk)).descriptionIndex;
  const SoundSampleDescription description = TRY(DescriptionNumbered(sound, descriptionIndex));
  TRY(CheckPlayable(description));
  const Layout layout = TRY(FindLayout(sound, description));
  int32_t size = 0;
  int32_t offset = 0;
  TRY(media_handler::ChunkOffsetAndSize(sound.target, chunk, &size, &offset));
  // The read goes straight into the buffer, so it may not exceed the room behind the header: a
  // chunk of 5000 bytes in a buffer with room for 4096 reads 4096. The frame count and the form
  // below use this reduced size.
  size = std::clamp(size, 0, HandleLogicalSize(buffer) - kChunkHeaderBytes);

  SoundChunkHeader& header = HeaderOf(buffer);
  header.fileOffset = offset;
  header.frameCount = Saturate<int32_t>(layout.FramesIn(size));
  header.sampleRate = description.sampleRate;
  header.descriptionIndex = descriptionIndex;
  header.dataReferenceIndex = description.header.dataReferenceIndex;
  header.form = {description.header.format, description.channelCount, description.sampleSize, layout, size};
  header.playedPacketBytes = layout.packetBytes;
  return Error::kNone;
}

int32_t PlayedPacketBytes(const SampleForm& form) {
  const bool extended = FitsExtendedHeader(form);
  // Zeroed but for its size, so the layout's own figure stands if nothing is filled in. With 2
  // bytes per packet and 2 channels, the result is 4 unless packetBytes is larger.
  CompressionInfo packing = {.recordSize = sizeof packing};
  DescribeSoundCompression(extended ? kCompressionNone : form.layout.compressionId, form.format, form.channelCount,
                           extended ? std::max<int16_t>(form.sampleSize, 8) : form.sampleSize, &packing);
  return std::max(form.layout.packetBytes, packing.bytesPerPacket * form.channelCount);
}

/// A preroll's reads have no deadline. FlushPlayback finishes those that the start needs.
ReadScheduleRecord ReadScheduleFor(const Handler& sound, int32_t due) {
  ReadScheduleRecord when = {due, sound.movieScale, sound.timeBase, kExtendedReadSchedule, 0, kReadPriority};
  if (!sound.prerollEnd) return when;
  // Playing forward to a preroll end of 600, a chunk due at 400 is held, while one due at 600 gets
  // the time -600. In reverse the comparison turns round.
  if (sound.forward ? due >= *sound.prerollEnd : due <= *sound.prerollEnd) {
    when.time = -when.time;
  } else {
    when.time = 0;
    when.scale = kHoldRead;
  }
  return when;
}

Error StartRead(Handler& sound, Handle buffer, int32_t due) {
  SoundChunkHeader& header = HeaderOf(buffer);
  if (header.form.byteCount == 0) {
    // There is nothing to read, but the header must end up as after a real read.
    ChunkReadCompleted(header.Samples(), &sound, Error::kNone);
    return Error::kNone;
  }
  // The standard handler opens a data handler, and reports it, only when it is first asked for.
  TRY(media_handler::DataHandlerOfSample(sound.target, header.chunk, nullptr));
  const ReadScheduleRecord when = ReadScheduleFor(sound, due);
  // The completion gets back the samples' address and the handler, so both must stay where they
  // are until it has run.
  return data_handler::ScheduleRead(TRY(DataHandlerOf(sound, header)), header.Samples(), header.fileOffset,
                                    header.form.byteCount, &sound, &when, ChunkReadCompleted);
}

/// Whatever a preload wants, the buffer must not stay behind to pass for a read that is under way.
void DiscardUnread(Handler& sound, Handle buffer) {
  HeaderOf(buffer).marks = 0;
  media_handler::ReleaseChunkHandle(sound.target, buffer);
}

void Reclaim(Handler& sound, Handle buffer) {
  SoundChunkHeader& header = HeaderOf(buffer);
  if (!header.IsLoaded()) {
    // The read is ended before the buffer is given back, as it would otherwise write into memory
    // that is no longer its own.
    if (const auto source = DataHandlerOf(sound, header)) data_handler::FinishRead(*source, header.Samples(), true);
    return DiscardUnread(sound, buffer);
  }

  const bool stays = sound.speed == 0 || sound.Has(kPlayHintKeepsData) || header.preloaded;
  media_handler::UnlockChunkHandle(sound.target, buffer);
  if (stays) {
    media_handler::ForgetChunkHandle(sound.target, buffer);
  } else {
    media_handler::ReleaseChunkHandle(sound.target, buffer);
  }
}

}  // namespace

Result<Handle> BorrowChunk(Handler& sound, int32_t chunk, int32_t due) {
  int32_t size = 0;
  TRY(media_handler::ChunkOffsetAndSize(sound.target, chunk, &size, nullptr));
  Handle buffer = nullptr;
  // Even a chunk too short for a packet needs a buffer, for its header.
  const int32_t found =
      TRY(ask::ChunkStatus(media_handler::GetChunkData(sound.target, chunk, &buffer, std::max(size, 1))));

  sound.lent.Lend(buffer);
  media_handler::MakeChunkPurgeable(sound.target, buffer);
  SoundChunkHeader& header = HeaderOf(buffer);
  if (found == kChunkLoaded) SetOrder(header.form, header.Samples(), sound.forward);
  // A buffer that existed before has its data or a read under way, so no second read is started.
  if (found != kChunkBufferMade) return buffer;

  const Error error = StartRead(sound, buffer, due);
  if (!Failed(error)) return buffer;
  // The loan ends first, or ReclaimBuffers would later meet a buffer that was released.
  LentChunks::Return(buffer);
  DiscardUnread(sound, buffer);
  return error;
}

void ReclaimBuffers(Handler& sound) {
  sound.lent.Drain([&](Handle buffer) { Reclaim(sound, buffer); });
}

void FinishHeldReads(const Handler& sound, Handle buffer) {
  if (HeaderOf(buffer).IsLoaded()) return;
  if (const auto source = DataHandlerOf(sound, HeaderOf(buffer))) data_handler::FinishRead(*source, nullptr, false);
}

void ChunkReadCompleted(void* data, void* handler, Error outcome) {
  const Handler& sound = *static_cast<Handler*>(handler);
  auto& header = *reinterpret_cast<SoundChunkHeader*>(static_cast<uint8_t*>(data) - kChunkHeaderBytes);
  if (Failed(outcome)) {
    header.readError = outcome;
    return;
  }
  // The order matters: converting can change the form, and both the turning and the packet size go
  // by the form that results.
  ConvertForOutput(header.form, header.Samples(), sound.abilities);
  SetOrder(header.form, header.Samples(), sound.forward);
  header.playedPacketBytes = PlayedPacketBytes(header.form);
  const bool preloaded = sound.preload != Preload::kNone && !sound.prerollEnd;
  header.preloaded = preloaded;
  // Stored after the changes to the samples and the fields above, so that whoever sees kChunkRead
  // finds them finished.
  std::atomic_ref(header.state).store(kChunkRead);

  if (preloaded && sound.preload == Preload::kWithProgress) {
    AdvanceMovieProgress.KeepingError(sound.movie, HandleLogicalSize(FindHandleForBlock(&header)) - kUncountedBytes);
  }
}

Error RecordDataHandler(Handler& sound, int16_t index, ComponentInstance dataHandler) {
  if (index >= 1) {
    // Grows to the index but never shrinks, so recording a lower one keeps the handlers above it.
    // An index below 1 is not recorded here, yet still passed to the delegate.
    if (!sound.dataHandlers.Resize(std::max<size_t>(sound.dataHandlers.size(), index))) return Error::kOutOfMemory;
    sound.dataHandlers[index - 1] = dataHandler;
  }
  media_handler::RecordDataHandler(sound.delegate, index, dataHandler);
  sound.schedule.aheadTimeIsStale = true;
  return Error::kNone;
}

int32_t GetChunkData(Handler& sound, int32_t chunk, Handle* buffer, int32_t size) {
  Handle provided = nullptr;
  const int32_t found = media_handler::GetChunkData(sound.delegate, chunk, &provided, size);
  // An existing header is left alone, because it describes the samples as they were converted.
  const bool isNew = found == kChunkBufferMade && provided && provided.Data();
  if (const Error error = isNew ? FillHeader(sound, chunk, provided) : Error::kNone; Failed(error)) {
    DiscardUnread(sound, provided);
    Deliver(buffer, nullptr);
    return Widen(error);
  }
  Deliver(buffer, provided);
  return found;
}

// Copies bytes out of a cached chunk as they were stored, or answers kSampleBytesNotCached when
// the cache cannot give them back exactly.
int32_t CopySampleBytes(Handler& sound, Handle data, int32_t /*sample*/, int32_t /*sampleCount*/,
                        const ChunkRecord* chunk, int32_t offsetInChunk, int32_t offsetInHandle, int32_t size) {
  if (!chunk || offsetInChunk < 0 || offsetInHandle < 0 || size < 0) return kSampleBytesNotCached;
  Handle buffer = nullptr;
  const int32_t found = media_handler::GetChunkData(sound.target, chunk->chunk, &buffer, 0);
  // Asking has taken one of the cache's few places.
  if (found == kChunkBufferMade) media_handler::ReleaseChunkHandle(sound.target, buffer);
  if (found != kChunkLoaded) return kSampleBytesNotCached;

  SoundChunkHeader& header = HeaderOf(buffer);
  SampleForm& form = header.form;
  // Reduced samples have lost their stored bytes. A lent buffer may be playing, so it cannot be
  // turned back for a copy.
  if (form.reduced || (sound.lent.IsLent(buffer) && (form.flipped || form.reversed))) return kSampleBytesNotCached;
  // Turning these twice does not give the same bytes again.
  if (form.reversed && (form.format == kSoundTove3 || form.format == kSoundTove6)) return kSampleBytesNotCached;
  const ByteSpan room = BytesOf(data);
  // With 1000 bytes in the chunk, 200 from offset 900 are refused, as just 100 remain. The end in
  // the handle is added in 64 bits so that it cannot overflow.
  if (size > form.byteCount - offsetInChunk || std::cmp_less(room.size(), int64_t{offsetInHandle} + size)) {
    return kSampleBytesNotCached;
  }

  // Turns the cached chunk itself, which BorrowChunk orders again when it lends it. The signs are
  // flipped back in the copy alone, so the cached samples stay ready for output.
  SetOrder(form, header.Samples(), true);
  const ByteSpan copy = room.subspan(offsetInHandle, size);
  std::copy_n(header.Samples() + offsetInChunk, size, copy.begin());
  if (form.flipped) FlipSigns(copy);
  return 0;
}

// When Withdraw answers false, the delegate is not told and the caller still gets success.
Error UnlockChunkHandle(Handler& sound, Handle buffer) {
  return sound.lent.Withdraw(buffer) ? media_handler::UnlockChunkHandle(sound.delegate, buffer) : Error::kNone;
}

Error ReleaseChunkHandle(Handler& sound, Handle buffer) {
  return sound.lent.Withdraw(buffer) ? media_handler::ReleaseChunkHandle(sound.delegate, buffer) : Error::kNone;
}

Error PreloadRange(Handler& sound, int32_t time, int32_t duration, uint32_t flags) {
  constexpr int64_t kSecondsOfRange = 2;
  if (flags & kPreloadWithoutProgress) {
    const int32_t index = TRY(DescriptionIndexAt(sound, time));
    // Samples of more than 8 bits are not preloaded without progress; this reports success and
    // leaves the preload mode as it was.
    if (TRY(DescriptionFieldsNumbered(sound, index)).sampleSize > 8) return Error::kNone;
  }
  // Set before the delegate is called, since ChunkReadCompleted goes by it when a chunk arrives.
  sound.preload = flags & kPreloadWithoutProgress ? Preload::kWithoutProgress : Preload::kWithProgress;
  // These flags replace the given duration by two seconds: 44100 units at a media scale of 22050.
  // The product is formed in 64 bits and limited to 32.
  if (flags & (kPreloadThisRange | kPreloadNextRange)) duration = Saturate<int32_t>(kSecondsOfRange * sound.mediaScale);
  return media_handler::PreloadRange(sound.delegate, time, duration, flags);
}

Error ReleasePreload(Handler& sound) {
  const Error error = media_handler::ReleasePreload(sound.delegate);
  sound.preload = Preload::kNone;
  return error;
}

}  // namespace hvml::sound_handler
