// The host's file system, with its failures as result codes. Safe on any thread.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/result.h"

namespace hvml::files {

/// The code for a host error number. Few numbers have one of their own; the rest are kInputOutput.
Error OSErrorFromErrno(uint32_t number);

/// Tells whether two handles lead to one file.
struct HostFileIdentity {
  uint32_t volume;
  uint64_t index;

  friend bool operator==(const HostFileIdentity&, const HostFileIdentity&) = default;
};

/// Owns an open host file, and remembers its position so that consecutive transfers need no seek.
class HostFile {
 public:
  enum class Access { kRead, kReadWrite };

  /// Other openers may read and write too.
  static Result<HostFile> OpenExisting(const std::string& path, Access access);

  HostFile() = default;
  explicit HostFile(HANDLE handle) : handle_(handle) {}
  HostFile(HostFile&& other) noexcept : handle_(other.Take()) {}
  HostFile& operator=(HostFile other) noexcept;
  ~HostFile() { Close(); }

  HANDLE Get() const { return handle_; }
  HANDLE Take() { return std::exchange(handle_, nullptr); }
  /// After a failure the file is still open.
  Error Close();

  /// These answer how many bytes were moved.
  Result<int32_t> ReadAt(int32_t position, ByteSpan buffer);
  Result<int32_t> WriteAt(int32_t position, ByteView bytes);

  Result<int32_t> Size() const;
  Error SetSize(int32_t size);
  Error Flush() const;
  std::optional<HostFileIdentity> Identity() const;

 private:
  Error Seek(int32_t position);
  Result<int32_t> Advance(bool succeeded, DWORD moved);

  HANDLE handle_ = nullptr;
  std::optional<int64_t> position_;
};

struct HostFileStatus {
  int32_t size;  ///< Positions have 31 bits, so a larger file seems to end there.
  bool isFolder;
  bool isReadOnly;
  FILETIME created;
  FILETIME modified;
};

Result<HostFileStatus> StatusOfHostFile(const std::string& path);
/// kNone if there is a file or folder at `path`, kFileNotFound if there is none.
Error TestHostPath(const std::string& path);
/// The reverse: kFileExists if there is.
Error TestHostPathIsFree(const std::string& path);

/// Makes an empty file; kFileExists if the path is taken.
Error HostCreateFile(const std::string& path);
Error HostDeleteFile(const std::string& path);
Error HostRenameFile(const std::string& oldPath, const std::string& newPath);
/// Makes a copy of a file; kFileExists if `newPath` is taken.
Error HostCopyFile(const std::string& oldPath, const std::string& newPath);
/// The names, without their folder, of the files (not folders) that match a pattern of `*` and `?`.
std::vector<std::string> HostFilesMatching(const std::string& pattern);

}  // namespace hvml::files
