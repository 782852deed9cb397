/*
 * Parses the image records of a picture stream against a budget: the record's length, less its
 * fixed fields, is the room that matte, mask and description draw on in that order. Sizes are
 * compared with what is left before they are used, so the later subtractions cannot wrap. A
 * compressed image's own data stay in the stream for the caller to consume, whereas a placement
 * record is passed over to its end. Stream errors are checked after reads, before their values
 * count.
 */
#include "compression/pictures/records.h"

#include "hvml/image_description.h"
#include "support/stored_records.h"

namespace hvml::compression {
namespace {

using imaging::PictureParser;
using imaging::PictureStream;

constexpr uint32_t kDescriptionBytes = 86;
constexpr uint32_t kSmallestRegionBytes = 10;

/// Memory is taken as the bytes arrive, since a count may promise more than the picture has.
Error ReadBytes(PictureStream& stream, uint32_t count, Buffer<uint8_t>& bytes) {
  // Appends to what `bytes` already holds. A failed stream ends the loop, so a false count costs
  // no more than the piece in hand.
  while (count > 0 && stream.Ok()) {
    const size_t piece = std::min<size_t>(count, PictureStream::kLargestRead);
    if (!bytes.Resize(bytes.size() + piece)) return Error::kOutOfMemory;
    stream.Read(ByteSpan(bytes).last(piece));
    count -= piece;
  }
  return stream.error();
}

/// The description of an image whose data follow it, and take the rest of `room`: `dataSize` of them, which is cut
/// to the room and is the room where it says nothing.
Result<Buffer<uint8_t>> ReadDescription(PictureStream& stream, uint32_t room) {
  const uint32_t size = stream.U32();
  TRY(stream.error());
  // The size counts its own four bytes. The lower bound keeps `size - sizeof size` from wrapping,
  // the upper one `room -= size`.
  if (size < kDescriptionBytes || size > room) return Error::kBadParameter;

  Buffer<uint8_t> description;
  if (!description.Resize(sizeof size)) return Error::kOutOfMemory;
  // The size goes back in big-endian, as it was in the stream, because the swap below converts the
  // whole description.
  StoreBig<uint32_t>(description.data(), size);
  TRY(ReadBytes(stream, size - sizeof size, description));
  SwapImageDescriptionToHost(description);

  room -= size;
  auto& header = *reinterpret_cast<ImageDescription*>(description.data());
  // With 500 bytes of room and a description of 86, 414 are left: a dataSize of 0 or 1000 becomes
  // 414, and 300 stays.
  if (header.dataSize <= 0 || static_cast<uint32_t>(header.dataSize) > room) header.dataSize = room;
  return description;
}

uint32_t DataSizeOf(const Buffer<uint8_t>& description) {
  return reinterpret_cast<const ImageDescription*>(description.data())->dataSize;
}

/// A description and its data, which together take all of `room`.
Result<ImageBytes> ReadImage(PictureStream& stream, uint32_t room) {
  ImageBytes image;
  image.description = TRY(ReadDescription(stream, room));
  const uint32_t dataSize = DataSizeOf(image.description);
  TRY(ReadBytes(stream, dataSize, image.data));
  // Leaves the stream exactly `room` bytes on, where the next part starts.
  stream.Skip(room - image.description.size() - dataSize);
  TRY(stream.error());
  return image;
}

Result<Buffer<int16_t>> ReadMask(PictureStream& stream, uint32_t size) {
  if (size < kSmallestRegionBytes) return Error::kBadParameter;
  PictureParser parser(stream);
  const int32_t start = stream.Position();
  const imaging::ShapeWords words = parser.ReadRegion();
  TRY(stream.error());
  const uint32_t taken = stream.Position() - start;
  // A region that ran past its stated size has eaten into the description behind it.
  if (taken > size) return Error::kBadParameter;

  Buffer<int16_t> mask;
  if (!mask.Assign(words)) return Error::kOutOfMemory;
  stream.Skip(size - taken);
  TRY(stream.error());
  return mask;
}

/// The bytes of the record that follow its fixed fields.
Result<uint32_t> RoomAfter(PictureStream& stream, uint32_t fieldBytes) {
  const int32_t length = stream.I32();
  TRY(stream.error());
  // Compared as signed, so a negative length is refused instead of turning into a huge room.
  if (length < static_cast<int32_t>(fieldBytes)) return Error::kBadParameter;
  return length - fieldBytes;
}

/// The fields that both kinds of record start with. Answers the size of the matte.
uint32_t ReadPlacementFields(ByteReader& fields, ImagePlacement& placement) {
  placement.version = fields.I16();
  placement.matrix = fields.Matrix();
  const uint32_t matteSize = fields.U32();
  placement.matteRect = fields.Rect();
  return matteSize;
}

}  // namespace

Result<CompressedImageRecord> ReadCompressedImageRecord(PictureStream& stream) {
  const uint32_t room = TRY(RoomAfter(stream, kCompressedImageFieldBytes));
  ByteReader fields = stream.Fields(kCompressedImageFieldBytes);
  CompressedImageRecord record;
  const uint32_t matteSize = ReadPlacementFields(fields, record);
  record.mode = fields.I16();
  record.sourceRect = fields.Rect();
  record.accuracy = fields.U32();
  const uint32_t maskSize = fields.U32();
  TRY(stream.error());

  if (record.version > kImageRecordVersion) {
    stream.Skip(room);
    TRY(stream.error());
    return record;
  }
  // Added in 64 bits: two sizes of 0x80000000 would sum to 0 in 32 bits and pass.
  if (uint64_t{matteSize} + maskSize > room) return Error::kBadParameter;

  if (matteSize != 0) record.matte = TRY(ReadImage(stream, matteSize));
  if (maskSize != 0) record.mask = TRY(ReadMask(stream, maskSize));
  const uint32_t imageRoom = room - matteSize - maskSize;
  record.description = TRY(ReadDescription(stream, imageRoom));
  record.dataBytes = DataSizeOf(record.description);
  // The caller has to pass these after the data to reach the record's end.
  record.trailingBytes = imageRoom - record.description.size() - record.dataBytes;
  return record;
}

Result<ImagePlacement> ReadImagePlacement(PictureStream& stream) {
  const uint32_t room = TRY(RoomAfter(stream, kPlacementFieldBytes));
  ByteReader fields = stream.Fields(kPlacementFieldBytes);
  ImagePlacement placement;
  const uint32_t matteSize = ReadPlacementFields(fields, placement);
  TRY(stream.error());

  if (matteSize > room) return Error::kBadParameter;
  if (placement.version <= kImageRecordVersion && matteSize != 0) placement.matte = TRY(ReadImage(stream, matteSize));
  // ReadImage has used up exactly `matteSize`; without a matte the whole room is still ahead.
  stream.Skip(placement.matte ? room - matteSize : room);
  stream.SkipToEvenOffset();
  TRY(stream.error());
  return placement;
}

Error SkipFallback(PictureStream& stream) {
  stream.SkipToEvenOffset();
  const uint16_t opcode = stream.U16();
  if (opcode == imaging::kOpPenSize) {
    // The pen size's horizontal part serves as the number of bytes to skip. Other opcodes, bar the
    // packed bits, are consumed alone.
    const int16_t count = stream.Point().h;
    if (count < 0) return Error::kBadParameter;
    stream.Skip(count);
  } else if (opcode == imaging::kOpPackedBitsRect) {
    PictureParser parser(stream);
    TRY(parser.StepOf(opcode));
    if (parser.WasImageCut()) return Error::kBadParameter;
    parser.SkipRows();
  }
  return stream.error();
}

}  // namespace hvml::compression
