// Writing media data, and the movie itself, into the file. The table of open movie files does the buffering.
#include "components/file_data/handler.h"
#include "components/outputs.h"
#include "hvml/movie_files.h"
#include "storage/aliases/alias_record.h"
#include "storage/resources/scopes.h"

namespace hvml::file_data {
namespace {

constexpr FourCc kDefaultCreator = "RQZN"_cc;
constexpr int16_t kSystemScript = -1;

/// Changes the file with no reader holding on to what it was, and none reading ahead meanwhile.
Error Change(FileRefNum file, auto change) {
  CriticalSection::Guard guard(gReaderGuard);
  FileReader::Invalidate(file);
  return change();
}

/// Where the handler's file is, or is going to be.
Result<FileSpec> PlaceOfTarget(const FileDataHandler& handler) {
  const Result<FileSpec> existing = handler.TargetSpec();
  if (existing.error() != Error::kFileNotFound) return existing;
  const std::optional<std::string_view> path = TRY(aliases::ReadAliasTargetPath(BytesOf(handler.alias.Get())));
  if (!path) return Error::kFileNotFound;
  return FileSpec::FromPath(TRY(aliases::PlatformPathToHostPath(*path)));
}

Error AddToDataFork(Handle alias, Movie movie) {
  FileRefNum fork = 0;
  TRY(OpenMovieFileCore.KeepingError(alias, kPermissionWrite, &fork, 0));
  int16_t resourceId = kMovieInDataFork;
  const Error added = AddMovieResource(movie, fork, &resourceId, nullptr);
  const Error closed = CloseMovieFileCore.KeepingError(fork);
  return Failed(added) ? added : closed;
}

Error AddToResourceFork(const FileSpec& spec, Movie movie, int16_t* resourceId) {
  FileRefNum file = 0;
  const Error opened = OpenMovieFile(&spec, &file, kPermissionReadWrite);
  TRY(opened == Error::kFileNotFound ? CreateMovieFile(&spec, kDefaultCreator, kSystemScript, 0, &file, nullptr)
                                     : opened);
  const Error added = AddMovieResource(movie, file, resourceId, nullptr);
  const Error closed = CloseMovieFile(file);
  return Failed(added) ? added : closed;
}

}  // namespace

Error FileDataHandler::OpenForWriting() {
  if (writeFile) return Error::kDataAlreadyOpenForWriting;
  if (!alias) return Error::kNoDataReference;
  FileRefNum file = 0;
  TRY(OpenMovieFileCore.KeepingError(alias.Get(), kPermissionWrite, &file, 0));
  writeFile = file;
  return Error::kNone;
}

Error FileDataHandler::CloseForWriting() {
  if (!writeFile) return Error::kDataAlreadyClosed;
  TRY(FlushWrites());
  CloseMovieFileCore.KeepingError(std::exchange(writeFile, 0));
  return Error::kNone;
}

Error FileDataHandler::FlushWrites() {
  return writeFile ? FlushOpenMovieFile.KeepingError(writeFile) : Error::kDataNotOpenForWriting;
}

Error FileDataHandler::AppendData(Handle from, int32_t offsetInHandle, int32_t* offset, int32_t size) {
  if (!writeFile) return Error::kDataNotOpenForWriting;
  HandleLock lock(from);
  const uint8_t* data = TRY(BytesWithin(from, offsetInHandle, size));
  // What the caches hold stays true: a slot knows where the file ended when it was read.
  return AppendToMovieFile.KeepingError(writeFile, &size, data, offset);
}

Error FileDataHandler::WriteAt(const void* data, int32_t offset, int32_t size, DataCompletionRoutine* completion,
                               void* refCon) {
  const auto write = [&] { return WriteOpenMovieFile.KeepingError(writeFile, size, data, offset, nullptr); };
  const Error outcome = writeFile ? Change(writeFile, write) : Error::kFileNotOpen;
  if (completion) completion(const_cast<void*>(data), refCon, outcome);
  return outcome;
}

Error FileDataHandler::GetDataSize(int32_t* size) const {
  if (const FileRefNum file = readFile ? readFile : writeFile) return GetOpenMovieFileSize.KeepingError(file, size);
  // The size is known only while the file is open.
  TRY(TargetSpec());
  return Error::kBadParameter;
}

Error FileDataHandler::SetDataSize(int32_t size) {
  if (!writeFile) return Error::kNotOpenForWriting;
  // Bytes that are still in the append buffer would otherwise land beyond the new end.
  TRY(FlushWrites());
  FileParamBlock block = {.refNum = writeFile};
  block.io.length = size;
  return Change(writeFile, [&] { return SetForkLengthByBlock(&block); });
}

Error FileDataHandler::CreateTarget(FourCc creator, bool deleteExisting) const {
  const FileSpec spec = TRY(PlaceOfTarget(*this));
  FileTypeInfo existing;
  if (creator == 0 && !deleteExisting && !Failed(FileInfoBySpec(&spec, &existing))) creator = existing.creator;
  const uint32_t flags = kCreateWithoutOpening | kCreateWithoutMovie | (deleteExisting ? kCreateDeletingExisting : 0u);
  return CreateMovieFile(&spec, creator ? creator : kDefaultCreator, kSystemScript, flags, nullptr, nullptr);
}

Error FileDataHandler::AddMovieToTarget(Movie movie, int16_t* resourceId) const {
  CurrentResourceFileScope keepCurrentFile;
  if (alias && !Failed(AddToDataFork(alias.Get(), movie))) {
    Deliver(resourceId, kMovieInDataFork);
    return Error::kNone;
  }
  return AddToResourceFork(TRY(PlaceOfTarget(*this)), movie, resourceId);
}

}  // namespace hvml::file_data
