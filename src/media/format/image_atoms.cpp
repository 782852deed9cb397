#include "media/format/image_atoms.h"

#include "hvml/color.h"
#include "hvml/image_description.h"
#include "hvml/regions.h"
#include "media/format/leaf_atoms.h"

namespace hvml::media {
namespace {

/// Steps over words up to and including an end mark; false if there is none.
bool SkipPastEndMark(ByteReader& words) {
  while (words.Ok() && words.I16() != kRegionEndMark) continue;
  return words.Ok();
}

/// Each line is its row, its columns and an end mark. One more end mark stands in the place of the next row.
bool ScanLinesAreEnded(ByteReader lines) {
  while (lines.I16() != kRegionEndMark) {
    if (!SkipPastEndMark(lines)) return false;
  }
  return true;
}

ByteReader FieldAt(ByteView record, size_t offset) {
  ByteReader field(record);
  field.Seek(offset);
  return field;
}

/// Takes the description, as long as it says it is, off the front of `bytes`.
Result<ByteView> TakeDescription(ByteReader& bytes) {
  const ByteView description = bytes.Bytes(ByteReader(bytes).U32());
  if (description.size() < sizeof(ImageDescription)) return Error::kInvalidMovieData;
  const bool hasTable = FieldAt(description, offsetof(ImageDescription, colorTableId)).I16() == kColorTableFollows;
  if (hasTable) TRY(ParseColorTable(description.subspan(sizeof(ImageDescription))));
  return description;
}

uint32_t DataSizeOf(ByteView description) { return FieldAt(description, offsetof(ImageDescription, dataSize)).U32(); }

Result<StoredImage> ParseOldMatteImage(ByteReader children) {
  ByteReader description;
  ByteView data;
  while (const std::optional<Atom> child = NextAtom(children)) {
    if (child->type == kOldMatteDescriptionAtom) description = child->body;
    if (child->type == kOldMatteDataAtom) data = child->body;
  }
  const StoredImage image = {TRY(TakeDescription(description)), data};
  if (data.empty() || DataSizeOf(image.description) > data.size()) return Error::kInvalidMovieData;
  return IfComplete(children, image);
}

}  // namespace

Result<ByteView> ParseRegion(ByteView body) {
  if (body.empty()) return body;
  const ByteView region = ByteReader(body).Bytes(ByteReader(body).U16());
  if (region.size() < sizeof(RegionRecord)) return Error::kInvalidMovieData;
  const ByteView lines = region.subspan(sizeof(RegionRecord));
  if (!lines.empty() && !ScanLinesAreEnded(lines)) return Error::kInvalidMovieData;
  return region;
}

Result<ByteView> ParseColorTable(ByteView body) {
  if (body.empty()) return body;
  ByteReader table = FieldAt(body, offsetof(ColorLookupTable, lastIndex));
  const int count = table.I16() + 1;
  if (count < 0 || !table.Holds(count, sizeof(ColorTableEntry))) return Error::kInvalidMovieData;
  return body.first(ColorLookupTable::BytesFor(count));
}

Result<StoredImage> ParseMatteImage(ByteReader body, MovieFormat format) {
  if (format == MovieFormat::kOld) return ParseOldMatteImage(body);
  if (body.U32() & kVersionMask) return Error::kInvalidMovieData;
  const ByteView description = TRY(TakeDescription(body));
  const ByteView data = body.Bytes(DataSizeOf(description));
  if (data.empty()) return Error::kInvalidMovieData;
  return StoredImage{description, data};
}

}  // namespace hvml::media
