// The file data handler: media data in a host file, named by an alias record or by a file URL.
#pragma once

#include "components/file_data/file_reader.h"
#include "core/handles.h"
#include "hvml/component_storage.h"
#include "hvml/time_bases.h"
#include "support/result.h"

namespace hvml::file_data {

/// What all instances share.
struct FileDataSharedRecord {
  ~FileDataSharedRecord();
  Error Start();

  bool registered;
  TimeBase realTime;  ///< Runs at rate 1, to turn movie times into deadlines.
  ReadBudget budget;
  Buffer<FileDataHandler*> handlers;
};

struct FileDataHandler {
  static Error Open(ComponentInstance self);
  ~FileDataHandler();

  // references.cpp
  Error InitializeReference(uint32_t value, Handle reference, FourCc type);
  Error SetReference(Handle reference);
  Error GetReference(Handle* reference) const;
  Error CompareReference(Handle reference, Flag* equal) const;
  Error RateReference(Handle reference, uint32_t* capabilities) const;
  Result<FileSpec> TargetSpec() const;
  Error GetTargetName(PString* name) const;
  Error GetTargetFileType(FourCc* type) const;
  int32_t GetMimeType(PString* type) const;

  // reading.cpp
  Error OpenForReading();
  Error CloseForReading();
  Error ReadAt(Handle into, int32_t offsetInHandle, int32_t offset, int32_t size);
  Error ScheduleRead(void* buffer, int32_t offset, int32_t size, void* refCon, const ReadScheduleRecord* schedule,
                     DataCompletionRoutine* completion);
  Error FinishRead(void* buffer, bool cancel);
  Error ServiceRequests();
  Error FlushCache();
  Error SetPlaybackHints(uint32_t flags, int32_t start, int32_t end, int32_t bytesPerSecond);
  Error SetReadBudget(int32_t bytes);
  Error GetReadBudget(int32_t* bytes) const;

  // writing.cpp
  Error OpenForWriting();
  Error CloseForWriting();
  Error AppendData(Handle from, int32_t offsetInHandle, int32_t* offset, int32_t size);
  Error WriteAt(const void* data, int32_t offset, int32_t size, DataCompletionRoutine* completion, void* refCon);
  Error FlushWrites();
  Error GetDataSize(int32_t* size) const;
  Error SetDataSize(int32_t size);
  Error CreateTarget(FourCc creator, bool deleteExisting) const;
  Error AddMovieToTarget(Movie movie, int16_t* resourceId) const;

  SharedRecordUse<FileDataSharedRecord> shared;
  bool takesUrls;
  OwnedHandle alias;

  FileRefNum readFile;
  FileRefNum writeFile;
  /// Null while the file is closed, and when there was no room for one: then every read is done at once.
  FileReader* reader;

  /// The part of the media that is about to be played, and how fast.
  struct PlaybackHints {
    int32_t start;
    int32_t end;
    int32_t bytesPerSecond;
  } hints;

  /// What the times of this handler's requests count in.
  TimeScale scheduleScale;
  TimeBase scheduleBase;
  TimeCallback rateChange;
};

/// The bytes from `offset` on that a caller names in a handle; kBadParameter if the handle does not hold them all.
inline Result<uint8_t*> BytesWithin(Handle handle, int32_t offset, int32_t size) {
  const ByteSpan bytes = BytesOf(handle);
  if (offset < 0 || int64_t{offset} + size > std::ssize(bytes)) return Error::kBadParameter;
  return bytes.data() + offset;
}

}  // namespace hvml::file_data
