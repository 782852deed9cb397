/*
 * Pairs each public transfer call with its implementation in the imaging namespace, in one table
 * that is published as a selector group.
 */
#include "imaging/serve.h"
#include "imaging/transfer/bit_transfer.h"
#include "imaging/transfer/flood_fill.h"

namespace hvml {
namespace {

using imaging::ServeImaging;
using imaging::ServeInPort;

// The two bit fills work on plain buffers and use no current port, so they go through ServeImaging
// instead of ServeInPort.
constexpr Row kRows[] = {
    ServeInPort<TransferPixelsBetweenMaps, imaging::TransferPixelsBetweenMaps>,
    ServeInPort<TransferPixelsWithMask, imaging::TransferPixelsWithMask>,
    ServeInPort<TransferPixelsWithDeepMask, imaging::TransferPixelsWithDeepMask>,
    ServeInPort<DefaultBitsDrawing, imaging::DefaultBitsDrawing>,
    ServeInPort<PixelTransferRequestEntry, imaging::PixelTransferRequestEntry>,
    ServeInPort<ScrollPixelsInRect, imaging::ScrollPixelsInRect>,
    ServeImaging<SeedFillBits, imaging::SeedFillBits>,
    ServeImaging<ComputeEnclosedMask, imaging::ComputeEnclosedMask>,
    ServeInPort<SeedFillColor, imaging::SeedFillColor>,
    ServeInPort<ComputeColorMask, imaging::ComputeColorMask>,
};

}  // namespace

// Without extern, a constexpr variable at namespace scope would have internal linkage.
extern constexpr SelectorGroup kTransferSelectors = kRows;

}  // namespace hvml
