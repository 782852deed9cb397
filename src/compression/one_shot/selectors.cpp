#include "compression/one_shot/compressed_maps.h"
#include "compression/one_shot/compressing.h"
#include "compression/one_shot/decompressing.h"
#include "compression/one_shot/picture_calls.h"
#include "core/dispatch/serve.h"

namespace hvml {
namespace {

constexpr Row kRows[] = {
    Serve<CompressImageData, compression::CompressImageData>,
    Serve<CompressImageDataFull, compression::CompressImageDataFull>,
    Serve<RecompressImage, compression::RecompressImage>,
    Serve<DecompressWithSharedParams, compression::DecompressWithSharedParams>,

    Serve<DecompressImageData, compression::DecompressImageData>,
    Serve<DecompressImageDataFull, compression::DecompressImageDataFull>,
    Serve<DecompressImageWithTranscode, compression::DecompressImageWithTranscode>,
    Serve<DrawCompressedPixelsEntry, compression::DrawCompressedPixelsEntry>,

    Serve<WriteCompressedPixMapInfo, compression::WriteCompressedPixMapInfo>,
    Serve<ReadCompressedPixMapInfo, compression::ReadCompressedPixMapInfo>,

    Serve<CompressPictureHandle, compression::CompressPictureHandle>,
    Serve<CompressPictureHandleFull, compression::CompressPictureHandleFull>,
    Serve<CompressPictureFileData, compression::CompressPictureFileData>,
    Serve<CompressPictureFileDataFull, compression::CompressPictureFileDataFull>,
    Serve<DrawPictureFromFile, compression::DrawPictureFromFile>,
    Serve<DrawPictureTrimmed, compression::DrawPictureTrimmed>,
    Serve<DrawPictureFileTrimmed, compression::DrawPictureFileTrimmed>,
};

}  // namespace

extern constexpr SelectorGroup kSingleImageSelectors = kRows;

}  // namespace hvml
