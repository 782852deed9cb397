// Picture files: a header that nobody reads, and then the picture.
#pragma once

#include "core/handles.h"
#include "hvml/codec_records.h"
#include "hvml/files.h"
#include "hvml/picture_compression.h"
#include "hvml/pictures.h"
#include "support/buffer.h"
#include "support/result.h"

namespace hvml::compression {

using OwnedPicture = OwnedHandleTo<PictureRecord>;

/// The header that comes before the picture.
inline constexpr int32_t kFileHeaderBytes = 512;

Result<OwnedPicture> ReadPictureFile(int16_t file);
/// The first bytes of a file's picture, as many as it has up to the size of `bytes`; Error::kBadParameter when it
/// has fewer than 10.
Result<ByteView> ReadPictureFileStart(int16_t file, ByteSpan bytes);
/// The bytes of the picture, which are fewer than 10 for a file too short to hold one.
Result<int32_t> PictureFileSize(int16_t file);

/// Handed with a count of 0 to a get-picture-data routine that is not the standard one. A routine that can move
/// through the picture moves by `count` bytes, and acknowledges by turning the mark round.
struct PictureSkipRequest {
  char mark[4];
  int32_t count;
};
inline constexpr char kSkipRequested[4] = {'k', 'e', 'e', 's'};
inline constexpr char kSkipDone[4] = {'s', 'e', 'e', 'k'};

/// The request that a get-picture-data routine was handed, if it was one.
PictureSkipRequest* SkipRequestIn(void* destination, int16_t count);

/// The picture of a file, or of a client's routine that stands for one, read as the player asks for it.
class PictureFeed : Pinned {
 public:
  /// Without a client, `bufferBytes` are read from the file at a time.
  PictureFeed(int16_t file, const DataLoadingRecord* client, size_t bufferBytes)
      : file_(file), client_(client ? *client : DataLoadingRecord{}), bufferBytes_(bufferBytes) {}
  /// Over a file of the caller's, through a buffer that is already there.
  PictureFeed(int16_t file, Buffer<uint8_t>&& buffer)
      : file_(file), bufferBytes_(buffer.size()), buffer_(std::move(buffer)), next_(bufferBytes_) {}

  /// Steps over the file's header and reads the picture's size and frame.
  Result<OwnedPicture> Start();

  /// A failure fills `bytes` with the words that end a picture, so that the player stops, and sticks.
  void Read(ByteSpan bytes);
  /// Moves by `count` bytes, either way, past those buffered.
  Error Skip(int32_t count);
  /// kEndOfFile when the picture ended early.
  Error error() const { return error_; }
  /// The bytes of the picture that the player has taken or passed.
  int64_t Position() const { return position_; }

  /// For a codec that reads a file's image data in place: points `*data` at `count` bytes from `*data` on, in the
  /// feed's buffer, refilling it from the file when fewer are there. Without `data`, sets the file's mark to `count`.
  Error Load(const uint8_t** data, int32_t count);
  /// With `data`, writes them to the file; without, sets the file's mark to `count`.
  Error Store(const uint8_t* data, int32_t count);
  /// Empties the file, and lends the whole buffer to whoever fills the file through Store().
  Result<ByteSpan> Restart();

 private:
  Error Fetch(ByteSpan bytes);
  /// The bytes in the buffer that are not yet taken.
  size_t Buffered() const { return buffer_.size() - next_; }

  int16_t file_;
  /// None unless the first constructor is given one.
  DataLoadingRecord client_ = {};
  const uint8_t* cursor_ = nullptr;
  size_t bufferBytes_;
  Buffer<uint8_t> buffer_;
  size_t next_ = 0;
  int64_t position_ = 0;
  Error error_ = Error::kNone;
};

/// A new picture that is written to a file as it is recorded, after the file's header.
struct PictureFileWriter {
  int16_t file;
  /// Of the next byte, from the start of the picture.
  int32_t position = 0;
  Error error = Error::kNone;
  /// Takes the picture's size word.
  PictureHandle picture = nullptr;

  /// The innermost one, for ReadPictureFileChunk.
  static PictureFileWriter* current;
};
/// A put-picture-data routine: writes to the current writer's file, and keeps the picture's size word.
void ReadPictureFileChunk(const void* source, int16_t count);
Error PictureFileDataRoutine(const uint8_t* data, int32_t count, void* feed);
Error WritePictureFileData(const uint8_t** data, int32_t count, void* feed);
/// A file of the library's own beside another, deleted when it is done with.
class SiblingFile : Pinned {
 public:
  ~SiblingFile();
  /// Error::kOutOfMemory when no file can be made beside `file`.
  Error Open(int16_t file);
  int16_t Get() const { return file_; }

 private:
  int16_t file_ = 0;
  FileSpec spec_ = {};
};

/// A new picture file, recorded beside the one that it replaces, which keeps its contents until the new one is whole.
/// The writer starts after the size and the frame, which are known only at the end.
class ReplacementPictureFile : Pinned {
 public:
  /// Error::kOutOfMemory when no file can be made beside `replaced`.
  Error Open(int16_t replaced);
  /// Ends the file at the writer's position, writes `start` over the first bytes of its picture, and gives the
  /// replaced file its contents.
  Error Replace(int16_t replaced, ByteView start);

  PictureFileWriter writer = {.file = 0};

 private:
  SiblingFile file_;
};

/// A file that cannot grow to the picture's size is left as it was.
Error WritePictureFile(int16_t file, PictureHandle picture);

/// A new file beside `file`, open for reading and writing, whose name starts with 0xAA 0xA5 and a digit; 0 when none
/// can be made.
int16_t OpenPictureFileForReading(int16_t file, FileSpec* spec);

/// Gives `destination` the contents of `source`, from the start.
Error CopyFileContents(int16_t source, int16_t destination);

Error AppendToMemoryBuffer(MemoryBufferRecord* buffer, const void* source, int32_t count);

/// Either output may be null. The file's mark stays.
Error ReadPictureFileHeader(int16_t file, Rect* frame, PictureParameters* header);

}  // namespace hvml::compression
