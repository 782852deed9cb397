/*
 * Reads and edits image descriptions held in resizable handles: a fixed header, then perhaps a
 * stored colour table, then extensions kept as atoms. Readers take a view through ViewOf and copy
 * out what they need. Changes to the table or the extensions go through Splice, which keeps
 * `descriptionSize` in step with the handle and may move its bytes, so offsets are taken from a
 * view before the call and the view is not used after it. The last functions turn a pixel map into
 * a description, and a description into an offscreen world.
 */
#include "compression/descriptions/descriptions.h"

#include <cstring>

#include "compression/manager/pixel_format_registry.h"
#include "imaging/color/color_tables.h"
#include "imaging/scopes.h"
#include "support/atoms.h"
#include "support/geometry.h"

namespace hvml::compression {
namespace {

/// Makes room for `inserted` bytes in place of those from `start` to `end`, and answers the room. A failure changes
/// nothing.
Result<ByteSpan> Splice(ImageDescriptionHandle description, size_t start, size_t end, size_t inserted) {
  // Offsets count from the start of the description. Putting 30 bytes in place of those from 86 to
  // 100 in a description of 120 leaves a tail of 20 and makes a size of 136.
  const size_t tail = TRY(ViewOf(description)).Size() - end;
  const int64_t size = int64_t{start} + inserted + tail;
  const bool grows = inserted > end - start;

  // Growing comes before the move, so that the tail has room to land. The data pointer is fetched
  // afterwards because resizing may move the block.
  if (grows) TRY(TryResizeHandle(description, size));
  uint8_t* bytes = Handle(description).Data();
  std::memmove(bytes + start + inserted, bytes + end, tail);
  // Shrinking waits until the tail has moved down, as it cuts off the bytes the tail is read from.
  if (!grows) TryResizeHandle(description, size);

  (*description)->descriptionSize = static_cast<uint32_t>(size);
  return ByteSpan(Handle(description).Data() + start, inserted);
}

// Extensions of a type are numbered from 1. A smaller index is a bad parameter, one past the last
// is kNoSuchExtension.
Result<Extension> ExtensionOf(const DescriptionView& view, FourCc type, int32_t index) {
  if (index < 1) return Error::kBadParameter;
  const std::optional<Extension> extension = view.Find(type, index);
  if (!extension) return Error::kNoSuchExtension;
  return *extension;
}

Result<ColorTableHandle> CopyStoredTable(ImageDescriptionHandle description, ByteView stored) {
  // `stored` points into the description, so its block must stay put while the copy is allocated.
  HandleLock lock(description);
  Handle copy = nullptr;
  TRY(HandleFromBytes(stored.data(), &copy, stored.size()));
  // SetDescriptionColorTable stores tables with seed 0, which TableKey would take for direct
  // colours. A new seed gives the copy an identity of its own.
  copy.Data<ColorLookupTable>()->seed = NextColorTableSeed();
  return copy.As<ColorLookupTable>();
}

// A stored table wins over the id, and the id over the depth. Success with a null table means
// direct pixels, which need none.
Result<ColorTableHandle> ColorTableOf(ImageDescriptionHandle description) {
  const DescriptionView view = TRY(ViewOf(description));
  if (!view.StoredTable().empty()) return CopyStoredTable(description, view.StoredTable());

  const int16_t id = view.Header().colorTableId;
  const int16_t depth = view.Header().depth;
  if (id != kColorTableFollows && id != kNoColorTableId) {
    if (const ColorTableHandle table = GetColorTableById(id)) return table;
  }
  // With an id below 128 that gave no table, depth 24 answers null and depth 8 answers standard
  // table 8. A larger id that is not found is an error, whatever the depth.
  if (id < kFirstStoredTableSeed) {
    if (depth >= 16 && depth <= 32) return ColorTableHandle{};
    if (const ColorTableHandle table = GetColorTableById(depth)) return table;
  }
  return Error::kBadParameter;
}

// Seed 8 becomes id 8 and nothing is stored; seeds 15, 24 and 32 count as no table. Other seeds
// mean that the entries themselves are stored, if there are any.
int16_t IdForTable(ColorTableHandle table) {
  if (!table || IsDirectColorSeed((*table)->seed)) return kNoColorTableId;
  const int32_t seed = (*table)->seed;
  if (seed > 0 && seed < kFirstStoredTableSeed) return static_cast<int16_t>(seed);
  return imaging::EntriesOf(table).empty() ? kNoColorTableId : kColorTableFollows;
}

}  // namespace

Result<DescriptionView> ViewOf(ImageDescriptionHandle description) {
  const std::optional<DescriptionView> view = DescriptionView::Of(BytesOf(description));
  if (!view) return Error::kBadParameter;
  return *view;
}

// Asks only for a whole header, so it also copies a description that ViewOf refuses. Duplicating
// replaces the handle in `copy` and leaves the caller's alone.
Result<OwnedDescription> CopyOfDescription(ImageDescriptionHandle description) {
  if (BytesOf(description).size() < sizeof(ImageDescription)) return Error::kBadParameter;
  Handle copy = description;
  TRY(DuplicateHandleInPlace(&copy));
  return OwnedDescription(copy.As<ImageDescription>());
}

Error GetDescriptionColorTable(ImageDescriptionHandle description, ColorTableHandle* table) {
  if (!table) return Error::kBadParameter;
  *table = nullptr;
  *table = TRY(ColorTableOf(description));
  return Error::kNone;
}

// Replaces the stored table, or drops it when an id is enough or `table` is null. Extensions after
// it are kept. The id is written last, so that a failed Splice leaves the old id with the old
// table.
Error SetDescriptionColorTable(ImageDescriptionHandle description, ColorTableHandle table) {
  const DescriptionView view = TRY(ViewOf(description));
  if (table && !*table) return Error::kBadParameter;
  HandleLock lock(table);

  const int16_t id = IdForTable(table);
  const int count = id == kColorTableFollows ? imaging::EntriesOf(table).size() : 0;
  // What there is of a truncated table must not pass for extensions.
  const size_t oldEnd = view.IsTruncated() ? view.Size() : view.ExtensionsStart();
  const size_t bytes = count > 0 ? ColorLookupTable::BytesFor(count) : 0;

  // With no stored table before or after, the length stays as it is and only the id changes.
  if (bytes > 0 || oldEnd > sizeof(ImageDescription)) {
    const ByteSpan room = TRY(Splice(description, sizeof(ImageDescription), oldEnd, bytes));
    if (bytes > 0) {
      // The copy brings the entries over, then its header is rewritten with seed 0 and the index
      // of the last entry: 255 for 256 colours.
      std::memcpy(room.data(), *table, bytes);
      *reinterpret_cast<ColorLookupTable*>(room.data()) = {0, (*table)->flags, static_cast<int16_t>(count - 1)};
    }
  }
  (*description)->colorTableId = id;
  return Error::kNone;
}

Error GetDescriptionExtension(ImageDescriptionHandle description, Handle* data, FourCc type, int32_t index) {
  if (!data) return Error::kBadParameter;
  *data = nullptr;
  const Extension extension = TRY(ExtensionOf(TRY(ViewOf(description)), type, index));
  // The extension's bytes lie inside the description, which must not move while the new handle is
  // allocated.
  HandleLock lock(description);
  return HandleFromBytes(extension.data.data(), data, extension.data.size());
}

// The new atom goes after the last extension and takes the place of whatever followed, an old
// terminator included; a new terminator is written behind it.
Error AddDescriptionExtension(ImageDescriptionHandle description, Handle data, FourCc type) {
  const DescriptionView view = TRY(ViewOf(description));
  if (!data || !data.Data() || view.IsTruncated()) return Error::kBadParameter;

  const size_t dataBytes = BytesOf(data).size();
  const size_t atomBytes = kAtomHeaderBytes + dataBytes;
  const size_t start = view.ExtensionsEnd();
  uint8_t* atom = TRY(Splice(description, start, view.Size(), atomBytes + kExtensionTerminatorBytes)).data();
  std::memmove(atom + kAtomHeaderBytes, data.Data(), dataBytes);
  // The big-endian length counts the atom's header as well as its data, and the type follows at
  // byte 4.
  StoreBig<uint32_t>(atom, atomBytes);
  StoreBig<FourCc>(atom + sizeof(uint32_t), type);
  std::memset(atom + atomBytes, 0, kExtensionTerminatorBytes);
  return Error::kNone;
}

Error RemoveDescriptionExtension(ImageDescriptionHandle description, FourCc type, int32_t index) {
  const DescriptionView view = TRY(ViewOf(description));
  const Extension extension = TRY(ExtensionOf(view, type, index));
  // The last remaining extension takes the terminator with it, so the description ends where its
  // extensions began.
  const bool takesTerminator = view.Count(kAnyExtension) == 1;
  return Splice(description, extension.offset, takesTerminator ? view.Size() : extension.end, 0).error();
}

Error CountDescriptionExtensions(ImageDescriptionHandle description, FourCc type, int32_t* count) {
  if (!count) return Error::kBadParameter;
  *count = TRY(ViewOf(description)).Count(type);
  return Error::kNone;
}

// `type` is both input and output: the caller passes the type it got last and receives the one
// after it.
Error NextDescriptionExtensionType(ImageDescriptionHandle description, FourCc* type) {
  if (!type) return Error::kBadParameter;
  *type = TRY(ViewOf(description)).TypeAfter(*type);
  return Error::kNone;
}

int32_t FindDescriptionExtension(ImageDescriptionHandle description, FourCc type, int32_t index) {
  const Result<DescriptionView> view = ViewOf(description);
  const std::optional<Extension> extension = view ? view->Find(type, index) : std::nullopt;
  // Offset 0 can stand for "not found" because the header lies there.
  return extension ? extension->offset : 0;
}

// A format with a four-character code becomes the codec type and gives the depth; other pixels are
// raw, with the map's own pixel size. The data size counts whole rows: 400 bytes by 50 rows make
// 20000.
ImageDescription HeaderForPixels(const PixelMapRecord& map) {
  const bool hasOwnType = IsFourCharacterFormat(map.pixelFormat);
  return {
      .descriptionSize = sizeof(ImageDescription),
      .codecType = hasOwnType ? static_cast<FourCc>(map.pixelFormat) : kRawCodecType,
      .spatialQuality = kQualityNormal,
      .width = static_cast<int16_t>(map.bounds.Width()),
      .height = static_cast<int16_t>(map.bounds.Height()),
      .horizontalResolution = map.horizontalResolution,
      .verticalResolution = map.verticalResolution,
      .dataSize = static_cast<uint32_t>(map.RowBytes() * map.bounds.Height()),
      .depth = hasOwnType ? PixelFormatDepth(map.pixelFormat) : map.pixelSize,
      .colorTableId = kNoColorTableId,
  };
}

Error MakeDescriptionForPixMap(PixelMapHandle pixels, ImageDescriptionHandle* description) {
  if (!description) return Error::kBadParameter;
  *description = nullptr;
  if (!pixels || !*pixels) return Error::kBadParameter;

  // Frees the half-made description if storing the colour table fails; the caller's handle stays
  // null until Take.
  OwnedHandleTo<ImageDescription> made(AllocateRecordHandle<ImageDescription>());
  if (!made) return Error::kOutOfMemory;
  **made.Get() = HeaderForPixels(**pixels);
  TRY(SetDescriptionColorTable(made.Get(), (*pixels)->colorTable));
  *description = made.Take();
  return Error::kNone;
}

Error NewWorldForDescription(ColorDrawingPort** world, ImageDescriptionHandle description, uint32_t worldFlags) {
  if (!world) return Error::kBadParameter;
  // A copy of the header, not a reference, since the calls below allocate and could move the
  // description.
  const ImageDescription image = TRY(ViewOf(description)).Header();

  OwnedColorTable colors;
  // The description was already found valid, so kBadParameter here means that no table fits it.
  // The world is then made without one; other errors end the call.
  if (const Error error = GetDescriptionColorTable(description, colors.Out()); error != Error::kBadParameter)
    TRY(error);

  const int depth = image.depth == 24 ? 32 : BitsOfDepth(image.depth);
  const Rect bounds = RectOfSize(image.width, image.height);
  TRY(MakeOffscreenWorld(world, FormatOfDepth(depth), &bounds, colors.Get(), nullptr, worldFlags));
  // Depths 24 and 32 both get 32-bit pixels, so the fourth component is what marks a world made
  // for depth 32.
  if (image.depth == 32) (*(*world)->pixelMap)->componentCount = 4;
  return Error::kNone;
}

}  // namespace hvml::compression
