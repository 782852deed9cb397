// The system-wide globals that a host may reach. A global that nothing has written reads as all one bits.
#pragma once

#include "hvml/call.h"

namespace hvml {

#pragma pack(push, 2)

/// Where some managers keep the addresses of their own globals. Zeroed at start-up.
struct ExtensionGlobals {
  uint8_t reserved0[92];
  void* featureRegistry;
  uint8_t reserved1[176];
  void* soundGlobals;
  uint8_t reserved2[4];
  void* toolboxState;
  uint8_t reserved3[12];
  int16_t soundFlag;
  uint8_t reserved4[168];
  Handle resourceTypeIndexCache;
  uint8_t reserved5[232];
};
static_assert(OnTarget(sizeof(ExtensionGlobals) == 702 && offsetof(ExtensionGlobals, soundGlobals) == 272 &&
                       offsetof(ExtensionGlobals, toolboxState) == 280 &&
                       offsetof(ExtensionGlobals, soundFlag) == 296 &&
                       offsetof(ExtensionGlobals, resourceTypeIndexCache) == 466));

#pragma pack(pop)

// The system.

/// The record of the library's own globals.
inline constexpr Call<23, 7, ExtensionGlobals*()> GetExtensionGlobals;
/// The version of the toolbox that the library stands for: 0x0700.
inline constexpr Call<20, 366, int16_t()> GetSystemVersionWord;
/// Sixtieths of a second. Falls back to 0 after 42,949,672, about every eight days.
inline constexpr Call<20, 25, uint32_t()> UpdateTickCount;
/// The most ticks between the clicks of a double click.
inline constexpr Call<20, 107, uint32_t()> GetDoubleClickTicks;

// Zone tokens. They are saved, switched and restored, but allocation ignores them.

/// The current zone token.
inline constexpr Call<20, 11, uint32_t()> GetZoneGlobal;
/// The zone token of the application.
inline constexpr Call<20, 93, uint32_t()> GetDefaultZoneToken;
/// Sets the other zone token.
inline constexpr Call<20, 96, void(uint32_t zone)> SetAlternateZoneToken;

// Resources.

/// The reference number of the library's own resource file.
inline constexpr Call<20, 241, int16_t()> GetSystemResourceFile;
/// Whether getting a resource also reads its data.
inline constexpr Call<20, 245, Flag()> GetResourceLoadFlag;
/// The error that the last resource call left.
inline constexpr Call<20, 247, Error()> GetResourceError;

// Devices and drawing.

/// The pixels of the main device. A port whose pixels start here draws on the screen.
inline constexpr Call<20, 141, void*()> GetScreenBaseAddress;
/// The device of the main screen.
inline constexpr Call<20, 143, DeviceHandle()> GetMainDeviceGlobal;
/// The first of the screen devices.
inline constexpr Call<20, 145, DeviceHandle()> GetDisplayDeviceList;
/// The current device.
inline constexpr Call<20, 311, DeviceHandle()> GetCurrentDeviceHandle;
/// Sets the error that GetImagingError answers.
inline constexpr Call<23, 14, void(Error error)> SetImagingErrorGlobal;
/// The colour that stands for black.
inline constexpr Call<23, 15, void(RgbColor* color)> GetBlackColor;
/// The colour that stands for white.
inline constexpr Call<23, 16, void(RgbColor* color)> GetWhiteColor;

// The cursor.

/// Set while the cursor's image is being changed.
inline constexpr Call<20, 149, Flag()> GetCursorBusyFlag;
/// The device that the cursor is on.
inline constexpr Call<23, 9, DeviceHandle()> GetCursorDevice;
/// The area that the cursor is being kept out of.
inline constexpr Call<23, 10, void(Rect* rect)> GetCursorRect;
/// The cursor's state byte, which stays 0 from start-up on: Windows draws the cursor.
inline constexpr Call<23, 11, uint8_t()> GetCursorStateByte;
/// The same for the shield count.
inline constexpr Call<23, 12, int16_t()> GetCursorShieldCount;
/// Records the area that the cursor is being kept out of.
inline constexpr Call<23, 13, void(const Rect* rect)> SetCursorShieldRect;

// Windows and menus.

/// The front window, which links to the others.
inline constexpr Call<20, 191, DrawingPort*()> GetWindowList;
/// The region of all screens together.
inline constexpr Call<20, 198, RegionHandle()> GetDesktopRegion;
/// A word that the media layer sets to 0 while it makes a full-screen window.
inline constexpr Call<20, 194, int16_t()> GetLowMemWord_09FA;
/// Sets that word.
inline constexpr Call<20, 195, void(int16_t value)> SetLowMemWord_09FA;
/// The menu bar's list of menus.
inline constexpr Call<20, 225, Handle()> GetMenuList;
/// The menu bar height last recorded.
inline constexpr Call<20, 301, int16_t()> GetMenuBarHeight;
/// Records it; nothing else reads or changes it.
inline constexpr Call<20, 302, void(int16_t height)> SetMenuBarHeight;

// Other managers.

/// 0 while no sound channel is open and 5 while some are. Any other mode refuses new channels.
inline constexpr Call<23, 8, void(uint8_t mode)> SetSoundChannelMode;
/// The image compression manager's state, which is private.
inline constexpr Call<20, 279, void*()> GetCompressionManagerGlobals;
/// Start-up records that state here.
inline constexpr Call<20, 280, void(void* globals)> SetCompressionManagerGlobals;

// Words that are the host's alone.

/// Keeps a long word for the host.
inline constexpr Call<20, 18, void(uint32_t value)> SetLowMemLong_0130;
/// The word that the host last set.
inline constexpr Call<20, 75, int16_t()> GetLowMemWord_022C;
/// Keeps a word for the host.
inline constexpr Call<20, 76, void(int16_t value)> SetLowMemWord_022C;

}  // namespace hvml
