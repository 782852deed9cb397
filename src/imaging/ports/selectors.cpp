/*
 * Pairs the public routines for ports, pens, single pixels, pixel maps, patterns and cursors with
 * the imaging functions that carry them out, in one table built at compile time. In every row the
 * two functions share a name, and the wrapper template around them settles how a call is served. A
 * call therefore goes from kPortSelectors to a row of kRows, and from there to the function in
 * hvml::imaging. The table is constant and keeps nothing between calls, so whatever a call changes
 * is the business of the function behind its row.
 */
#include "imaging/ports/coordinates.h"
#include "imaging/ports/pattern_resources.h"
#include "imaging/ports/patterns.h"
#include "imaging/ports/pen.h"
#include "imaging/ports/pixel_maps.h"
#include "imaging/ports/ports.h"
#include "imaging/ports/single_pixels.h"
#include "imaging/serve.h"

namespace hvml {
namespace {

using imaging::ServeImaging;
using imaging::ServeInPort;
using imaging::ServeInPortKeepingError;

// The unqualified first argument resolves to the public declaration, because the table sits inside
// namespace hvml, while the imaging:: prefix picks the implementation of the same name. Keep the
// two in step when adding a row. The wrapper can differ between neighbours: six pen routines, from
// ReadPenLocation to ResetPenToNormal, use ServeInPortKeepingError where the other pen rows use
// ServeInPort, and the last two rows use plain Serve.
constexpr Row kRows[] = {
    ServeImaging<OpenDrawingPort, imaging::OpenDrawingPort>,
    ServeImaging<OpenColorDrawingPort, imaging::OpenColorDrawingPort>,
    ServeImaging<InitDrawingPort, imaging::InitDrawingPort>,
    ServeImaging<InitColorDrawingPort, imaging::InitColorDrawingPort>,
    ServeImaging<CloseDrawingPort, imaging::CloseDrawingPort>,
    ServeImaging<CloseColorDrawingPort, imaging::CloseColorDrawingPort>,
    ServeImaging<SetCurrentPort, imaging::SetCurrentPort>,
    ServeImaging<GetCurrentPort, imaging::GetCurrentPort>,
    ServeImaging<FillStandardDrawingRoutines, imaging::FillStandardDrawingRoutines>,
    ServeImaging<FillStandardColorDrawingRoutines, imaging::FillStandardColorDrawingRoutines>,

    ServeInPort<SetPortBitMap, imaging::SetPortBitMap>,
    ServeInPort<SetPortPixelMap, imaging::SetPortPixelMap>,
    ServeInPort<SetPortSize, imaging::SetPortSize>,
    ServeInPort<PlacePortAtGlobal, imaging::PlacePortAtGlobal>,
    ServeInPort<ChangePortOrigin, imaging::ChangePortOrigin>,
    ServeInPort<PortPointToGlobal, imaging::PortPointToGlobal>,
    ServeInPort<GlobalPointToPort, imaging::GlobalPointToPort>,
    ServeInPort<SetPortClipRegion, imaging::SetPortClipRegion>,
    ServeInPort<GetPortClipRegion, imaging::GetPortClipRegion>,
    ServeInPort<ClipPortToRect, imaging::ClipPortToRect>,

    ServeInPort<DecrementPenVisibility, imaging::DecrementPenVisibility>,
    ServeInPort<IncrementPenVisibility, imaging::IncrementPenVisibility>,
    ServeInPort<SetPenPattern, imaging::SetPenPattern>,
    ServeInPort<SetBackPattern, imaging::SetBackPattern>,
    ServeInPort<SetPenPixelPattern, imaging::SetPenPixelPattern>,
    ServeInPort<SetBackPixelPattern, imaging::SetBackPixelPattern>,
    ServeInPortKeepingError<ReadPenLocation, imaging::ReadPenLocation>,
    ServeInPortKeepingError<SavePenSettings, imaging::SavePenSettings>,
    ServeInPortKeepingError<RestorePenSettings, imaging::RestorePenSettings>,
    ServeInPortKeepingError<SetPenSize, imaging::SetPenSize>,
    ServeInPortKeepingError<SetPenMode, imaging::SetPenMode>,
    ServeInPortKeepingError<ResetPenToNormal, imaging::ResetPenToNormal>,

    ServeInPort<TestPortPixel, imaging::TestPortPixel>,
    ServeInPort<GetPortPixelRgb, imaging::GetPortPixelRgb>,
    ServeInPort<SetPortPixelRgb, imaging::SetPortPixelRgb>,

    ServeImaging<AllocPixelMapRecord, imaging::AllocPixelMapRecord>,
    ServeImaging<FreePixelMapHandle, imaging::FreePixelMapHandle>,
    ServeImaging<CopyPixelMapHandle, imaging::CopyPixelMapHandle>,
    ServeImaging<CopyPixelMapFields, imaging::CopyPixelMapFields>,

    ServeImaging<AllocPixelPatternRecord, imaging::AllocPixelPatternRecord>,
    ServeImaging<FreePixelPatternHandle, imaging::FreePixelPatternHandle>,
    ServeImaging<CopyPixelPatternHandle, imaging::CopyPixelPatternHandle>,
    ServeImaging<MakeRgbPixelPattern, imaging::MakeRgbPixelPattern>,

    ServeImaging<LoadPixelPatternResource, imaging::LoadPixelPatternResource>,
    ServeImaging<LoadColorCursorResource, imaging::LoadColorCursorResource>,
    ServeImaging<DisposeColorCursor, imaging::DisposeColorCursor>,
    Serve<LoadCursorResource, imaging::LoadCursorResource>,
    Serve<LoadPictureResource, imaging::LoadPictureResource>,
};

}  // namespace

// A constexpr variable at namespace scope has internal linkage by default, so extern is what lets
// other translation units name this one. The rows stay in the unnamed namespace and are reached
// through it.
extern constexpr SelectorGroup kPortSelectors = kRows;

}  // namespace hvml
