/*
 * Reads, writes and copies picture files, in which 512 header bytes come before the picture.
 * PictureFeed hands a picture to a player piece by piece, from a file through its buffer or from a
 * client's routine: Start() comes first, then Read() and Skip(), while Load() and Store() serve
 * codecs that work on a file's data. A new picture is recorded into a temporary sibling through
 * PictureFileWriter, whose `current` pointer links it to ReadPictureFileChunk, and its contents
 * are copied over the old file at the end. Most steps work at the file's mark, so their order
 * matters.
 */
#include "compression/pictures/files.h"

#include "hvml/files.h"
#include "hvml/media_layer.h"
#include "hvml/pixel_maps.h"
#include "imaging/error.h"
#include "imaging/pictures/format.h"
#include "support/byte_order.h"
#include "support/text.h"

namespace hvml::compression {
namespace {

/// The size, the frame, the version and the header of a picture.
constexpr int32_t kPictureStartBytes = 40;

// The temporary file's name stands apart from any that a person gives.
constexpr char kTemporaryMark[] = {'\xAA', '\xA5'};
// The two bytes above and one digit.
constexpr int kTemporaryMarkBytes = 3;
constexpr FourCc kTemporaryCreator = "hvml"_cc;
constexpr FourCc kTemporaryType = "tmpP"_cc;
constexpr int32_t kCopyPieceBytes = 512;

/// Error::kBadParameter when there are fewer than `least`.
Result<int32_t> PictureBytesIn(int16_t file, int32_t least) {
  int32_t length = 0;
  TRY(ForkLengthByRefNum(file, &length));
  // With `least` at 10, a file of 522 bytes passes with 10, and one of 520 fails.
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

Result<int32_t> PictureFileSize(int16_t file) {
  int32_t length = 0;
  TRY(ForkLengthByRefNum(file, &length));
  // A file shorter than its header gives 0 here, where PictureBytesIn would fail.
  return std::max(length - kFileHeaderBytes, 0);
}

Result<OwnedPicture> PictureFeed::Start() {
  if (client_.routine) {
    TRY(client_.routine(nullptr, kFileHeaderBytes, client_.refCon));
  } else {
    // Sized before the first read, so that a lack of memory shows here, and then emptied, so that
    // Fetch turns to the file.
    if (!buffer_.Resize(std::max<size_t>(bufferBytes_, sizeof(PictureRecord)))) return Error::kOutOfMemory;
    buffer_.Truncate(0);
    TRY(SetForkMarkByRefNum(file_, kPositionFromStart, kFileHeaderBytes));
  }
  OwnedPicture picture(AllocateHandle(sizeof(PictureRecord)).As<PictureRecord>());
  if (!picture) return Error::kOutOfMemory;
  // Fetch is called directly, so these bytes do not count in Position() and a failure does not
  // stick.
  const Error error = Fetch({reinterpret_cast<uint8_t*>(*picture.Get()), sizeof(PictureRecord)});
  if (error == Error::kEndOfFile) return Error::kBadParameter;
  TRY(error);
  return picture;
}

PictureSkipRequest* SkipRequestIn(void* destination, int16_t count) {
  auto* const request = static_cast<PictureSkipRequest*>(destination);
  // A count of 0 alone proves nothing, so the mark decides; a destination passed with 0 must
  // therefore have four readable bytes.
  return count == 0 && request && std::ranges::equal(request->mark, kSkipRequested) ? request : nullptr;
}

// After the first failure nothing more is fetched. Four bytes then come out as 0, kOpEnd, 0,
// kOpEnd, over whatever a partial fetch had put there.
void PictureFeed::Read(ByteSpan bytes) {
  if (!Failed(error_)) error_ = Fetch(bytes);
  if (!Failed(error_)) {
    position_ += bytes.size();
    return;
  }
  // The words that end a picture stop a player that goes on reading, but a picture of the first version reads its
  // opcodes a byte at a time, and would take each first byte for a no-op: the error is what ends it.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = i % 2 ? imaging::kOpEnd : 0;
  imaging::Report(error_);
}

// A failed move is returned but not kept in `error_`, and the position stands.
Error PictureFeed::Skip(int32_t count) {
  if (Failed(error_)) return error_;
  // The file stands after the buffered bytes; a failed move leaves them where they are.
  if (client_.routine) {
    TRY(client_.routine(nullptr, count, client_.refCon));
  } else {
    // With 100 bytes still buffered, skipping 30 moves the mark by -70, and skipping 150 moves it
    // by 50.
    TRY(SetForkMarkByRefNum(file_, kPositionFromMark, count - static_cast<int32_t>(Buffered())));
  }
  // Dropped even when the new place lies inside the buffer; the next Fetch reads from the new
  // mark.
  buffer_.Truncate(0);
  next_ = 0;
  position_ += count;
  return Error::kNone;
}

Error PictureFeed::Load(const uint8_t** data, int32_t count) {
  if (client_.routine) return client_.routine(data, count, client_.refCon);
  if (!data) {
    buffer_.Truncate(0);
    next_ = 0;
    return SetForkMarkByRefNum(file_, kPositionFromStart, count);
  }
  // The bytes are handed out in one run inside the buffer, so no request may exceed it.
  if (count < 0 || static_cast<size_t>(count) > bufferBytes_) return Error::kBadParameter;

  // Addresses of other blocks compare only as numbers.
  const auto at = reinterpret_cast<uintptr_t>(*data);
  const auto start = reinterpret_cast<uintptr_t>(buffer_.data());
  // A codec takes bytes by moving `*data` on inside the buffer. A null or foreign address falls
  // back to the place last handed out.
  size_t offset = *data && at >= start && at - start <= buffer_.size() ? at - start : next_;
  if (buffer_.size() - offset < static_cast<size_t>(count)) {
    const size_t tail = buffer_.size() - offset;
    // The untaken tail moves to the front and the file fills the room behind it. With a full
    // buffer of 1000, `*data` at 900 and 200 wanted, 100 bytes move and up to 900 are read. Older
    // pointers into the buffer no longer match their bytes.
    if (tail > 0) std::memmove(buffer_.data(), buffer_.data() + offset, tail);
    int32_t length = 0, mark = 0;
    TRY(ForkLengthByRefNum(file_, &length));
    TRY(ForkMarkByRefNum(file_, &mark));
    // Limited to what the file has left after its mark.
    int32_t piece = static_cast<int32_t>(std::min<int64_t>(bufferBytes_ - tail, std::max(length - mark, 0)));
    if (!buffer_.Resize(bufferBytes_)) return Error::kOutOfMemory;
    const Error read = piece > 0 ? ReadForkByRefNum(file_, &piece, buffer_.data() + tail) : Error::kNone;
    buffer_.Truncate(tail + std::max(piece, 0));
    if (Failed(read) && read != Error::kEndOfFile) return read;
    // Where the file ends first, the rest are zeros.
    if (buffer_.size() < static_cast<size_t>(count) && !buffer_.Resize(count)) return Error::kOutOfMemory;
    offset = 0;
  }
  // The handed bytes still count as untaken, so a call with a null `*data` gets them again.
  next_ = offset;
  *data = buffer_.data() + offset;
  return Error::kNone;
}

Error PictureFeed::Store(const uint8_t* data, int32_t count) {
  if (!data) return SetForkMarkByRefNum(file_, kPositionFromStart, count);
  if (count < 0) return Error::kBadParameter;
  return Write(file_, {data, static_cast<size_t>(count)});
}

Result<ByteSpan> PictureFeed::Restart() {
  TRY(SetForkLengthByRefNum(file_, 0));
  TRY(SetForkMarkByRefNum(file_, kPositionFromStart, 0));
  // Within what the buffer already holds, this cannot fail.
  if (!buffer_.Resize(bufferBytes_)) return Error::kOutOfMemory;
  // Marks the buffer as used up, since what it holds no longer stands for bytes of the file.
  next_ = buffer_.size();
  return ByteSpan(buffer_.data(), buffer_.size());
}

PictureFileWriter* PictureFileWriter::current = nullptr;

void ReadPictureFileChunk(const void* source, int16_t count) {
  PictureFileWriter* const writer = PictureFileWriter::current;
  // After a failure, later chunks are dropped, so none lands behind a gap, and the error waits in
  // the writer for Replace().
  if (!writer || Failed(writer->error) || count <= 0 || !source) return;
  writer->error = Write(writer->file, {static_cast<const uint8_t*>(source), static_cast<size_t>(count)});
  if (Failed(imaging::Report(writer->error))) return;
  writer->position += count;
  // The size word keeps only the low 16 bits: at position 70000 it holds 4464.
  if (writer->picture) StoreBig<uint16_t>((*writer->picture)->storedSize, static_cast<uint16_t>(writer->position));
}

Error PictureFileDataRoutine(const uint8_t* data, int32_t count, void* feed) {
  return feed ? static_cast<PictureFeed*>(feed)->Store(data, count) : Error::kBadParameter;
}

// The bytes stay in the feed's buffer, so `*data` holds only until a later call refills it.
Error WritePictureFileData(const uint8_t** data, int32_t count, void* feed) {
  return feed ? static_cast<PictureFeed*>(feed)->Load(data, count) : Error::kBadParameter;
}

Error PictureFeed::Fetch(ByteSpan bytes) {
  if (client_.routine) {
    // The routine is given the cursor itself and may point it elsewhere; moving it on after the
    // copy tells the next call where reading stopped.
    TRY(client_.routine(&cursor_, bytes.size(), client_.refCon));
    if (!cursor_) return Error::kBadParameter;
    std::memcpy(bytes.data(), cursor_, bytes.size());
    cursor_ += bytes.size();
    return Error::kNone;
  }
  // One request can span several refills: with a buffer of 1000, 300 bytes left and 1500 wanted,
  // it copies 300, 1000 and 200.
  while (!bytes.empty()) {
    if (next_ == buffer_.size()) {
      int32_t count = bufferBytes_;
      if (!buffer_.Resize(count)) return Error::kOutOfMemory;
      const Error error = ReadForkByRefNum(file_, &count, buffer_.data());
      buffer_.Truncate(std::max(count, 0));
      next_ = 0;
      // An error counts only when no bytes came with it, so a short last piece of the file is
      // still used.
      if (buffer_.empty()) return Failed(error) ? error : Error::kEndOfFile;
    }
    const size_t piece = std::min(bytes.size(), buffer_.size() - next_);
    std::memcpy(bytes.data(), buffer_.data() + next_, piece);
    next_ += piece;
    bytes = bytes.subspan(piece);
  }
  return Error::kNone;
}

Result<OwnedPicture> ReadPictureFile(int16_t file) {
  // Everything after the header is taken as the picture; its own size word, with 16 bits, could
  // not tell the length of a large one.
  const int32_t size = TRY(PictureBytesIn(file, sizeof(PictureRecord)));
  OwnedPicture picture(AllocateHandle(size).As<PictureRecord>());
  if (!picture) return Error::kOutOfMemory;
  TRY(ReadPictureStart(file, *picture.Get(), size));
  return picture;
}

Result<ByteView> ReadPictureFileStart(int16_t file, ByteSpan bytes) {
  const int32_t size = TRY(PictureBytesIn(file, sizeof(PictureRecord)));
  int32_t count = static_cast<int32_t>(std::min<size_t>(size, bytes.size()));
  TRY(ReadPictureStart(file, bytes.data(), count));
  // The view lies in the caller's `bytes` and lasts no longer than they do.
  return ByteView(bytes.first(count));
}

SiblingFile::~SiblingFile() {
  // 0 means that Open() made no file, so there is nothing to close or delete.
  if (file_ == 0) return;
  CloseForkByRefNum(file_);
  DeleteFileBySpec(&spec_);
}

Error SiblingFile::Open(int16_t file) {
  file_ = OpenPictureFileForReading(file, &spec_);
  return file_ == 0 ? Error::kOutOfMemory : Error::kNone;
}

Error ReplacementPictureFile::Open(int16_t replaced) {
  TRY(file_.Open(replaced));
  const int16_t file = file_.Get();
  // Zeros hold the place of the size and frame, and the mark is left at byte 522, where the first
  // chunk goes. Open() does not set PictureFileWriter::current; recording needs it to point at
  // this writer.
  writer = {.file = file, .position = sizeof(PictureRecord)};
  static constexpr uint8_t kHeaderAndPictureRecord[kFileHeaderBytes + sizeof(PictureRecord)] = {};
  return Write(file, kHeaderAndPictureRecord);
}

Error ReplacementPictureFile::Replace(int16_t replaced, ByteView start) {
  // A failed recording ends here, before the replaced file is touched; only the copy in the last
  // step writes to it.
  TRY(writer.error);
  TRY(SetForkLengthByRefNum(writer.file, kFileHeaderBytes + writer.position));
  TRY(SetForkMarkByRefNum(writer.file, kPositionFromStart, kFileHeaderBytes));
  TRY(Write(writer.file, start));
  return CopyFileContents(writer.file, replaced);
}

Error WritePictureFile(int16_t file, PictureHandle picture) {
  static constexpr uint8_t kHeader[kFileHeaderBytes] = {};
  // `bytes` points into the handle's block, which must not move during the writes.
  const HandleLock lock(picture);
  const ByteView bytes = BytesOf(picture);
  const int32_t newLength = kFileHeaderBytes + bytes.size();

  int32_t oldLength = 0;
  TRY(ForkLengthByRefNum(file, &oldLength));
  // Growing comes before the first write, so a full disk fails while the old contents are intact.
  // A shorter picture is cut to length last: from 2000 bytes to 1200, the file shrinks only after
  // the new bytes are in.
  if (newLength > oldLength) TRY(SetForkLengthByRefNum(file, newLength));

  TRY(SetForkMarkByRefNum(file, kPositionFromStart, 0));
  TRY(Write(file, kHeader));
  TRY(Write(file, bytes));
  return SetForkLengthByRefNum(file, newLength);
}

int16_t OpenPictureFileForReading(int16_t file, FileSpec* spec) {
  FileSpec sibling;
  if (!spec || Failed(FileSpecFromRefNum(file, &sibling))) return 0;

  const std::string_view path = sibling.name.View();
  // Without a separator find_last_of gives npos, and adding 1 wraps to 0, so the whole path is the
  // leaf.
  const size_t leafStart = path.find_last_of("\\/:") + 1;
  std::string_view leaf = path.substr(leafStart);
  // The mark takes the place of the leaf's first three bytes, so the name grows only when the leaf
  // is shorter: "picture.pct" becomes the mark, a digit and "ture.pct".
  leaf.remove_prefix(std::min<size_t>(leaf.size(), kTemporaryMarkBytes));
  for (char digit = '0'; digit <= '9'; ++digit) {
    char name[sizeof(PString::text)];
    const std::string_view folder = path.substr(0, leafStart);
    if (folder.size() + kTemporaryMarkBytes + leaf.size() > sizeof name) return 0;
    char* end = std::copy(folder.begin(), folder.end(), name);
    end = std::copy(std::begin(kTemporaryMark), std::end(kTemporaryMark), end);
    *end++ = digit;
    end = std::copy(leaf.begin(), leaf.end(), end);
    sibling.name.Assign({name, static_cast<size_t>(end - name)});

    // Only a taken name moves on to the next digit, ten at most; after another failure the open
    // below decides.
    if (CreateFileBySpec(&sibling, kTemporaryCreator, kTemporaryType, 0) == Error::kFileExists) continue;
    FileRefNum opened = 0;
    if (Failed(OpenDataForkBySpec(&sibling, kPermissionReadWrite, &opened))) return 0;
    *spec = sibling;
    return opened;
  }
  return 0;
}

Error CopyFileContents(int16_t source, int16_t destination) {
  int32_t length = 0;
  TRY(ForkLengthByRefNum(source, &length));
  // Gets the room before copying, and cuts off what a longer destination held.
  TRY(SetForkLengthByRefNum(destination, length));
  TRY(SetForkMarkByRefNum(source, kPositionFromStart, 0));
  TRY(SetForkMarkByRefNum(destination, kPositionFromStart, 0));
  for (int32_t left = length; left > 0;) {
    uint8_t piece[kCopyPieceBytes];
    // A length of 1300 goes over in pieces of 512, 512 and 276.
    int32_t count = std::min(left, kCopyPieceBytes);
    TRY(ReadForkByRefNum(source, &count, piece));
    TRY(Write(destination, {piece, static_cast<size_t>(count)}));
    left -= count;
  }
  return Error::kNone;
}

Error AppendToMemoryBuffer(MemoryBufferRecord* buffer, const void* source, int32_t count) {
  if (!buffer || count < 0 || (count > 0 && !source) || buffer->used < 0) return Error::kBadParameter;
  // Added in 64 bits, since two large int32 counts could overflow. The bytes go in whole or not at
  // all, and `used` stays on failure.
  if (int64_t{buffer->used} + count > buffer->size) return Error::kOutOfMemory;
  if (count > 0) std::memcpy(buffer->base + buffer->used, source, count);
  buffer->used += count;
  return Error::kNone;
}

Error ReadPictureFileHeader(int16_t file, Rect* frame, PictureParameters* header) {
  if (!frame && !header) return Error::kBadParameter;
  TRY(PictureBytesIn(file, kPictureStartBytes));

  int32_t mark = 0;
  TRY(ForkMarkByRefNum(file, &mark));
  // Puts the mark back on each way out from here, a failed read included.
  const ScopeExit restoreMark([&] { SetForkMarkByRefNum(file, kPositionFromStart, mark); });
  PictureRecord start;
  TRY(ReadPictureStart(file, &start, sizeof start));

  if (frame) *frame = start.Frame();
  // Made up from the frame and fixed values; the picture's own header is not read, though the file
  // must be long enough to have one.
  if (header) *header = {start.Frame(), kScreenResolution, kScreenResolution, kExtendedPictureHeader, 0, 0};
  return Error::kNone;
}

}  // namespace hvml::compression
