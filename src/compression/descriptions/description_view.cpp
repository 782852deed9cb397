/*
 * Reads an image description from raw bytes, with its optional colour table and the extensions
 * behind it, and compares two descriptions. Of limits the view to the bytes that are there, and
 * the constructor settles the table, whose size decides where the extensions start. Searches walk
 * from First through At until no whole atom follows, and keep no position between calls.
 */
#include "compression/descriptions/description_view.h"

#include <algorithm>

#include "hvml/pixel_maps.h"
#include "support/atoms.h"

namespace hvml::compression {
namespace {

ByteView TableAtStartOf(ByteView bytes) {
  ByteReader header(bytes);
  header.Skip(offsetof(ColorLookupTable, lastIndex));
  const auto lastIndex = header.Little<int16_t>();
  // The header stores the last index, one less than the count: 255 means 256 entries, and a
  // negative one gives no table.
  if (!header.Ok() || lastIndex < 0) return {};
  return ByteReader(bytes).Bytes(ColorLookupTable::BytesFor(lastIndex + 1));
}

std::span<const ColorTableEntry> EntriesIn(ByteView table) {
  if (table.empty()) return {};
  return reinterpret_cast<const ColorLookupTable*>(table.data())->Entries();
}

bool Matches(const Extension& extension, FourCc type) { return type == kAnyExtension || extension.type == type; }

}  // namespace

std::optional<DescriptionView> DescriptionView::Of(ByteView block) {
  if (block.size() < sizeof(ImageDescription)) return std::nullopt;
  const size_t claimed = ByteReader(block).Little<uint32_t>();
  // In a block of 200 bytes a claim of 5000 gives 200, and a claim below the header's size gives
  // the header. The check above keeps the lower bound from exceeding the upper, which clamp
  // requires.
  return DescriptionView(block.first(std::clamp(claimed, sizeof(ImageDescription), block.size())));
}

DescriptionView::DescriptionView(ByteView bytes) : bytes_(bytes) {
  if (Header().colorTableId == kColorTableFollows) table_ = TableAtStartOf(bytes.subspan(sizeof(ImageDescription)));
}

std::optional<Extension> DescriptionView::At(size_t offset) const {
  ByteReader rest(bytes_.subspan(offset));
  const std::optional<Atom> atom = NextAtom(rest);
  if (!atom) return std::nullopt;
  // The reader starts at the extension, so its position is added to the offset to count from the
  // start of the description.
  return Extension{.offset = offset, .end = offset + rest.Position(), .type = atom->type, .data = atom->body};
}

size_t DescriptionView::ExtensionsEnd() const {
  size_t end = ExtensionsStart();
  // The end moves only past a whole atom, so stray bytes behind the last one are left out.
  for (auto extension = First(); extension; extension = At(end)) end = extension->end;
  return end;
}

std::optional<Extension> DescriptionView::Find(FourCc type, int32_t index) const {
  int32_t found = 0;
  for (auto extension = First(); extension; extension = At(extension->end)) {
    // The count goes up only on a match and is at least 1 when compared, so an index of 0 finds
    // nothing.
    if (Matches(*extension, type) && ++found == index) return extension;
  }
  return std::nullopt;
}

int32_t DescriptionView::Count(FourCc type) const {
  int32_t count = 0;
  for (auto extension = First(); extension; extension = At(extension->end)) count += Matches(*extension, type);
  return count;
}

// With types A, B, A, C, the answer after A is B, after B is C, as the second A is not the first
// of its type, and after C is kAnyExtension. A type that does not occur also gives kAnyExtension.
FourCc DescriptionView::TypeAfter(FourCc type) const {
  std::optional<Extension> extension = Find(type, 1);
  if (type == kAnyExtension) return extension ? extension->type : kAnyExtension;

  for (; extension; extension = At(extension->end)) {
    const bool isFirstOfItsType = Find(extension->type, 1)->offset == extension->offset;
    if (extension->type != type && isFirstOfItsType) return extension->type;
  }
  return kAnyExtension;
}

bool HaveSameShape(const ImageDescription& a, const ImageDescription& b) {
  return a.codecType == b.codecType && a.width == b.width && a.height == b.height &&
         a.horizontalResolution == b.horizontalResolution && a.verticalResolution == b.verticalResolution;
}

bool HaveSameEncoding(const DescriptionView& a, const DescriptionView& b) {
  const ImageDescription& x = a.Header();
  const ImageDescription& y = b.Header();
  const bool headersAgree = x.version == y.version && x.revision == y.revision &&
                            x.temporalQuality == y.temporalQuality && x.spatialQuality == y.spatialQuality &&
                            x.frameCount == y.frameCount && x.depth == y.depth && x.colorTableId == y.colorTableId;
  // Only the rgb of the entries counts, and tables of different lengths are unequal. Two
  // descriptions without stored tables pass here, their ids having been compared above.
  return headersAgree && std::ranges::equal(EntriesIn(a.StoredTable()), EntriesIn(b.StoredTable()), {},
                                            &ColorTableEntry::rgb, &ColorTableEntry::rgb);
}

}  // namespace hvml::compression
