// Data handlers: the components that read and write the bytes behind a data reference.
//
// A handler's subtype is the type of the references it serves. It answers kBadSelector to what it does not support.
#pragma once

#include "hvml/component_call.h"

namespace hvml {

inline constexpr FourCc kDataHandlerType = "dhlr"_cc;

inline constexpr FourCc kAliasDataReference = "alis"_cc;   ///< An alias record.
inline constexpr FourCc kUrlDataReference = "url "_cc;     ///< The text of a URL.
inline constexpr FourCc kHandleDataReference = "hndl"_cc;  ///< A Handle, then optionally a length-prefixed name.

/// What a handler can do with a reference, and what a caller of FindBestDataHandler needs of it.
enum DataHandlerCapabilities : uint32_t {
  kDataCanRead = 0x01,
  kDataReadsWell = 0x02,
  kDataCanWrite = 0x08,
  kDataWritesWell = 0x10,
  kDataCanStreamWrites = 0x40,
};

/// As the scale of a read schedule (like any negative time): hold the read, without a deadline, until FinishRead.
inline constexpr int32_t kHoldRead = -1;
inline constexpr FourCc kExtendedReadSchedule = "xtnd"_cc;

#pragma pack(push, 2)

/// When a scheduled read is needed.
struct ReadScheduleRecord {
  int64_t time;
  int32_t scale;
  TimeBaseRecord* timeBase;
  FourCc extension;  ///< kExtendedReadSchedule when the fields below are filled.
  uint32_t reserved;
  Fixed priority;
};
static_assert(OnTarget(sizeof(ReadScheduleRecord) == 28));

#pragma pack(pop)

/// Told that a read or write of `data` has ended. Runs on a host thread, inside a call of the data handler.
using DataCompletionRoutine = void(void* data, void* refCon, Error outcome);

namespace data_handler {

// The reference.

/// Sent before SetReference by a caller that has a reference to hand; the file handler takes a copy of an alias.
/// `value` is unused.
inline constexpr ComponentCall<0x01, Error(uint32_t value, Handle reference, FourCc type)> InitializeReference;
/// Names the data to serve. The handler keeps a copy of what it needs.
inline constexpr ComponentCall<0x0A, Error(Handle reference)> SetReference;
/// A new handle, which the caller frees.
inline constexpr ComponentCall<0x0B, Error(Handle* reference)> GetReference;
/// Whether `reference` names the same data as the handler's own.
inline constexpr ComponentCall<0x0C, Error(Handle reference, Flag* equal)> CompareReference;
/// An up-to-date reference in `*resolved` for a reference whose data has moved, or the reference itself; none of the
/// built-in handlers serve it.
inline constexpr ComponentCall<0x11, Error(Handle reference, Handle* resolved, bool mayAskUser)> ResolveReference;
/// The DataHandlerCapabilities that the handler has for `reference`. May be sent to the component itself.
inline constexpr ComponentCall<0x13, Error(Handle reference, uint32_t* capabilities)> RateReference;
/// A handle of the volumes that the handler can reach. The file handler answers kBadSelector.
inline constexpr ComponentCall<0x14, Error(Handle* volumes)> ListVolumes;

// Reading.

/// Opening again is harmless. The file handler answers kNoDataReference before SetReference.
inline constexpr ComponentCall<0x08, Error()> OpenForReading;
/// Ends the reads of this instance, and closes its file.
inline constexpr ComponentCall<0x09, Error()> CloseForReading;
/// Reads at once, into a handle that already has the room. kEndOfFile when the data ends before `size` bytes; the bytes
/// that it holds are read, and the rest of the room is left as it was.
inline constexpr ComponentCall<0x02, Error(Handle into, int32_t offsetInHandle, int32_t offset, int32_t size)> ReadAt;
/// Queues a read, or reads at once without a schedule. `buffer` must stay where it is until the read has ended. A read
/// that the data cannot fill ends, and completes, with kEndOfFile, as ReadAt does.
inline constexpr ComponentCall<0x0E, Error(void* buffer, int32_t offset, int32_t size, void* refCon,
                                           const ReadScheduleRecord* schedule, DataCompletionRoutine* completion)>
    ScheduleRead;
/// Completes or cancels the read into `buffer`, or every read for null. A cancelled read's routine is not called.
inline constexpr ComponentCall<0x0F, Error(void* buffer, bool cancel)> FinishRead;
/// Gives the handler time for its queued reads.
inline constexpr ComponentCall<0x0D, Error()> ServiceRequests;
/// Drops what the handler has read ahead, after the reads in flight have ended.
inline constexpr ComponentCall<0x10, Error()> FlushCache;
/// How long before their deadline the handler wants to hear of reads.
inline constexpr ComponentCall<0x1E, Error(int32_t* milliseconds)> GetScheduleAheadTime;
/// The bytes that all instances together may have in flight for reading ahead; a negative count is 0.
inline constexpr ComponentCall<0x1F, Error(int32_t bytes)> SetReadBudget;
/// The budget last set.
inline constexpr ComponentCall<0x20, Error(int32_t* bytes)> GetReadBudget;
/// Tells which part of the data is going to be played, and how fast.
inline constexpr ComponentCall<0x103, Error(uint32_t flags, int32_t start, int32_t end, int32_t bytesPerSecond)>
    SetPlaybackHints;

// Writing.

/// kDataAlreadyOpenForWriting if it is open already; the file handler answers kNoDataReference before SetReference.
inline constexpr ComponentCall<0x05, Error()> OpenForWriting;
/// Flushes and closes. kDataAlreadyClosed when it is not open for writing.
inline constexpr ComponentCall<0x06, Error()> CloseForWriting;
/// Adds bytes at the end of the data and tells the offset that they got.
inline constexpr ComponentCall<0x03, Error(Handle from, int32_t offsetInHandle, int32_t* offset, int32_t size)>
    AppendData;
/// Writes at once at `offset`, and then calls `completion`, if given, with the outcome. kFileNotOpen when not open for
/// writing.
inline constexpr ComponentCall<0x15, Error(const void* data, int32_t offset, int32_t size,
                                           DataCompletionRoutine* completion, void* refCon)>
    WriteAt;
/// Puts what has been written into the file. kDataNotOpenForWriting when it is not open.
inline constexpr ComponentCall<0x04, Error()> FlushWrites;

// The target: the file or block that holds the data.

/// The size of the data; the file handler knows it only while the file is open, and answers kBadParameter otherwise.
inline constexpr ComponentCall<0x12, Error(int32_t* size)> GetDataSize;
/// Cuts or extends the data. The file handler answers kNotOpenForWriting when it is not open for writing.
inline constexpr ComponentCall<0x17, Error(int32_t size)> SetDataSize;
/// How much has arrived, of data that is still arriving.
inline constexpr ComponentCall<0x26, Error(int32_t* size)> GetAvailableSize;
/// Makes the file, keeping an existing file's creator when `creator` is 0 and the file is kept.
inline constexpr ComponentCall<0x19, Error(FourCc creator, bool deleteExisting)> CreateTarget;
/// A movie that the target holds as it stands, or kBadSelector, when the caller imports it instead. None of the
/// built-in handlers serve it.
inline constexpr ComponentCall<0x21, Error(Movie* movie, int16_t* resourceId)> GetMovieFromTarget;
/// Stores the movie in the target: in the data fork if it can, and `*resourceId` becomes kMovieInDataFork; otherwise as
/// a resource.
inline constexpr ComponentCall<0x22, Error(Movie movie, int16_t* resourceId)> AddMovieToTarget;
/// The name of the target file, or the path recorded in the alias when it cannot be found. kBadParameter without a
/// reference.
inline constexpr ComponentCall<0x25, Error(PString* name)> GetTargetName;
/// The file type of the target, 0 on failure.
inline constexpr ComponentCall<0x27, Error(FourCc* type)> GetTargetFileType;
/// A 16-bit code, sign-extended. The file handler has no table from file types to MIME types: once it has found the
/// target file and a preferences component to ask, it answers kBadSelector as 0xFFFF8002, which is not the component
/// manager's 0x80008002 for a call that nobody serves. Without such a component it answers kNoSuchHandler.
inline constexpr ComponentCall<0x28, int32_t(PString* type)> GetMimeType;

}  // namespace data_handler
}  // namespace hvml
