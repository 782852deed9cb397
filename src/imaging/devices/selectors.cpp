/*
 * Pairs each device call that hvml declares with the imaging function that serves it, in one table
 * of rows, and defines here the calls that only read a link or a flag or write one.
 */
#include "imaging/devices/device_loop.h"
#include "imaging/devices/devices.h"
#include "imaging/devices/routine_lists.h"
#include "imaging/serve.h"

namespace hvml {
namespace imaging {
namespace {

// `device` must not be null; the last device of the chain gives null.
DeviceHandle GetNextDisplayDevice(DeviceHandle device) { return (*device)->next; }

// Bit 3 gives 0x0008 and bit 15 gives 0x8000. Any bit outside 0 to 15 gives 0, so a test of it
// answers false and a set changes nothing.
uint16_t AttributeMask(int16_t bit) { return bit >= 0 && bit < 16 ? 1 << bit : 0; }

bool TestDeviceAttribute(DeviceHandle device, int16_t bit) { return (*device)->flags & AttributeMask(bit); }

void SetDeviceAttribute(DeviceHandle device, int16_t bit, bool value) {
  (*device)->flags &= ~AttributeMask(bit);
  if (value) (*device)->flags |= AttributeMask(bit);
}

}  // namespace
}  // namespace imaging

namespace {

using imaging::ServeImaging;

// ForEachScreenDevice and ForEachScreenDeviceAlt share one function.
constexpr Row kRows[] = {
    ServeImaging<AllocDisplayDevice, imaging::AllocDisplayDevice>,
    ServeImaging<MakeDisplayDevice, imaging::MakeDisplayDevice>,
    ServeImaging<DestroyDisplayDevice, imaging::DestroyDisplayDevice>,
    ServeImaging<SetCurrentDisplayDevice, imaging::SetCurrentDisplayDevice>,
    ServeImaging<GetCurrentDisplayDevice, imaging::GetCurrentDisplayDevice>,
    ServeImaging<GetMainDisplayDevice, imaging::GetMainDisplayDevice>,
    ServeImaging<GetFirstDisplayDevice, imaging::GetFirstDisplayDevice>,
    ServeImaging<GetNextDisplayDevice, imaging::GetNextDisplayDevice>,
    ServeImaging<DeepestDeviceForRect, imaging::DeepestDeviceForRect>,
    ServeImaging<TestDeviceAttribute, imaging::TestDeviceAttribute>,
    ServeImaging<SetDeviceAttribute, imaging::SetDeviceAttribute>,
    ServeImaging<AddColorSearchRoutine, imaging::AddColorSearchRoutine>,
    ServeImaging<AddColorComplementRoutine, imaging::AddColorComplementRoutine>,
    ServeImaging<RemoveColorSearchRoutine, imaging::RemoveColorSearchRoutine>,
    ServeImaging<RemoveColorComplementRoutine, imaging::RemoveColorComplementRoutine>,
    ServeImaging<ForEachScreenDevice, imaging::ForEachScreenDevice>,
    ServeImaging<ForEachScreenDeviceAlt, imaging::ForEachScreenDevice>,
};

}  // namespace

// A constexpr at namespace scope has internal linkage by default; `extern` lets other files link
// to it.
extern constexpr SelectorGroup kDeviceSelectors = kRows;

}  // namespace hvml
