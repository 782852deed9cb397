#include "core/dispatch/serve.h"
#include "storage/files/calls.h"

namespace hvml {
namespace {

using files::ByBlock;

/// Opening and creating have a code of their own for a missing block.
template <Error (*kRoutine)(FileParamBlock&)>
constexpr auto kByNameInBlock = ByBlock<kRoutine, Error::kInputOutput>;

template <typename Volume>
Error FlushAll(Volume, int16_t) {
  files::FlushEveryFork();
  return Error::kNone;
}

template <typename Ignored>
Error StoreZero(Ignored, int16_t* zero) {
  if (zero) *zero = 0;
  return Error::kNone;
}

constexpr Row kRows[] = {
    Serve<MakeFileSpecChecked, files::MakeFileSpecChecked>,
    Serve<CreateFileBySpec, files::CreateFileBySpec>,
    Serve<CreateFileByBlock, kByNameInBlock<files::CreateNamedFile>>,
    Serve<DeleteFileBySpec, files::DeleteFileBySpec>,
    Serve<DeleteFileByName, files::DeleteFileByName>,
    Serve<RenameFileWithForks, files::RenameFileWithForks>,

    Serve<OpenDataForkBySpec, files::OpenDataForkBySpec>,
    Serve<OpenDataForkByBlock, kByNameInBlock<files::OpenDataFork>>,
    Serve<OpenDataForkByBlockTwin, kByNameInBlock<files::OpenDataFork>>,
    Serve<OpenDataForkByName, files::OpenDataForkByName>,
    Serve<OpenDataForkByPath, files::OpenDataForkByPath>,
    Serve<OpenResourceForkBySpec, files::OpenResourceForkBySpec>,
    Serve<OpenResourceForkByBlock, kByNameInBlock<files::OpenResourceFork>>,
    Serve<RegisterFileUnderRefNum, files::RegisterFileUnderRefNum>,
    Serve<CloseForkByRefNum, files::CloseForkByRefNum>,
    Serve<CloseForkByBlock, ByBlock<files::CloseFork>>,

    Serve<ReadForkByRefNum, files::ReadForkByRefNum>,
    Serve<WriteForkByRefNum, files::WriteForkByRefNum>,
    Serve<ReadForkByBlock, ByBlock<files::ReadFork>>,
    Serve<WriteForkByBlock, ByBlock<files::WriteFork>>,
    Serve<ReadForkByBlockQueued, files::ReadForkByBlockQueued>,
    Serve<WriteForkByBlockQueued, files::WriteForkByBlockQueued>,

    Serve<ForkMarkByRefNum, files::ForkMarkByRefNum>,
    Serve<SetForkMarkByRefNum, files::SetForkMarkByRefNum>,
    Serve<ForkLengthByRefNum, files::ForkLengthByRefNum>,
    Serve<SetForkLengthByRefNum, files::SetForkLengthByRefNum>,
    Serve<ForkLengthByBlock, ByBlock<files::GetForkLength>>,
    Serve<SetForkLengthByBlock, ByBlock<files::SetForkLength>>,
    Serve<ExtendForkByBlock, ByBlock<files::ExtendFork>>,

    Serve<FlushForkByBlock, ByBlock<files::FlushFork>>,
    Serve<FlushAllOpenForks, FlushAll<const PString*>>,
    Serve<FlushAllOpenForksForPath, FlushAll<const char*>>,

    Serve<FileInfoByBlock, files::FileInfoByBlock>,
    Serve<FileInfoByBlockNoCompletion, files::FileInfoByBlockNoCompletion>,
    Serve<CatalogInfoByBlock, ByBlock<files::DescribeFile>>,
    Serve<FileInfoBySpec, files::FileInfoBySpec>,
    Serve<OpenForkInfoByBlock, ByBlock<files::DescribeOpenFork>>,
    Serve<VolumeInfoByBlock, ByBlock<files::DescribeVolume>>,
    Serve<FileTypeFromExtensionChars, files::FileTypeFromExtensionChars>,

    Answer<FileStub13ReturnsNoError>,
    Answer<FileStub35ReturnsNoError>,
    Answer<FileStub36ReturnsNoError>,
    Answer<FileStub62ReturnsNoError>,
    Serve<FileStub75ZeroOutput, StoreZero<Word>>,
    Answer<FileStub162BadParameter, Error::kBadParameter>,
    Serve<FileStub252ZeroOutput, StoreZero<const char*>>,
};

}  // namespace

extern constexpr SelectorGroup kFileSelectors = kRows;

}  // namespace hvml
