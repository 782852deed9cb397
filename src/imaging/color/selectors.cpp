/*
 * Ties the public colour calls to the functions that carry them out, and exports the rows as one
 * group, kColorSelectors. The calls on the current port's colours go through ServeInPort; those
 * for colour tables, colour mapping and device entries go through ServeImaging.
 */
#include "imaging/color/color_mapping.h"
#include "imaging/color/color_tables.h"
#include "imaging/color/device_colors.h"
#include "imaging/color/port_colors.h"
#include "imaging/serve.h"

namespace hvml {
namespace {

using imaging::ServeImaging;
using imaging::ServeInPort;

// Both arguments share a name: unqualified, it is the declaration in hvml, and with imaging:: the
// function that does the work. A new call needs both, and its row belongs under ServeInPort if it
// works on the current port as those in port_colors.h do.
constexpr Row kRows[] = {
    ServeInPort<SetForeRgb, imaging::SetForeRgb>,
    ServeInPort<SetBackRgb, imaging::SetBackRgb>,
    ServeInPort<GetForeRgb, imaging::GetForeRgb>,
    ServeInPort<GetBackRgb, imaging::GetBackRgb>,
    ServeInPort<SetForeColorValue, imaging::SetForeColorValue>,
    ServeInPort<SetBackColorValue, imaging::SetBackColorValue>,
    ServeInPort<SetColorPlaneBit, imaging::SetColorPlaneBit>,
    ServeInPort<SetPortOpColor, imaging::SetPortOpColor>,
    ServeInPort<SetPortHiliteColor, imaging::SetPortHiliteColor>,

    ServeImaging<GetColorTableById, imaging::GetColorTableById>,
    ServeImaging<FreeColorTableHandle, imaging::FreeColorTableHandle>,
    ServeImaging<NextColorTableSeed, imaging::NextColorTableSeed>,

    ServeImaging<RgbToColorIndex, imaging::RgbToColorIndex>,
    ServeImaging<ColorIndexToRgb, imaging::ColorIndexToRgb>,
    ServeImaging<ComplementRgb, imaging::ComplementRgb>,
    ServeImaging<IsExactDeviceColor, imaging::IsExactDeviceColor>,
    ServeImaging<MatchColorTableEntries, imaging::MatchColorTableEntries>,
    ServeImaging<BuildInverseLookupTable, imaging::BuildInverseLookupTable>,

    ServeImaging<SetDeviceClientId, imaging::SetDeviceClientId>,
    ServeImaging<ProtectDeviceColor, imaging::ProtectDeviceColor>,
    ServeImaging<ReserveDeviceColor, imaging::ReserveDeviceColor>,
    ServeImaging<SetDeviceColorEntries, imaging::SetDeviceColorEntries>,
    ServeImaging<CollectColorEntries, imaging::CollectColorEntries>,
    ServeImaging<WriteBackColorEntries, imaging::WriteBackColorEntries>,
};

}  // namespace

// A constexpr variable at namespace scope has internal linkage by default; extern lets other
// source files refer to this one.
extern constexpr SelectorGroup kColorSelectors = kRows;

}  // namespace hvml
