/*
 * Binds the palette manager's calls to their routines in one table, which the selector dispatcher
 * reads through kPaletteSelectors. Most rows name a call and the imaging routine of the same name
 * behind it. The adapter defined here fits a call whose arguments differ from its routine's. Calls
 * with a fixed answer have a row without a routine.
 */
#include "imaging/palettes/calls.h"
#include "imaging/palettes/color_fit.h"
#include "imaging/palettes/palettes.h"
#include "imaging/serve.h"

namespace hvml {
namespace imaging {
namespace {

// The flags form of the call carries a whole 32-bit value. Any bit set means that updates are
// wanted, so 0x10000 counts as true just as 1 does.
void AttachPaletteToWindowFlags(ToolboxWindow window, PaletteHandle palette, uint32_t update) {
  AttachPaletteToWindow(window, palette, update != 0);
}

Error DeviceSupportsDepth(DeviceHandle, int16_t, int16_t, int16_t) { return Report(Error::kBadParameter); }

}  // namespace
}  // namespace imaging

namespace {

using imaging::AnswerImaging;
using imaging::ServeImaging;
using imaging::ServeInPort;

// Answered straight from the table, so no routine runs for the version call.
constexpr int16_t kPaletteManagerVersion = 0x0203;

// In each pair the first name is the public call in hvml and the second its routine in
// hvml::imaging. The qualifier matters: without it, the same name would refer to the public call.
// The four colour-spec calls go through ServeInPort, as their routines read or change the current
// port.
constexpr Row kRows[] = {
    ServeImaging<SetUpPaletteGlobals, imaging::SetUpPaletteGlobals>,
    AnswerImaging<GetPaletteManagerVersion, kPaletteManagerVersion>,

    ServeImaging<MakePalette, imaging::MakePalette>,
    ServeImaging<LoadPaletteResource, imaging::LoadPaletteResource>,
    ServeImaging<ReleasePalette, imaging::ReleasePalette>,
    ServeImaging<ChangePaletteSize, imaging::ChangePaletteSize>,
    ServeImaging<CopyPaletteEntries, imaging::CopyPaletteEntries>,
    ServeImaging<GetPaletteEntryRgb, imaging::GetPaletteEntryRgb>,
    ServeImaging<SetPaletteEntryRgb, imaging::SetPaletteEntryRgb>,
    ServeImaging<GetPaletteEntryUsage, imaging::GetPaletteEntryUsage>,
    ServeImaging<SetPaletteEntryUsage, imaging::SetPaletteEntryUsage>,
    ServeImaging<ImportPaletteColors, imaging::ImportPaletteColors>,
    ServeImaging<ExportPaletteColors, imaging::ExportPaletteColors>,
    ServeImaging<SetPaletteUpdateMode, imaging::SetPaletteUpdateMode>,
    ServeImaging<GetPaletteUpdateMode, imaging::GetPaletteUpdateMode>,

    ServeImaging<AttachPaletteToWindow, imaging::AttachPaletteToWindow>,
    ServeImaging<AttachPaletteToWindowFlags, imaging::AttachPaletteToWindowFlags>,
    ServeImaging<GetWindowPalette, imaging::GetWindowPalette>,
    ServeImaging<ActivateWindowPalette, imaging::ActivateWindowPalette>,
    ServeImaging<AnimatePaletteColor, imaging::AnimatePaletteColor>,
    ServeImaging<AnimatePaletteRange, imaging::AnimatePaletteRange>,

    ServeImaging<PaletteEntryToPixel, imaging::PaletteEntryToPixel>,
    ServeImaging<SetForeFromPalette, imaging::SetForeFromPalette>,
    ServeImaging<SetBackFromPalette, imaging::SetBackFromPalette>,
    ServeInPort<GetForeColorSpec, imaging::GetForeColorSpec>,
    ServeInPort<GetBackColorSpec, imaging::GetBackColorSpec>,
    ServeInPort<SetForeColorSpec, imaging::SetForeColorSpec>,
    ServeInPort<SetBackColorSpec, imaging::SetBackColorSpec>,

    ServeImaging<RestoreDeviceColors, imaging::RestoreDeviceColors>,
    ServeImaging<FindDeviceMidColor, imaging::FindDeviceMidColor>,
    ServeImaging<DeviceSupportsDepth, imaging::DeviceSupportsDepth>,
    AnswerImaging<PaletteStub27>,
};

}  // namespace

// Without extern, a constexpr variable at namespace scope has internal linkage, and other files
// couldn't refer to this group.
extern constexpr SelectorGroup kPaletteSelectors = kRows;

}  // namespace hvml
