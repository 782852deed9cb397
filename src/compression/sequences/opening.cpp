/*
 * Builds decompression sequences and feeds them frames. OpenSequence lets OpenUnprepared fill a
 * record with description, codec, destination and geometry, and then runs PrepareSequenceDraw
 * without any call state. Later frames come through DecompressNextFrameTimed, which updates the
 * same record and calls PrepareSequenceDraw with the kind for frames. Both make the destination's
 * port and device current first. HitTestSequenceData works on the same record but only puts a
 * question to a codec.
 */
#include "compression/sequences/opening.h"

#include <optional>

#include "compression/descriptions/descriptions.h"
#include "compression/manager/globals.h"
#include "compression/search/codec_search.h"
#include "compression/sequences/completion.h"
#include "compression/sequences/destination.h"
#include "compression/sequences/frame.h"
#include "compression/sequences/port_colors.h"
#include "hvml/codecs.h"
#include "support/matrix.h"

namespace hvml::compression {
namespace {

constexpr uint32_t kRoutingToOpen = kRouteWithClipOpen | kRouteWithDeviceColors;
// Includes the flags for opening, so a flag added there reaches frames too.
constexpr uint32_t kRoutingOfFrames = kRoutingToOpen | kRouteToEachDevice | kRouteWithinVisible;

Result<OpenedCodec> OpenDecompressor(const Sequence& sequence) {
  return OpenCodec(sequence.codecs.requested, {sequence.codecType, CodecSide::kDecompressor});
}

// `description` only borrows the handle that `descriptionCopy` owns, so the two must change
// together. A second call, made after transcoding, replaces the copy, the codec type and the depth
// in one go.
Error AdoptDescription(Sequence& sequence, ImageDescriptionHandle description) {
  sequence.descriptionCopy = TRY(CopyOfDescription(description));
  sequence.description = sequence.descriptionCopy.Get();
  sequence.codecType = (*sequence.description)->codecType;
  sequence.depth = (*sequence.description)->depth;
  return Error::kNone;
}

// On success the sequence describes the transcoded data, so the next OpenDecompressor looks for a
// codec of the new type. The sequence keeps its own copy, as `transcoded` ends with this function.
bool StartTranscoding(Sequence& sequence, const OpenRequest& request) {
  OwnedHandleTo<ImageDescription> transcoded;
  Transcoder transcoder = nullptr;
  if (Failed(hvml::OpenTranscoder(&transcoder, request.description, 0, transcoded.Out(), request.data,
                                  request.dataSize))) {
    return false;
  }
  sequence.transcoder = transcoder;
  return !Failed(AdoptDescription(sequence, transcoded.Get()));
}

// Looks for the match after the first one. With a single match the outer search finds nothing and
// the answer is false.
bool HasRivals(const Sequence& sequence) {
  const CodecFilter filter = {sequence.codecType, CodecSide::kDecompressor};
  return NextCodec(NextCodec(Component::kNone, filter), filter) != Component::kNone;
}

/// Makes sure that there is a codec. Unless there is no choice, which one it is to be is left to the first frame.
Error FindCodec(Sequence& sequence, const OpenRequest& request) {
  // A direct codec comes first. Transcoding is tried only when that fails and there is no parent,
  // and the error returned is that of the last attempt to open a decompressor.
  Result<OpenedCodec> codec = OpenDecompressor(sequence);
  if (!codec && !request.parent && StartTranscoding(sequence, request)) codec = OpenDecompressor(sequence);
  if (!codec) return codec.error();

  if (static_cast<int32_t>(request.codec) > 0 || !HasRivals(sequence)) {
    // Read before Take, which gives the instance away.
    const bool isLent = codec->IsLent();
    UseOnlyCodec(sequence, codec->Take(), isLent);
  }
  return Error::kNone;
}

Error FindDestination(Sequence& sequence, const OpenRequest& request) {
  ColorDrawingPort* currentPort = nullptr;
  DeviceHandle currentDevice = nullptr;
  GetCurrentWorld(&currentPort, &currentDevice);
  ColorDrawingPort* port = request.port ? request.port : currentPort;
  if (!IsPort(port)) return Error::kBadParameter;
  // The current device counts only when the request names neither port nor device. A port without
  // a device passes null on, so that a device is found for that port and not for the current one.
  const DeviceHandle device = request.device || request.port ? request.device : currentDevice;
  return AttachDestination(sequence, port, imaging::DeviceForPort(port, device));
}

/// What a caller's record says, as far as it goes.
struct FrameTiming {
  const FrameTimeRecord* scheduled = nullptr;
  int32_t frameNumber = 0;
  std::optional<VirtualTimeRecord> virtualTime;

  // The record's size tells how many fields may be read. One that ends just before `flags` yields
  // a frame number but no virtual time, and the size test stands before the flag test so that
  // `flags` is not read beyond the record. Without a time base the record is not scheduled, yet
  // its other fields still count.
  static FrameTiming Of(const FrameTimeRecord* record) {
    if (!record) return {};
    FrameTiming timing = {record->timeBase ? record : nullptr};
    if (record->recordSize >= int32_t{offsetof(FrameTimeRecord, flags)}) timing.frameNumber = record->frameNumber;
    if (record->recordSize >= int32_t{sizeof *record} && (record->flags & kFrameTimeHasVirtualTime)) {
      timing.virtualTime = {record->virtualStart, record->scale, record->virtualDuration};
    }
    return timing;
  }
};

bool IsDecompressing(SequenceId sequence) {
  return IsOpenSequence(sequence) && sequence->kind != SequenceKind::kCompression && sequence->destination.port &&
         sequence->description;
}

}  // namespace

// AdoptDescription must run before FindCodec, which searches by the codec type it sets. Until the
// return, `owned` holds the record, so the early exits do not hand out a half-filled one.
Result<OwnedSequence> OpenUnprepared(const OpenRequest& request) {
  OwnedSequence owned(NewSequenceRecord(0));
  if (!owned) return Error::kOutOfMemory;

  Sequence& sequence = *owned.Get();
  sequence.kind = SequenceKind::kDecompression;
  sequence.codecs.requested = request.codec;
  TRY(AdoptDescription(sequence, request.description));
  TRY(FindCodec(sequence, request));
  TRY(FindDestination(sequence, request));

  sequence.callerFlags = request.callerFlags;
  sequence.transferMode = request.mode;
  sequence.clip.mask = request.mask;
  sequence.accuracy = request.accuracy;
  // The request's size measures the data before transcoding and says nothing about what the codec
  // will get.
  sequence.dataSizeLimit = sequence.transcoder ? 0 : request.dataSize;
  sequence.chain.parent = request.parent;
  if (request.parent) sequence.operationColor = request.parent->operationColor;
  PlaceImage(sequence, request.sourceRect ? *request.sourceRect : ImageRectOf(sequence),
             math::OrIdentity(request.matrix));
  return owned;
}

Error OpenSequence(SequenceId* opened, const OpenRequest& request, Error* prepared) {
  if (prepared) *prepared = Error::kNone;
  if (!opened) return Error::kBadParameter;
  *opened = nullptr;
  if (request.parent && !IsOpenSequence(request.parent)) return Error::kBadParameter;
  // On failure `*opened` stays null. On success the caller owns the sequence from here on, even if
  // the preparation below fails.
  Sequence& sequence = *(*opened = TRY(OpenUnprepared(request)).Take());
  gGlobals.progressCancelled = false;

  const SequenceDestination& destination = sequence.destination;
  const WorldScope current(destination.port, destination.device);
  // With a transcoder the codec gets no data here, since the request's bytes are still in the old
  // format.
  const Error result = compression::PrepareSequenceDraw(nullptr, SequenceKind::kDecompression, &sequence, request.mask,
                                                        &sequence.destinationRect, destination.pixels,
                                                        sequence.transcoder ? nullptr : request.data, kRoutingToOpen);
  if (prepared) *prepared = result;
  return Error::kNone;
}

Error DecompressNextFrameTimed(SequenceId sequence, const uint8_t* data, int32_t dataSize, uint16_t callerFlags,
                               uint16_t* outFlags, const CompletionRecord* completion,
                               const FrameTimeRecord* frameTime) {
  if (!IsDecompressing(sequence)) return Error::kBadParameter;
  sequence->callerFlags = callerFlags;
  // With a data-loading routine, the size is that of its buffer, and holds until another is given.
  if (dataSize != 0 || !sequence->dataLoading) sequence->dataSizeLimit = dataSize;
  const FrameTiming timing = FrameTiming::Of(frameTime);
  // Zero means that no number was given, and the sequence keeps the one it had.
  if (timing.frameNumber != 0) sequence->frameNumber = timing.frameNumber;

  const SequenceDestination& destination = sequence->destination;
  const WorldScope current(destination.port, destination.device);
  // Must follow `current`, because it sets colours in the current port. Scopes end in reverse
  // order, so the colours are put back before the port changes.
  const ModeColorScope colors(*destination.port, sequence->transferMode, sequence->operationColor);
  FollowClassicPort(*sequence);

  const SequenceCallState call = {
      .completion = completion,
      .outFlags = outFlags,
      .frameTime = timing.scheduled,
      .virtualTime = timing.virtualTime ? &*timing.virtualTime : nullptr,
  };
  return compression::PrepareSequenceDraw(&call, SequenceKind::kDecompressFrame, sequence, sequence->clip.mask,
                                          &sequence->destinationRect, destination.pixels, data, kRoutingOfFrames);
}

Error HitTestSequenceData(SequenceId sequence, const uint8_t* data, Word testFlags, Point point, Flag* hit) {
  if (!IsDecompressing(sequence) || !data || !hit) return Error::kBadParameter;
  const std::vector<SequenceCodecEntry>& codecs = sequence->codecs.entries;
  // An open first entry is used as it is; a codec is chosen only when there is none.
  const bool firstIsOpen = !codecs.empty() && codecs.front().instance != ComponentInstance::kNone;
  const ComponentInstance codec =
      firstIsOpen ? codecs.front().instance : TRY(ChooseSequenceCodec(*sequence, 0, 0))->instance;
  return HitTestImage(codec, sequence->description, data, testFlags, point, hit);
}

}  // namespace hvml::compression
