/*
 * Connects component calls to the file data handler and manages the life of its instances. A call
 * enters through the dispatch function, which looks it up in one constant table of methods and
 * fixed answers. Opening an instance puts it on a list in the shared record, which the reading
 * code searches for handlers of the same file, and then starts what all instances use: a client
 * registration, a time base and a read budget. Destroying an instance closes its files first and
 * takes it off the list last.
 */
#include "components/file_data/handler.h"

#include "core/memory/memory.h"
#include "hvml/component_table.h"
#include "hvml/media_layer.h"
#include "hvml/movie_files.h"

namespace hvml::file_data {
namespace {

constexpr int32_t kVersion = 0x0003000B;

/// Half of what could be free on a small machine, a quarter on a large one.
int32_t InitialBudget(int32_t reclaimable) {
  constexpr int32_t kLeast = 0x10000, kAmple = 0x400000;
  // The two rules meet without a drop. 8 MiB gives its half, 4 MiB; 12 MiB has a quarter of only 3
  // MiB, so kAmple holds it at 4; 40 MiB gives 10. The least is 64 KiB.
  return reclaimable / 2 > kAmple ? std::max(reclaimable / 4, kAmple) : std::max(reclaimable / 2, kLeast);
}

using Handler = FileDataHandler;
using namespace data_handler;

constexpr ComponentRow<Handler> kRows[] = {
    Serves<ComponentOpen, &Handler::Open>,
    Serves<ComponentClose, CloseStorage<Handler>>,
    Answers<ComponentVersion, kVersion>,
    Answers<ComponentRegister>,
    Answers<ListVolumes, Error::kBadSelector>,
    Serves<InitializeReference, &Handler::InitializeReference>,
    Serves<SetReference, &Handler::SetReference>,
    Serves<GetReference, &Handler::GetReference>,
    Serves<CompareReference, &Handler::CompareReference>,
    Serves<RateReference, &Handler::RateReference>,
    Serves<GetTargetName, &Handler::GetTargetName>,
    Serves<GetTargetFileType, &Handler::GetTargetFileType>,
    Serves<GetMimeType, &Handler::GetMimeType>,
    Serves<OpenForReading, &Handler::OpenForReading>,
    Serves<CloseForReading, &Handler::CloseForReading>,
    Serves<ReadAt, &Handler::ReadAt>,
    Serves<ScheduleRead, &Handler::ScheduleRead>,
    Serves<FinishRead, &Handler::FinishRead>,
    Serves<ServiceRequests, &Handler::ServiceRequests>,
    Serves<FlushCache, &Handler::FlushCache>,
    Serves<SetPlaybackHints, &Handler::SetPlaybackHints>,
    Serves<SetReadBudget, &Handler::SetReadBudget>,
    Serves<GetReadBudget, &Handler::GetReadBudget>,
    Serves<OpenForWriting, &Handler::OpenForWriting>,
    Serves<CloseForWriting, &Handler::CloseForWriting>,
    Serves<AppendData, &Handler::AppendData>,
    Serves<WriteAt, &Handler::WriteAt>,
    Serves<FlushWrites, &Handler::FlushWrites>,
    Serves<GetDataSize, &Handler::GetDataSize>,
    Serves<SetDataSize, &Handler::SetDataSize>,
    Serves<CreateTarget, &Handler::CreateTarget>,
    Serves<AddMovieToTarget, &Handler::AddMovieToTarget>,
};

}  // namespace

Error FileDataSharedRecord::Start() {
  // The time base marks a finished start, so later instances stop here. The registration has its
  // own flag, so that a new try after a failed MakeTimeBase does not register twice.
  if (realTime) return Error::kNone;
  if (!registered) TRY(RegisterClientProcess.KeepingError());
  registered = true;

  realTime = MakeTimeBase.KeepingError();
  if (!realTime) return Error::kFileMemoryFull;
  SetTimeBaseRate.KeepingError(realTime, kFixedOne);
  budget.limit = InitialBudget(memory::GetReclaimableBytes());
  return Error::kNone;
}

FileDataSharedRecord::~FileDataSharedRecord() {
  // Start can stop halfway, so each step is undone only if it was done, the last one first.
  if (realTime) DestroyTimeBase.KeepingError(realTime);
  if (registered) UnregisterClientProcess.KeepingError();
}

Error FileDataHandler::Open(ComponentInstance self) {
  FileDataHandler* handler = NewStorage<FileDataHandler>(self);
  if (!handler || Failed(handler->shared.Acquire(self)) || !handler->shared->handlers.Push(handler)) {
    return Error::kFileMemoryFull;
  }
  ComponentKey key = {};
  DescribeComponent(self, &key, nullptr, nullptr, nullptr);
  handler->takesUrls = key.subtype == kUrlDataReference;
  return handler->shared->Start();
}

FileDataHandler::~FileDataHandler() {
  CloseForReading();
  // Nobody is left to try again, so the file is closed even if its last bytes could not be written.
  if (writeFile && Failed(CloseForWriting())) CloseMovieFileCore.KeepingError(writeFile);
  // The other entries move forward and the tail is cut: [A, this, B] becomes [A, B]. The check
  // covers an Open that could not acquire the shared record.
  if (shared) shared->handlers.Truncate(std::ranges::remove(shared->handlers, this).begin() - shared->handlers.begin());
}

extern "C" int32_t ScheduledWQFDataHComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return ComponentTable<kRows>::Dispatch(block, storage);
}

}  // namespace hvml::file_data
