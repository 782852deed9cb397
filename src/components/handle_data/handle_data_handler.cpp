// The data handler for media data that lies in a handle. Everything that it does is complete when the call returns.
#include "components/outputs.h"
#include "core/handles.h"
#include "core/memory/memory.h"
#include "hvml/component_storage.h"
#include "hvml/component_table.h"
#include "hvml/data_handlers.h"
#include "support/byte_reader.h"

namespace hvml {
namespace {

constexpr int32_t kVersion = 0x00030005;

// The sum is formed in 64 bits: an offset and a size of 2000000000 each give 4000000000 and fail
// the test, where 32 bits would overflow.
bool IsRangeOf(Handle handle, int32_t offset, int32_t size) {
  return handle && offset >= 0 && size >= 0 && ByteReader(BytesOf(handle)).Holds(int64_t{offset} + size);
}

/// The handle that a reference names; null if it is too short to name one, or names none that is alive, as a
/// reference that was stored in a file names a handle of some other run.
Handle HandleNamedBy(Handle reference) {
  const auto named = FromWords<Handle>(ByteReader(BytesOf(reference)).Little<Word>());
  return named && memory::IsLiveHandle(named) ? named : nullptr;
}

// Works on one handle at a time, `data_`, which is either named by a reference or made by Open and
// then held in `owned_` too. A handle that a reference names is never freed here. Reads and writes
// check their ranges in Read and Write, and growth goes through Resize.
class HandleDataHandler {
 public:
  Error SetReference(Handle reference) {
    name_ = {};
    // A null reference clears the name alone; the data stays in place.
    if (!reference) return Error::kNone;

    const Handle named = HandleNamedBy(reference);
    if (!named) {
      // A name that leads nowhere falls back to the handler's own handle. If there is none,
      // `data_` is null until Open makes one.
      data_ = owned_.Get();
      return Error::kNone;
    }
    // The reference may name the very handle that this handler made. Freeing it then would leave
    // `data_` dangling.
    if (named != owned_.Get()) owned_.Reset();
    data_ = named;
    KeepName(BytesOf(reference).subspan(sizeof(Word)));
    return Error::kNone;
  }

  // Delivers the value of the handle without the name. Having no data is a success with a null
  // reference.
  Error GetReference(Handle* reference) const {
    if (!reference) return Error::kBadParameter;
    *reference = nullptr;
    return data_ ? HandleFromBytes(&data_, reference, sizeof data_) : Error::kNone;
  }

  // Without data nothing is equal, not even a reference that names no live handle.
  Error CompareReference(Handle reference, Flag* equal) const {
    Deliver(equal, data_ && data_ == HandleNamedBy(reference));
    return Error::kNone;
  }

  // Judges only whether the reference holds a pointer to data; the handle named in it is not
  // looked up.
  static Error RateReference(Handle reference, uint32_t* capabilities) {
    Deliver(capabilities, reference && reference.Data() ? kDataCanRead | kDataCanWrite : 0);
    return Error::kNone;
  }

  // Can be called repeatedly: data that is already there is kept, otherwise an empty handle is
  // made.
  Error Open() {
    if (data_) return Error::kNone;
    owned_.Reset(AllocateHandle(0));
    data_ = owned_.Get();
    return data_ ? Error::kNone : Error::kOutOfMemory;
  }

  Error ReadAt(Handle into, int32_t offsetInHandle, int32_t offset, int32_t size) const {
    // Checks the destination; Read checks the range in the data.
    if (!IsRangeOf(into, offsetInHandle, size)) return Error::kBadParameter;
    return Read(into.Data() + offsetInHandle, offset, size);
  }

  Error ScheduleRead(void* buffer, int32_t offset, int32_t size, void* refCon, const ReadScheduleRecord*,
                     DataCompletionRoutine* completion) const {
    // A bad range is refused without a call to `completion`. Other outcomes, errors included,
    // reach it before this function returns.
    if (offset < 0 || size < 0) return Error::kBadParameter;
    const Error outcome = Read(buffer, offset, size);
    if (completion) completion(buffer, refCon, outcome);
    return outcome;
  }

  Error AppendData(Handle from, int32_t offsetInHandle, int32_t* offset, int32_t size) {
    if (!IsRangeOf(from, offsetInHandle, size)) return Error::kBadParameter;
    TRY(Open());
    // Read before the handle grows, since it is both the place to write and the offset to report:
    // 20 bytes added to 100 land at offset 100.
    const int32_t end = DataSize();
    TRY(Resize(int64_t{end} + size));
    // Both addresses are fetched after the resize, which can move the bytes.
    MoveBytesData(from.Data() + offsetInHandle, data_.Data() + end, size);
    Deliver(offset, end);
    return Error::kNone;
  }

  Error WriteAt(const void* bytes, int32_t offset, int32_t size, DataCompletionRoutine* completion, void* refCon) {
    const Error outcome = Write(bytes, offset, size);
    // Runs for each outcome, a bad range included, which differs from ScheduleRead.
    if (completion) completion(const_cast<void*>(bytes), refCon, outcome);
    return outcome;
  }

  Error GetDataSize(int32_t* size) const {
    Deliver(size, DataSize());
    return Error::kNone;
  }

  Error SetDataSize(int32_t size) {
    TRY(Open());
    return Resize(size);
  }

  Error CreateTarget(FourCc /*creator*/, bool deleteExisting) {
    // Empties the handle and keeps it, so references that name it still hold.
    return deleteExisting && data_ ? Resize(0) : Error::kNone;
  }

  Error GetTargetName(PString* name) const {
    // Without a stored name the caller gets an empty one together with the error.
    if (name) name->Assign(name_ ? name_->View() : "");
    return name && name_ ? Error::kNone : Error::kBadParameter;
  }

 private:
  int32_t DataSize() const { return static_cast<int32_t>(BytesOf(data_).size()); }

  void KeepName(ByteView stored) {
    // The first byte is the length: 3 followed by "abcd" gives "abc". A length beyond the stored
    // bytes is cut to what is there.
    if (!stored.empty()) name_ = PString::From(AsText(stored).substr(1, stored.front()));
  }

  /// New bytes are zero, so that a gap never carries old memory into a file.
  Error Resize(int64_t size) {
    const int32_t before = DataSize();
    TRY(TryResizeHandle(data_, size));
    // Growing from 10 to 16 bytes clears bytes 10 to 15; shrinking clears nothing.
    if (size > before) std::ranges::fill(BytesOf(data_).subspan(before), 0);
    return Error::kNone;
  }

  Error Read(void* buffer, int32_t offset, int32_t size) const {
    if (!data_) return Error::kFileNotFound;
    if (offset < 0 || size < 0) return Error::kBadParameter;
    // With 100 bytes, a read of 20 at offset 90 copies 10 and still answers kEndOfFile. A read
    // that starts at the end copies nothing and answers the same, even for a size of 0.
    const int32_t available = DataSize() - offset;
    if (available <= 0) return Error::kEndOfFile;
    MoveBytesData(data_.Data() + offset, buffer, std::min(size, available));
    return size > available ? Error::kEndOfFile : Error::kNone;
  }

  Error Write(const void* bytes, int32_t offset, int32_t size) {
    // Unlike AppendData, a write makes no handle of its own, so Open has to come first.
    if (!data_) return Error::kNullHandle;
    if (offset < 0 || size < 0) return Error::kBadParameter;
    // Writing 4 bytes at offset 20 into 10 grows the data to 24, with zeros from 10 to 19.
    if (const int64_t end = int64_t{offset} + size; end > DataSize()) TRY(Resize(end));
    if (size > 0) MoveBytesData(bytes, data_.Data() + offset, size);
    return Error::kNone;
  }

  Handle data_ = nullptr;
  OwnedHandle owned_;  ///< The same as `data_` when the handler made that itself.
  std::optional<PString> name_;
};

using namespace data_handler;

// Opening for reading and for writing lead to the same function, and closing has no code, so the
// data survives a close and can be opened again.
constexpr ComponentRow<HandleDataHandler> kRows[] = {
    Serves<ComponentOpen, OpenStorage<HandleDataHandler>>,
    Serves<ComponentClose, CloseStorage<HandleDataHandler>>,
    Answers<ComponentVersion, kVersion>,

    Serves<SetReference, &HandleDataHandler::SetReference>,
    Serves<GetReference, &HandleDataHandler::GetReference>,
    Serves<CompareReference, &HandleDataHandler::CompareReference>,
    Serves<RateReference, &HandleDataHandler::RateReference>,

    Serves<OpenForReading, &HandleDataHandler::Open>,
    Answers<CloseForReading>,
    Serves<ReadAt, &HandleDataHandler::ReadAt>,
    Serves<ScheduleRead, &HandleDataHandler::ScheduleRead>,
    Answers<ServiceRequests>,
    Answers<FinishRead>,
    Answers<FlushCache>,

    Serves<OpenForWriting, &HandleDataHandler::Open>,
    Answers<CloseForWriting>,
    Serves<AppendData, &HandleDataHandler::AppendData>,
    Serves<WriteAt, &HandleDataHandler::WriteAt>,

    Serves<GetDataSize, &HandleDataHandler::GetDataSize>,
    Serves<SetDataSize, &HandleDataHandler::SetDataSize>,
    Serves<CreateTarget, &HandleDataHandler::CreateTarget>,
    Serves<GetTargetName, &HandleDataHandler::GetTargetName>,
};

}  // namespace

extern "C" int32_t HandleComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return ComponentTable<kRows>::Dispatch(block, storage);
}

}  // namespace hvml
