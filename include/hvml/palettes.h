// Palettes: lists of colours that a window or the whole program asks the screen for.
//
// Every call leaves its outcome in the imaging error.
#pragma once

#include "hvml/color.h"
#include "hvml/window_manager.h"

namespace hvml {

enum PaletteUsage : uint16_t {
  kCourteousEntry = 1 << 0,
  kTolerantEntry = 1 << 1,
  kAnimatedEntry = 1 << 2,
  kExplicitEntry = 1 << 3,          ///< Stands for the device's entry of the same index, whatever its colour.
  kFirstOnShallowDevices = 1 << 4,  ///< On a device of 1 or 2 bits, stands for index 0.
  kLastOnShallowDevices = 1 << 5,
};

enum PaletteFlags : uint16_t {
  kPaletteSlotMask = 0x0FFF,
  kPaletteReleasedWhenReplaced = 1 << 12,
  kPaletteChanged = 1 << 13,
  kPaletteUpdatesInBackground = 1 << 14,  ///< Its window is redrawn when the screen's colours change.
  kPaletteUpdatesInFront = 1 << 15,
};

/// The imaging error of a call that found no palette entry to work on.
inline constexpr auto kNoPaletteEntry = static_cast<Error>(-704);

enum ColorSpecKind : int16_t { kRgbColorSpec = 0, kPaletteColorSpec = 1 };

#pragma pack(push, 2)

struct PaletteEntry {
  RgbColor rgb;
  uint16_t usage;  ///< PaletteUsage.
  uint16_t tolerance;
  uint16_t privateWord;
  uint16_t reserved;
  uint16_t link;  ///< Zero: no entry of a device is ever reserved for it.
};

/// The header of a palette; its entries follow it in the same block.
struct PaletteRecord {
  uint16_t count;
  ToolboxWindow owner;
  uint16_t flags;  ///< PaletteFlags.
  uint32_t reserved;
  Handle deviceState;

  std::span<PaletteEntry> Entries() { return {reinterpret_cast<PaletteEntry*>(this + 1), count}; }
};
static_assert(OnTarget(sizeof(PaletteRecord) == 16 && sizeof(PaletteEntry) == 16));

/// How a port's colour was chosen.
struct ColorSpecRecord {
  int16_t kind;  ///< A ColorSpecKind.
  union {
    RgbColor rgb;
    int16_t entry;
  };
};
static_assert(sizeof(ColorSpecRecord) == 8);

#pragma pack(pop)

using PaletteHandle = PaletteRecord**;

/// In place of a window: the program, whose palette serves the windows that have none.
inline ToolboxWindow WholeProgram() { return reinterpret_cast<ToolboxWindow>(-1); }

/// Start-up makes this call; a second one does nothing.
inline constexpr Call<25, 1, void()> SetUpPaletteGlobals;
/// The version of the palette calls, 0x0203.
inline constexpr Call<25, 29, int16_t()> GetPaletteManagerVersion;

// Making and changing palettes.

/// Takes the first colours from `colors`, if given, repeating the low byte of each component. Null on failure.
inline constexpr Call<25, 2, PaletteHandle(int16_t count, ColorTableHandle colors, uint16_t usage, uint16_t tolerance)>
    MakePalette;
/// From the 'pltt' resource of this id; null on failure.
inline constexpr Call<25, 3, PaletteHandle(int16_t id)> LoadPaletteResource;
/// Also detaches it from the windows that use it.
inline constexpr Call<25, 4, void(PaletteHandle palette)> ReleasePalette;
/// All one bits stand for the program's palette. New entries are cleared.
inline constexpr Call<25, 22, void(PaletteHandle palette, int16_t count)> ChangePaletteSize;

/// Copies colours only. The destination grows to hold them.
inline constexpr Call<25, 9,
                      void(PaletteHandle source, PaletteHandle destination, int16_t sourceStart,
                           int16_t destinationStart, int16_t count)>
    CopyPaletteEntries;
/// The entry's colour; an entry past the end leaves `color` alone and sets kBadParameter.
inline constexpr Call<25, 14, void(PaletteHandle palette, int16_t entry, RgbColor* color)> GetPaletteEntryRgb;
/// An animated entry repeats the low byte of each component.
inline constexpr Call<25, 15, void(PaletteHandle palette, int16_t entry, const RgbColor* color)> SetPaletteEntryRgb;
/// The entry's usage and tolerance; an entry past the end leaves both alone and sets kBadParameter.
inline constexpr Call<25, 16, void(PaletteHandle palette, int16_t entry, uint16_t* usage, uint16_t* tolerance)>
    GetPaletteEntryUsage;
/// Sets both, and the colour again as the new usage keeps it; marks the palette changed.
inline constexpr Call<25, 17, void(PaletteHandle palette, int16_t entry, uint16_t usage, uint16_t tolerance)>
    SetPaletteEntryUsage;
/// These two size the destination to fit.
inline constexpr Call<25, 18, void(ColorTableHandle colors, PaletteHandle palette, uint16_t usage, uint16_t tolerance)>
    ImportPaletteColors;
/// Copies the colours into `colors` under a new seed. kBadParameter when either is null.
inline constexpr Call<25, 19, void(PaletteHandle palette, ColorTableHandle colors)> ExportPaletteColors;
/// The mode is the palette's two update flags, as a number from 0 to 3.
inline constexpr Call<25, 30, void(PaletteHandle palette, int16_t mode)> SetPaletteUpdateMode;
/// The mode that SetPaletteUpdateMode set; 0 for a null palette.
inline constexpr Call<25, 31, int16_t(PaletteHandle palette)> GetPaletteUpdateMode;

// Windows.

/// Does not copy the palette, and activates it. With `update` the window is redrawn in the background too.
inline constexpr Call<25, 6, void(ToolboxWindow window, PaletteHandle palette, bool update)> AttachPaletteToWindow;
/// The same, with any nonzero `update` as true.
inline constexpr Call<25, 7, void(ToolboxWindow window, PaletteHandle palette, uint32_t update)>
    AttachPaletteToWindowFlags;
/// Null for a window without one. A program without one is given a copy of the default palette.
inline constexpr Call<25, 8, PaletteHandle(ToolboxWindow window)> GetWindowPalette;
/// Gives the screen the colours of the window's palette. Always leaves kBadParameter.
inline constexpr Call<25, 5, void(ToolboxWindow window)> ActivateWindowPalette;

/// These two change animated entries of the window's palette. The screen follows when it is next activated.
inline constexpr Call<25, 12, void(ToolboxWindow window, int16_t entry, const RgbColor* color)> AnimatePaletteColor;
/// From `count` colours of the table starting at `firstColor`, cut to the colours it holds.
inline constexpr Call<
    25, 13, void(ToolboxWindow window, ColorTableHandle colors, int16_t firstColor, int16_t firstEntry, int16_t count)>
    AnimatePaletteRange;

// The current port.

/// The current device's pixel value for an entry of the port's palette, or else of the program's.
inline constexpr Call<25, 20, uint32_t(int16_t entry)> PaletteEntryToPixel;
/// These two make an entry of its palette the current port's colour.
inline constexpr Call<25, 10, void(int16_t entry)> SetForeFromPalette;
/// The background colour; a port without an extension takes only the colour.
inline constexpr Call<25, 11, void(int16_t entry)> SetBackFromPalette;
/// The foreground colour: the palette entry it was set from, or else its RGB value.
inline constexpr Call<25, 23, void(ColorSpecRecord* color)> GetForeColorSpec;
/// The same for the background colour.
inline constexpr Call<25, 24, void(ColorSpecRecord* color)> GetBackColorSpec;
/// Sets the foreground colour from an RGB value or, for any other kind, from a palette entry.
inline constexpr Call<25, 25, void(const ColorSpecRecord* color)> SetForeColorSpec;
/// The same for the background colour.
inline constexpr Call<25, 26, void(const ColorSpecRecord* color)> SetBackColorSpec;

// Devices.

/// Marks the entries of a screen (null: of every screen) that differ from its standard colours.
inline constexpr Call<25, 21, void(DeviceHandle device)> RestoreDeviceColors;
/// Whether the device (null: the current one) has a colour of its own between these two. If so it replaces `second`.
inline constexpr Call<25, 32, bool(DeviceHandle device, const RgbColor* first, RgbColor* second)> FindDeviceMidColor;
/// Always answers kBadParameter, which callers read as yes.
inline constexpr Call<25, 28, Error(DeviceHandle device, int16_t depth, int16_t whichFlags, int16_t flags)>
    DeviceSupportsDepth;
/// Does nothing and answers 0.
inline constexpr Call<25, 27, int32_t(Word, Word, Word, Word)> PaletteStub27;

}  // namespace hvml
