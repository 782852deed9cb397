#include "compression/pictures/compressing.h"
#include "compression/pictures/drawing.h"
#include "compression/pictures/files.h"
#include "compression/pictures/playing.h"
#include "compression/pictures/recording.h"
#include "compression/pictures/replaying.h"
#include "compression/pictures/thumbnails.h"
#include "core/dispatch/serve.h"
#include "hvml/picture_compression.h"

namespace hvml {
namespace {

constexpr Row kRows[] = {
    Serve<StartImageCompression, compression::StartImageCompression>,
    Serve<DrawCompressedPixels, compression::DrawCompressedPixels>,
    Serve<DrawImageInBands, compression::DrawImageInBands>,
    Serve<ChooseCodecForPicture, compression::ChooseCodecForPicture>,
    Serve<RecordCompressedImage, compression::RecordCompressedImage>,
    Serve<EmitPixelsToPicture, compression::EmitPixelsToPicture>,
    Serve<PlayPictureOpcode8200, compression::PlayPictureOpcode8200>,
    Serve<PlayPictureOpcode8201, compression::PlayPictureOpcode8201>,

    Serve<CompressPictureCore, compression::CompressPictureCore>,
    Serve<CompressOnePictureImage, compression::CompressOnePictureImage>,
    Serve<ProgressPixRoutine, compression::ProgressPixRoutine>,
    Serve<DrawPictureFileCore, compression::DrawPictureFileCore>,
    Serve<DrawTrimmedPictureCore, compression::DrawTrimmedPictureCore>,
    Serve<ReadPictureFileHeader, compression::ReadPictureFileHeader>,
    Serve<OpenPictureFileForReading, compression::OpenPictureFileForReading>,

    Serve<PictureToThumbnail, compression::PictureToThumbnail>,
    Serve<PictureFileToThumbnail, compression::PictureFileToThumbnail>,
    Serve<PixelsToThumbnail, compression::PixelsToThumbnail>,
    Serve<MakeThumbnailCore, compression::MakeThumbnailCore>,
    Serve<ScanPictureBitsRoutine, compression::ScanPictureBitsRoutine>,
    Serve<ScanPicturePixRoutine, compression::ScanPicturePixRoutine>,
    Serve<ForwardScaledProgress, compression::ForwardScaledProgress>,
};

}  // namespace

extern constexpr SelectorGroup kCompressedPictureSelectors = kRows;

}  // namespace hvml
