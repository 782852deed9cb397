/*
 * Ties each public region call to the function in the imaging namespace that carries it out, and
 * gathers the pairs into one group for the dispatcher. Most rows go through ServeImaging; the two
 * capture calls go through ServeInPort instead.
 */
#include "imaging/regions/recording.h"
#include "imaging/regions/regions.h"
#include "imaging/serve.h"

namespace hvml {
namespace {

using imaging::ServeImaging;
using imaging::ServeInPort;

// Both sides bear the same name: the unqualified one is the public call in hvml, the qualified one
// its implementation. A new call needs a row here to be part of the group.
constexpr Row kRows[] = {
    ServeImaging<AllocEmptyRegion, imaging::AllocEmptyRegion>,
    ServeImaging<ReleaseRegion, imaging::ReleaseRegion>,
    ServeImaging<CopyRegionData, imaging::CopyRegionData>,
    ServeImaging<MakeRegionEmpty, imaging::MakeRegionEmpty>,
    ServeImaging<SetRegionToCoords, imaging::SetRegionToCoords>,
    ServeImaging<SetRegionToRect, imaging::SetRegionToRect>,
    ServeImaging<RegionFromBitImage, imaging::RegionFromBitImage>,
    ServeImaging<OffsetRegionBy, imaging::OffsetRegionBy>,
    ServeImaging<InsetRegionBy, imaging::InsetRegionBy>,
    ServeImaging<MapRegionBetweenRects, imaging::MapRegionBetweenRects>,
    ServeImaging<IntersectRegions, imaging::IntersectRegions>,
    ServeImaging<UnionRegions, imaging::UnionRegions>,
    ServeImaging<SubtractRegions, imaging::SubtractRegions>,
    ServeImaging<XorRegions, imaging::XorRegions>,
    ServeImaging<DoesRectTouchRegion, imaging::DoesRectTouchRegion>,
    ServeImaging<IsPointInRegion, imaging::IsPointInRegion>,
    ServeImaging<RegionsEqual, imaging::RegionsEqual>,
    ServeImaging<IsRegionEmpty, imaging::IsRegionEmpty>,
    ServeInPort<StartRegionCapture, imaging::StartRegionCapture>,
    ServeInPort<FinishRegionCapture, imaging::FinishRegionCapture>,
};

}  // namespace

// A constexpr object is local to its source file by default; extern lets other files link to this
// one.
extern constexpr SelectorGroup kRegionSelectors = kRows;

}  // namespace hvml
