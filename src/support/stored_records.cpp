#include "support/stored_records.h"

#include <algorithm>

#include "hvml/image_description.h"

namespace hvml {
namespace {

void SwapRegion(FieldSwapper fields) { fields.Shorts(std::max(fields.Count() / 2 - 1, 0)); }

void SwapImageDescription(FieldSwapper fields) {
  fields.Longs(3);   // Size, codec type, reserved.
  fields.Shorts(4);  // Reserved, data reference, version, revision.
  fields.Longs(3);   // Vendor and the two qualities.
  fields.Shorts(2);  // Width and height.
  fields.Longs(3);   // The two resolutions and the data size.
  fields.Shorts(1);  // Frame count.
  fields.Skip(sizeof(ImageDescription::name));
  fields.Shorts(1);  // Depth.
  if (fields.Short() == kColorTableFollows) SwapColorTable(fields);
}

}  // namespace

void SwapRegionToHost(ByteSpan region) { SwapRegion(FieldSwapper(region, FieldSwapper::kToHost)); }
void SwapRegionToFile(ByteSpan region) { SwapRegion(FieldSwapper(region, FieldSwapper::kToFile)); }

void SwapColorTable(FieldSwapper& fields) {
  constexpr uint32_t kShortsPerColor = 4;
  fields.Long();   // The seed.
  fields.Short();  // The flags.
  fields.Shorts(std::max(fields.Short() + 1, 0) * kShortsPerColor);
}

void SwapColorTableToHost(ByteSpan table) {
  FieldSwapper fields(table, FieldSwapper::kToHost);
  SwapColorTable(fields);
}

void SwapColorTableToFile(ByteSpan table) {
  FieldSwapper fields(table, FieldSwapper::kToFile);
  SwapColorTable(fields);
}

void SwapImageDescriptionToHost(ByteSpan description) {
  SwapImageDescription(FieldSwapper(description, FieldSwapper::kToHost));
}
void SwapImageDescriptionToFile(ByteSpan description) {
  SwapImageDescription(FieldSwapper(description, FieldSwapper::kToFile));
}

}  // namespace hvml
