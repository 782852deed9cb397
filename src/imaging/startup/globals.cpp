/*
 * Holds the library's shared imaging state and sets it to its starting values. The globals in
 * force are the library's own until a host names its record, after which InitImagingGlobals and
 * the random numbers work on that record. OwnGlobals still gives the library's, whichever is in
 * force. ResetModuleState wipes the routine table as well, so it has to come before the routines
 * are installed.
 */
#include "imaging/globals.h"

#include <cstring>

#include "core/low_memory/low_memory.h"
#include "imaging/color/color_tables.h"
#include "imaging/color/eight_colors.h"
#include "imaging/devices/devices.h"
#include "imaging/error.h"
#include "imaging/ports/pixel_maps.h"
#include "imaging/ports/port_list.h"
#include "imaging/scopes.h"
#include "imaging/startup/globals.h"
#include "imaging/startup/startup.h"
#include "support/byte_order.h"

namespace hvml::imaging {
namespace {

constexpr size_t kModuleStateBytes = 520;
constexpr RgbColor kFirstHighlightColor = {0x3333, 0xFFFF, 0xFFFF};

#pragma pack(push, 2)

/// What ImagingGlobalsAddress shows a host.
struct ModuleState {
  ColorDrawingRoutineTable routines;
  // Fills the gap so that the globals end exactly at the last byte of the block.
  uint8_t reserved[kModuleStateBytes - sizeof(ColorDrawingRoutineTable) - sizeof(ImagingGlobals)];
  ImagingGlobals globals;
};
static_assert(sizeof(ModuleState) == kModuleStateBytes);

#pragma pack(pop)

struct OneBitTable {
  ColorLookupTable header = {.seed = 1, .flags = kDeviceColorTable, .lastIndex = 1};
  // The entries come right after the header, where a colour table keeps them; lastIndex is their
  // count less one.
  ColorTableEntry entries[2] = {{0, kWhiteRgb}, {1, kBlackRgb}};
};

constexpr CursorRecord kArrow = [] {
  CursorRecord arrow = {
      .image = {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,  //
                0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000},
      .mask = {0xC000, 0xE000, 0xF000, 0xF800, 0xFC00, 0xFE00, 0xFF00, 0xFF80,  //
               0xFFC0, 0xFFE0, 0xFE00, 0xEF00, 0xCF00, 0x8780, 0x0780, 0x0380},
      .hotSpot = {1, 1},
  };
  // The rows are written with the leftmost pixel as the highest bit and stored with their bytes
  // swapped: 0x4000 becomes 0x0040.
  for (size_t row = 0; row < std::size(arrow.image); ++row) SwapInPlace(arrow.image[row], arrow.mask[row]);
  return arrow;
}();

alignas(4) ModuleState gState;
/// The record that InitImagingGlobals was last given: the library's own, or a host's.
ImagingGlobals* gInForce = &gState.globals;
bool gEightColorsLoaded = false;
OneBitTable gOneBitTable;
ColorLookupTable* gOneBitMaster = &gOneBitTable.header;

void FillGlobals(ImagingGlobals& globals) {
  globals = {.colorState = 1,
             .wideOpenRecord = {sizeof(RegionRecord), kWideOpenRect},
             .wideOpenMaster = &globals.wideOpenRecord,
             .wideOpenRegion = &globals.wideOpenMaster,
             .randomSeed = 1,
             .arrow = kArrow,
             .darkGray = kDarkGrayPattern,
             .lightGray = kLightGrayPattern,
             .gray = kGrayPattern,
             .black = kBlackPattern,
             .white = kWhitePattern};
  // Without a current device, screenBits stays zeroed by the assignment above.
  if (const DeviceHandle device = GetCurrentDisplayDevice()) globals.screenBits = OneBitViewOf(MapOf(device));
}

void LoadEightColors() {
  const OwnedColorTable table(GetColorTableById(kEightColorTableId));
  SetEightColors(EntriesOf(table.Get()));
  // Stays false after a failed load, so the next InitImagingGlobals tries again.
  gEightColorsLoaded = static_cast<bool>(table);
}

}  // namespace

ImagingGlobals& OwnGlobals() { return gState.globals; }
ColorDrawingRoutineTable& StandardRoutines() { return gState.routines; }
ColorTableHandle OneBitColorTable() { return &gOneBitMaster; }
void* ImagingGlobalsAddress() { return &gState; }

void ResetModuleState() {
  std::memset(static_cast<void*>(&gState), 0xFF, sizeof gState);
  gInForce = &gState.globals;
  gEightColorsLoaded = false;
  // Assigned in place, so the handle from OneBitColorTable remains valid.
  gOneBitTable = {};
}

void InitImagingGlobals(DrawingPort** currentPort) {
  // Imaging counts as ready only once everything below is done. Given null, this fills again the
  // record already in force.
  gLowMemory.imagingReady = false;
  // The word that the host names is the last of its record.
  if (currentPort) gInForce = reinterpret_cast<ImagingGlobals*>(currentPort + 1) - 1;
  FillGlobals(*gInForce);
  MakePortList();
  if (!gEightColorsLoaded) LoadEightColors();
  gLowMemory.highlightColor = kFirstHighlightColor;
  SetImagingError(Error::kNone);
  gLowMemory.imagingReady = true;
}

/// The minimal standard generator of Park and Miller.
int16_t NextRandomNumber() {
  constexpr uint64_t kMultiplier = 16807;
  constexpr uint64_t kModulus = INT32_MAX;
  // The product is formed in 64 bits, as it can exceed 32. From seed 1 come 16807 and then
  // 282475249, whose low 16 bits give 15089. A seed of 0 would stay 0.
  gInForce->randomSeed = gInForce->randomSeed * kMultiplier % kModulus;
  const auto number = static_cast<int16_t>(gInForce->randomSeed);
  // Leaves a range that is symmetric about zero, -32767 to 32767.
  return number == INT16_MIN ? 0 : number;
}

}  // namespace hvml::imaging
