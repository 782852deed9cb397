/*
 * Encodes a frame of 8-bit pixels band by band, one row of blocks at a time. Compress wraps
 * WriteBand in progress reports; WriteBand begins the encoder and the output on a frame's first
 * band, passes each block row to the encoder, and on the last band stores the frame's size and
 * similarity. The bands of a frame must therefore come in order to the same object.
 */
#include "codecs/smc/compressor.h"

#include "support/fixed_point.h"

namespace hvml::codecs::smc {
namespace {

// The left edge is added as a count of bytes, which holds only for one byte per pixel; WriteBand
// checks that first.
Lines LinesOf(const PixelMapRecord& map, int blockRow) {
  const ptrdiff_t line = map.bounds.top + blockRow * kBlockSide;
  return {map.baseAddress + line * map.RowBytes() + map.bounds.left, map.RowBytes()};
}

/// From 0 for a frame that is all new to 255 for one without a change.
Fixed SimilarityOf(int64_t unchangedBlocks, int64_t blocks) {
  if (unchangedBlocks == 0) return 0;
  // Half the blocks unchanged gives 127.5. One in a thousand would give about 0.25 and is raised
  // to 1, so that 0 keeps its meaning of a wholly new frame.
  return std::max(static_cast<Fixed>(255 * (unchangedBlocks * kFixedOne / blocks)), kFixedOne);
}

}  // namespace

Error Compressor::Prepare(CompressParams& params) {
  const int16_t depth = (*params.description)->depth;
  if (BitsOfDepth(depth) != 8) return Error::kBadParameter;
  *params.capabilities = {
      .flags = params.capabilities->flags, .wantedDepth = depth, .bandHeight = kBlockSide, .bandIncrement = kBlockSide};
  return Error::kNone;
}

// Once opening has succeeded, the closing report is sent whether or not the band could be written.
Error Compressor::Compress(CompressParams& params) {
  TRY(ReportProgress(params.progress, ProgressMessage::kOpen));
  const Error result = WriteBand(params);
  if (!Failed(result)) ReportProgress(params.progress, ProgressMessage::kUpdate, kFixedOne);
  ReportProgress(params.progress, ProgressMessage::kClose);
  return result;
}

Error Compressor::WriteBand(CompressParams& params) {
  const ImageDescription image = **params.description;
  // Without the previous frame's pixels there is nothing to compare with, so every block is coded
  // as new.
  const bool isTemporal = params.temporalQuality != 0 && params.previous.baseAddress;
  if (params.source.pixelSize != 8 || (isTemporal && params.previous.pixelSize != 8)) return Error::kBadParameter;

  const bool isFirst = params.conditions & kBandIsFirst;
  if (isFirst) {
    TRY(encoder_.BeginFrame(image.width, isTemporal));
    output_.BeginFrame();
  }
  TRY(output_.BeginBand(params, std::max(MostBytesOfBlockRow(image.width), kHeaderBytes)));
  encoder_.ForgetOutput();
  // Holds the place of the header, as the flags are known only once the rows are encoded.
  if (isFirst) output_.Writer().U32(0);

  const int lines = std::min<int>(params.endLine, image.height) - params.firstLine;
  for (int row = 0; row < BlocksIn(lines); ++row) {
    if (TRY(output_.MakeRoom())) encoder_.ForgetOutput();
    const Lines previous = isTemporal ? LinesOf(params.previous, row) : Lines{};
    encoder_.WriteRow(output_.Writer(), LinesOf(params.source, row), isTemporal ? &previous : nullptr,
                      std::min(lines - row * kBlockSide, kBlockSide));
    TRY(ReportProgress(params.progress, ProgressMessage::kUpdate, math::DivideFixed(row + 1, BlocksIn(lines))));
  }
  TRY(output_.EndBand(encoder_.Flags()));

  if (params.conditions & kBandIsLast) {
    (*params.description)->dataSize = output_.Size();
    params.similarity = SimilarityOf(encoder_.UnchangedBlocks(), BlocksIn(image.width) * BlocksIn(image.height));
  }
  return Error::kNone;
}

}  // namespace hvml::codecs::smc
