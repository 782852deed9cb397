#include "core/dispatch/dispatcher.h"

#include <windows.h>

#include "core/dispatch/api_lock.h"
#include "core/dispatch/manager_table.h"

namespace hvml::core {
namespace {

constexpr uint32_t kManagerBits = 0x00FF0000;

/// The media manager's call that reads its last error, and so must find it uncleared.
constexpr int32_t kReadMediaErrorCall = 3;

Error* gMediaErrorWord = nullptr;

/// A link in the thread's chain of exception handlers. It handles nothing: it gives up one level of the lock while
/// the system searches for a handler, so that an exception caught by the host leaves the library usable.
class LockReleasingFrame {
 public:
  LockReleasingFrame() {
    asm volatile("movl %%fs:0, %0" : "=r"(next_));
    asm volatile("movl %0, %%fs:0" : : "r"(this) : "memory");
  }
  ~LockReleasingFrame() { asm volatile("movl %0, %%fs:0" : : "r"(next_) : "memory"); }

 private:
  static EXCEPTION_DISPOSITION LeaveLockOnException(EXCEPTION_RECORD* exception, void*, CONTEXT*, void*) {
    // The handler that takes the exception calls every frame a second time, to unwind it.
    if (!(exception->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))) LeaveGlobalLock();
    return ExceptionContinueSearch;
  }

  void* next_;
  [[maybe_unused]] decltype(LeaveLockOnException)* handler_ = LeaveLockOnException;
};

const Row* Resolve(uint32_t selector) {
  const uint32_t manager = (selector & kManagerBits) >> 16;
  switch (manager) {
    case kMediaManager: return FindRow(manager, static_cast<uint16_t>(selector));
    case kImageCompressionManager: return FindRow(manager, static_cast<int16_t>(selector));
    default: return FindRow(manager, static_cast<int32_t>(selector & ~kManagerBits));
  }
}

bool ClearsMediaError(uint32_t selector) {
  return (selector & (kManagerBits | kKeepMediaErrorBit)) == MakeSelector(kMediaManager, 0) &&
         static_cast<uint16_t>(selector) != kReadMediaErrorCall;
}

}  // namespace

void SetMediaErrorWord(Error* word) { gMediaErrorWord = word; }

void* GetImageCompressionTrapAddress(int16_t number) {
  const Row* row = FindRow(kImageCompressionManager, number);
  return row ? row->locate() : nullptr;
}

extern "C" [[gnu::used]] uint64_t hvml_Dispatch(uint32_t selector, const Word* arguments) {
  const Row* row = Resolve(selector);
  if (!row) return static_cast<int64_t>(Error::kUnimplemented);
  if (row->wrapper == Wrapper::kUnlocked) return row->run(arguments);

  LockReleasingFrame frame;
  if (row->wrapper == Wrapper::kLockedAfterYield) YieldGlobalLock();
  EnterGlobalLock();
  // Cleared under the lock, so that a thread waiting to call in does not wipe the error of the call in progress.
  if (ClearsMediaError(selector) && gMediaErrorWord) *gMediaErrorWord = Error::kNone;
  const uint64_t result = row->run(arguments);
  LeaveGlobalLock();
  return result;
}

// The export hands the selector and the address of the caller's first argument to the function above.
asm(R"(
  .text
  .globl _theHVMLDispatcher
_theHVMLDispatcher:
  leal 4(%esp), %edx
  pushl %edx
  pushl %eax
  call _hvml_Dispatch
  addl $8, %esp
  ret
)");

}  // namespace hvml::core
