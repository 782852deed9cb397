/*
 * Binds the host's query calls to their implementations of the same names in the compression
 * namespace, and hands the rows on as one group.
 */
#include "compression/queries/queries.h"
#include "core/dispatch/serve.h"

namespace hvml {
namespace {

constexpr Row kRows[] = {
    Serve<QueryCompressionCost, compression::QueryCompressionCost>,
    Serve<QueryMaxCompressedSize, compression::QueryMaxCompressedSize>,
    Serve<QueryMaxSizeWithSources, compression::QueryMaxSizeWithSources>,

    Serve<MeasureCompressedImageSize, compression::MeasureCompressedImageSize>,
    Serve<TrimCompressedImageData, compression::TrimCompressedImageData>,
    Serve<MeasureImageSimilarity, compression::MeasureImageSimilarity>,
    Serve<CompareImageWithData, compression::CompareImageWithData>,
};

}  // namespace

// Without extern, a constexpr variable at namespace scope would have internal linkage.
extern constexpr SelectorGroup kCodecQuerySelectors = kRows;

}  // namespace hvml
