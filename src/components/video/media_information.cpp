/*
 * Reads and writes the video header of a media, passes sample changes on to the delegate, and
 * answers questions about speed and format. The delegate keeps the samples themselves, while the
 * functions here keep the handler's own state in step: the schedule is flushed or its capacity
 * marked stale, and the decoder is closed or given new flags. The frame rate rests on a count and
 * a start time that ResetFrameCount sets together.
 */
#include "components/video/media_information.h"

#include "components/common/media_information_atom.h"
#include "components/common/media_type_names.h"
#include "components/video/decoding.h"
#include "components/video/schedule.h"
#include "components/video/timeline.h"
#include "hvml/atom_streams.h"
#include "hvml/events.h"
#include "support/atoms.h"
#include "support/fixed_point.h"
#include "support/stored_records.h"

namespace hvml::video_handler {
namespace {

constexpr FourCc kVideoHeaderAtom = "vmhd"_cc;
// One byte of version, three of flags, two of mode and six of color.
constexpr size_t kVideoHeaderBytes = 12;
constexpr uint32_t kStoredFlagBits = 0xFFFFFF;

Error ReadVideoHeader(AtomReadStream* stream, void* handler) {
  Handler& video = *static_cast<Handler*>(handler);
  uint8_t bytes[kVideoHeaderBytes];
  TRY(ReadAtomBodyBytes.KeepingError(stream, bytes, sizeof bytes));

  ByteReader body(bytes);
  if (const uint8_t version = body.U8(); version != 0) return Error::kInvalidMovieData;
  video.videoFlags = body.U24();
  // Braces evaluate from left to right, so the mode is read before the color, as it is stored.
  video.trackMode = {body.I16(), body.Color()};
  return Error::kNone;
}

Error WriteVideoHeader(const Handler& video, AtomWriteStream* stream) {
  ByteWriter out;
  {
    // The inner block ends the atom before its bytes are written out.
    const AtomScope atom(out, kVideoHeaderAtom);
    // The mask leaves the top byte 0, which is the version that ReadVideoHeader insists on.
    out.U32(video.videoFlags & kStoredFlagBits);
    out.I16(video.trackMode.mode);
    out.Color(video.trackMode.opColor);
  }
  return WriteAtomBytes(stream, out);
}

bool IsWholeDescription(Handle description) { return BytesOf(description).size() >= sizeof(ImageDescription); }

/// The header is the standard handler's to convert.
Error SwapBody(Handle description, void (*swapWhole)(ByteSpan)) {
  if (!IsWholeDescription(description)) return Error::kInvalidMovieData;
  // The whole record is swapped, header included, so the header is saved and put back as it was.
  const SampleDescriptionHeader header = *description.Data<SampleDescriptionHeader>();
  swapWhole(BytesOf(description));
  *description.Data<SampleDescriptionHeader>() = header;
  return Error::kNone;
}

/// The size of one frame would make the descriptions of all frames differ.
Error PrepareToAppend(Handle description) {
  if (!IsWholeDescription(description)) return Error::kBadParameter;
  description.Data<ImageDescription>()->dataSize = 0;
  return Error::kNone;
}

void NoteAppended(Handler& video, uint16_t flags) {
  video.schedule.capacityIsStale = true;
  // The first sample that is not a key frame ends allKeyFrames for good here, and the sequence's
  // flags are renewed just that once.
  if (flags & kSampleNotSync && std::exchange(video.allKeyFrames, false)) UpdateSequenceFlags(video);
}

}  // namespace

Error ReadMediaInformation(Handler& video, AtomReadStream* stream, Media media) {
  FlushSchedule(video, Leftovers::kDiscard);
  // The entry is a local and points to the handler, so both have to last until the delegate has
  // finished reading.
  const AtomDispatchEntry header = {kVideoHeaderAtom, kAtomAtMostOnce | kAtomRequired, ReadVideoHeader, &video};
  return media_handler::MediaInformationWithExtras(video.delegate, stream, media, 1, &header);
}

Error WriteMediaInformation(Handler& video, AtomWriteStream* stream) {
  return WriteMediaInformationAtom(video.delegate, stream, [&] { return WriteVideoHeader(video, stream); });
}

Error DescriptionToHostOrder(Handle description) { return SwapBody(description, SwapImageDescriptionToHost); }

Error DescriptionToFileOrder(Handle description) { return SwapBody(description, SwapImageDescriptionToFile); }

Error AppendSampleReference(Handler& video, int32_t dataOffset, int32_t size, int32_t durationPerSample,
                            Handle description, int32_t sampleCount, uint16_t flags, int32_t* time) {
  TRY(PrepareToAppend(description));
  TRY(media_handler::AppendSampleReference(video.delegate, dataOffset, size, durationPerSample, description,
                                           sampleCount, flags, time));
  NoteAppended(video, flags);
  return Error::kNone;
}

Error AppendSampleReferences(Handler& video, Handle description, uint16_t flags, int32_t* time, int32_t* duration,
                             int32_t first, int32_t last, SampleReferenceRecord* records, int32_t* used) {
  TRY(PrepareToAppend(description));
  TRY(media_handler::AppendSampleReferences(video.delegate, description, flags, time, duration, first, last, records,
                                            used));
  // One dependent frame among the records is enough to count for all. The range includes `last`.
  for (int32_t index = first; index <= last; ++index) flags |= records[index].flags;
  NoteAppended(video, flags);
  return Error::kNone;
}

Error SetSampleDescription(Handler& video, int32_t index, Handle description) {
  // Scheduled frames are taken back while the decoder still exists. Setting `shown` to 0 keeps a
  // later run from continuing from a frame of the old description.
  FlushSchedule(video, Leftovers::kKeep);
  CloseDecoder(video);
  video.position.shown = 0;
  return media_handler::SetSampleDescription(video.delegate, index, description);
}

Error GetStatus(const Handler& video, int32_t* status) {
  Deliver(status, Widen(video.lastResult));
  return Error::kNone;
}

Error GetRateEstimate(const Handler& video, Fixed* rate) {
  // A codec's speed is the milliseconds that it takes for so many pixels.
  constexpr int32_t kPixelsOfSpeed = 320 * 200;
  constexpr int32_t kMillisecondsPerSecond = 1000;

  // Set first, so that 0 stands when the scale is unusable or a query below fails.
  Deliver(rate, 0);
  if (video.mediaScale <= 0) return Error::kNone;
  // A copy, which stays valid if a later call moves the handle's block.
  const ImageDescription image = **TRY(DescriptionNumbered(video, 1));
  // kFirstCodec counts as no choice made, and the setting for this codec type is used.
  const CodecChoice codec =
      video.lastChosenCodec != kFirstCodec ? video.lastChosenCodec : CodecSettingFor(video, image.codecType).codec;
  CodecInfoRecord info;
  TRY(QueryCodecInfo(&info, image.codecType, codec));

  const int32_t seconds = GetMediaDuration.KeepingError(video.media) / video.mediaScale;
  const Fixed needed = math::DivideFixed(SampleCount(video), seconds);
  // At 20 milliseconds a codec manages 50 frames of 64000 pixels a second, so about 41.7 of 320 by
  // 240. For 300 samples in 10 seconds 30 are needed, and the result is about 1.39.
  const Fixed possible = math::MultiplyFixed(math::DivideFixed(kMillisecondsPerSecond, info.decompressSpeed),
                                             math::DivideFixed(kPixelsOfSpeed, image.width * image.height));
  Deliver(rate, math::DivideFixed(possible, needed));
  return Error::kNone;
}

Error GetChunkSizes(const Handler& video, int32_t* minimum, int32_t* maximum) {
  constexpr int32_t kUsualMaximum = 32768;
  int32_t least = 0;
  int32_t most = 0;
  TRY(media_handler::GetChunkSizes(video.delegate, &least, &most));
  // A maximum of 0 means that the delegate has no sizes to offer, so its minimum is ignored as
  // well.
  Deliver(minimum, most != 0 ? least : 0);
  Deliver(maximum, most != 0 ? most : kUsualMaximum);
  return Error::kNone;
}

Error HasCharacteristic(FourCc characteristic, Flag* has) {
  Deliver(has, characteristic == kVisualCharacteristic || characteristic == kSendsVideoCharacteristic);
  return Error::kNone;
}

Error GetMediaTypeName(const Handler& video, PString* name, uint32_t /*flags*/, int32_t* language) {
  return ReadMediaTypeName(video.self, MediaTypeName::kVideo, name, language);
}

Error ResetFrameCount(Handler& video) {
  // Outstanding reports are collected before the count is cleared, so that they do not fall into
  // the new period.
  CollectReports(video);
  video.framesShown = 0;
  video.countingSince = UpdateTickCount();
  return Error::kNone;
}

Fixed FrameRateEstimate(Handler& video) {
  CollectReports(video);
  // With 60 ticks a second, 300 frames in 600 ticks give 18000 / 600, or 30. The product is formed
  // in 64 bits and then clamped.
  return math::DivideFixed(Saturate<int32_t>(int64_t{video.framesShown} * kTicksPerSecond),
                           Saturate<int32_t>(host::TicksSince(video.countingSince)));
}

}  // namespace hvml::video_handler
