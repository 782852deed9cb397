/*
 * Binds the resource manager's calls to the routines that carry them out, in one table of rows.
 * Most rows wrap their routine in kReporter, which runs it, stores its error in low memory and
 * turns its outcome into the plain answer that the call declares. Search rows also fix the depth,
 * so the chain and current-file forms of a call share one routine. Rows made with Serve directly
 * bypass kReporter and so do not have their outcome stored as the resource error.
 */
#include "core/dispatch/serve.h"
#include "core/low_memory/low_memory.h"
#include "storage/resources/calls.h"
#include "storage/resources/flippers.h"

namespace hvml {
namespace {

using resources::Depth;

/// Runs a routine, after any fixed leading arguments, and leaves its outcome as the resource error.
template <typename Answer, auto kOnFailure, auto kRoutine, auto... kLeading>
constexpr auto kReporter = [](auto... arguments) -> Answer {
  // The fixed arguments come before the caller's: a Search row for counting calls
  // CountResourcesOfType(Depth::kCurrentFile, type), though the caller passes only the type.
  const auto outcome = kRoutine(kLeading..., arguments...);
  // Stored after success as well as failure, so a caller must ask for the error before it makes
  // another reported call.
  gLowMemory.resourceError = detail::ErrorOf(outcome);
  // The outcome is declared const, so the comparison has to be with const Error. A routine that
  // gives only an error has no value to pass on: its call answers zero, or nothing if it is void,
  // and kOnFailure plays no part.
  if constexpr (std::is_same_v<decltype(outcome), const Error>) {
    return Answer();
  } else {
    // A failed ResourceDataSize answers -1 and a failed open kNoResourceFile, while a row that
    // names no failure value answers 0.
    return outcome ? *outcome : Answer(kOnFailure);
  }
};

// Left undefined, so that a row made from something other than a Call does not compile.
template <typename CallType>
struct AnswerOfCall;
template <int kManager, int kNumber, typename Answer, typename... Arguments>
struct AnswerOfCall<const Call<kManager, kNumber, Answer(Arguments...)>> {
  using Type = Answer;
};
// Const is taken off and put back so that the specialization above matches however the call was
// declared.
template <auto kCall>
using AnswerOf = typename AnswerOfCall<const std::remove_const_t<decltype(kCall)>>::Type;

/// The row of a call that answers `kOnFailure` when it fails.
template <auto kCall, auto kRoutine, auto kOnFailure = 0>
constexpr Row Report = Serve<kCall, kReporter<AnswerOf<kCall>, kOnFailure, kRoutine>>;

/// The row of one of a pair of calls that differ in how deep they look.
template <auto kCall, auto kRoutine, Depth kDepth, auto kOnFailure = 0>
constexpr Row Search = Serve<kCall, kReporter<AnswerOf<kCall>, kOnFailure, kRoutine, kDepth>>;

// These three leave the resource error alone, so that a caller can restore its state before it asks.
Error LastError() { return gLowMemory.resourceError; }
FileRefNum CurrentFile() { return gLowMemory.currentResourceFile; }
// ResourceAutoLoadScope restores the flag through this call when it ends, so an error raised
// inside the scope can still be read after it.
void SetAutoLoad(bool load) { gLowMemory.resourceLoadFlag = load; }

// Returns a Result and not a bare Error, because only then does kReporter use the row's failure
// value: the call answers -1 and leaves kResourceNotFound as the error. The argument is ignored.
Result<int32_t> NotFound(Word) { return Error::kResourceNotFound; }

// A row's failure value must suit its call's answer: nullptr for handles, kNoResourceFile for file
// numbers, and -1 for a data size, where 0 would look like an empty resource. A new routine that
// can fail belongs in Report or Search, since a plain Serve row would drop the error on its way to
// LastResourceError.
constexpr Row kRows[] = {
    Serve<LastResourceError, LastError>,

    Report<CreateResourceFileBySpec, resources::CreateResourceFileBySpec>,
    Report<CreateResourceFileByName, resources::CreateResourceFileByName>,
    Report<CreateResourceFileInDirectory, resources::CreateResourceFileInDirectory>,
    Report<OpenResourceFileBySpec, resources::OpenResourceFileBySpec, kNoResourceFile>,
    Report<OpenResourceFileByName, resources::OpenResourceFileByName, kNoResourceFile>,
    Report<OpenResourceFileByNameAndPermission, resources::OpenResourceFileByNameAndPermission, kNoResourceFile>,
    Report<OpenResourceFileInDirectory, resources::OpenResourceFileInDirectory, kNoResourceFile>,
    Report<CloseResourceFileByRefNum, resources::CloseResourceFileByRefNum>,
    Report<WriteBackResourceFileByRefNum, resources::WriteBackResourceFileByRefNum>,
    Serve<CurrentResourceFileRefNum, CurrentFile>,
    Report<MakeResourceFileCurrent, resources::MakeResourceFileCurrent>,
    Report<ResourceFileAttributes, resources::ResourceFileAttributes>,
    Report<SetResourceFileAttributes, resources::SetResourceFileAttributes>,

    Search<ResourceByTypeAndIdInChain, resources::FindResourceByTypeId, Depth::kChain, nullptr>,
    Search<ResourceByTypeAndIdInCurrentFile, resources::FindResourceByTypeId, Depth::kCurrentFile, nullptr>,
    // A second pass over the same files could only find what the first did.
    Search<ResourceByTypeAndIdTwoPass, resources::FindResourceByTypeId, Depth::kChain, nullptr>,
    Search<ResourceByTypeAndNameInChain, resources::FindResourceByTypeName, Depth::kChain, nullptr>,
    Search<ResourceByTypeAndNameInCurrentFile, resources::FindResourceByTypeName, Depth::kCurrentFile, nullptr>,
    Search<ResourceAtIndexInChain, resources::FindResourceByTypeIndex, Depth::kChain, nullptr>,
    Search<ResourceAtIndexInCurrentFile, resources::FindResourceByTypeIndex, Depth::kCurrentFile, nullptr>,
    Search<CountResourcesOfTypeInChain, resources::CountResourcesOfType, Depth::kChain>,
    Search<CountResourcesOfTypeInCurrentFile, resources::CountResourcesOfType, Depth::kCurrentFile>,
    Search<CountResourceTypesInChain, resources::CountResourceTypes, Depth::kChain>,
    Search<CountResourceTypesInCurrentFile, resources::CountResourceTypes, Depth::kCurrentFile>,
    Search<ResourceTypeAtIndexInChain, resources::ResourceTypeAtIndex, Depth::kChain>,
    Search<ResourceTypeAtIndexInCurrentFile, resources::ResourceTypeAtIndex, Depth::kCurrentFile>,
    Search<UnusedResourceIdInChain, resources::UniqueResourceId, Depth::kChain>,
    Search<UnusedResourceIdInCurrentFile, resources::UniqueResourceId, Depth::kCurrentFile>,

    Serve<SetResourceAutoLoad, SetAutoLoad>,
    Report<LoadResourceDataForHandle, resources::LoadResourceDataForHandle>,
    Report<FreeResourceHandle, resources::FreeResourceHandle>,
    Report<DetachResourceHandle, resources::DetachResourceHandle>,
    Serve<RegisterResourceFlipper, resources::RegisterResourceFlipper>,

    Report<OwningResourceFileOfHandle, resources::OwningResourceFileOfHandle, kNoResourceFile>,
    Report<ResourceIdTypeNameOfHandle, resources::ResourceIdTypeNameOfHandle>,
    Report<ResourceAttributesOfHandle, resources::ResourceAttributesOfHandle>,
    Report<ResourceDataSize, resources::ResourceDataSize, -1>,

    Report<AddHandleAsResource, resources::AddHandleAsResource>,
    Report<RemoveResourceFromFile, resources::RemoveResourceFromFile>,
    Report<SetResourceIdAndName, resources::SetResourceIdAndName>,
    Report<SetResourceAttributesOfHandle, resources::SetResourceAttributesOfHandle>,
    Report<MarkResourceChanged, resources::MarkResourceChanged>,
    Report<WriteResourceDataIfChanged, resources::WriteResourceDataIfChanged>,
    Report<ReadResourceDataPart, resources::ReadResourceDataPart>,
    Report<WriteResourceDataPart, resources::WriteResourceDataPart>,
    Report<SetResourceDataSize, resources::SetResourceDataSize>,

    Report<ResourceStub34NotFound, NotFound, -1>,
    Answer<ResourceSetting40NoOp>,
};

}  // namespace

// A constexpr variable at namespace scope is otherwise local to its source file; extern lets other
// files link to the table.
extern constexpr SelectorGroup kResourceSelectors = kRows;

}  // namespace hvml
