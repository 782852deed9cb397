#include "compression/pictures/playing.h"

#include "compression/manager/globals.h"
#include "compression/pictures/format.h"
#include "compression/pictures/images.h"
#include "compression/pictures/records.h"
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

Result<OwnedRegion> RegionOf(imaging::ShapeWords words) {
  if (words.empty()) return OwnedRegion();
  OwnedRegion region(AllocateHandle(words.size_bytes()).As<RegionRecord>());
  if (!region) return Error::kOutOfMemory;
  std::memcpy(*region.Get(), words.data(), words.size_bytes());
  return region;
}

/// What an image is drawn through, in the picture's coordinates.
struct Placement {
  TransformMatrix3x3 matrix;
  Rect matteRect;
  Rect sourceRect;
  int16_t mode;
  StoredImage matte = {};
  OwnedRegion mask = {};

  static Result<Placement> Of(ImagePlacement& record, const Rect& sourceRect, int16_t mode) {
    Placement placement = {record.matrix, record.matteRect, sourceRect, mode};
    if (record.matte) placement.matte = TRY(StoredImage::From(std::move(*record.matte)));
    return placement;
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

Error PlayCompressedImage(const Rect& frame, const Rect& destination) {
  PictureStream stream = imaging::PlayedPictureStream();
  CompressedImageRecord record = TRY(ReadCompressedImageRecord(stream));
  if (record.version > kImageRecordVersion) return SkipFallback(stream);

  const int16_t mode = record.accuracy <= kQualityNormal ? record.mode | kModeNormalAccuracyFlag : record.mode;
  Placement placement = TRY(Placement::Of(record, record.sourceRect, mode));
  placement.mask = TRY(RegionOf(record.mask));
  const StoredImage image = TRY(StoredImage::From(std::move(record.image)));

  if (!CanBeDecoded(image)) {
    imaging::DeferPictureError(Error::kNoCodec);
    return Error::kNone;
  }
  TRY(Draw(TRY(image.AsMap()), placement, frame, destination));
  return record.version < 0 ? Error::kNone : SkipFallback(stream);
}

Error PlayPlacedImage(const Rect& frame, const Rect& destination) {
  PictureStream stream = imaging::PlayedPictureStream();
  ImagePlacement record = TRY(ReadImagePlacement(stream));
  if (record.version > kImageRecordVersion) return Error::kNone;

  PictureParser parser(stream);
  const imaging::PictureStep next = TRY(parser.StepOf(stream.U16()));
  const auto* bits = std::get_if<imaging::step::DrawImage>(&next);
  if (!bits) return kImageOpcodeMissing;
  if (parser.WasImageCut()) return Error::kBadParameter;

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

  Placement placement = TRY(Placement::Of(record, bits->sourceRect, bits->mode));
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
