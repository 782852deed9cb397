// Files for the length of one test, reached through Win32 so that they check the library rather than lean on it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "harness/resource_files.h"
#include "harness/test.h"
#include "hvml/files.h"
#include "hvml/resources.h"
#include "support/bytes.h"
#include "support/scope.h"

namespace hvml {

inline Bytes ToBytes(std::string_view text) { return {text.begin(), text.end()}; }

/// A path under which there may or may not be a file. `&file.spec` and `&file.spec.name` go straight into calls.
struct TempFile {
  explicit TempFile(std::string fullPath) : path(std::move(fullPath)), spec(FileSpec::FromPath(path)) {}

  bool Exists() const { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

  /// Makes the file hold exactly these bytes.
  void Write(ByteView bytes) const {
    const HANDLE file = Open(GENERIC_WRITE, CREATE_ALWAYS);
    DWORD written;
    REQUIRE(WriteFile(file, bytes.data(), bytes.size(), &written, nullptr));
    CloseHandle(file);
  }
  void Write(std::string_view text) const { Write(AsBytes(text)); }

  Bytes Read() const {
    const HANDLE file = Open(GENERIC_READ, OPEN_EXISTING);
    Bytes bytes(GetFileSize(file, nullptr));
    DWORD read;
    REQUIRE(bytes.empty() || ReadFile(file, bytes.data(), bytes.size(), &read, nullptr));
    CloseHandle(file);
    return bytes;
  }
  std::string ReadText() const { return std::string(AsText(Read())); }

  HANDLE Open(DWORD access, DWORD disposition, DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE) const {
    const HANDLE file = CreateFileA(path.c_str(), access, sharing, nullptr, disposition, 0, nullptr);
    REQUIRE(file != INVALID_HANDLE_VALUE);
    return file;
  }

  std::string path;
  FileSpec spec;
};

/// A new, empty folder that goes with all that it holds. Declare it before `Started`, so that it outlives open files:
///
///   struct Fixture : TempFolder, Started {};
class TempFolder : Pinned {
 public:
  TempFolder() {
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    for (DWORD number = GetCurrentProcessId() * 1000 + GetTickCount();; ++number) {
      path_ = std::string(base) + "hvml" + std::to_string(number);
      if (CreateDirectoryA(path_.c_str(), nullptr)) break;
      REQUIRE(GetLastError() == ERROR_ALREADY_EXISTS);
    }
  }
  ~TempFolder() { RemoveTree(path_); }

  const std::string& FolderPath() const { return path_; }

  /// Names a file without making it. The folders in a name such as "a\\b\\clip.mov" are made.
  TempFile File(std::string_view name) const {
    for (size_t end = name.find('\\'); end != name.npos; end = name.find('\\', end + 1)) {
      CreateDirectoryA(PathOf(name.substr(0, end)).c_str(), nullptr);
    }
    return TempFile(PathOf(name));
  }

  /// Makes a file with these contents: bytes or text.
  template <typename Contents>
  TempFile File(std::string_view name, const Contents& contents) const {
    const TempFile file = File(name);
    file.Write(contents);
    return file;
  }

 private:
  std::string PathOf(std::string_view name) const { return path_ + '\\' + std::string(name); }

  static void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    for (bool more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileA(search, &found)) {
      const std::string name = found.cFileName;
      const std::string path = folder + '\\' + name;
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      } else if (name != "." && name != "..") {
        RemoveTree(path);
      }
    }
    FindClose(search);
    RemoveDirectoryA(folder.c_str());
  }

  std::string path_;
};

/// A resource file of these resources alone, in a folder of its own, open for as long as it lives: searches look in it
/// first. Make it once the library has started.
class TestResourceFile : Pinned {
 public:
  explicit TestResourceFile(const std::vector<TestResource>& resources)
      : file_(folder_.File("resources", BuildTrailerFile({}, BuildResourceFile(resources)))),
        refNum_(OpenResourceFileBySpec(&file_.spec, kPermissionRead)) {
    REQUIRE(refNum_ != kNoResourceFile);
  }
  ~TestResourceFile() { CloseResourceFileByRefNum(refNum_); }

 private:
  TempFolder folder_;
  TempFile file_;
  FileRefNum refNum_;
};

/// Puts the library's preferences file back as it was, or removes it if there was none, so that what a program stores
/// there reaches no program that runs after it. Make it before the library starts, which may write the file as it
/// stops: for a whole program, as an object of the file's own.
class KeptPreferences : Pinned {
 public:
  KeptPreferences() : file_(Path()) {
    if (file_.Exists()) kept_ = file_.Read();
  }
  ~KeptPreferences() {
    if (kept_) {
      file_.Write(*kept_);
    } else {
      DeleteFileA(file_.path.c_str());
    }
  }

 private:
  /// Beside the library, which is the program itself in a test that is built into it.
  static std::string Path() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(GetModuleHandleA("hvml.dll"), path, sizeof path);
    const std::string_view module(path, length);
    return std::string(module.substr(0, module.rfind('\\') + 1)) + "Halvorine Preferences";
  }

  TempFile file_;
  std::optional<Bytes> kept_;
};

}  // namespace hvml
