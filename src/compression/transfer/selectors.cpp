/*
 * Ties four public calls to their implementations in the compression namespace, one table row
 * each, and exports the rows to the dispatcher as a single selector group.
 */
#include "compression/transfer/codec_maps.h"
#include "compression/transfer/raw_transfer.h"
#include "core/dispatch/serve.h"

namespace hvml {
namespace {

constexpr Row kRows[] = {
    Serve<TransferPixelsThroughRawCodec, compression::TransferPixelsThroughRawCodec>,
    Serve<TransferPixelsAcrossScreens, compression::TransferPixelsAcrossScreens>,
    Serve<CopyPixMapDescription, compression::CopyPixMapDescription>,
    Serve<MakeTemporaryPixMap, compression::MakeTemporaryPixMap>,
};

}  // namespace

extern constexpr SelectorGroup kRawTransferSelectors = kRows;

}  // namespace hvml
