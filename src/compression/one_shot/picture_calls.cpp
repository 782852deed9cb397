#include "compression/one_shot/picture_calls.h"

#include "compression/manager/progress_choice.h"
#include "compression/search/codec_search.h"

namespace hvml::compression {
namespace {

struct PictureOrFile {
  PictureHandle picture = nullptr;
  int16_t file = kNoPictureFile;
};

Error CompressPicture(PictureOrFile source, PictureOrFile destination, int16_t depth, ColorTableHandle colors,
                      CodecQuality quality, uint8_t dithering, bool recompress, const ProgressRecord* progress,
                      FourCc codecType, CodecChoice codec) {
  OpenedCodec compressor;
  if (codecType != 0) {
    const CodecFilter filter = {codecType, CodecSide::kCompressor};
    if (!NamesOneCodec(codec)) codec = BestCodec(codec, filter);
    if (codec == ComponentId::kNone) return Error::kNoCodec;
    compressor = TRY(OpenCodec(codec, filter));
  }

  const ProgressChoice choice(progress);
  return hvml::CompressPictureCore(source.picture, source.file, destination.picture, destination.file, depth, colors,
                                   quality, recompress, dithering, choice.Get(), codecType, codec, compressor.Get());
}

}  // namespace

Error CompressPictureHandle(PictureHandle source, PictureHandle destination, CodecQuality quality, FourCc codecType) {
  return CompressPictureHandleFull(source, destination, 0, nullptr, quality, kDitherAsRecorded, false, nullptr,
                                   codecType, kFirstCodec);
}

Error CompressPictureHandleFull(PictureHandle source, PictureHandle destination, int16_t depth, ColorTableHandle colors,
                                CodecQuality quality, uint8_t dithering, bool recompress,
                                const ProgressRecord* progress, FourCc codecType, CodecChoice codec) {
  if (!source || !destination) return Error::kBadParameter;
  return CompressPicture({.picture = source}, {.picture = destination}, depth, colors, quality, dithering, recompress,
                         progress, codecType, codec);
}

Error CompressPictureFileData(int16_t sourceFile, int16_t destinationFile, CodecQuality quality, FourCc codecType) {
  return CompressPictureFileDataFull(sourceFile, destinationFile, 0, nullptr, quality, kDitherAsRecorded, false,
                                     nullptr, codecType, kFirstCodec);
}

Error CompressPictureFileDataFull(int16_t sourceFile, int16_t destinationFile, int16_t depth, ColorTableHandle colors,
                                  CodecQuality quality, uint8_t dithering, bool recompress,
                                  const ProgressRecord* progress, FourCc codecType, CodecChoice codec) {
  return CompressPicture({.file = sourceFile}, {.file = destinationFile}, depth, colors, quality, dithering, recompress,
                         progress, codecType, codec);
}

Error DrawPictureFromFile(int16_t file, const Rect* frame, const ProgressRecord* progress) {
  const ProgressChoice choice(progress);
  return hvml::DrawPictureFileCore(nullptr, file, frame, kDitherAsRecorded, choice.Get(), nullptr);
}

Error DrawPictureTrimmed(PictureHandle picture, const Rect* frame, RegionHandle trim, uint8_t dithering,
                         const ProgressRecord* progress) {
  if (!picture) return Error::kBadParameter;
  const ProgressChoice choice(progress);
  return hvml::DrawTrimmedPictureCore(picture, kNoPictureFile, frame, trim, dithering, choice.Get());
}

Error DrawPictureFileTrimmed(int16_t file, const Rect* frame, RegionHandle trim, uint8_t dithering,
                             const ProgressRecord* progress) {
  const ProgressChoice choice(progress);
  return hvml::DrawTrimmedPictureCore(nullptr, file, frame, trim, dithering, choice.Get());
}

}  // namespace hvml::compression
