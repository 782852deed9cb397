/*
 * Gets frames decoded, either through the one open decompression sequence or by passing them on to
 * dependants. DecodeSample handles a sample at once, and DecodeScheduledFrame handles a scheduled
 * frame now or ahead of time; both see to the sequence first and then go through Submit. The
 * sequence and what is known of it live in video.decoder, which OpenDecoder fills and CloseDecoder
 * clears. The update functions carry a changed setting to the open sequence and do nothing without
 * one, since OpenDecoder applies the settings afresh.
 */
#include "components/video/decoding.h"

#include "components/video/dependants.h"
#include "components/video/inputs.h"
#include "components/video/schedule.h"
#include "support/geometry.h"
#include "support/matrix.h"

namespace hvml::video_handler {
namespace {

/// The frame cannot wait in the codec, though later ones may.
constexpr Error kNotAheadOfTime{1};

// Copies the fixed part of b, puts a's data reference and name into it and compares bytes, then
// compares whatever follows the fixed part. Two descriptions that differ only in the data
// reference match; another width does not. Both handles must hold a full ImageDescription, which
// DescriptionNumbered checks.
bool DifferOnlyInLabels(ImageDescriptionHandle a, ImageDescriptionHandle b) {
  ImageDescription relabelled = **b;
  relabelled.dataReferenceIndex = (*a)->dataReferenceIndex;
  relabelled.name = (*a)->name;
  return std::memcmp(*a, &relabelled, sizeof relabelled) == 0 &&
         std::ranges::equal(BytesOf(a).subspan(sizeof relabelled), BytesOf(b).subspan(sizeof relabelled));
}

/// Goes on with the open sequence, if that can take frames of this description.
bool SwitchDescription(Handler& video, int32_t index) {
  Decoder& decoder = video.decoder;
  if (!decoder.sequence) return false;
  if (index == decoder.descriptionIndex) return true;

  const Result<ImageDescriptionHandle> current = DescriptionNumbered(video, decoder.descriptionIndex);
  const Result<ImageDescriptionHandle> wanted = DescriptionNumbered(video, index);
  if (!current || !wanted) return false;
  // The plain comparison spares a call to the codec, which is asked only when it fails.
  Flag equivalent = DifferOnlyInLabels(*current, *wanted);
  if (!equivalent && Failed(IsDescriptionEquivalent(decoder.sequence, *wanted, &equivalent))) return false;
  // Remembering the new index lets the next frame of this description through at the first test.
  if (equivalent) decoder.descriptionIndex = index;
  return equivalent;
}

bool CodecNeedsOrder(const CodecSetting& setting) {
  constexpr uint32_t kFormatNeedsOrder = 1 << 13;
  Component decompressor = setting.codec;
  if (Failed(FindCodecComponents(setting.codecType, setting.codec, nullptr, &decompressor))) {
    // The failed call may have written to the variable, so the setting's own codec is put back.
    decompressor = setting.codec;
  }
  CodecInfoRecord info;
  // A codec that cannot be asked counts as one that needs its frames in order.
  return Failed(QueryCodecInfo(&info, setting.codecType, decompressor)) || info.formatCapabilities & kFormatNeedsOrder;
}

// Overwrites video.decoder, so an earlier sequence must have been closed. If a step after the
// opening fails, the new sequence stays in the decoder for the caller to close.
Error OpenDecoder(Handler& video, int32_t index, ByteView frame) {
  const ImageDescriptionHandle description = TRY(DescriptionNumbered(video, index));
  const CodecSetting setting = CodecSettingFor(video, (*description)->codecType);
  const Rect imageRect = ImageRectOf(description);
  // Only a damaged description has no width or height: each of its frames would have nothing to draw, for ever.
  if (imageRect.IsEmpty()) return Error::kInvalidMovieData;
  const TransformMatrix3x3 matrix = MatrixForImage(video, imageRect);
  const Placement& placement = video.placement;

  SequenceId sequence = nullptr;
  TRY(OpenDecompressionSequenceSized(&sequence, description, frame.empty() ? nullptr : frame.data(), frame.size(),
                                     placement.port, placement.device, nullptr, &matrix, video.Mode().mode,
                                     placement.clip.Get(), BaseFrameFlags(video), setting.accuracy, setting.codec));
  // Has to come before the updates below, which look for the sequence here.
  video.decoder = {sequence, index, setting.codecType, imageRect, CodecNeedsOrder(setting)};
  // The new sequence has not decoded any frame yet.
  video.position.lastDecoded = 0;

  SetSequenceTimeBase(sequence, video.timeBase);
  if (placement.matte) UpdateSequenceMatte(video);
  // Opening passes on the mode but not its colour, which UpdateSequenceMode adds.
  if (WithoutDither(video.Mode().mode) != kModeCopy) UpdateSequenceMode(video);
  UpdateSequenceFlags(video);
  return AttachImageInputs(video);
}

Result<uint16_t> CallSequence(Handler& video, ByteView frame, uint16_t flags, const CompletionRecord* completion,
                              const FrameTimeRecord* time) {
  Decoder& decoder = video.decoder;
  flags |= kCallerStopsOnError | (decoder.resumes ? kCallerResumes : 0);
  uint16_t outFlags = 0;
  const Error error =
      DecompressNextFrameTimed(decoder.sequence, frame.data(), frame.size(), flags, &outFlags, completion, time);
  // Noted before the error returns, as the lines further down run only after a success.
  if (error == Error::kCodecNotScheduling) decoder.hasStopped = true;
  TRY(error);

  constexpr uint16_t kReportedThroughBuffer = kFrameReportedByCodec | kFrameUsedImageBuffer;
  decoder.hasStopped = decoder.resumes = false;
  decoder.bufferIsPartial = outFlags & kFrameInBandsOrBlended;
  decoder.changesWithTime = outFlags & kFrameChangesWithTime;
  // Both bits must be set; with just one of them this is false.
  decoder.hidesDependentFrames = (outFlags & kReportedThroughBuffer) == kReportedThroughBuffer;
  return outFlags;
}

FrameTimeRecord FrameTime(const Handler& video, int32_t sample, TimeValue time, TimeValue duration) {
  return {.value = time,
          .scale = video.movieScale,
          .duration = duration,
          .recordSize = sizeof(FrameTimeRecord),
          .frameNumber = sample};
}

// Without a showing the record carries no time base or rate, and the frame's own time is used.
// With one, the codec can wait for the moment itself. In both cases the virtual time tells it the
// span of the whole frame.
FrameTimeRecord FrameTime(const Handler& video, const ScheduledFrame& frame, std::optional<Showing> showing) {
  const Showing when = showing.value_or(Showing{frame.time, frame.duration});
  FrameTimeRecord record = FrameTime(video, frame.sample, when.time, when.duration);
  record.flags = kFrameTimeHasVirtualTime;
  record.virtualStart = frame.wholeTime;
  record.virtualDuration = frame.wholeDuration;
  if (showing) {
    record.timeBase = video.timeBase;
    record.rate = video.rate;
  }
  return record;
}

// A frame takes one of three ways: an empty one goes nowhere, one with dependants goes to them,
// and any other goes to the sequence. Only the last has flags to answer with; the others answer 0.
Result<uint16_t> Submit(Handler& video, int32_t descriptionIndex, ByteView frame, uint16_t flags,
                        const CompletionRecord* completion, const FrameTimeRecord& time) {
  // To a codec, size 0 would mean that it may read as far as it likes. Such a frame changes nothing.
  if (frame.empty()) {
    // No codec will get to see this completion, so it is given back here.
    inputs::GiveBack(completion);
  } else if (video.HasDependants()) {
    TRY(SendFrameToDependants(video, descriptionIndex, frame, completion, &time));
  } else {
    return CallSequence(video, frame, flags, completion, &time);
  }
  return uint16_t{0};
}

}  // namespace

Result<ImageDescriptionHandle> DescriptionNumbered(const Handler& video, int32_t index) {
  const Handle description = TRY(ask::Target<Handle>(video, media_handler::GetDescriptionHandle, index));
  // Callers read the fixed fields directly, so a shorter handle must not get through.
  if (BytesOf(description).size() < sizeof(ImageDescription)) return Error::kBadImageDescription;
  return description.As<ImageDescription>();
}

Rect ImageRectOf(ImageDescriptionHandle description) {
  return RectOfSize((*description)->width, (*description)->height);
}

// First fits the image into the track's rectangle, then adds the track's matrix. An image of 320
// by 240 in a rectangle of 640 by 480 is doubled before the track's matrix counts.
TransformMatrix3x3 MatrixForImage(const Handler& video, const Rect& image) {
  TransformMatrix3x3 matrix = math::RectMapping(image, video.placement.trackRect);
  math::ComposeMatrices(video.placement.trackMatrix, matrix);
  return matrix;
}

CodecSetting CodecSettingFor(const Handler& video, FourCc codecType) {
  const auto found = std::ranges::find(video.codecSettings, codecType, &CodecSetting::codecType);
  CodecSetting setting = found != video.codecSettings.end() ? *found : CodecSetting{codecType};
  // Changes the copy alone, so the stored accuracy returns when the hint goes.
  if (video.Has(kPlayHintHighQuality)) setting.accuracy = kQualityLossless;
  return setting;
}

uint16_t BaseFrameFlags(const Handler& video) {
  constexpr uint16_t kCallerFrameOption = 0x0800;
  return (video.Has(kPlayHintImageBuffer) ? kCallerWantsImageBuffer : 0) |
         (video.Has(kPlayHintFrameOption) ? kCallerFrameOption : 0);
}

Error PrepareSequenceFor(Handler& video, int32_t descriptionIndex, ByteView frame) {
  // With dependants the frame never reaches a sequence here, so none is needed.
  if (video.HasDependants() || SwitchDescription(video, descriptionIndex)) return Error::kNone;

  // Must be asked before CloseDecoder, which flushes the schedule and with it the frames that hold
  // such memory.
  const bool losesFrames = HoldsCodecMemory(video);
  CloseDecoder(video);
  // The bytes of the frame passed in may have been in the memory just freed, so they cannot be
  // used to open a sequence. The next call finds none open and no codec memory held, and opens
  // one.
  if (losesFrames) return kSequenceNotReopened;

  const Error error = OpenDecoder(video, descriptionIndex, frame);
  if (Failed(error)) CloseDecoder(video);
  return error;
}

void CloseDecoder(Handler& video) {
  if (!video.decoder.sequence) return;
  // Codec blocks are freed through their sequence, so the frames that hold them must go while it
  // is still open.
  if (HoldsCodecMemory(video)) FlushSchedule(video, Leftovers::kDiscard);
  FlushCodec(video);
  CloseSequence(video.decoder.sequence);
  // Collected after the closing, so that reports it brings about are not left behind.
  CollectReports(video);

  video.decoder = {};
  // The frame waiting in the image buffer is lost with the sequence.
  video.position.pending = 0;
  ForgetDataSources(video);
}

void UpdateSequenceMatrix(Handler& video) {
  if (!video.decoder.sequence) return;
  const TransformMatrix3x3 matrix = MatrixForImage(video, video.decoder.imageRect);
  // If the sequence will not take the matrix, it is closed, and the next frame opens one with the
  // right matrix.
  if (Failed(SetSequenceMatrix(video.decoder.sequence, &matrix))) CloseDecoder(video);
}

void UpdateSequenceMatte(Handler& video) {
  const PixelMapHandle matte = video.placement.matte;
  // Without a matte, the null handle and empty bounds are still sent on, which takes an earlier
  // matte away.
  const Rect bounds = matte ? (*matte)->bounds : Rect{};
  if (video.decoder.sequence) SetSequenceMatte(video.decoder.sequence, matte, &bounds);
}

void UpdateSequenceMode(Handler& video) {
  if (!video.decoder.sequence) return;
  const GraphicsModeInput mode = video.Mode();
  // Another mode costs the sequence its image buffer.
  FlushCodec(video);
  video.position.pending = 0;
  SetSequenceTransferMode(video.decoder.sequence, mode.mode, &mode.opColor);
}

void UpdateSequenceFlags(Handler& video) {
  if (!video.decoder.sequence) return;
  // The mask below names all three bits, so a bit left out here is cleared. Stopped, with frames
  // that are not all key frames, chained buffers are refused and the slot cache is off; at rate 1
  // it is the other way round.
  uint32_t flags = 0;
  if (video.rate != 0) flags |= kSequenceUsesSlotCache;
  if (video.rate <= 0 && !video.allKeyFrames) flags |= kSequenceRefusesChainedBuffers;
  if (video.Has(kPlayHintCodecOption)) flags |= kSequenceCodecOption;
  SetSequenceFlags(video.decoder.sequence, flags,
                   kSequenceUsesSlotCache | kSequenceRefusesChainedBuffers | kSequenceCodecOption);
}

Result<uint16_t> DecodeSample(Handler& video, int32_t sample, const SampleData& data, uint16_t flags,
                              TimeValue duration) {
  TRY(PrepareSequenceFor(video, data.DescriptionIndex(), data.Bytes()));
  // Frames still waiting in the codec belong to the schedule, and must not come between this
  // sample and its result.
  if (video.schedule.framesInCodec > 0) FlushCodec(video);
  return Submit(video, data.DescriptionIndex(), data.Bytes(), flags, nullptr,
                FrameTime(video, sample, kNoTime, duration));
}

// Without a showing the frame is decoded now, and the sequence may be reopened for it. With one it
// is queued for later, and that must not disturb the open sequence.
Error DecodeScheduledFrame(Handler& video, ScheduledFrame& frame, uint16_t flags, std::optional<Showing> showing) {
  Pin(frame.buffer);
  if (!showing) {
    TRY(PrepareSequenceFor(video, frame.descriptionIndex, frame.Bytes()));
  } else if (frame.size == 0 || !(video.HasDependants() || SwitchDescription(video, frame.descriptionIndex))) {
    return kNotAheadOfTime;
  }

  // The marks, the count and the completion are set up before the call, since a report can arrive
  // while it is still running.
  frame.inCodec = true;
  frame.finished = false;
  frame.lent = video.HasDependants() && !showing;
  ++video.schedule.framesInCodec;
  const CompletionRecord completion = video.schedule.reports.Await(frame);
  const Error error =
      Submit(video, frame.descriptionIndex, frame.Bytes(), flags, &completion, FrameTime(video, frame, showing))
          .error();
  // Some refusals come without a report.
  if (Failed(error)) video.schedule.reports.Post(frame, error);
  // Collected after failures too, so the report just posted is dealt with before returning.
  CollectReports(video);
  return error;
}

// Puts up a frame that is already decoded into the image buffer. It works only for the pending
// sample, and only if the buffer holds the whole picture.
bool ShowFromBuffer(Handler& video, int32_t sample) {
  if (sample != video.position.pending || !video.decoder.sequence || video.decoder.bufferIsPartial) return false;

  constexpr uint16_t kFlags = kCallerWantsImageBuffer | kCallerShowsBufferOnly | kCallerForbidsNewBuffer;
  // The address is a marker and not a place to read from; the flags ask for the buffer alone.
  const ByteView noFrame(reinterpret_cast<const uint8_t*>(intptr_t{-1}), size_t{0});
  if (CallSequence(video, noFrame, kFlags, nullptr, nullptr)) {
    video.position.shown = sample;
    return true;
  }
  // The buffer did not serve, so it is forgotten and a second try returns at the first test.
  video.position.pending = 0;
  video.position.needsBuffer = false;
  return false;
}

}  // namespace hvml::video_handler
