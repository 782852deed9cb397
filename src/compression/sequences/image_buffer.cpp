/*
 * Keeps the offscreen world that a sequence decompresses into when its codec cannot draw to the
 * destination directly, along with the optional chained sequence that reads this world and draws
 * it on. PrepareSequenceBuffers keeps the present buffer if it still serves; otherwise it releases
 * it and tries the wanted formats in order until one can be made. With a chain, the chained
 * sequence is opened before the world, because its codec may have to supply the memory.
 * ReleaseSequenceImageWorld undoes all this in the opposite order, once queued frames have been
 * drained.
 */
#include "compression/sequences/image_buffer.h"

#include "compression/sequences/codec_memory.h"
#include "compression/sequences/completion.h"
#include "compression/sequences/frame.h"
#include "compression/sequences/opening.h"
#include "compression/sequences/settings.h"
#include "compression/transfer/codec_maps.h"
#include "hvml/codecs.h"
#include "imaging/ports/current_port.h"
#include "support/geometry.h"
#include "support/pixel_format.h"

namespace hvml::compression {
namespace {

/// Stands for a frame's data while a chained sequence is only being prepared.
const uint8_t* const kDataToCome = reinterpret_cast<const uint8_t*>(-1);

/// What a buffer in one format would be like.
struct Candidate {
  PixelFormat format;
  WorldRequest world;
  OwnedColorTable imageColors;
  int32_t colorSeed = 0;  ///< 0 when the colours are the image's own or the standard ones, which never change.
};

// Colours matter only to indexed formats that are not gray. The request's own table comes first,
// then the destination's, then the image's; if none fits, the table stays null. At 8 bits a
// destination table must have 1 << 8 = 256 entries to fit, and a 4-bit image fits while a 32-bit
// one does not, so the latter gets the destination's colours even if they are not preferred.
void ChooseColors(const Sequence& sequence, const BufferRequest& request, Candidate& candidate) {
  const int depth = DepthOf(candidate.format);
  ColorTableHandle& colors = candidate.world.colors;
  if (!IsIndexed(candidate.format) || IsGray(candidate.format)) {
    colors = nullptr;
    return;
  }

  const ColorTableHandle destination = request.destinationColors;
  const bool destinationFits = destination && (*destination)->Count() == 1u << depth;
  const bool imageFits = sequence.description && ImageDepthOf(sequence) <= depth;
  if (!colors && destinationFits && (request.prefersDestinationColors || !imageFits)) colors = destination;
  if (colors) {
    candidate.colorSeed = (*colors)->seed;
  } else if (imageFits && !Failed(hvml::GetDescriptionColorTable(sequence.description, candidate.imageColors.Out()))) {
    // The candidate owns this table and the request merely points to it, so the candidate must
    // live until the world has been made.
    colors = candidate.imageColors.Get();
  }
}

// The format's own value serves as the world's depth. For a chain at 24 bits the width is rounded
// up to a multiple of four: 10 becomes 12, whose rows of 36 bytes need no padding to end on a
// four-byte boundary.
Candidate CandidateFor(const Sequence& sequence, const BufferRequest& request, PixelFormat format) {
  Candidate candidate = {format, request.world};
  candidate.world.depth = static_cast<int>(format);
  // Uncompressed 24-bit rows have no padding, so a world must have none either if a chained sequence is to read it.
  if (request.chain && DepthOf(format) == 24) candidate.world.width = (candidate.world.width + 3) & ~3;
  ChooseColors(sequence, request, candidate);
  return candidate;
}

// Concerns only a chain whose codec wanted a further chain when it was opened. It goes when the
// sequence's flag and the codec's present wish agree, both being set or both not. `chain.chained`
// must not be null.
bool ChainMustGo(const Sequence& sequence) {
  const bool refuses = sequence.flags & kSequenceRefusesChainedBuffers;
  return sequence.chain.isRefused && refuses == sequence.chain.chained->HasCapability(kCapabilityWantsChain);
}

bool BufferServes(const Sequence& sequence, const BufferRequest& request, std::span<const PixelFormat> formats) {
  const ImageBuffer& buffer = sequence.buffer;
  // Any listed format will do, not just the first, so a working buffer is not given up for a
  // preferred format.
  if (!buffer.world || !std::ranges::count(formats, buffer.format)) return false;
  // A buffer made for a chain is not reused without one, nor the other way round. This also
  // ensures that ChainMustGo finds a chained sequence.
  if ((request.chain != nullptr) != (sequence.chain.chained != nullptr)) return false;
  if (request.chain && ChainMustGo(sequence)) return false;

  // What would be made now in the same format, built by the same rules, so that rounded widths and
  // chosen colours compare equal.
  const Candidate wanted = CandidateFor(sequence, request, buffer.format);
  const int rowsHeld = (*buffer.world->pixelMap)->bounds.Height();
  // A buffer filled in bands may hold fewer rows than the image: with 480 rows asked for and a
  // minimum of 64, a world of 100 serves, as long as the request still says 480.
  const int rowsNeeded = wanted.world.rowStep > 0 ? wanted.world.minimumRows : wanted.world.rows;
  return buffer.width == wanted.world.width && buffer.rows == wanted.world.rows && rowsHeld >= rowsNeeded &&
         buffer.colorSeed == wanted.colorSeed;
}

Result<OwnedHandleTo<ImageDescription>> DescribeBuffer(const Sequence& sequence, const Candidate& candidate) {
  OwnedHandleTo<ImageDescription> description(AllocateRecordHandle<ImageDescription>());
  if (!description) return Error::kOutOfMemory;
  // A format known by its depth is described as raw pixels of that depth. A four-character format
  // is its own codec type, and its depth is left at 0.
  const bool isNamedByDepth = !IsFourCharacterFormat(candidate.format);
  **description.Get() = {
      .descriptionSize = sizeof(ImageDescription),
      .codecType = isNamedByDepth ? kRawCodecType : static_cast<FourCc>(candidate.format),
      .spatialQuality = kQualityNormal,
      .width = static_cast<int16_t>(candidate.world.width),
      .height = static_cast<int16_t>(candidate.world.rows),
      .horizontalResolution = (*sequence.description)->horizontalResolution,
      .verticalResolution = (*sequence.description)->verticalResolution,
      .depth = static_cast<int16_t>(isNamedByDepth ? candidate.world.depth : 0),
      .colorTableId = kNoColorTableId,
  };
  if (candidate.world.colors) TRY(hvml::SetDescriptionColorTable(description.Get(), candidate.world.colors));
  return description;
}

/// Gives the chained sequence what its parent has now. It notices for itself whether that is news.
void PassOn(const Sequence& parent, const ChainRequest& chain, Sequence& chained) {
  // Runs when the chain is opened and again whenever the buffer is kept, so the chained sequence
  // follows its parent's changes of placement, colour, device and matte.
  ChangePlacement(chained, chain.transfer);
  chained.operationColor = parent.operationColor;
  chained.customTransfer = parent.customTransfer;
  chained.blitModeOverride = parent.blitModeOverride;
  chained.destination.pixels = parent.destination.pixels;
  chained.destination.device = parent.destination.device;
  if (parent.matte) compression::SetSequenceMatte(&chained, parent.matte, &parent.matteRect);
}

Result<OwnedSequence> OpenChained(Sequence& parent, const ChainRequest& chain, const Candidate& candidate) {
  // The description holds both sizes in 16 signed bits, so 32768 would turn negative.
  if (candidate.world.width > INT16_MAX || candidate.world.rows > INT16_MAX) return Error::kOutOfMemory;
  const OwnedHandleTo<ImageDescription> description = TRY(DescribeBuffer(parent, candidate));
  OwnedSequence chained = TRY(OpenUnprepared({
      .description = description.Get(),
      .port = parent.destination.port,
      .device = parent.destination.device,
      .accuracy = parent.accuracy,
      .parent = &parent,
  }));
  PassOn(parent, chain, *chained.Get());
  TRY(PrepareOnDevice(*chained.Get(), *chain.destination, chain.mask, kDataToCome, nullptr));

  if (chained.Get()->HasCapability(kCapabilityWantsChain)) {
    // Remembered even if the chain is kept, because BufferServes looks at it again on later
    // frames.
    parent.chain.isRefused = true;
    if (parent.flags & kSequenceRefusesChainedBuffers) return Error::kCodecWantsBuffer;
  }
  return chained;
}

Result<OffscreenWorld> MakeSequenceWorldOnBuffer(const PixelMapRecord& pixels, PixelFormat format, const Rect& bounds) {
  OffscreenWorld world = nullptr;
  // No row length is known to this call, so 0 is passed and the true one is copied from `pixels`
  // afterwards. The pixels stay where they are and must outlast the world.
  TRY(MakeOffscreenWorldOnBuffer(&world, format, &bounds, nullptr, nullptr, 0, pixels.baseAddress));
  (*world->pixelMap)->rowBytes = pixels.rowBytes | kPixelMapMark;
  return world;
}

/// A buffer in a four-character format comes from the codec that is to read it: as a world, or as bare memory.
Error MakeWorldWithCodec(ImageBuffer& buffer, Sequence& chained, const Candidate& candidate) {
  const ComponentInstance codec = chained.codecs.current;
  const Rect bounds = RectOfSize(candidate.world.width, candidate.world.rows);
  CodecCapabilities capabilities{};
  // Describes a plain copy of the whole buffer at its own size, which is all that a codec needs to
  // lay out the memory.
  DecompressParams params = {
      .sequence = &chained,
      .description = chained.description,
      .capabilities = &capabilities,
      .port = chained.destination.port,
      .sourceRect = bounds,
      .matrix = &kIdentityMatrix,
      .accuracy = kQualityNormal,
      .transferMode = kModeDitherFlag,
      .destinationRect = bounds,
      .sequencePort = chained.destination.port,
  };
  OffscreenWorld world = nullptr;
  if (!Failed(MakeImageWorld(codec, &params, &world, 0)) && world) {
    buffer.world = world;
    // The world must go back to the codec that made it, so the maker is kept for the release.
    buffer.maker = codec;
    return Error::kNone;
  }

  // The second way fills in `params.destination`, over which a world is then laid. The maker stays
  // unset, so the release destroys that world in the ordinary way.
  if (Failed(AllocateCodecImageBuffer(chained, params))) return Error::kOutOfMemory;
  buffer.world = TRY(MakeSequenceWorldOnBuffer(params.destination, candidate.format, bounds));
  return Error::kNone;
}

Error MakeBuffer(Sequence& sequence, const BufferRequest& request, const Candidate& candidate) {
  ImageBuffer& buffer = sequence.buffer;
  OwnedSequence chained;
  // If a later step fails, the local owner disposes of the chained sequence, and the parent never
  // sees it.
  if (request.chain) chained = TRY(OpenChained(sequence, *request.chain, candidate));

  if (chained && IsFourCharacterFormat(candidate.format)) {
    TRY(MakeWorldWithCodec(buffer, *chained.Get(), candidate));
  } else {
    TRY(MakeOrUpdateSequenceWorld(buffer.world, candidate.world));
  }
  // The pixels stay locked for as long as the buffer is kept, since frames draw into it and read
  // from it by address.
  LockWorldPixels(buffer.world->pixelMap);
  PixelMapRecord& pixels = **buffer.world->pixelMap;
  // A 32-bit image may use its fourth component, so the buffer has to carry it too.
  if (pixels.pixelSize == 32 && sequence.description && ImageDepthOf(sequence) == 32) pixels.componentCount = 4;
  // A short buffer is read one band at a time.
  if (chained) (*chained.Get()->description)->height = static_cast<int16_t>(pixels.bounds.Height());

  // These record what was asked for, not what the world turned out to be, because BufferServes
  // compares them with the next request.
  buffer.format = candidate.format;
  buffer.width = candidate.world.width;
  buffer.rows = candidate.world.rows;
  buffer.colorSeed = candidate.colorSeed;
  sequence.chain.chained = chained.Take();
  sequence.state.Set(kHasImageBuffer);
  return Error::kNone;
}

}  // namespace

// The list may end at kNone before its memory does; without one, all of it counts.
std::vector<PixelFormat> FormatsIn(PixelFormatList list) {
  const ByteSpan bytes = BytesOf(list);
  const std::span all(reinterpret_cast<const PixelFormat*>(bytes.data()), bytes.size() / sizeof(PixelFormat));
  return {all.begin(), std::ranges::find(all, PixelFormat::kNone)};
}

// True means that a new buffer was made and has no picture yet; false means that the old one was
// kept.
Result<bool> PrepareSequenceBuffers(Sequence& sequence, const BufferRequest& request) {
  const PixelFormat byDepth = FormatOfDepth(request.world.depth);
  const std::span<const PixelFormat> formats = request.formats.empty() ? std::span(&byDepth, 1) : request.formats;
  if (formats.front() == PixelFormat::kNone) return Error::kBadParameter;

  if (BufferServes(sequence, request, formats)) {
    if (request.chain) PassOn(sequence, *request.chain, *sequence.chain.chained);
    return false;
  }
  // Comes before the release, so a caller who forbids a new buffer keeps the old one.
  if (sequence.CallerAsks(kCallerShowsBufferOnly | kCallerForbidsNewBuffer)) return Error::kCodecBufferRefused;

  ReleaseSequenceImageWorld(&sequence);
  Error failure = Error::kOutOfMemory;
  // The first format that works wins. If none does, the caller gets the error of the last one
  // tried.
  for (const PixelFormat format : formats) {
    failure = MakeBuffer(sequence, request, CandidateFor(sequence, request, format));
    if (!Failed(failure)) return true;
  }
  return failure;
}

Error ReleaseSequenceImageWorld(SequenceId sequence) {
  if (!IsOpenSequence(sequence)) return Error::kBadParameter;
  ImageBuffer& buffer = sequence->buffer;
  buffer.isCurrent = false;
  if (!buffer.world && !sequence->chain.chained) return Error::kNone;
  // Queued frames may still use the world or the chained sequence, so they must be done before
  // either goes.
  DrainSequenceQueue(sequence->codecs.current, sequence, true);

  if (const OffscreenWorld world = std::exchange(buffer.world, nullptr)) {
    // A destroyed world must not remain the current port, so drawing returns to the sequence's
    // own.
    if (imaging::CurrentColorPort() == world) SetCurrentWorld(sequence->destination.port, sequence->destination.device);
    const ComponentInstance maker = std::exchange(buffer.maker, ComponentInstance::kNone);
    // A world without a maker, or one that its maker fails to dispose of, is destroyed here.
    if (maker == ComponentInstance::kNone || Failed(DisposeImageWorld(maker, world))) DestroyOffscreenWorld(world);
  }
  sequence->state.Clear(kHasImageBuffer);
  ReleaseMaskBits(buffer.changedBits);
  // Goes last, because the maker called above is the chained sequence's codec.
  DisposeSequenceRecord(std::exchange(sequence->chain.chained, nullptr));
  return Error::kNone;
}

}  // namespace hvml::compression
