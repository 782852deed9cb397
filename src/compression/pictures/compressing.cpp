#include "compression/pictures/compressing.h"

#include <optional>

#include "compression/manager/globals.h"
#include "compression/manager/services.h"
#include "compression/pictures/drawing.h"
#include "compression/pictures/files.h"
#include "compression/pictures/images.h"
#include "compression/pictures/replaying.h"
#include "compression/search/codec_search.h"
#include "compression/sequences/progress_pacer.h"
#include "core/memory/calls.h"
#include "core/memory/memory.h"
#include "hvml/codec_search.h"
#include "hvml/files.h"
#include "hvml/image_compression.h"
#include "hvml/image_description.h"
#include "imaging/blocks.h"
#include "imaging/error.h"
#include "imaging/globals.h"
#include "imaging/pictures/format.h"
#include "imaging/ports/current_port.h"
#include "support/byte_order.h"
#include "support/byte_reader.h"
#include "support/byte_writer.h"
#include "support/geometry.h"
#include "support/matrix.h"

namespace hvml::compression {
namespace {

constexpr int16_t kFirstVersionWithHeader = 0x0201;
constexpr Fixed kFractionAtStart = 0x10;
constexpr Fixed kFractionAfterImages = 0xE000;
/// Of memory that can be had, without which no picture is compressed.
constexpr int32_t kLeastReclaimableBytes = 8192;
/// Of memory kept from the start, through which the output of an image goes when memory cannot hold it whole.
constexpr size_t kSpoolWindowBytes = 32768;

/// Compressed output too large for memory, which goes through a window into a file of its own beside the new picture,
/// and comes back through the window as its record is written.
class Spool : Pinned {
 public:
  /// The window is taken at the start, while memory allows it.
  Error Reserve(int16_t beside) {
    beside_ = beside;
    return window_.Resize(kSpoolWindowBytes) ? Error::kNone : Error::kOutOfMemory;
  }

  /// Compresses `rect` of `source` into the file, and describes the output as an image whose data load through the
  /// window.
  Result<PixelMapRecord> Compress(const MapHandle& source, const Rect& rect, const Encoding& encoding,
                                  ImageDescriptionHandle description) {
    if (!feed_) {
      TRY(file_.Open(beside_));
      feed_.emplace(file_.Get(), std::move(window_));
    }
    const ByteSpan window = TRY(feed_->Restart());
    const FlushRecord flush = {RoutineOf(hvml::PictureFileDataRoutine), &*feed_};
    TRY(CompressPixels(source, rect, encoding, description, window, &flush));

    // The record is written from the first bytes on, which the window must hold before it starts.
    const int32_t size = (*description)->dataSize;
    const uint8_t* data = nullptr;
    TRY(feed_->Load(nullptr, 0));
    TRY(feed_->Load(&data, std::min<int32_t>(size, window.size())));
    loading_ = {RoutineOf(hvml::WritePictureFileData), &*feed_};
    PixelMapRecord image;
    TRY(hvml::WriteCompressedPixMapInfo(&image, description, data, window.size(), &loading_, nullptr));
    return image;
  }

 private:
  int16_t beside_ = 0;
  Buffer<uint8_t> window_;
  SiblingFile file_;
  std::optional<PictureFeed> feed_;
  DataLoadingRecord loading_ = {};
};

struct Job {
  Encoding encoding;
  bool recompress;
  ProgressPacer& pacer;
  int frameHeight;
  /// Only when the new picture goes to a file.
  Spool* spool = nullptr;
  /// The depths that the codec takes, by CodecFormatBits.
  uint16_t formatCapabilities = 0;
  int64_t imageCount = 0;
  Error error = Error::kNone;
  /// The client hears the furthest of the two measures of the work: the images compressed and the picture read.
  Fixed told = 0;
  /// A compressed image of the picture keeps its depth when it is compressed again; 0 leaves it to the pixels.
  int16_t imageDepth = 0;
  /// The image that is being compressed, or already counted by the routine that decompressed it.
  const BitMapRecord* image = nullptr;
  bool isCounted = false;

  bool OnlyDecompresses() const {
    return encoding.codecType == 0 || (encoding.codecType == kRawCodecType && !recompress);
  }

  /// An answer other than 0 cancels the work.
  Error Advance(Fixed fraction) {
    told = std::max(told, std::clamp<Fixed>(fraction, 0, kFractionAfterImages));
    return pacer.Report(ProgressMessage::kUpdate, told);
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
    if (!Failed(job.error)) job.error = job.Advance(static_cast<Fixed>(std::min<int64_t>(fraction, kFixedOne)));
  }
  if (!Failed(job.error)) job.error = work();
  imaging::Report(job.error);
}

/// How far the player has read into the picture, as a share of the work before the images are all done.
Error ReportReading(ProgressMessage message, Fixed fraction, void* job) {
  Job& reading = *static_cast<Job*>(job);
  if (message != ProgressMessage::kUpdate) return reading.error;
  const auto share =
      static_cast<Fixed>(kFractionAtStart + int64_t{fraction} * (kFractionAfterImages - kFractionAtStart) / kFixedOne);
  if (!Failed(reading.error)) reading.error = reading.Advance(share);
  return reading.error;
}

/// Of indexed colours, grey when its colours are all greys. A bitmap is black and white either way.
int16_t DepthOfIndexed(const PixelMapRecord& map) {
  const bool isGray = map.pixelSize > 1 && IsGrayColorTable(map.colorTable);
  return static_cast<int16_t>(isGray ? map.pixelSize + kGrayDepthBias : map.pixelSize);
}

/// Without a depth of its own, an image of indexed colours keeps its depth and its colours, and others get 32 bits.
Encoding EncodingFor(const MapHandle& source, const Job& job) {
  Encoding encoding = job.encoding;
  if (encoding.depth == 0) {
    const PixelMapRecord& map = source.Map();
    const bool isIndexed = map.pixelSize <= 8 && map.colorTable;
    encoding.depth = isIndexed ? DepthOfIndexed(map) : int16_t{32};
    if (isIndexed) encoding.colors = map.colorTable;
    if (job.imageDepth != 0) encoding.depth = job.imageDepth;
  }
  if (const int16_t nearest = NearestSupportedDepth(job.formatCapabilities, encoding.depth); nearest != 0)
    encoding.depth = nearest;
  return encoding;
}

/// In memory when it can hold the most that the codec may make of the image, else through the spool.
Error CompressAndRecord(const BitMapRecord* bits, const Rect& from, const Rect& to, int16_t mode, RegionHandle mask) {
  const MapHandle source = TRY(MapHandle::Of(bits));
  const Rect held = Intersection(from, source.Map().bounds);
  if (held.IsEmpty()) return Error::kNone;

  const Encoding encoding = EncodingFor(source, *gJob);
  int32_t largest = 0;
  TRY(hvml::QueryMaxCompressedSize(source.Get(), &held, encoding.depth, encoding.quality, encoding.codecType,
                                   encoding.codec, &largest));
  StoredImage compressed;
  compressed.description.Reset(AllocateRecordHandle<ImageDescription>());
  if (!compressed.description) return Error::kOutOfMemory;
  PixelMapRecord image;
  // A new picture in memory has no file to spool to: what can be purged makes room.
  bool fits = compressed.data.Resize(largest);
  if (!fits && !gJob->spool) {
    memory::PurgeBytes(largest);
    fits = compressed.data.Resize(largest);
  }
  if (fits) {
    TRY(CompressPixels(source, held, encoding, compressed.description.Get(), compressed.data));
    compressed.data.Truncate((*compressed.description.Get())->dataSize);
    image = TRY(compressed.AsMap());
  } else {
    if (!gJob->spool) return Error::kOutOfMemory;
    image = TRY(gJob->spool->Compress(source, held, encoding, compressed.description.Get()));
  }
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
    if (colors && (*colors.Get())->seed == depth + kGrayDepthBias) depth += kGrayDepthBias;
  }
  if (formatCapabilities == 0) return depth;
  const int16_t nearest = NearestSupportedDepth(formatCapabilities, depth);
  if (nearest == 0) return Error::kBadParameter;
  return nearest;
}

/// The size, the frame and the extended header that may follow them.
constexpr size_t kPictureStartBytes = 40;
/// Of the start of a picture, those that compression writes: the size, the frame, the version and the resolutions.
constexpr size_t kNewPictureStartBytes = 30;

/// The picture to compress, in memory or in a file, and what its first bytes tell of it.
struct SourcePicture {
  PictureHandle picture;
  int16_t file;
  Rect frame;
  PictureParameters parameters;
};

/// The coordinates in which a picture draws. The extended header counts only when it is there whole.
PictureParameters ParametersOf(ByteView start, const Rect& frame) {
  ByteReader reader(start.subspan(sizeof(PictureRecord)));
  const bool hasHeader = reader.U16() == imaging::kOpVersion && reader.I16() >= kFirstVersionWithHeader &&
                         reader.U16() == imaging::kOpHeader;
  if (hasHeader && reader.I16() == kExtendedPictureHeader) {
    reader.Skip(sizeof(PictureParameters::reservedWord));
    const Fixed horizontal = reader.Fixed();
    const Fixed vertical = reader.Fixed();
    const Rect sourceRect = reader.Rect();
    if (reader.Ok() && !sourceRect.IsEmpty()) return {sourceRect, horizontal, vertical};
  }
  return {frame, kScreenResolution, kScreenResolution};
}

/// A picture of a file is only looked at here: it is played as it is read.
Result<SourcePicture> Examine(PictureHandle picture, int16_t file) {
  uint8_t bytes[kPictureStartBytes];
  ByteView start;
  if (picture) {
    start = BytesOf(picture);
    if (start.size() < sizeof(PictureRecord)) return Error::kBadParameter;
  } else {
    start = TRY(ReadPictureFileStart(file, bytes));
  }
  ByteReader reader(start.subspan(sizeof(PictureRecord::storedSize)));
  const Rect frame = reader.Rect();
  if (frame.IsEmpty()) return Error::kBadParameter;
  return SourcePicture{picture, picture ? kNoPictureFile : file, frame, ParametersOf(start, frame)};
}

/// A colour port records at the screen's resolution, whatever it is asked for, so the start of the new picture is
/// written again once it is whole.
void WriteNewPictureStart(ByteSpan start, uint16_t storedSize, const SourcePicture& source) {
  ByteWriter writer(start.first(std::min(start.size(), kNewPictureStartBytes)));
  writer.U16(storedSize);
  writer.Rect(source.frame);
  writer.U16(imaging::kOpVersion);
  writer.I16(imaging::kPictureVersion2);
  writer.U16(imaging::kOpHeader);
  writer.I16(kExtendedPictureHeader);
  writer.I16(source.parameters.reservedWord);
  writer.Fixed(source.parameters.horizontalResolution);
  writer.Fixed(source.parameters.verticalResolution);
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

/// Records the new picture in memory, or with `file`, into its file as it goes.
Result<OwnedPicture> Rerecord(const SourcePicture& source, Job& job, uint8_t dithering, PictureFileWriter* file) {
  const Rect& area = source.parameters.sourceRect;

  // Nothing is drawn in it: it lends its depth and its colours to the images that are decompressed.
  OwnedWorld world;
  const Rect bounds = RectOfSize(1, 1);
  TRY(hvml::NewWorldForDepth(world.Out(), job.encoding.depth, &bounds, job.encoding.colors, nullptr, 0));

  ColorDrawingRoutineTable routines = RoutinesFor(job);
  if (file) routines.putPictureData = RoutineOf(hvml::ReadPictureFileChunk);
  const WorldScope current(world.Get());
  const ScopedValue installed(world.Get()->routines, &routines);
  const ScopedValue innermost(gJob, &job);
  const ScopedValue writer(PictureFileWriter::current, file);
  ClipPortToRect(&area);

  OwnedPicture picture(StartPictureV1(&area));
  if (!picture) return Error::kOutOfMemory;
  if (file) {
    // The picture's start went to the file before the writer knew the picture.
    file->picture = picture.Get();
    StoreBig<uint16_t>((*picture.Get())->storedSize, static_cast<uint16_t>(file->position));
  }
  const ProgressRecord reading = {ReportReading, &job};
  const Error played = DrawPictureFileCore(source.picture, source.file, &area, dithering,
                                           job.pacer.ForCodec() ? &reading : nullptr, nullptr);
  FinishPictureRecording();

  TRY(job.error);
  if (file) TRY(file->error);
  TRY(played);
  const int32_t size = file ? file->position : HandleLogicalSize(picture.Get());
  if (size <= static_cast<int32_t>(sizeof(PictureRecord))) return Error::kOutOfMemory;
  if (!file) {
    WriteNewPictureStart(BytesOf(picture.Get()), LoadBig<uint16_t>((*picture.Get())->storedSize), source);
  }
  return picture;
}

}  // namespace

Error CompressPictureCore(PictureHandle source, int16_t sourceFile, PictureHandle destination, int16_t destinationFile,
                          int16_t depth, ColorTableHandle colors, CodecQuality quality, bool recompress,
                          uint8_t dithering, const ProgressRecord* progress, FourCc codecType, CodecChoice codec,
                          ComponentInstance compressor) {
  if (memory::GetReclaimableBytes() < kLeastReclaimableBytes) return Error::kOutOfMemory;
  if (depth > kDeepestDepth) return Error::kBadParameter;
  const SourcePicture picture = TRY(Examine(source, sourceFile));

  gGlobals.progressCancelled = false;
  ProgressPacer pacer(progress, false);
  TRY(pacer.Report(ProgressMessage::kUpdate, kFractionAtStart));

  const Encoding encoding = codecType == 0 ? Encoding{} : Encoding{codecType, codec, depth, quality, colors};
  Job job = {encoding, recompress, pacer, picture.frame.Height()};
  CodecInfoRecord info;
  if (codecType != 0 && !Failed(hvml::CodecInfoFromCache(codec, codecType, true, &info)))
    job.formatCapabilities = info.formatCapabilities;

  // The codec is open before anything is drawn, and every image goes through that instance.
  OpenedCodec opened;
  Spool spool;
  if (!job.OnlyDecompresses()) {
    const bool isGiven = compressor != ComponentId::kNone;
    opened = TRY(OpenCodec(isGiven ? compressor : codec, {codecType, CodecSide::kCompressor}));
    job.encoding.codec = opened.Get();
    if (!destination) {
      TRY(spool.Reserve(destinationFile));
      job.spool = &spool;
    }
  }

  if (destination) {
    const OwnedPicture made = TRY(Rerecord(picture, job, dithering, nullptr));
    TRY(pacer.Report(ProgressMessage::kUpdate, kFractionAfterImages));
    TRY(imaging::CopyHandleContents(made.Get(), destination));
  } else {
    // The destination may be the source, which is read while the new picture is written.
    ReplacementPictureFile output;
    TRY(output.Open(destinationFile));
    TRY(Rerecord(picture, job, dithering, &output.writer));
    TRY(pacer.Report(ProgressMessage::kUpdate, kFractionAfterImages));
    uint8_t start[kNewPictureStartBytes];
    WriteNewPictureStart(start, static_cast<uint16_t>(output.writer.position), picture);
    TRY(output.Replace(destinationFile, start));
  }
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
