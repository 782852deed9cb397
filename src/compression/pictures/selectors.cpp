#include "compression/pictures/drawing.h"
#include "compression/pictures/playing.h"
#include "compression/pictures/recording.h"
#include "core/dispatch/serve.h"
#include "hvml/picture_compression.h"

namespace hvml {
namespace {

constexpr Row kRows[] = {
    Serve<StartImageCompression, compression::StartImageCompression>,
    Serve<DrawCompressedPixels, compression::DrawCompressedPixels>,
    Serve<DrawImageInBands, compression::DrawImageInBands>,
    Serve<RecordCompressedImage, compression::RecordCompressedImage>,
    Serve<EmitPixelsToPicture, compression::EmitPixelsToPicture>,
    Serve<PlayPictureOpcode8200, compression::PlayPictureOpcode8200>,
    Serve<PlayPictureOpcode8201, compression::PlayPictureOpcode8201>,
};

}  // namespace

extern constexpr SelectorGroup kCompressedPictureSelectors = kRows;

}  // namespace hvml
