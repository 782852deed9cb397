/*
 * Converts clip regions and mattes between their records in memory and the atoms that store them.
 * To read a matte, the stored description is swapped to host order, the image is decompressed into
 * a graphics world, and a copy of that world's pixels is the result. To write one, the pixels are
 * compressed without loss and the description, swapped to file order, goes into a leaf atom with
 * the data behind it. The readers build their results in owning locals and hand them out only
 * after success, so a failed read gives null for what was asked.
 */
#include "media/storage/mattes.h"

#include <algorithm>

#include "hvml/codec_search.h"
#include "hvml/compressed_images.h"
#include "hvml/transfer_modes.h"
#include "media/atom_streams/reading.h"
#include "media/atom_streams/writing.h"
#include "media/format/image_atoms.h"
#include "media/records/records.h"
#include "support/stored_records.h"

namespace hvml::media {
namespace {

constexpr FourCc kMatteCodec = "rle "_cc;

using OwnedDescription = OwnedHandleTo<ImageDescription>;

// The region stays in the byte order of the file. Whoever takes it has to swap it, as the movie
// reader does with its clip.
Result<OwnedRegion> RegionFrom(ByteView body) {
  return OwnedRegion(TRY(HandleOrNull(TRY(ParseRegion(body)))).Take().As<RegionRecord>());
}

Result<OwnedMatte> MatteFrom(ByteView body, MovieFormat format) {
  const StoredImage image = TRY(ParseMatteImage(body, format));
  const OwnedHandle description = TRY(HandleOrNull(image.description));
  const OwnedHandle data = TRY(HandleOrNull(image.data));
  // This has to come before MakeMatteFromImage, which reads the data size from the description.
  SwapImageDescriptionToHost(BytesOf(description.Get()));

  OwnedMatte matte;
  TRY(MakeMatteFromImage(matte.Out(), description.Get().As<ImageDescription>(), data.Get()));
  return matte;
}

/// Takes the atom from the stream and calls `visit` for each of its children.
Error VisitChildren(AtomReadStream* stream, auto visit) {
  ByteReader children = TRY(TakeContainerBody(stream));
  while (const std::optional<Atom> child = NextAtom(children)) TRY(visit(*child));
  // The loop also ends at a child that cannot be read. The state of the reader tells that case
  // from the normal end.
  return children.Ok() ? Error::kNone : Error::kInvalidMovieData;
}

Error WriteRegionAtom(AtomWriteStream* stream, RegionHandle region) {
  return WriteLeaf(stream, kRegionAtom, [&](ByteWriter& body) {
    // The length is the one that the region itself gives, not that of the handle. Swapping happens
    // in the output, so the region in memory stays in host order.
    body.Bytes(ByteReader(BytesOf(region)).Bytes((*region)->size));
    SwapRegionToFile(body.Written());
  });
}

}  // namespace

Error ReadRegionAtom(AtomReadStream* stream, RegionHandle* region) {
  *region = nullptr;
  *region = TRY(RegionFrom(TRY(TakeAtomBody(stream)))).Take();
  return Error::kNone;
}

Error ReadMatteImageAtom(AtomReadStream* stream, PixelMapHandle* matte) {
  *matte = nullptr;
  *matte = TRY(MatteFrom(TRY(TakeAtomBody(stream)), FormatOf(*stream))).Take();
  return Error::kNone;
}

Error ReadClipContainer(AtomReadStream* stream, RegionHandle* region, PixelMapHandle* matte, uint8_t parts) {
  OwnedRegion foundRegion;
  OwnedMatte foundMatte;
  // Children of other types, or of parts not asked for, are passed over. If a child occurs twice,
  // the last one counts.
  const Error outcome = VisitChildren(stream, [&](const Atom& child) {
    if (child.type == kRegionAtom && (parts & kClipRegion)) foundRegion = TRY(RegionFrom(child.body));
    if (child.type == kClipMatteImageAtom && (parts & kClipMatte)) {
      foundMatte = TRY(MatteFrom(child.body, FormatOf(*stream)));
    }
    return Error::kNone;
  });
  // On failure a part that was already read is dropped too, so the caller never gets a clip
  // without the matte that it asked for along with it. A container that merely lacks a part gives
  // null for it without an error.
  if (parts & kClipRegion) *region = Failed(outcome) ? nullptr : foundRegion.Take();
  if (parts & kClipMatte) *matte = Failed(outcome) ? nullptr : foundMatte.Take();
  return outcome;
}

Error ReadMatteContainer(AtomReadStream* stream, PixelMapHandle* matte) {
  *matte = nullptr;
  OwnedMatte found;
  // A container without a matte image is no error and gives null.
  TRY(VisitChildren(stream, [&](const Atom& child) {
    if (child.type == kMatteImageAtom) found = TRY(MatteFrom(child.body, FormatOf(*stream)));
    return Error::kNone;
  }));
  *matte = found.Take();
  return Error::kNone;
}

Error MakeMatteFromImage(PixelMapHandle* matte, ImageDescriptionHandle description, Handle data) {
  if (!matte || !description || !data) return Error::kBadParameter;
  *matte = nullptr;
  // The handle is all that there is of the image, whatever the description claims, and an old movie need not claim
  // anything. A size of 0 would leave the codec to read the frame as far as its own lengths say.
  const size_t held = BytesOf(data).size();
  const size_t claimed = (*description)->dataSize;
  // With 500 bytes held, a claim of 800 is cut to 500, a claim of 300 stands, and a claim of 0
  // takes all 500.
  const auto size = static_cast<int32_t>(claimed > 0 ? std::min(claimed, held) : held);
  if (size == 0) return Error::kBadParameter;

  OwnedWorld world;
  // When the world cannot be made in ordinary memory, a second try asks for temporary memory, and
  // only the error of that one counts.
  if (Failed(NewWorldForDescription(world.Out(), description, 0))) {
    TRY(NewWorldForDescription(world.Out(), description, kWorldInTemporaryMemory));
  }

  const WorldScope current(world.Get());
  const PixelMapHandle pixels = GetWorldPixelMap(world.Get());
  const Rect bounds = (*pixels)->bounds;
  // The codec gets a bare pointer into the handle, so the block must not move while it is read.
  const HandleLock lock(data);
  LockWorldPixels(pixels);
  TRY(DecompressImageDataFull(data.Data(), description, pixels, &bounds, nullptr, kModeCopy, nullptr, nullptr, nullptr,
                              kQualityNormal, kFirstCodec, size, nullptr, nullptr));
  UnlockWorldPixels(pixels);
  // The world goes away on return, so the caller needs pixels of its own.
  return hvml::CopyMatte.KeepingError(pixels, matte);
}

Error WriteClipAndMatteAtoms(AtomWriteStream* stream, RegionHandle region, PixelMapHandle matte) {
  // A region and a matte each get a container of their own, and a null one leaves its container
  // out.
  if (region) TRY(WriteContainer(stream, kClipAtom, [&] { return WriteRegionAtom(stream, region); }));
  if (!matte) return Error::kNone;
  return WriteContainer(stream, kMatteAtom, [&] { return WriteMatteImageAtom(stream, matte, kMatteImageAtom); });
}

Error WriteMatteImageAtom(AtomWriteStream* stream, PixelMapHandle matte, FourCc type) {
  OwnedDescription description;
  OwnedHandle data;
  TRY(CompressMatteForStorage(matte, description.Out(), data.Out()));
  // No length stands between the description and the data. The description must therefore be
  // exactly as long as its own size field says, which CompressMatteForStorage sees to.
  return WriteLeaf(stream, type, [&](ByteWriter& body) {
    body.U32(0);  // Version and flags.
    body.Bytes(BytesOf(description.Get()));
    body.Bytes(BytesOf(data.Get()));
  });
}

Error CompressMatteForStorage(PixelMapHandle matte, ImageDescriptionHandle* description, Handle* data) {
  if (!matte || !description || !data) return Error::kBadParameter;
  *description = nullptr;
  *data = nullptr;

  const Rect bounds = (*matte)->bounds;
  int32_t room = 0;
  // Asks for the largest size that the image could take, since the real one is known only after
  // compressing.
  TRY(QueryMaxCompressedSize(matte, &bounds, (*matte)->pixelSize, kQualityLossless, kMatteCodec, {}, &room));
  OwnedDescription described(AllocateRecordHandle<ImageDescription>());
  OwnedHandle compressed(AllocateHandle(room));
  if (!described || !compressed) return Error::kOutOfMemory;

  TRY(CompressImageData(matte, &bounds, kQualityLossless, kMatteCodec, described.Get(), compressed.Get().Data()));
  // Both handles are cut to the sizes that the codec has put into the description. These must be
  // read before the swap below, which may leave the fields in an order that the host cannot use.
  TRY(TryResizeHandle(compressed.Get(), (*described.Get())->dataSize));
  TRY(TryResizeHandle(described.Get(), (*described.Get())->descriptionSize));
  SwapImageDescriptionToFile(BytesOf(described.Get()));
  *description = described.Take();
  *data = compressed.Take();
  return Error::kNone;
}

}  // namespace hvml::media
