#include "compression/pictures/playing.h"

#include <optional>

#include "compression/manager/globals.h"
#include "compression/pictures/files.h"
#include "compression/pictures/format.h"
#include "compression/pictures/image_stream.h"
#include "compression/pictures/images.h"
#include "compression/pictures/records.h"
#include "core/memory/memory.h"
#include "hvml/devices.h"
#include "hvml/image_compression.h"
#include "hvml/matrix.h"
#include "hvml/transcoders.h"
#include "imaging/error.h"
#include "imaging/globals.h"
#include "imaging/pictures/opcode_hook.h"
#include "imaging/pictures/played_images.h"
#include "imaging/ports/current_port.h"
#include "imaging/scopes.h"
#include "support/checked.h"
#include "support/matrix.h"
#include "support/rect_mapping.h"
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

/// What an image is drawn through, in the picture's coordinates until Place() carries it onto the port.
struct Placement {
  TransformMatrix3x3 matrix;
  Rect matteRect;
  Rect sourceRect;
  int16_t mode;
  StoredImage matte = {};
  OwnedRegion mask = {};
  std::optional<PixelMapRecord> matteMap = {};

  static Result<Placement> Of(ImagePlacement& record, const Rect& sourceRect, int16_t mode) {
    Placement placement = {record.matrix, record.matteRect, sourceRect, mode};
    if (record.matte) placement.matte = TRY(StoredImage::From(std::move(*record.matte)));
    return placement;
  }

  Error Place(const Rect& frame, const Rect& destination) {
    const TransformMatrix3x3 ontoPort = math::RectMapping(frame, destination);
    ComposeMatrices(&ontoPort, &matrix);
    if (mask) MapRegionBetweenRects(mask.Get(), &frame, &destination);
    if (matte.description) matteMap = TRY(matte.AsMap());
    return imaging::ImagingError();
  }

  /// Draws the part `from` of the source rect, with the matching part of the matte.
  Error Draw(const PixelMapRecord& image, const Rect& from) const {
    const Rect matteFrom = from == sourceRect ? matteRect : MappedRect(from, sourceRect, matteRect);
    const ColorDrawingPort* port = AsColorPort(imaging::CurrentPort());
    void* const own = port && port->routines ? port->routines->compressedImage : nullptr;
    auto* const draw = own ? reinterpret_cast<CompressedPixelsRoutine*>(own) : gGlobals.compressedPixelsRoutine;
    draw(&image, &from, &matrix, mode, mask.Get(), matteMap ? &*matteMap : nullptr, &matteFrom,
         kDrawWithPortBitsRoutine);
    return imaging::ImagingError();
  }
};

// Compressed images: their data arrive through a buffer, which the codec has refilled when they do not fit it.

constexpr int32_t kSmallestDataBuffer = 32768;

Error ReadPictureData(void*, ByteSpan bytes) {
  PictureStream stream = imaging::PlayedPictureStream();
  stream.Read(bytes);
  return stream.error();
}

bool MovePicture(void*, int32_t count) {
  if (Failed(imaging::ImagingError())) return false;
  auto* const get = imaging::RoutineOfPort(*imaging::CurrentPort(), &DrawingRoutineTable::getPictureData);
  if (get != imaging::StandardRoutines().getPictureData) {
    PictureSkipRequest request = {{}, count};
    std::ranges::copy(kSkipRequested, request.mark);
    get(&request, 0);
    if (!std::ranges::equal(request.mark, kSkipDone)) return false;
  }
  int32_t& position = imaging::PicturePlayPosition();
  position = WrappingAdd(position, count);
  return true;
}

/// Lives while one compressed image is drawn, for the codec to reach through its data-loading routine.
struct ImageStreamState {
  ImageDataStream stream;
  // The picture is read through the port, which need not be current when the codec asks.
  DrawingPort* port = imaging::CurrentPort();
  DeviceHandle device = GetCurrentDisplayDevice();
};

Error StreamPictureImageData(const uint8_t** data, int32_t count, void* refCon) {
  auto& state = *static_cast<ImageStreamState*>(refCon);
  const PortScope port(state.port);
  const DeviceScope device(state.device);
  return state.stream.Load(data, count);
}

Error CancelOnImagingError(ProgressMessage, Fixed, void*) {
  return Failed(imaging::ImagingError()) ? Error::kCodecAborted : Error::kNone;
}

/// As much of the data as memory allows at once, read into a buffer that grows as they arrive: a record may promise
/// more than the picture holds, and memory is not taken for what never comes. Where the buffer cannot grow, the rest
/// of the data streams through what it holds.
Result<OwnedHandle> ReadDataBuffer(PictureStream& stream, uint32_t dataBytes) {
  const int32_t half = memory::GetReclaimableBytes() / 2;
  const auto wanted = static_cast<int32_t>(std::min<int64_t>(std::max(half, kSmallestDataBuffer), dataBytes));
  OwnedHandle buffer(AllocateHandle(std::min(wanted, kSmallestDataBuffer)));
  if (!buffer) return Error::kOutOfMemory;
  for (int32_t read = 0;;) {
    const int32_t size = HandleLogicalSize(buffer.Get());
    {
      // A host's routine that reads the picture may move memory.
      const HandleLock lock(buffer.Get());
      stream.Read(BytesOf(buffer.Get()).subspan(read));
    }
    TRY(stream.error());
    read = size;
    if (size == wanted) return buffer;
    const int32_t larger = static_cast<int32_t>(std::min<int64_t>(int64_t{size} * 2, wanted));
    ResizeHandle(buffer.Get(), larger);
    if (HandleLogicalSize(buffer.Get()) != larger) return buffer;
  }
}

/// `data` is empty when the data do not fit their buffer. A transcoder then cannot be tried.
bool CanBeDecoded(ImageDescriptionHandle description, ByteView data) {
  Component decompressor = {};
  const Error error = hvml::FindCodecComponents((*description)->codecType, kFirstCodec, nullptr, &decompressor);
  if (!Failed(error) && decompressor != Component{}) return true;
  if (data.empty()) return false;

  Owned<Transcoder, hvml::CloseTranscoder> transcoder;
  OwnedHandleTo<ImageDescription> transcoded;
  return !Failed(hvml::OpenTranscoder(transcoder.Out(), description, 0, transcoded.Out(), data.data(), data.size()));
}

Error PlayCompressedImage(const Rect& frame, const Rect& destination) {
  PictureStream stream = imaging::PlayedPictureStream();
  CompressedImageRecord record = TRY(ReadCompressedImageRecord(stream));
  if (record.version > kImageRecordVersion) return SkipFallback(stream);
  // Nothing tells a codec that a frame has no bytes, since a size of 0 leaves the frame to say where it ends.
  if (record.dataBytes == 0) return Error::kBadParameter;

  const int16_t mode = record.accuracy <= kQualityNormal ? record.mode | kModeNormalAccuracyFlag : record.mode;
  Placement placement = TRY(Placement::Of(record, record.sourceRect, mode));
  placement.mask = TRY(RegionOf(record.mask));
  const StoredImage image = TRY(StoredImage::From({std::move(record.description), {}}));

  const OwnedHandle buffer = TRY(ReadDataBuffer(stream, record.dataBytes));
  const HandleLock lock(buffer.Get());
  const ByteSpan bytes = BytesOf(buffer.Get());
  const bool isStreamed = record.dataBytes > bytes.size();

  if (!CanBeDecoded(image.description.Get(), isStreamed ? ByteView() : ByteView(bytes))) {
    imaging::DeferPictureError(Error::kNoCodec);
    stream.Skip(record.dataBytes - bytes.size() + record.trailingBytes);
    return stream.error();
  }

  ImageStreamState state = {ImageDataStream(bytes, record.dataBytes - bytes.size(), {ReadPictureData, MovePicture})};
  const DataLoadingRecord loading = {StreamPictureImageData, &state};
  const ProgressRecord progress = {CancelOnImagingError, nullptr};
  PixelMapRecord map;
  TRY(hvml::WriteCompressedPixMapInfo(&map, image.description.Get(), bytes.data(), bytes.size(),
                                      isStreamed ? &loading : nullptr, &progress));
  TRY(placement.Place(frame, destination));
  TRY(placement.Draw(map, placement.sourceRect));

  stream.Skip(state.stream.Left() + record.trailingBytes);
  TRY(stream.error());
  return record.version < 0 ? Error::kNone : SkipFallback(stream);
}

// Placed images: plain pixels, drawn whole when memory allows, or else in bands of rows.

/// Band heights from here up are halved, and lower ones lessened by one.
constexpr int kSmallestHalvedBand = 9;

struct Band {
  OwnedHandle pixels;
  int rows;
};

/// A table whose handle was not stored, and whose first entry bears this value, only holds the place of one.
constexpr uint16_t kPlaceholderColorsMark = 0x4F4B;

Result<OwnedColorTable> ColorTableOf(const imaging::PictureImage& image) {
  const bool isPlaceholder =
      image.storedColorTable == 0 && !image.colors.empty() && image.colors.front().value == kPlaceholderColorsMark;
  return isPlaceholder ? OwnedColorTable() : imaging::MakeColorTable(image);
}

Result<Band> AllocateBand(int rows, int rowBytes) {
  for (int band = rows; band > 0; band = band >= kSmallestHalvedBand ? band / 2 : band - 1) {
    if (const Handle pixels = AllocateHandle(band * rowBytes)) return Band{OwnedHandle(pixels), band};
  }
  return Error::kOutOfMemory;
}

Error DrawPlacedImage(PictureParser& parser, const imaging::step::DrawImage& bits, ImagePlacement& record,
                      const Rect& frame, const Rect& destination) {
  PixelMapRecord map = bits.image.map;
  const Rect bounds = map.bounds;
  if (bounds.IsEmpty()) return Error::kNone;
  const int rowBytes = bits.image.RowBytes();
  const Band band = TRY(AllocateBand(bounds.Height(), rowBytes));
  const HandleLock lock(band.pixels.Get());
  const OwnedColorTable colors = TRY(ColorTableOf(bits.image));
  Placement placement = TRY(Placement::Of(record, bits.sourceRect, bits.mode));
  placement.mask = TRY(RegionOf(bits.mask));
  TRY(placement.Place(frame, destination));

  map.baseAddress = band.pixels.Get().Data();
  map.colorTable = colors.Get();
  map.packType = 0;  // As stored, it could make the pixels pass for a compressed image.
  // A band keeps the image's coordinates, so that the matrix places every band as it would the whole image.
  for (int top = bounds.top; top < bounds.bottom; top += band.rows) {
    map.bounds.top = static_cast<int16_t>(top);
    map.bounds.bottom = static_cast<int16_t>(std::min(top + band.rows, int{bounds.bottom}));
    TRY(parser.ReadRows(BytesOf(band.pixels.Get()).first(map.bounds.Height() * rowBytes)));
    const Rect from =
        band.rows == bounds.Height() ? placement.sourceRect : Intersection(placement.sourceRect, map.bounds);
    if (!from.IsEmpty()) TRY(placement.Draw(map, from));
  }
  return Error::kNone;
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

  // Whatever fails, the rows are passed over, so that the picture stays in step.
  const Error result = DrawPlacedImage(parser, *bits, record, frame, destination);
  parser.SkipRows();
  TRY(result);
  return stream.error();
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
