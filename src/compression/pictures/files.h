// Picture files: a header that nobody reads, and then the picture.
#pragma once

#include "core/handles.h"
#include "hvml/codec_records.h"
#include "hvml/picture_compression.h"
#include "hvml/pictures.h"
#include "support/buffer.h"
#include "support/result.h"

namespace hvml::compression {

using OwnedPicture = OwnedHandleTo<PictureRecord>;

Result<OwnedPicture> ReadPictureFile(int16_t file);
/// The bytes of the picture, which are fewer than 10 for a file too short to hold one.
Result<int32_t> PictureFileSize(int16_t file);

/// The picture of a file, or of a client's routine that stands for one, read as the player asks for it.
class PictureFeed : Pinned {
 public:
  /// Without a client, `bufferBytes` are read from the file at a time.
  PictureFeed(int16_t file, const DataLoadingRecord* client, size_t bufferBytes)
      : file_(file), client_(client ? *client : DataLoadingRecord{}), bufferBytes_(bufferBytes) {}

  /// Steps over the file's header and reads the picture's size and frame.
  Result<OwnedPicture> Start();

  /// A failure fills `bytes` with the words that end a picture, so that the player stops, and sticks.
  void Read(ByteSpan bytes);
  /// kEndOfFile when the picture ended early.
  Error error() const { return error_; }

 private:
  Error Fetch(ByteSpan bytes);

  int16_t file_;
  DataLoadingRecord client_;
  const uint8_t* cursor_ = nullptr;
  size_t bufferBytes_;
  Buffer<uint8_t> buffer_;
  size_t next_ = 0;
  Error error_ = Error::kNone;
};
/// A file that cannot grow to the picture's size is left as it was.
Error WritePictureFile(int16_t file, PictureHandle picture);

/// A new file beside `file`, open for reading and writing, whose name starts with 0xAA 0xA5 and a digit; 0 when none
/// can be made.
int16_t OpenPictureFileForReading(int16_t file, FileSpec* spec);

/// Gives `destination` the contents of `source`, from the start.
Error CopyFileContents(int16_t source, int16_t destination);

/// Whether the two references name one file.
bool AreSameFile(int16_t a, int16_t b);

Error AppendToMemoryBuffer(MemoryBufferRecord* buffer, const void* source, int32_t count);

/// Either output may be null. The file's mark stays.
Error ReadPictureFileHeader(int16_t file, Rect* frame, PictureParameters* header);

}  // namespace hvml::compression
