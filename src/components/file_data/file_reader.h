#pragma once

#include <optional>

#include "components/file_data/read_cache.h"
#include "core/critical_section.h"
#include "hvml/data_handlers.h"
#include "hvml/files.h"
#include "support/buffer.h"

namespace hvml::file_data {

struct FileDataHandler;

/// Guards every FileReader. Hosts come here under the API lock, but the read-ahead goes on from the deferred-task
/// thread. It is never held while a completion routine runs.
extern CriticalSection gReaderGuard;

/// Milliseconds on a count that does not wrap.
using Instant = int64_t;
inline constexpr Instant kNever = INT64_MAX;
inline constexpr Instant kAtOnce = 0;
Instant Now();

struct ScheduledReadRequest {
  const FileDataHandler* owner;
  void* buffer;
  int32_t fileOffset;
  Range rest;
  int64_t scheduleTime;
  Instant deadline;  ///< kNever while the request is held.
  DataCompletionRoutine* completion;
  void* refCon;
  Error outcome;
  bool beingRead;  ///< The I/O thread is writing into its buffer.

  bool IsDone() const { return rest.size == 0; }
};

/// The bytes that all readers' caches may take between them.
struct ReadBudget {
  int32_t limit;
  int32_t inUse;
};

/// The reading of one open file, shared by every handler that has it open: a cache, the requests that are queued, and
/// at most one read under way in the background. All of it needs gReaderGuard.
class FileReader : Pinned {
 public:
  /// The reader of `file`, with one more user; null when there is no room for a new one.
  static FileReader* Join(FileRefNum file, ReadBudget& budget);
  /// Drops the handler's requests, and the reader with its last user.
  void Leave(const FileDataHandler* handler);

  static FileReader* Of(FileRefNum file);
  /// To be called before `written` changes: forgets what has been read of the same host file.
  static void Invalidate(FileRefNum written);

  /// Gives the cache the size that suits this rate, as far as the budget allows.
  void ExpectDataRate(int64_t bytesPerSecond);
  /// Whether there is a cache, if need be one taken from a reader that is idle. Without one nothing is queued.
  bool EnsureCache();
  void FlushCache();

  /// Reads now. Bytes beyond the end of the file are left as they are, and the answer is kEndOfFile: the caller asked
  /// for them as data, and has no other way to learn that they are not there.
  Error Read(Range range);

  /// While its movie plays, a request is read ahead however far away it lies.
  void SetPlaying(bool playing) { playing_ = playing; }
  [[nodiscard]] bool Queue(const ScheduledReadRequest& request);
  /// Reads the requests whose time has come, and goes on reading ahead.
  void Service();
  /// Makes the handler's requests for `buffer` due; for null, everyone's. False if there is none.
  bool Hasten(const FileDataHandler* handler, const void* buffer);
  /// Drops the handler's requests for `buffer`, or all of them for null. False if there is none.
  bool Cancel(const FileDataHandler* handler, const void* buffer);
  std::span<ScheduledReadRequest> Requests() { return requests_; }
  /// Takes out the oldest request that is done, for the caller to complete.
  std::optional<ScheduledReadRequest> TakeDone();

  FileReader(FileRefNum file, ReadBudget& budget);
  ~FileReader();

 private:
  /// A read on the I/O thread, into claimed slots or straight into the request that is `beingRead`.
  struct BackgroundRead {
    FileParamBlock block;
    HANDLE ended;
    bool underWay;
    int32_t wanted;
    std::optional<ReadCache::Claim> claim;
  };

  static void ContinueInBackground(void*);
  static void OnBackgroundReadEnded(FileParamBlock* block);

  void ReleaseCache();
  Error ReadFile(ByteSpan room, int64_t offset, int32_t& count);
  void ServeRequests();
  Instant LatestStart(const ScheduledReadRequest& request) const;
  ScheduledReadRequest* MostUrgent(Instant now);
  ScheduledReadRequest* NextToReadAhead();
  void ReadAhead();
  void Settle(DWORD patience = INFINITE);

  FileRefNum file_;
  ReadBudget& budget_;
  int users_ = 0;
  FileReader* next_;

  ReadCache cache_;
  ReadCache::Shape wantedShape_ = {};
  Buffer<ScheduledReadRequest> requests_;  // Oldest first.
  BackgroundRead background_ = {};

  int64_t position_ = 0;  ///< Just after the last read.
  Instant lastRead_ = 0;
  Instant readAheadFrom_ = 0;
  Instant readAheadDelay_ = 0;
  bool playing_ = false;
  bool suspended_ = false;  ///< No reading ahead until the next request with a deadline.
};

/// Reads straight from the file, and answers as FileReader::Read does.
Error ReadUncached(FileRefNum file, Range range);

}  // namespace hvml::file_data
