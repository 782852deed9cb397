#include "compression/pictures/compressing.h"

#include "compression/manager/globals.h"
#include "compression/pictures/drawing.h"
#include "compression/pictures/files.h"
#include "compression/pictures/images.h"
#include "compression/pictures/replaying.h"
#include "compression/sequences/progress_pacer.h"
#include "hvml/codec_search.h"
#include "hvml/files.h"
#include "hvml/image_compression.h"
#include "hvml/image_description.h"
#include "imaging/blocks.h"
#include "imaging/error.h"
#include "imaging/globals.h"
#include "imaging/pictures/format.h"
#include "imaging/ports/current_port.h"
#include "support/byte_reader.h"
#include "support/byte_writer.h"
#include "support/geometry.h"
#include "support/matrix.h"

namespace hvml::compression {
namespace {

constexpr int16_t kDeepestDepth = 40;
constexpr int16_t kGrayDepthOffset = 32;
constexpr int16_t kFirstVersionWithHeader = 0x0201;
constexpr Fixed kFractionAtStart = 0x10;
constexpr Fixed kFractionAfterImages = 0xE000;

struct Job {
  Encoding encoding;
  bool recompress;
  ProgressPacer& pacer;
  int frameHeight;
  /// The depths that the codec takes, by CodecFormatBits.
  uint16_t formatCapabilities = 0;
  int64_t imageCount = 0;
  Error error = Error::kNone;
  /// A compressed image of the picture keeps its depth when it is compressed again; 0 leaves it to the pixels.
  int16_t imageDepth = 0;
  /// The image that is being compressed, or already counted by the routine that decompressed it.
  const BitMapRecord* image = nullptr;
  bool isCounted = false;

  bool OnlyDecompresses() const {
    return encoding.codecType == 0 || (encoding.codecType == kRawCodecType && !recompress);
  }
};
/// The innermost one.
Job* gJob = nullptr;

/// Runs the work on one image. The first failure stops the playback.
template <typename Work>
void WorkOnImage(const Rect& rect, Work work) {
  if (!gJob) return;
  Job& job = *gJob;
  if (!std::exchange(job.isCounted, false)) {
    const int64_t fraction = ++job.imageCount * rect.Height() * kFixedOne / job.frameHeight;
    if (!Failed(job.error))
      job.error = job.pacer.Report(ProgressMessage::kUpdate, std::clamp<int64_t>(fraction, 0, kFractionAfterImages));
  }
  if (!Failed(job.error)) job.error = work();
  imaging::Report(job.error);
}

/// Without a depth of its own, an image of indexed colours keeps its depth and its colours, and others get 32 bits.
Encoding EncodingFor(const MapHandle& source, const Job& job) {
  Encoding encoding = job.encoding;
  if (encoding.depth == 0) {
    const PixelMapRecord& map = source.Map();
    const bool isIndexed = map.pixelSize <= 8 && map.colorTable;
    encoding.depth = isIndexed ? source.Depth() : int16_t{32};
    if (isIndexed) encoding.colors = map.colorTable;
    if (job.imageDepth != 0) encoding.depth = job.imageDepth;
  }
  if (const int16_t nearest = NearestSupportedDepth(job.formatCapabilities, encoding.depth); nearest != 0)
    encoding.depth = nearest;
  return encoding;
}

Error CompressAndRecord(const BitMapRecord* bits, const Rect& from, const Rect& to, int16_t mode, RegionHandle mask) {
  const MapHandle source = TRY(MapHandle::Of(bits));
  const Rect held = Intersection(from, source.Map().bounds);
  if (held.IsEmpty()) return Error::kNone;

  const StoredImage compressed = TRY(CompressToStore(source, held, EncodingFor(source, *gJob)));
  const PixelMapRecord image = TRY(compressed.AsMap());
  const TransformMatrix3x3 matrix = math::RectMapping(Offset(from, -held.left, -held.top), to);
  return hvml::DrawCompressedPixelsEntry(&image, &image.bounds, &matrix, mode, mask, nullptr, nullptr,
                                         kRecordWithoutFallback);
}

/// What a bits routine cannot express is recorded as it is, and so is a compressed image that is not to be redone.
void KeepAsRecorded(const PixelMapRecord* image, const Rect* from, const TransformMatrix3x3* matrix, int16_t mode,
                    RegionHandle mask, const PixelMapRecord* matte, const Rect* matteRect, uint32_t) {
  DrawCompressedPixels(image, from, matrix, mode, mask, matte, matteRect, kRecordWithoutFallback);
}

/// The image's own depth, grey when its colours are the grey table of that depth, as near as the codec takes.
Result<int16_t> DepthToRecompress(const CompressedImage& image, uint16_t formatCapabilities) {
  int16_t depth = (*image.description)->depth;
  if (depth <= 8) {
    OwnedColorTable colors;
    hvml::GetDescriptionColorTable(image.description, colors.Out());
    if (colors && (*colors.Get())->seed == depth + kGrayDepthOffset) depth += kGrayDepthOffset;
  }
  if (formatCapabilities == 0) return depth;
  const int16_t nearest = NearestSupportedDepth(formatCapabilities, depth);
  if (nearest == 0) return Error::kBadParameter;
  return nearest;
}

/// The coordinates in which a picture draws.
PictureParameters ParametersOf(PictureHandle picture) {
  ByteReader reader(BytesOf(picture).subspan(sizeof(PictureRecord)));
  const bool hasHeader = reader.U16() == imaging::kOpVersion && reader.I16() >= kFirstVersionWithHeader &&
                         reader.U16() == imaging::kOpHeader;
  if (hasHeader && reader.I16() == kExtendedPictureHeader) {
    reader.Skip(sizeof(PictureParameters::reservedWord));
    const Fixed horizontal = reader.Fixed();
    const Fixed vertical = reader.Fixed();
    const Rect sourceRect = reader.Rect();
    if (reader.Ok() && !sourceRect.IsEmpty()) return {sourceRect, horizontal, vertical};
  }
  return {(*picture)->Frame(), kScreenResolution, kScreenResolution};
}

/// A colour port records at the screen's resolution, whatever it is asked for.
void RestoreFrameAndResolution(PictureHandle picture, const Rect& frame, const PictureParameters& parameters) {
  ByteWriter writer(BytesOf(picture).subspan(sizeof(PictureRecord::storedSize)));
  writer.Rect(frame);
  writer.U16(imaging::kOpVersion);
  writer.I16(imaging::kPictureVersion2);
  writer.U16(imaging::kOpHeader);
  writer.I16(kExtendedPictureHeader);
  writer.I16(parameters.reservedWord);
  writer.Fixed(parameters.horizontalResolution);
  writer.Fixed(parameters.verticalResolution);
}

ColorDrawingRoutineTable RoutinesFor(const Job& job) {
  ColorDrawingRoutineTable routines = imaging::StandardRoutines();
  if (job.OnlyDecompresses()) {
    routines.compressedImage = reinterpret_cast<void*>(RoutineOf(hvml::ProgressPixRoutine));
  } else {
    routines.bits = RoutineOf(hvml::CompressOnePictureImage);
    routines.compressedImage = job.recompress ? reinterpret_cast<void*>(RoutineOf(hvml::PictureFilePixRoutine))
                                              : reinterpret_cast<void*>(KeepAsRecorded);
  }
  return routines;
}

Result<OwnedPicture> Rerecord(PictureHandle source, Job& job, uint8_t dithering) {
  const PictureParameters parameters = ParametersOf(source);
  const Rect& area = parameters.sourceRect;

  // Nothing is drawn in it: it lends its depth and its colours to the images that are decompressed.
  OwnedWorld world;
  const Rect bounds = RectOfSize(1, 1);
  TRY(hvml::NewWorldForDepth(world.Out(), job.encoding.depth, &bounds, job.encoding.colors, nullptr, 0));

  ColorDrawingRoutineTable routines = RoutinesFor(job);
  const WorldScope current(world.Get());
  const ScopedValue installed(world.Get()->routines, &routines);
  const ScopedValue innermost(gJob, &job);
  ClipPortToRect(&area);

  OwnedPicture picture(StartPictureV1(&area));
  if (!picture) return Error::kOutOfMemory;
  const Error played = DrawPictureFileCore(source, kNoPictureFile, &area, dithering, nullptr, nullptr);
  FinishPictureRecording();

  TRY(job.error);
  TRY(played);
  if (BytesOf(picture.Get()).size() <= sizeof(PictureRecord)) return Error::kOutOfMemory;
  RestoreFrameAndResolution(picture.Get(), (*source)->Frame(), parameters);
  return picture;
}

/// A file that is also the source is only written once the new picture is whole in a file beside it.
Error StorePictureFile(int16_t destination, int16_t source, PictureHandle picture) {
  if (source <= 0 || !AreSameFile(source, destination)) return WritePictureFile(destination, picture);

  FileSpec spec;
  const int16_t temporary = OpenPictureFileForReading(destination, &spec);
  if (temporary == 0) return Error::kOutOfMemory;
  Error error = WritePictureFile(temporary, picture);
  if (!Failed(error)) error = CopyFileContents(temporary, destination);
  CloseForkByRefNum(temporary);
  DeleteFileBySpec(&spec);
  return error;
}

}  // namespace

Error CompressPictureCore(PictureHandle source, int16_t sourceFile, PictureHandle destination, int16_t destinationFile,
                          int16_t depth, ColorTableHandle colors, CodecQuality quality, bool recompress,
                          uint8_t dithering, const ProgressRecord* progress, FourCc codecType, CodecChoice codec,
                          ComponentInstance) {
  if (depth > kDeepestDepth) return Error::kBadParameter;

  OwnedPicture read;
  if (!source) {
    read = TRY(ReadPictureFile(sourceFile));
    source = read.Get();
  }
  if (BytesOf(source).size() < sizeof(PictureRecord) || (*source)->Frame().IsEmpty()) return Error::kBadParameter;

  gGlobals.progressCancelled = false;
  ProgressPacer pacer(progress, false);
  TRY(pacer.Report(ProgressMessage::kUpdate, kFractionAtStart));

  const Encoding encoding = codecType == 0 ? Encoding{} : Encoding{codecType, codec, depth, quality, colors};
  Job job = {encoding, recompress, pacer, (*source)->Frame().Height()};
  CodecInfoRecord info;
  if (codecType != 0 && !Failed(hvml::CodecInfoFromCache(codec, codecType, true, &info)))
    job.formatCapabilities = info.formatCapabilities;
  const OwnedPicture picture = TRY(Rerecord(source, job, dithering));
  TRY(pacer.Report(ProgressMessage::kUpdate, kFractionAfterImages));

  TRY(destination ? imaging::CopyHandleContents(picture.Get(), destination)
                  : StorePictureFile(destinationFile, sourceFile, picture.Get()));
  pacer.Report(ProgressMessage::kUpdate, kFixedOne);
  return Error::kNone;
}

void CompressOnePictureImage(const BitMapRecord* source, const Rect* from, const Rect* to, int16_t mode,
                             RegionHandle mask) {
  WorkOnImage(*from, [&] {
    const ScopedValue current(gJob->image, source);
    return CompressAndRecord(source, *from, *to, mode, mask);
  });
}

void PictureFilePixRoutine(const PixelMapRecord* image, const Rect* from, const TransformMatrix3x3* matrix,
                           int16_t mode, RegionHandle mask, const PixelMapRecord* matte, const Rect* matteRect,
                           uint32_t flags) {
  if (!gJob || !from) return;
  const auto compressed = CompressedImage::In(image);
  if (!compressed) return KeepAsRecorded(image, from, matrix, mode, mask, matte, matteRect, flags);
  WorkOnImage(*from, [&] {
    const int16_t depth = TRY(DepthToRecompress(*compressed, gJob->formatCapabilities));
    const ScopedValue settled(gJob->imageDepth, depth);
    const ScopedValue counted(gJob->isCounted, true);
    const Error drawn =
        hvml::DrawCompressedPixelsEntry(image, from, matrix, mode, mask, matte, matteRect, kDrawWithPortBitsRoutine);
    // What went wrong in compressing the decompressed pixels counts first.
    return Failed(gJob->error) ? gJob->error : drawn;
  });
}

void DrawPictureFilePixels(const Rect* sourceRect, const Rect* destinationRect) {
  if (!gJob || !gJob->image || !sourceRect || !destinationRect) return;
  imaging::StandardRoutines().bits(gJob->image, sourceRect, destinationRect, kModeCopy, nullptr);
}

void ProgressPixRoutine(const PixelMapRecord* image, const Rect* from, const TransformMatrix3x3* matrix, int16_t mode,
                        RegionHandle mask, const PixelMapRecord* matte, const Rect* matteRect, uint32_t flags) {
  WorkOnImage(*from, [&] {
    if (Rect to = *from; !math::MapIntRect(math::OrIdentity(matrix), to)) return Error::kCodecUnimplemented;
    return hvml::DrawCompressedPixelsEntry(image, from, matrix, mode, mask, matte, matteRect,
                                           flags | kDrawWithPortBitsRoutine | kDrawWithStandardRoutineAsCustom);
  });
}

}  // namespace hvml::compression
