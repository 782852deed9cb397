/*
 * Turns the delegate's answers about single frames into answers about whole packets and bytes. A
 * time or a frame leads through the delegate's lookups to the number of a description, the
 * description to a Layout, and the Layout's packet sizes then round or scale the result. TRY ends
 * a call at the first step that fails, before anything is delivered. The handler is read and not
 * changed, but its delegate has to be open.
 */
#include "components/sound_handler/sample_table.h"

namespace hvml::sound_handler {
namespace {

Result<Layout> LayoutNumbered(const Handler& sound, int32_t index) {
  return FindLayout(sound, TRY(DescriptionNumbered(sound, index)));
}

Result<int32_t> DescriptionIndexOf(const Handler& sound, int32_t sample) {
  ChunkRecord chunk;
  TRY(media_handler::LookupSampleChunk(sound.delegate, sample, &chunk));
  return chunk.descriptionIndex;
}

Result<Layout> LayoutOfSample(const Handler& sound, int32_t sample) {
  return LayoutNumbered(sound, TRY(DescriptionIndexOf(sound, sample)));
}

Result<int32_t> GranuleAt(const Handler& sound, int32_t time) {
  return TRY(LayoutNumbered(sound, TRY(DescriptionIndexAt(sound, time)))).granule;
}

Result<int32_t> AsSize(int64_t bytes) {
  if (!std::in_range<int32_t>(bytes)) return Error::kBadParameter;
  return static_cast<int32_t>(bytes);
}

}  // namespace

Result<Handle> DescriptionHandle(const Handler& sound, int32_t index) {
  return ask::Target<Handle>(sound, media_handler::GetDescriptionHandle, index);
}

Result<SoundSampleDescription> DescriptionNumbered(const Handler& sound, int32_t index) {
  return ReadDescription(BytesOf(TRY(DescriptionHandle(sound, index))));
}

Result<SoundSampleDescription> DescriptionFieldsNumbered(const Handler& sound, int32_t index) {
  return ReadFields(BytesOf(TRY(DescriptionHandle(sound, index))));
}

Result<int32_t> DescriptionIndexAt(const Handler& sound, int32_t mediaTime) {
  SampleTimeRecord found;
  TRY(media_handler::LookupTime(sound.delegate, mediaTime, &found));
  return DescriptionIndexOf(sound, found.sample);
}

Result<Layout> FindLayout(const Handler& sound, const SoundSampleDescription& description) {
  // A description that states its packing is laid out by itself. So is any description when the
  // output lacks sixteen bits; otherwise the sound manager's answer about the format completes the
  // layout.
  if (StatesItsPacking(description) || !sound.abilities.sixteenBit) return LayoutOf(description);
  CompressionInfo packing = {.recordSize = sizeof packing};
  TRY(DescribeSoundCompression(kCompressionByFormat, description.header.format, description.channelCount,
                               description.sampleSize, &packing));
  return LayoutOf(description, packing);
}

Error LookupTime(const Handler& sound, int32_t time, SampleTimeRecord* found) {
  SampleTimeRecord frame;
  TRY(media_handler::LookupTime(sound.delegate, time, &frame));
  // Frames count from 1, so 1 is taken off before the remainder. With 6 frames to a packet, frame
  // 9 gives 8 % 6 = 2 and becomes 7, the first of the second packet.
  frame.sample -= (frame.sample - 1) % TRY(LayoutOfSample(sound, frame.sample)).packetFrames;
  Deliver(found, frame);
  return Error::kNone;
}

Error SizeOfSamples(const Handler& sound, int32_t first, int32_t count, int32_t* size) {
  int32_t total = 0;
  while (count > 0) {
    int32_t change = 0;
    media_handler::NextDescriptionChange(sound.delegate, first, 0, true, &change);
    const Layout layout = TRY(LayoutOfSample(sound, first));
    // A change that is not beyond `first`, such as the 0 it starts with, means that the rest is
    // one stretch. With first 1, count 100 and a change at 41, this pass takes 40 frames and the
    // next goes on with 60 from 41.
    const int32_t frames = change > first ? std::min(count, change - first) : count;
    total = TRY(AsSize(total + layout.BytesOf(frames)));
    first = WrappingAdd(first, frames);
    count -= frames;
  }
  Deliver(size, total);
  return Error::kNone;
}

Error GetSampleGranule(const Handler& sound, int32_t time, int32_t* granule) {
  return DeliverResult(granule, GranuleAt(sound, time));
}

Error GetReferences(const Handler& sound, int32_t time, int32_t* sampleTime, Handle description,
                    int32_t* descriptionIndex, int32_t maxSamples, int32_t maxDuration, int32_t maxRecords,
                    SampleReferenceRecord* records, int32_t* recordCount) {
  // Packets are taken to begin at multiples of the granule: with a granule of 6, time 20 becomes
  // 18.
  const int32_t packetTime = time - time % TRY(GranuleAt(sound, time));
  return media_handler::GetReferences(sound.delegate, packetTime, sampleTime, description, descriptionIndex, maxSamples,
                                      maxDuration, maxRecords, records, recordCount);
}

Error AdjustSampleCount(const Handler& sound, Handle description, int32_t sampleCount, int32_t /*size*/,
                        int32_t* bytes) {
  const Layout layout = TRY(FindLayout(sound, TRY(ReadDescription(BytesOf(description)))));
  const int32_t size = TRY(AsSize(layout.BytesOf(sampleCount)));
  // A count that comes to no bytes is answered with the size of one channel's packet instead of 0.
  Deliver(bytes, size != 0 ? size : layout.channelPacketBytes);
  return Error::kNone;
}

Error GetChunkSizes(const Handler& sound, int32_t* minimum, int32_t* maximum) {
  constexpr int32_t kUsualMaximum = 32768;
  int32_t least = 0;
  int32_t most = 0;
  // A maximum of 0 counts as unset, and the minimum is then not used either.
  const bool isSet = !Failed(media_handler::GetChunkSizes(sound.delegate, &least, &most)) && most != 0;

  int64_t limit = isSet ? most : kUsualMaximum;
  if (const Result<Layout> layout = LayoutNumbered(sound, 1)) {
    if (!isSet) limit = (layout->BytesOf(sound.mediaScale) + 2) / 2;  // Half a second.
    // Adds between 1 and packetBytes bytes. With a media scale of 44100 and one frame in a packet
    // of 4 bytes, half a second is (176400 + 2) / 2 = 88201 and grows by 3 to 88204, while a set
    // limit of 32768 becomes 32772.
    if (layout->packetBytes > 1) limit += layout->packetBytes - limit % layout->packetBytes;
  }
  Deliver(minimum, isSet ? least : 0);
  Deliver(maximum, Saturate<int32_t>(limit));
  return Error::kNone;
}

Error AppendSampleReference(const Handler& sound, int32_t dataOffset, int32_t /*size*/, int32_t durationPerSample,
                            Handle description, int32_t sampleCount, uint16_t flags, int32_t* time) {
  return media_handler::AppendSampleReference(sound.delegate, dataOffset, sampleCount, durationPerSample, description,
                                              sampleCount, flags, time);
}

Error AppendSampleReferences(const Handler& sound, Handle description, uint16_t flags, int32_t* time, int32_t* duration,
                             int32_t first, int32_t last, SampleReferenceRecord* records, int32_t* used) {
  if (!records || first < 0) return Error::kBadParameter;
  // Overwrites the caller's own records, `last` included, before the delegate reads them.
  for (int32_t index = first; index <= last; ++index) records[index].dataSize = records[index].sampleCount;
  return media_handler::AppendSampleReferences(sound.delegate, description, flags, time, duration, first, last, records,
                                               used);
}

}  // namespace hvml::sound_handler
