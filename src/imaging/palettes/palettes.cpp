/*
 * Keeps the register of palettes and decides which one serves a port. MakePalette, LoadPalette and
 * RequireProgramPalette all pass a new block through Enlist, which gives it a slot and a zeroed
 * state block; ReleasePalette accepts only handles found in a slot. The shared globals also hold
 * the default palette, set up by SetUpPaletteGlobals, and the program's palette, which is copied
 * from the default on demand. EntriesOf is the bounded way into a palette's entries.
 */
#include "imaging/palettes/palettes.h"

#include <vector>

#include "hvml/resources.h"
#include "imaging/blocks.h"
#include "imaging/color/color_tables.h"
#include "imaging/devices/devices.h"
#include "imaging/error.h"
#include "imaging/palettes/calls.h"
#include "imaging/ports/port_list.h"

namespace hvml::imaging {
namespace {

using OwnedPalette = OwnedHandleTo<PaletteRecord>;

constexpr int kStateBytesPerScreen = 16;
constexpr RgbColor kNearlyBlack = {0x0101, 0x0101, 0x0101};

struct PaletteGlobals {
  /// A palette's slot is its place here; a free one is null.
  std::vector<PaletteHandle> slots;
  // Made once by SetUpPaletteGlobals, and the source of the program's palette.
  PaletteHandle systemDefault = nullptr;
  // Serves the ports that have no palette of their own.
  PaletteHandle program = nullptr;
};

PaletteGlobals gPalettes;

// Counts the screens in the chain at the time of the call, and at least one: two screens need 32
// bytes, none still gets 16.
int32_t DeviceStateBytes() {
  int screens = 0;
  for (const DeviceHandle device : DeviceChain()) screens += (*device)->Has(kScreenDeviceBit);
  return kStateBytesPerScreen * std::max(screens, 1);
}

/// Gives a new palette its slot and its state block.
Result<PaletteHandle> Enlist(OwnedPalette palette) {
  const Handle state = palette ? AllocateClearedHandle(DeviceStateBytes()) : nullptr;
  if (!state) return Error::kOutOfMemory;

  std::vector<PaletteHandle>& slots = gPalettes.slots;
  // The first free slot is used again: with slots 0 and 2 taken, the new palette gets 1. The list
  // grows only when it is full.
  const size_t slot = std::ranges::find(slots, nullptr) - slots.begin();
  if (slot == slots.size()) slots.push_back(nullptr);

  PaletteRecord& record = **palette.Get();
  // Only the slot number and the release flag are replaced, so update flags set by LoadPalette
  // survive.
  record.flags = (record.flags & ~(kPaletteSlotMask | kPaletteReleasedWhenReplaced)) | (slot & kPaletteSlotMask);
  record.reserved = 0;
  record.deviceState = state;
  return slots[slot] = palette.Take();
}

/// A stored palette keeps its update flags where a palette in memory has the high half of its owner.
uint16_t StoredFlagsOf(const PaletteRecord& record) {
  // The word is read as signed. A positive one means both update flags; otherwise doubling shifts
  // the top bit out, so 0xA000 becomes 0x4000 and 0 stays 0.
  const auto word = static_cast<int16_t>(std::bit_cast<uint32_t>(record.owner) >> 16);
  return word > 0 ? kPaletteUpdatesAlways : word * 2;
}

Result<PaletteHandle> LoadPalette(int16_t id) {
  const Handle resource = ResourceByTypeAndIdInChain("pltt"_cc, id);
  // A lookup can come back empty without an error of its own, so one is supplied.
  if (!resource) return Failed(LastResourceError()) ? LastResourceError() : Error::kResourceNotFound;
  // Once detached, the block belongs to the palette and no longer to the resource file.
  DetachResourceHandle(resource);
  TRY(LastResourceError());
  MarkHandleUnpurgeable(resource);

  OwnedPalette palette(resource.As<PaletteRecord>());
  if (BytesOf(resource).size() < sizeof(PaletteRecord)) return Error::kBadParameter;
  PaletteRecord& record = **palette.Get();
  // The stored count is cut to the entries that the block has room for.
  record.count = EntriesOf(palette.Get()).size();
  record.flags = StoredFlagsOf(record);
  for (PaletteEntry& entry : record.Entries()) entry.link = 0;
  return Enlist(std::move(palette));
}

PaletteHandle MakeDefaultPalette() {
  // LoadPalette merely returns its error, so a missing resource doesn't set the imaging error; the
  // white and nearly black pair takes over.
  if (const Result<PaletteHandle> stored = LoadPalette(0)) return *stored;
  const PaletteHandle palette = MakePalette(2, nullptr, 0, 0);
  if (!palette) return nullptr;
  (*palette)->Entries()[0].rgb = kWhiteRgb;
  (*palette)->Entries()[1].rgb = kNearlyBlack;
  return palette;
}

}  // namespace

void SetUpPaletteGlobals() {
  // Later calls do nothing once the default exists, but a failed attempt is made again.
  if (gPalettes.systemDefault) return;
  gPalettes.systemDefault = MakeDefaultPalette();
  if (gPalettes.systemDefault) (*gPalettes.systemDefault)->flags |= kPaletteUpdatesAlways;
  RestoreDeviceColors(nullptr);
}

void ForgetPalettes() { gPalettes = {}; }

PaletteHandle MakePalette(int16_t count, ColorTableHandle colors, uint16_t usage, uint16_t tolerance) {
  if (count < 0) return ValueOrReport<PaletteHandle>(Error::kBadParameter);
  const PaletteHandle palette =
      ValueOrReport(Enlist(OwnedPalette(AllocateRecordHandle<PaletteRecord>(count * sizeof(PaletteEntry)))));
  if (!palette) return nullptr;

  (*palette)->count = count;
  const std::span given = EntriesOf(colors);
  for (size_t i = 0; PaletteEntry & entry : (*palette)->Entries()) {
    // Entries beyond the given colours are black. Given colours keep only their low bytes,
    // doubled.
    entry = {i < given.size() ? RepeatLowBytes(given[i++].rgb) : kBlackRgb, usage, tolerance};
  }
  return palette;
}

PaletteHandle LoadPaletteResource(int16_t id) { return ValueOrReport(LoadPalette(id)); }

void ReleasePalette(PaletteHandle palette) {
  const auto slot = std::ranges::find(gPalettes.slots, palette);
  // Null has its own test because it would match a free slot. A palette already released is no
  // longer listed and is refused here.
  if (!palette || slot == gPalettes.slots.end()) return SetImagingError(Error::kBadParameter);
  *slot = nullptr;

  // Ports that own the palette must let go of it before its block is freed.
  for (DrawingPort* port : OpenPorts()) {
    if (OwnPaletteOf(port) == palette) (*AsColorPort(port)->extension)->palette = nullptr;
  }
  if (gPalettes.program == palette) gPalettes.program = nullptr;
  ReleaseHandles((*palette)->deviceState, palette);
}

std::span<PaletteEntry> EntriesOf(PaletteHandle palette) {
  const size_t bytes = BytesOf(palette).size();
  if (bytes < sizeof(PaletteRecord)) return {};
  // The smaller of the recorded count and the real room wins: a count of 10 in a block with room
  // for 4 gives 4 entries.
  const size_t present = (bytes - sizeof(PaletteRecord)) / sizeof(PaletteEntry);
  return (*palette)->Entries().first(std::min<size_t>((*palette)->count, present));
}

Error ResizePalette(PaletteHandle palette, int count) {
  if (!palette || count < 0 || count > UINT16_MAX) return Error::kBadParameter;
  // Taken before the resize, while the old size is still known. Growing from 4 to 6 keeps 4 and
  // clears 2; shrinking from 6 to 2 clears nothing.
  const size_t kept = std::min<size_t>(EntriesOf(palette).size(), count);
  // On failure the count is still the old one.
  TRY(TryResizeHandle(palette, sizeof(PaletteRecord) + count * sizeof(PaletteEntry)));
  (*palette)->count = count;
  std::ranges::fill((*palette)->Entries().subspan(kept), PaletteEntry{});
  return Error::kNone;
}

// The palette must not be null. Clearing the state block drops what was noted for the devices
// under the old entries.
void MarkChanged(PaletteHandle palette) {
  (*palette)->flags |= kPaletteChanged;
  std::ranges::fill(BytesOf((*palette)->deviceState), 0);
}

PaletteHandle DefaultPalette() { return gPalettes.systemDefault; }
PaletteHandle& ProgramPalette() { return gPalettes.program; }

PaletteHandle OwnPaletteOf(const DrawingPort* port) {
  const ColorDrawingPort* colorPort = IsPort(port) ? AsColorPort(port) : nullptr;
  return colorPort && colorPort->extension ? (*colorPort->extension)->palette.As<PaletteRecord>() : nullptr;
}

// The default palette is not consulted here; without an own or a program palette the answer is
// null.
PaletteHandle PaletteOf(const DrawingPort* port) { return OwnPaletteOf(port) ? OwnPaletteOf(port) : gPalettes.program; }

PaletteHandle RequireProgramPalette() {
  if (gPalettes.program || !gPalettes.systemDefault) return gPalettes.program;
  OwnedPalette copy(AllocateRecordHandle<PaletteRecord>());
  // A failed copy is dropped, and Enlist turns the empty owner into an out-of-memory error.
  if (Failed(CopyHandleContents(gPalettes.systemDefault, copy.Get()))) copy.Reset();
  // Enlist also replaces the state block handle copied from the default, so the two palettes don't
  // share one.
  return gPalettes.program = ValueOrReport(Enlist(std::move(copy)));
}

}  // namespace hvml::imaging
