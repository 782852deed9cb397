/*
 * Keeps each sequence's linked list of extra inputs, and shows the codec either the host's data as
 * it came or a converted form. The entry points that take a source look it up among the open
 * sequences before they read it. Each new source gets ConvertDataSourceFrame as its public routine
 * with itself as the reference value, while the host's own routine is kept aside and tried first.
 * Once a conversion has started, data set later is run through it again. Changes raise the list's
 * seeds and are announced to the current codec.
 */
#include "compression/sequences/data_sources.h"

#include "compression/descriptions/descriptions.h"
#include "compression/sequences/completion.h"
#include "compression/sequences/opening.h"
#include "hvml/codecs.h"
#include "hvml/compression_sequences.h"
#include "support/geometry.h"
#include "support/matrix.h"

namespace hvml::compression {
namespace {

// A source holds two sets of fields: what the host gave, and what the codec sees. This makes the
// second equal to the first, undoing an earlier conversion.
void ShowHostData(SequenceDataSource& source) {
  source.data = source.hostData;
  source.dataSize = source.hostDataSize;
  source.description = source.hostDescription;
}

/// Brings the host's images into the form that the codec wants: into a world, and from there into a codec's format.
class Conversion {
 public:
  bool IsStarted() const { return static_cast<bool>(decompression_); }

  // Says whether the open conversion already yields this form. A difference in any of the five
  // fields, such as a depth of 16 where 32 was made, means that Start has to run again.
  bool Makes(const ImageDescription& image) const {
    if (!wanted_) return false;
    const ImageDescription& made = **wanted_.Get();
    return made.codecType == image.codecType && made.width == image.width && made.height == image.height &&
           made.depth == image.depth && made.colorTableId == image.colorTableId;
  }

  Error Start(SequenceDataSource& source, ImageDescriptionHandle wanted) {
    // The codec may hand back the description that it was shown, so that must not go before it is copied.
    OwnedDescription copy = TRY(CopyOfDescription(wanted));
    // The shown fields may point into the world, the buffer or the descriptions released below, so
    // they are turned back to the host's beforehand.
    ShowHostData(source);
    // Both sequences go before the world that they draw into or read from is replaced. An early
    // return after this leaves the decompression empty, so IsStarted is false and the next request
    // starts afresh.
    decompression_.Reset();
    compression_.Reset();
    wanted_ = std::move(copy);
    if (BytesOf(source.hostDescription).size() < sizeof(ImageDescription)) return Error::kBadParameter;
    TRY(hvml::NewWorldForDescription(world_.Out(), wanted_.Get(), 0));
    LockWorldPixels(world_.Get()->pixelMap);
    // Raw pixels need no second step, since the world was made to the wanted description and its
    // pixels are the outcome.
    if ((*wanted_.Get())->codecType != kRawCodecType) TRY(StartCompressing());

    const ImageDescriptionHandle given = source.hostDescription.As<ImageDescription>();
    // Scales the whole given image to the whole world: 320 by 240 into a world of 640 by 480 gives
    // a factor of 2 both ways.
    const TransformMatrix3x3 matrix = math::RectMapping(RectOfSize((*given)->width, (*given)->height), Bounds());
    return OpenSequence(decompression_.Out(), {.description = given,
                                               .data = source.hostData,
                                               .dataSize = source.hostDataSize,
                                               .port = world_.Get(),
                                               .matrix = &matrix,
                                               .mode = kModeDitherFlag});
  }

  /// Converts the host's data, and shows the codec the outcome.
  Error Run(SequenceDataSource& source) {
    TRY(compression::DecompressNextFrameTimed(decompression_.Get(), source.hostData, source.hostDataSize, 0, nullptr,
                                              nullptr, nullptr));
    const PixelMapHandle pixels = world_.Get()->pixelMap;
    // Without a compressor the world's own pixels are shown. With 1280 bytes to a row and 480
    // rows, the size is 614400.
    if (!compression_) {
      source.data = GetWorldPixelsAddress(pixels);
      source.dataSize = (*pixels)->RowBytes() * Bounds().Height();
      source.description = wanted_.Get();
      return Error::kNone;
    }

    int32_t size = 0;
    // The compressor is not told how much room there is; the buffer relies on the maximum that
    // StartCompressing asked for. The codec is then shown the size really used, not the room.
    TRY(hvml::CompressNextFrame(compression_.Get(), pixels, nullptr, 0, compressed_.data(), &size, nullptr, nullptr));
    source.data = compressed_.data();
    source.dataSize = size;
    source.description = compressedDescription_.Get();
    return Error::kNone;
  }

 private:
  Rect Bounds() const { return world_.Get()->portRect; }

  Error StartCompressing() {
    const ImageDescription wanted = **wanted_.Get();
    const PixelMapHandle pixels = world_.Get()->pixelMap;
    const Rect bounds = Bounds();
    int32_t room = 0;
    TRY(hvml::QueryMaxCompressedSize(pixels, &bounds, wanted.depth, kQualityNormal, wanted.codecType, kFirstCodec,
                                     &room));
    compressedDescription_.Reset(AllocateRecordHandle<ImageDescription>());
    // A negative size is caught before it reaches Resize.
    if (!compressedDescription_ || room < 0 || !compressed_.Resize(room)) return Error::kOutOfMemory;

    const WorldScope current(world_.Get());
    // Only pixels of 8 bits or fewer are indices into a colour table, so deeper ones pass none.
    const ColorTableHandle colors = (*pixels)->pixelSize <= 8 ? (*pixels)->colorTable : nullptr;
    return hvml::OpenCompressionSequence(compression_.Out(), pixels, nullptr, nullptr, nullptr, wanted.depth,
                                         wanted.codecType, kFirstCodec, kQualityNormal, 0, 1, colors, 0,
                                         compressedDescription_.Get());
  }

  OwnedHandleTo<ImageDescription> wanted_;
  OwnedWorld world_;
  OwnedHandleTo<ImageDescription> compressedDescription_;
  Buffer<uint8_t> compressed_;
  // These use all of the above, and so go first.
  OwnedSequence decompression_;
  OwnedSequence compression_;
};

// The host sees only the base part. NewSequenceDataSource links in objects of this type, which is
// what allows the casts in Find and DisposeDataSources.
struct Source : SequenceDataSource {
  RoutineRecord<SourceConversionRoutine> hostConversion{};
  Conversion converter;
};

/// Null for the first.
SequenceDataSource* Predecessor(const Sequence& sequence, const void* source) {
  // In a list A, B, C the answer for C is B. The first source is no link's next, so the walk runs
  // off the end and yields null.
  SequenceDataSource* link = sequence.sources.first;
  while (link && link->next != source) link = link->next;
  return link;
}

/// Null unless the word names a source of an open sequence.
Source* Find(const void* source) {
  // The given pointer is only compared with the sources on the lists and not read, so one that has
  // been disposed of is answered with null.
  if (!source) return nullptr;
  for (const SequenceId sequence : OpenSequences()) {
    for (SequenceDataSource* each = sequence->sources.first; each; each = each->next) {
      if (each == source) return static_cast<Source*>(each);
    }
  }
  return nullptr;
}

// The major seed moves only when the list itself changes. New contents of a source raise just the
// minor one, in AnnounceChange.
void CountListChange(DataSources& sources) {
  ++sources.majorSeed;
  ++sources.minorSeed;
}

// The seeds are raised even when there is no current codec to tell.
void AnnounceChange(Source& source) {
  Sequence& sequence = *source.sequence;
  source.changeSeed = WrappingAdd(source.changeSeed, 1);
  ++sequence.sources.minorSeed;

  const ComponentInstance codec = sequence.codecs.current;
  if (codec == ComponentInstance::kNone) return;
  uint32_t answer = 0;
  SourcesChanged(codec, sequence.sources.majorSeed, sequence.sources.minorSeed, sequence.sources.first, &answer);
}

// The source must be on its sequence's list: a null predecessor is taken to mean that it is the
// first, and the head is then replaced. It is unlinked before it is destroyed, so that the list
// does not lead to freed memory.
void Dispose(Source* source) {
  Sequence& sequence = *source->sequence;
  if (SequenceDataSource* before = Predecessor(sequence, source)) {
    before->next = source->next;
  } else {
    sequence.sources.first = source->next;
  }
  CountListChange(sequence.sources);
  DisposeObject(source);
}

}  // namespace

Error NewSequenceDataSource(SequenceId sequence, SequenceDataSource** made, FourCc type, int32_t inputNumber,
                            Handle description, SourceConversionRoutine conversion, void* refCon) {
  if (!IsOpenSequence(sequence) || !made || type == 0) return Error::kBadParameter;
  Source* source = NewObject<Source>();
  *made = source;
  if (!source) return Error::kOutOfMemory;

  **made = {
      .recordSize = sizeof(SequenceDataSource),
      .next = sequence->sources.first,
      .sequence = sequence,
      .self = source,
      .type = type,
      .inputNumber = inputNumber,
      .description = description,
      .changeSeed = 1,
      .conversion = {ConvertDataSourceFrame, source},
      .hostDescription = description,
  };
  // The public conversion field leads to ConvertDataSourceFrame, so the host's routine is kept
  // here for it to call.
  source->hostConversion = {conversion, refCon};
  // New sources go to the front, so of two with the same type and input number
  // FindSequenceDataSource returns the newer.
  sequence->sources.first = source;
  CountListChange(sequence->sources);
  return Error::kNone;
}

Error DisposeSequenceDataSource(SequenceDataSource* given) {
  Source* source = Find(given);
  if (!source) return Error::kBadParameter;
  Dispose(source);
  return Error::kNone;
}

// Finding nothing is no error: the result is kNone and the found pointer is null.
Error FindSequenceDataSource(SequenceId sequence, SequenceDataSource** found, FourCc type, int32_t inputNumber) {
  if (!IsOpenSequence(sequence) || !found || type == 0) return Error::kBadParameter;
  SequenceDataSource* source = sequence->sources.first;
  while (source && (source->type != type || source->inputNumber != inputNumber)) source = source->next;
  *found = source;
  return Error::kNone;
}

Error SetDataSourceData(SequenceDataSource* given, const uint8_t* data, int32_t size) {
  Source* source = Find(given);
  if (!source) return Error::kBadParameter;
  source->hostData = data;
  source->hostDataSize = size;
  // Null data cannot be converted and is shown as it is. Otherwise a started conversion is
  // repeated, so the codec keeps getting the form that it asked for.
  if (data && source->converter.IsStarted()) {
    TRY(source->converter.Run(*source));
  } else {
    ShowHostData(*source);
  }
  source->binding = nullptr;
  AnnounceChange(*source);
  return Error::kNone;
}

Error MarkDataSourceChanged(SequenceDataSource* given) {
  Source* source = Find(given);
  // A bound source has no host data to change; RebindDataSource announces its changes.
  if (!source || source->binding) return Error::kBadParameter;
  AnnounceChange(*source);
  return Error::kNone;
}

Error RebindDataSource(SequenceDataSource* given, void* binding) {
  Source* source = Find(given);
  if (!source) return Error::kBadParameter;
  // From null to null nothing changes, so no seed is raised and the codec is not told.
  if (!binding && !source->binding) return Error::kNone;
  // Going from one binding to another, or to null, flushes the sequence first. Giving the same
  // binding again does not flush, but is still announced.
  if (source->binding && source->binding != binding) compression::FlushSequence(source->sequence);

  source->binding = binding;
  // Host data and a binding exclude each other: this drops the data, and SetDataSourceData drops
  // the binding.
  source->hostData = nullptr;
  source->hostDataSize = 0;
  ShowHostData(*source);
  AnnounceChange(*source);
  return Error::kNone;
}

Error ConvertDataSourceFrame(void* given, int32_t request, ImageDescriptionHandle wanted, Word a, Word b, Word c,
                             Word d) {
  Source* source = Find(given);
  if (!source || BytesOf(wanted).size() < sizeof(ImageDescription)) return Error::kBadParameter;
  const RoutineRecord<SourceConversionRoutine> host = source->hostConversion;
  // A host routine that succeeds settles the request. If there is none, or it fails, the converter
  // below takes over.
  if (host && !Failed(host.routine(host.refCon, request, wanted, a, b, c, d))) return Error::kNone;

  Conversion& converter = source->converter;
  // Requests for the same form reuse the open sequences; only another form pays for a new start.
  if (!converter.IsStarted() || !converter.Makes(**wanted)) TRY(converter.Start(*source, wanted));
  return converter.Run(*source);
}

// Dispose moves the head on each time, which ends the loop. It goes by the list and not through
// Find, so the sequence need not be among the open ones.
void DisposeDataSources(Sequence& sequence) {
  while (sequence.sources.first) Dispose(static_cast<Source*>(sequence.sources.first));
}

}  // namespace hvml::compression
