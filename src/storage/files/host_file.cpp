/*
 * Wraps Win32 file calls so that failures come back as Error codes and sizes fit in 31 bits.
 * HostFile keeps its own record of the file pointer: a transfer goes through Seek, which skips the
 * system call when the pointer is already right, and then Advance, which moves the record on or
 * forgets it after a failure. The free functions work on paths and leave no handle open.
 */
#include "storage/files/host_file.h"

#include <cerrno>

#include "support/checked.h"

namespace hvml::files {
namespace {

// FILE_SHARE_DELETE is absent, so a file held open through these handles cannot be deleted or
// renamed meanwhile.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;

/// Win32's numbers go through the table as they are. Callers know the codes that this gives.
Error LastHostError() {
  const Error error = OSErrorFromErrno(GetLastError());
  return Failed(error) ? error : Error::kInputOutput;
}

Error LastLookupError() { return GetLastError() == ERROR_ACCESS_DENIED ? Error::kAccessDenied : Error::kFileNotFound; }

// The halves are joined before narrowing: a 5 GB file has 1 in `high` and would pass for 1 GB by
// `low` alone.
int32_t ReachableSize(DWORD high, DWORD low) { return Saturate<int32_t>(uint64_t{high} << 32 | low); }

}  // namespace

Error OSErrorFromErrno(uint32_t number) {
  // ERROR_FILE_NOT_FOUND and ENOENT are both 2, but ERROR_ACCESS_DENIED is 5 and ends in the
  // default. LastLookupError therefore tests for it by name.
  switch (number) {
    case 0:
    case UINT32_MAX: return Error::kNone;
    case EPERM:
    case EACCES: return Error::kAccessDenied;
    case ENOENT: return Error::kFileNotFound;
    case EBADF: return Error::kBadFileReference;
    case ENOMEM:
    case ENFILE: return Error::kFileMemoryFull;
    case EBUSY: return Error::kDeviceBusy;
    case EEXIST: return Error::kFileExists;
    case EMFILE: return Error::kTooManyOpenFiles;
    case ENOSPC: return Error::kDiskFull;
    case EROFS: return Error::kWriteProtected;
    default: return Error::kInputOutput;
  }
}

Result<HostFile> HostFile::OpenExisting(const std::string& path, Access access) {
  const DWORD rights = access == Access::kReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  HANDLE handle = CreateFileA(path.c_str(), rights, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastHostError();
  return HostFile(handle);
}

HostFile& HostFile::operator=(HostFile other) noexcept {
  // The old handle is closed when `other` is destroyed. position_ spoke of the old file, so it is
  // cleared.
  std::swap(handle_, other.handle_);
  position_.reset();
  return *this;
}

Error HostFile::Close() {
  if (handle_ && !CloseHandle(handle_)) return Error::kBadFileReference;
  handle_ = nullptr;
  return Error::kNone;
}

Error HostFile::Seek(int32_t position) {
  if (position_ == position) return Error::kNone;
  // Forgotten first, so that after a failed call the next transfer seeks again.
  position_.reset();
  if (SetFilePointer(handle_, position, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return LastHostError();
  position_ = position;
  return Error::kNone;
}

// Needs the position_ that Seek has just set. Reading 20 bytes at 100 leaves it at 120, so a
// transfer at 120 needs no seek. A read at the end of the file succeeds with 0 moved, so callers
// must compare the count.
Result<int32_t> HostFile::Advance(bool succeeded, DWORD moved) {
  if (!succeeded) {
    position_.reset();
    return Error::kInputOutput;
  }
  *position_ += moved;
  return static_cast<int32_t>(moved);
}

Result<int32_t> HostFile::ReadAt(int32_t position, ByteSpan buffer) {
  if (buffer.empty()) return 0;
  TRY(Seek(position));
  DWORD moved = 0;
  const bool succeeded = ReadFile(handle_, buffer.data(), buffer.size(), &moved, nullptr);
  return Advance(succeeded, moved);
}

Result<int32_t> HostFile::WriteAt(int32_t position, ByteView bytes) {
  // Windows 95 takes a write of no bytes for an order to end the file there.
  if (bytes.empty()) return 0;
  TRY(Seek(position));
  DWORD moved = 0;
  const bool succeeded = WriteFile(handle_, bytes.data(), bytes.size(), &moved, nullptr);
  return Advance(succeeded, moved);
}

Result<int32_t> HostFile::Size() const {
  DWORD high = 0;
  const DWORD low = GetFileSize(handle_, &high);
  // INVALID_FILE_SIZE can also be the true low half of a large size, so only the error number
  // tells a failure from a success.
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return LastHostError();
  return ReachableSize(high, low);
}

Error HostFile::SetSize(int32_t size) {
  // SetEndOfFile cuts or extends the file at its pointer, so the pointer has to be moved there
  // first.
  TRY(Seek(size));
  return SetEndOfFile(handle_) ? Error::kNone : LastHostError();
}

Error HostFile::Flush() const { return FlushFileBuffers(handle_) ? Error::kNone : Error::kBadFileReference; }

std::optional<HostFileIdentity> HostFile::Identity() const {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle_, &info)) return std::nullopt;
  return HostFileIdentity{info.dwVolumeSerialNumber, uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

Result<HostFileStatus> StatusOfHostFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastLookupError();
  HostFileStatus status = {.isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                           .isReadOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0};

  // An open handle tells the truth about a file that is being written, and about a stream; its folder may not.
  const HANDLE handle = CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  // Opening a folder fails without FILE_FLAG_BACKUP_SEMANTICS, so folders take the search below.
  // `file` owns the handle and closes it also when Size fails.
  if (handle != INVALID_HANDLE_VALUE) {
    const HostFile file(handle);
    status.size = TRY(file.Size());
    GetFileTime(handle, &status.created, nullptr, &status.modified);
    return status;
  }

  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return status;  // The root of a drive is listed nowhere.
  FindClose(search);
  status.size = ReachableSize(found.nFileSizeHigh, found.nFileSizeLow);
  status.created = found.ftCreationTime;
  status.modified = found.ftLastWriteTime;
  return status;
}

Error TestHostPath(const std::string& path) {
  return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES ? LastLookupError() : Error::kNone;
}

Error TestHostPathIsFree(const std::string& path) {
  const Error error = TestHostPath(path);
  // kAccessDenied is passed on, since the path is then known to be neither free nor taken.
  if (error == Error::kFileNotFound) return Error::kNone;
  return Failed(error) ? error : Error::kFileExists;
}

Error HostCreateFile(const std::string& path) {
  // OPEN_ALWAYS opens a file that is already there without complaint, so kFileExists has to come
  // from this test.
  TRY(TestHostPathIsFree(path));
  const HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  return handle == INVALID_HANDLE_VALUE ? LastHostError() : HostFile(handle).Close();
}

Error HostDeleteFile(const std::string& path) {
  if (DeleteFileA(path.c_str())) return Error::kNone;
  // Any failure with the path still present, such as a read-only file or a folder, becomes
  // kAccessDenied.
  return TestHostPath(path) == Error::kFileNotFound ? Error::kFileNotFound : Error::kAccessDenied;
}

Error HostRenameFile(const std::string& oldPath, const std::string& newPath) {
  // MoveFileA refuses a taken `newPath`, but its ERROR_ALREADY_EXISTS has no case in the table, so
  // callers get kInputOutput and not kFileExists.
  return MoveFileA(oldPath.c_str(), newPath.c_str()) ? Error::kNone : LastHostError();
}

Error HostCopyFile(const std::string& oldPath, const std::string& newPath) {
  // Tested beforehand because the error number of CopyFileA for a taken path would also turn into
  // kInputOutput.
  TRY(TestHostPathIsFree(newPath));
  return CopyFileA(oldPath.c_str(), newPath.c_str(), TRUE) ? Error::kNone : LastHostError();
}

std::vector<std::string> HostFilesMatching(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  // A failed search and one without matches both give an empty list.
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

}  // namespace hvml::files
