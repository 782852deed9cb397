#include "compression/pictures/playing.h"

#include "compression/manager/globals.h"
#include "compression/pictures/format.h"
#include "compression/pictures/images.h"
#include "hvml/image_compression.h"
#include "hvml/matrix.h"
#include "hvml/transcoders.h"
#include "imaging/error.h"
#include "imaging/globals.h"
#include "imaging/pictures/opcode_hook.h"
#include "imaging/pictures/played_images.h"
#include "imaging/ports/current_port.h"
#include "support/matrix.h"
#include "support/stored_records.h"

namespace hvml::compression {
namespace {

using imaging::PictureParser;
using imaging::PictureStream;

constexpr Error kImageOpcodeMissing = static_cast<Error>(-11005);

OpcodeSkipRoutine* gPreviousOpcodeRoutine = nullptr;

/// Memory is taken as the bytes arrive, since a count may promise more than the picture has.
Error ReadBytes(PictureStream& stream, uint32_t count, Buffer<uint8_t>& bytes) {
  while (count > 0 && stream.Ok()) {
    const size_t piece = std::min<size_t>(count, PictureStream::kLargestRead);
    if (!bytes.Resize(bytes.size() + piece)) return Error::kOutOfMemory;
    stream.Read(ByteSpan(bytes).last(piece));
    count -= piece;
  }
  return stream.error();
}

/// A description and its data, which together take at most `room` bytes. Takes all of those.
Result<StoredImage> ReadImage(PictureStream& stream, uint32_t room) {
  const uint32_t size = stream.U32();
  if (size < sizeof(ImageDescription) || size > room) return Error::kBadParameter;

  Buffer<uint8_t> description;
  if (!description.Resize(sizeof size)) return Error::kOutOfMemory;
  StoreBig<uint32_t>(description.data(), size);
  TRY(ReadBytes(stream, size - sizeof size, description));
  SwapImageDescriptionToHost(description);

  room -= size;
  auto& header = *reinterpret_cast<ImageDescription*>(description.data());
  if (header.dataSize == 0 || header.dataSize > room) header.dataSize = room;

  StoredImage image;
  TRY(ReadBytes(stream, header.dataSize, image.data));
  stream.Skip(room - header.dataSize);

  image.description.Reset(AllocateHandle(size).As<ImageDescription>());
  if (!image.description) return Error::kOutOfMemory;
  std::memcpy(*image.description.Get(), description.data(), size);
  return image;
}

Result<OwnedRegion> RegionOf(imaging::ShapeWords words) {
  if (words.empty()) return OwnedRegion();
  OwnedRegion region(AllocateHandle(words.size_bytes()).As<RegionRecord>());
  if (!region) return Error::kOutOfMemory;
  std::memcpy(*region.Get(), words.data(), words.size_bytes());
  return region;
}

/// Where and through what an image is drawn, in the picture's coordinates.
struct Placement {
  int16_t version;
  TransformMatrix3x3 matrix;
  uint32_t matteSize;
  Rect matteRect;

  Rect sourceRect = {};
  int16_t mode = 0;
  StoredImage matte = {};
  OwnedRegion mask = {};

  static Placement Read(PictureStream& stream) {
    ByteReader fields = stream.Fields(kPlacementFieldBytes);
    return {fields.I16(), fields.Matrix(), fields.U32(), fields.Rect()};
  }
};

Error Draw(const PixelMapRecord& image, Placement& placement, const Rect& frame, const Rect& destination) {
  const TransformMatrix3x3 ontoPort = math::RectMapping(frame, destination);
  ComposeMatrices(&ontoPort, &placement.matrix);
  if (placement.mask) MapRegionBetweenRects(placement.mask.Get(), &frame, &destination);

  std::optional<PixelMapRecord> matte;
  if (placement.matte.description) matte = TRY(placement.matte.AsMap());

  const ColorDrawingPort* port = AsColorPort(imaging::CurrentPort());
  void* const own = port && port->routines ? port->routines->compressedImage : nullptr;
  auto* const draw = own ? reinterpret_cast<CompressedPixelsRoutine*>(own) : gGlobals.compressedPixelsRoutine;
  draw(&image, &placement.sourceRect, &placement.matrix, placement.mode, placement.mask.Get(),
       matte ? &*matte : nullptr, &placement.matteRect, kDrawWithPortBitsRoutine);
  return imaging::ImagingError();
}

bool CanBeDecoded(const StoredImage& image) {
  Component decompressor = {};
  const Error error =
      hvml::FindCodecComponents((*image.description.Get())->codecType, kFirstCodec, nullptr, &decompressor);
  if (!Failed(error) && decompressor != Component{}) return true;

  Owned<Transcoder, hvml::CloseTranscoder> transcoder;
  OwnedHandleTo<ImageDescription> transcoded;
  return !Failed(hvml::OpenTranscoder(transcoder.Out(), image.description.Get(), 0, transcoded.Out(), image.data.data(),
                                      image.data.size()));
}

/// The opcode after a compressed image is meant for players that lack its codec.
Error SkipFallback(PictureStream& stream) {
  stream.SkipToEvenOffset();
  const uint16_t opcode = stream.U16();
  if (opcode == imaging::kOpPenSize) {
    const int16_t count = stream.Point().h;
    if (count < 0) return Error::kBadParameter;
    stream.Skip(count);
  } else if (opcode == imaging::kOpPackedBitsRect) {
    PictureParser parser(stream);
    TRY(parser.StepOf(opcode));
    parser.SkipRows();
  }
  return stream.error();
}

Result<OwnedRegion> ReadMask(PictureStream& stream, uint32_t size) {
  PictureParser parser(stream);
  const int32_t start = imaging::PicturePlayPosition();
  const imaging::ShapeWords words = parser.ReadRegion();
  const uint32_t taken = imaging::PicturePlayPosition() - start;
  if (taken > size) return Error::kBadParameter;

  stream.Skip(size - taken);
  TRY(stream.error());
  return RegionOf(words);
}

Error PlayCompressedImage(const Rect& frame, const Rect& destination) {
  PictureStream stream = imaging::PlayedPictureStream();
  const int32_t length = stream.I32();
  if (length < int32_t{kCompressedImageFieldBytes}) return Error::kBadParameter;
  const uint32_t room = length - kCompressedImageFieldBytes;

  Placement placement = Placement::Read(stream);
  placement.mode = stream.I16();
  placement.sourceRect = stream.Rect();
  if (stream.U32() <= kQualityNormal) placement.mode |= kModeNormalAccuracyFlag;
  const uint32_t maskSize = stream.U32();

  if (placement.version > kImageRecordVersion) {
    stream.Skip(room);
    return SkipFallback(stream);
  }
  if (uint64_t{placement.matteSize} + maskSize > room) return Error::kBadParameter;

  if (placement.matteSize != 0) placement.matte = TRY(ReadImage(stream, placement.matteSize));
  if (maskSize != 0) placement.mask = TRY(ReadMask(stream, maskSize));
  const StoredImage image = TRY(ReadImage(stream, room - placement.matteSize - maskSize));

  if (!CanBeDecoded(image)) {
    imaging::DeferPictureError(Error::kNoCodec);
    return Error::kNone;
  }
  TRY(Draw(TRY(image.AsMap()), placement, frame, destination));
  return placement.version < 0 ? Error::kNone : SkipFallback(stream);
}

Error PlayPlacedImage(const Rect& frame, const Rect& destination) {
  PictureStream stream = imaging::PlayedPictureStream();
  const int32_t length = stream.I32();
  if (length < int32_t{kPlacementFieldBytes}) return Error::kBadParameter;
  const uint32_t room = length - kPlacementFieldBytes;

  Placement placement = Placement::Read(stream);
  if (placement.version > kImageRecordVersion) {
    stream.Skip(room);
    return stream.error();
  }
  if (placement.matteSize > room) return Error::kBadParameter;
  if (placement.matteSize != 0) placement.matte = TRY(ReadImage(stream, placement.matteSize));
  stream.Skip(room - placement.matteSize);
  stream.SkipToEvenOffset();

  PictureParser parser(stream);
  const imaging::PictureStep next = TRY(parser.StepOf(stream.U16()));
  const auto* bits = std::get_if<imaging::step::DrawImage>(&next);
  if (!bits) return kImageOpcodeMissing;

  PixelMapRecord map = bits->image.map;
  Buffer<uint8_t> pixels;
  for (int row = 0; row < map.bounds.Height(); ++row) {
    if (!pixels.Resize(pixels.size() + bits->image.RowBytes())) return Error::kOutOfMemory;
    TRY(parser.ReadRows(ByteSpan(pixels).last(bits->image.RowBytes())));
  }
  if (map.bounds.IsEmpty()) return Error::kNone;

  const OwnedColorTable colors = TRY(imaging::MakeColorTable(bits->image));
  map.baseAddress = pixels.data();
  map.colorTable = colors.Get();
  map.packType = 0;  // As stored, it could make the pixels pass for a compressed image.

  placement.sourceRect = bits->sourceRect;
  placement.mode = bits->mode;
  placement.mask = TRY(RegionOf(bits->mask));
  return Draw(map, placement, frame, destination);
}

void ReportUnlessPreceded(Error error) {
  if (!Failed(imaging::ImagingError())) imaging::Report(error);
}

void CompressedPictureOpcodeHook(const Rect* frame, const Rect* destination, uint16_t opcode, int16_t version) {
  OpcodeSkipRoutine* routine = gPreviousOpcodeRoutine;
  if (!Failed(imaging::ImagingError())) {
    if (opcode == kOpCompressedImage || opcode == kOpOtherCompressedImage) routine = PlayPictureOpcode8200;
    if (opcode == kOpImagePlacement) routine = PlayPictureOpcode8201;
  }
  routine(frame, destination, opcode, version);
}

}  // namespace

Error InstallPictureRoutines() {
  ColorDrawingRoutineTable& standard = imaging::StandardRoutines();
  if (standard.skipOpcode != CompressedPictureOpcodeHook) {
    gPreviousOpcodeRoutine = std::exchange(standard.skipOpcode, CompressedPictureOpcodeHook);
  }
  standard.compressedImage = reinterpret_cast<void*>(RoutineOf(hvml::DrawCompressedPixels));
  return Error::kNone;
}

void* StartImageCompression() {
  InstallPictureRoutines();
  return hvml::InitImageCompressionGlobals();
}

void PlayPictureOpcode8200(const Rect* frame, const Rect* destination, uint16_t, int16_t) {
  if (imaging::CurrentPort()) ReportUnlessPreceded(PlayCompressedImage(*frame, *destination));
}

void PlayPictureOpcode8201(const Rect* frame, const Rect* destination, uint16_t, int16_t) {
  if (imaging::CurrentPort()) ReportUnlessPreceded(PlayPlacedImage(*frame, *destination));
}

}  // namespace hvml::compression
