#include "toolbox/icons/labels.h"

#include <bitset>

#include "core/handles.h"
#include "hvml/devices.h"
#include "hvml/features.h"
#include "hvml/resources.h"
#include "imaging/palettes/color_fit.h"
#include "storage/resources/scopes.h"
#include "support/byte_reader.h"
#include "support/result.h"
#include "toolbox/icons/icon_colors.h"

namespace hvml::icons {
namespace {

/// Label 0's resources have this id, and the others follow. So do the lists for 8 and for 4 bits.
constexpr int16_t kFirstLabelId = -16392;
/// A table for dimmed icons or not, at 4 bits or 8, for each label, and selected or not.
constexpr size_t kCachedTables = 2 * 2 * kIconLabelCount * 2;
/// In the standard table of 16 colours it is black that takes the label's colour.
constexpr size_t kBlackOfSixteen = 15;

/// What is known of the cached tables for a device with the colours of this seed.
struct DeviceFit {
  DeviceHandle device;
  int32_t seed;
  std::bitset<kCachedTables> tried;
  std::bitset<kCachedTables> fits;
};

struct IconGlobals {
  bool ready;
  /// Nothing for a label whose colour the system has not got.
  std::optional<RgbColor> labelColors[kIconLabelCount];
  ColorTableHandle tables[kCachedTables];
  DeviceFit lastDevice;
};
IconGlobals gIcons;

ByteView SystemResource(FourCc type, int id) {
  const CurrentResourceFileScope system(kSystemResourceFile);
  return BytesOf(ResourceByTypeAndIdInChain(type, id));
}

size_t CacheIndex(int depth, const Look& look) {
  const size_t dimmed = look.mode == Look::kDimmed, fourBits = depth == 4;
  return ((dimmed * 2 + fourBits) * kIconLabelCount + look.label) * 2 + look.selected;
}

ColorTableHandle BuildLabelTable(int depth, const Look& look) {
  const ColorTableHandle table = GetColorTableById(depth);
  if (!table) return nullptr;
  Recoloring recoloring = {LabelColor(look.label), look.selected, look.mode == Look::kDimmed};
  if (!recoloring.label && !recoloring.selected && !recoloring.dimmed) return table;

  if (depth == 4) recoloring.labelEntry = kBlackOfSixteen;
  if (const ByteView list = SystemResource("indl"_cc, kFirstLabelId + (depth == 4)); !list.empty())
    recoloring.changeable = list;
  Recolor((*table)->Entries(), recoloring);
  (*table)->seed = NextColorTableSeed();
  (*table)->flags |= kDeviceColorTable;
  return table;
}

DeviceFit& FitOf(DeviceHandle device) {
  const ColorTableHandle colors = (*(*device)->pixelMap)->colorTable;
  const int32_t seed = colors ? (*colors)->seed : 0;
  DeviceFit& fit = gIcons.lastDevice;
  if (fit.device != device || fit.seed != seed) fit = {device, seed};
  return fit;
}

}  // namespace

void InitIconUtilities() {
  if (std::exchange(gIcons.ready, true)) return;
  NewSelectorValue("icon"_cc, 1);
  for (int label = 1; label < kIconLabelCount; ++label) {
    ByteReader reader(SystemResource("rgb "_cc, kFirstLabelId + label));
    const RgbColor color = reader.Color();
    if (reader.Ok()) gIcons.labelColors[label] = color;
  }
}

void ForgetIconUtilities() { gIcons = {}; }

Error GetIconLabelInfo(int16_t label, RgbColor* color, PString* name) {
  if (label < 0 || label >= kIconLabelCount) return Error::kBadParameter;
  if (color) *color = LabelColor(label).value_or(kBlackRgb);
  if (!name) return Error::kNone;

  const Handle resource = ResourceByTypeAndIdInChain("lstr"_cc, kFirstLabelId + label);
  const Error lookup = LastResourceError();
  ByteReader text(BytesOf(resource));
  name->Assign(AsText(text.Bytes(text.U8())));
  return resource || Failed(lookup) ? lookup : Error::kResourceNotFound;
}

std::optional<RgbColor> LabelColor(int label) {
  InitIconUtilities();
  return gIcons.labelColors[label];
}

ColorTableHandle LabelTableFor(DeviceHandle device, int depth, const Look& look) {
  const size_t index = CacheIndex(depth, look);
  ColorTableHandle& table = gIcons.tables[index];
  if (!table) table = BuildLabelTable(depth, look);
  if (!table) return nullptr;

  DeviceFit& fit = FitOf(device);
  if (!fit.tried[index]) fit.fits[index] = ShowsColors(device, table);
  fit.tried[index] = true;
  return fit.fits[index] ? table : nullptr;
}

bool ShowsColors(DeviceHandle device, ColorTableHandle colors) {
  constexpr int kWorstDistance = 0x4000;
  constexpr int kAverageDistance = 0x2000;
  return imaging::ColorTableFitsDevice(device, colors, kWorstDistance, kAverageDistance);
}

}  // namespace hvml::icons
