#include "compression/pictures/files.h"

#include "hvml/files.h"
#include "hvml/pixel_maps.h"

namespace hvml::compression {
namespace {

constexpr int32_t kFileHeaderBytes = 512;
/// The size, the frame, the version and the header of a picture.
constexpr int32_t kPictureStartBytes = 40;

/// Error::kBadParameter when there are fewer than `least`.
Result<int32_t> PictureBytesIn(int16_t file, int32_t least) {
  int32_t length = 0;
  TRY(ForkLengthByRefNum(file, &length));
  if (length < kFileHeaderBytes + least) return Error::kBadParameter;
  return length - kFileHeaderBytes;
}

Error ReadPictureStart(int16_t file, void* destination, int32_t count) {
  TRY(SetForkMarkByRefNum(file, kPositionFromStart, kFileHeaderBytes));
  return ReadForkByRefNum(file, &count, destination);
}

Error Write(int16_t file, ByteView bytes) {
  int32_t count = bytes.size();
  return WriteForkByRefNum(file, &count, bytes.data());
}

}  // namespace

Result<OwnedPicture> ReadPictureFile(int16_t file) {
  const int32_t size = TRY(PictureBytesIn(file, sizeof(PictureRecord)));
  OwnedPicture picture(AllocateHandle(size).As<PictureRecord>());
  if (!picture) return Error::kOutOfMemory;
  TRY(ReadPictureStart(file, *picture.Get(), size));
  return picture;
}

Error WritePictureFile(int16_t file, PictureHandle picture) {
  static constexpr uint8_t kHeader[kFileHeaderBytes] = {};
  const HandleLock lock(picture);
  const ByteView bytes = BytesOf(picture);
  const int32_t newLength = kFileHeaderBytes + bytes.size();

  int32_t oldLength = 0;
  TRY(ForkLengthByRefNum(file, &oldLength));
  if (newLength > oldLength) TRY(SetForkLengthByRefNum(file, newLength));

  TRY(SetForkMarkByRefNum(file, kPositionFromStart, 0));
  TRY(Write(file, kHeader));
  TRY(Write(file, bytes));
  return SetForkLengthByRefNum(file, newLength);
}

Error ReadPictureFileHeader(int16_t file, Rect* frame, PictureParameters* header) {
  if (!frame && !header) return Error::kBadParameter;
  TRY(PictureBytesIn(file, kPictureStartBytes));

  int32_t mark = 0;
  TRY(ForkMarkByRefNum(file, &mark));
  const ScopeExit restoreMark([&] { SetForkMarkByRefNum(file, kPositionFromStart, mark); });
  PictureRecord start;
  TRY(ReadPictureStart(file, &start, sizeof start));

  if (frame) *frame = start.Frame();
  if (header) *header = {start.Frame(), kScreenResolution, kScreenResolution, kExtendedPictureHeader, 0, 0};
  return Error::kNone;
}

}  // namespace hvml::compression
