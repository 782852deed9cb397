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
    Serve<ForwardTextRoutine, compression::ForwardTextRoutine>,
    Serve<TrackLineRoutine, compression::TrackLineRoutine>,
    Serve<ClipRectRoutine, compression::ClipRectRoutine>,
    Serve<ClipRoundRectRoutine, compression::ClipRoundRectRoutine>,
    Serve<ClipOvalRoutine, compression::ClipOvalRoutine>,
    Serve<ClipArcRoutine, compression::ClipArcRoutine>,
    Serve<ClipPolygonRoutine, compression::ClipPolygonRoutine>,
    Serve<ClipRegionRoutine, compression::ClipRegionRoutine>,
    Serve<ClipBitsRoutine, compression::ClipBitsRoutine>,
    Serve<TrimPixRoutine, compression::TrimPixRoutine>,
    Serve<BitsRoutineDitherOn, compression::BitsRoutineDitherOn>,
    Serve<PixRoutineDitherOn, compression::PixRoutineDitherOn>,
    Serve<BitsRoutineDitherOff, compression::BitsRoutineDitherOff>,
    Serve<PixRoutineDitherOff, compression::PixRoutineDitherOff>,
    Serve<ReadPictureFileHeader, compression::ReadPictureFileHeader>,
    Serve<OpenPictureFileForReading, compression::OpenPictureFileForReading>,
    Serve<AppendToMemoryBuffer, compression::AppendToMemoryBuffer>,
    Serve<PictureFilePixRoutine, compression::PictureFilePixRoutine>,
    Serve<DrawPictureFilePixels, compression::DrawPictureFilePixels>,
    Serve<ReadPictureFileWithProgress, compression::ReadPictureFileWithProgress>,
    Serve<PaceProgressProc, compression::PaceProgressProc>,
    Serve<ReadPictureFileChunk, compression::ReadPictureFileChunk>,
    Serve<PictureFileDataRoutine, compression::PictureFileDataRoutine>,
    Serve<WritePictureFileData, compression::WritePictureFileData>,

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
