#include "core/dispatch/serve.h"
#include "core/memory/calls.h"
#include "core/memory/memory.h"

namespace hvml {
namespace {

template <HandleState kBit>
void SetBit(Handle handle) {
  memory::ChangeHandleState(handle, kBit, kBit);
}

template <HandleState kBit>
void ClearBit(Handle handle) {
  memory::ChangeHandleState(handle, kBit, 0);
}

void SetAllBits(Handle handle, int8_t state) { memory::ChangeHandleState(handle, 0xFF, state); }

Error* Report(Error* outcome) {
  if (outcome) *outcome = memory::GetMemoryError();
  return outcome;
}

template <void (*kRoutine)(Handle)>
Error* Reporting(Handle handle, Error* outcome) {
  kRoutine(handle);
  return Report(outcome);
}

Handle AllocateAndReport(int32_t size, Error* outcome) {
  const Handle handle = memory::AllocateHandle(size);
  Report(outcome);
  return handle;
}

void Move(const void* source, void* destination, int32_t count) {
  if (count > 0) std::memmove(destination, source, count);
}

int32_t PurgeAll(int32_t* growth) {
  memory::PurgeBytes(kPurgeEverything);
  if (growth) *growth = 0;
  return memory::GetFreeBytes();
}

int32_t* ReportReclaimable(int32_t* total, int32_t* contiguous) {
  const int32_t bytes = memory::GetReclaimableBytes();
  for (int32_t* figure : {total, contiguous}) {
    if (figure) *figure = bytes;
  }
  return total;
}

template <typename Result, typename... Ignored>
Result Succeed(Ignored...) {
  memory::SetMemoryError(Error::kNone);
  return Result();
}

Word Echo(Word value) {
  memory::SetMemoryError(Error::kNone);
  return value;
}

template <typename... Ignored>
uint32_t TheOneZone(Ignored...) {
  return Echo(kZoneToken);
}

constexpr Row kRows[] = {
    Serve<GetMemoryError, memory::GetMemoryError>,

    Serve<AllocateHandle, memory::AllocateHandle>,
    Serve<AllocateSystemHandle, memory::AllocateHandle>,
    Serve<AllocateHandleReportError, AllocateAndReport>,
    Serve<AllocateClearedHandle, memory::AllocateClearedHandle>,
    Serve<AllocateClearedSystemHandle, memory::AllocateClearedHandle>,
    Serve<AllocateEmptyHandle, memory::AllocateEmptyHandle>,
    Serve<AllocateEmptySystemHandle, memory::AllocateEmptyHandle>,
    Serve<ReleaseHandle, memory::ReleaseHandle>,
    Serve<ReleaseHandleReportError, Reporting<memory::ReleaseHandle>>,
    Serve<HandleLogicalSize, memory::HandleLogicalSize>,
    Serve<ResizeHandle, memory::ResizeHandle>,
    Serve<ReplaceHandleBlock, memory::ReplaceHandleBlock>,
    Serve<EmptyHandle, memory::EmptyHandle>,
    Serve<FindHandleForBlock, memory::FindHandleForBlock>,

    Serve<LockHandle, SetBit<kHandleLocked>>,
    Serve<LockHandleInPlace, SetBit<kHandleLocked>>,
    Serve<LockHandleReportError, Reporting<SetBit<kHandleLocked>>>,
    Serve<UnlockHandle, ClearBit<kHandleLocked>>,
    Serve<UnlockHandleReportError, Reporting<ClearBit<kHandleLocked>>>,
    Serve<MarkHandlePurgeable, SetBit<kHandlePurgeable>>,
    Serve<MarkHandleUnpurgeable, ClearBit<kHandlePurgeable>>,
    Serve<MarkHandleResource, SetBit<kHandleResource>>,
    Serve<ClearHandleResource, ClearBit<kHandleResource>>,
    Serve<GetHandleState, memory::GetHandleState>,
    Serve<SetHandleState, SetAllBits>,

    Serve<DuplicateHandleInPlace, memory::DuplicateHandleInPlace>,
    Serve<SetHandleBytes, memory::SetHandleBytes>,
    Serve<HandleFromBytes, memory::HandleFromBytes>,
    Serve<AppendHandleToHandle, memory::AppendHandleToHandle>,
    Serve<AppendBytesToHandle, memory::AppendBytesToHandle>,
    Serve<MoveBytes, Move>,
    Serve<MoveBytesData, Move>,

    Serve<AllocatePointerBlock, memory::AllocatePointerBlock>,
    Serve<AllocateSystemPointer, memory::AllocatePointerBlock>,
    Serve<AllocateClearedPointer, memory::AllocateClearedPointer>,
    Serve<AllocateClearedSystemPointer, memory::AllocateClearedPointer>,
    Serve<ReleasePointer, memory::ReleasePointer>,
    Serve<GetPointerSize, memory::GetPointerSize>,
    Serve<SetPointerSize, memory::SetPointerSize>,

    Serve<GetFreeBytes, memory::GetFreeBytes>,
    Serve<GetFreeBytes_Sel21, memory::GetFreeBytes>,
    Serve<GetLargestFreeBytes, memory::GetFreeBytes>,
    Serve<GetFreeBytesTotal, memory::GetFreeBytes>,
    Serve<GetFreeBytes_Sel40, memory::GetFreeBytes>,
    Serve<GetReclaimableSpace, ReportReclaimable>,
    Serve<PurgeBytes, memory::PurgeBytes>,
    Serve<PurgeBytes_Sel38, memory::PurgeBytes>,
    Serve<PurgeAllAndGetFreeBytes, PurgeAll>,
    Serve<PurgeAllAndGetFreeBytes_Sel43, PurgeAll>,
    Serve<PurgeAllAndGetFreeBytes_Sel44, PurgeAll>,

    Serve<GetSystemZoneToken, TheOneZone>,
    Serve<GetHostZoneToken, TheOneZone>,
    Serve<GetCurrentZoneToken, TheOneZone>,
    Serve<GetHandleZoneToken, TheOneZone>,
    Serve<GetPointerZoneToken, TheOneZone>,
    Serve<SetCurrentZoneToken, Succeed>,

    Serve<ReserveBytes, Succeed>,
    Serve<ReserveSystemBytes, Succeed>,
    Serve<HandleHintNoOp_Sel46, Succeed>,
    Serve<MemoryNoOp_Sel01, Succeed>,
    Serve<MemoryNoOp_Sel04, Succeed>,
    Serve<MemoryNoOp_Sel05, Succeed>,
    Serve<MemoryNoOp_Sel33, Succeed>,
    Serve<MemoryNoOp_Sel45, Succeed>,
    Serve<MemoryNoOp_Sel64, Succeed>,
    Serve<MemoryNoOp_Sel66, Succeed>,
    Serve<MemoryNoOp_Sel67, Succeed>,
    Serve<MemoryEcho_Sel35, Echo>,
    Serve<MemoryEcho_Sel36, Echo>,
};

}  // namespace

extern constexpr SelectorGroup kMemorySelectors = kRows;

}  // namespace hvml
