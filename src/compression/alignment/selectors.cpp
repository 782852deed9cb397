#include "compression/alignment/calls.h"
#include "core/dispatch/serve.h"

namespace hvml {
namespace {

constexpr Row kRows[] = {
    Serve<AlignRectToDevice, compression::AlignRectToDevice>,
    Serve<AlignWindowToDevice, compression::AlignWindowToDevice>,
    Serve<DragWindowAligned, compression::DragWindowAligned>,
    Serve<DragOutlineAligned, compression::DragOutlineAligned>,

    Serve<GetDeviceAndBounds, compression::GetDeviceAndBounds>,
    Serve<DeviceScaleSupported, compression::DeviceScaleSupported>,
    Serve<GetDeviceScale, compression::GetDeviceScale>,
    Serve<SetDeviceScale, compression::SetDeviceScale>,
};

}  // namespace

extern constexpr SelectorGroup kWindowAlignmentSelectors = kRows;

}  // namespace hvml
