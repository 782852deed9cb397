#include "harness/movies.h"
#include "harness/temp_files.h"
#include "hvml/folders.h"

namespace hvml {
namespace {

struct WithoutPreferences : Started {
  WithoutPreferences() { DeleteFileA(file.path.c_str()); }
  ~WithoutPreferences() { DeleteFileA(file.path.c_str()); }

  static std::string Folder() {
    char path[kFolderPathCapacity];
    int16_t volume;
    int32_t directory;
    REQUIRE(FindFolderEntry(kSystemVolume, kPreferencesFolder, false, &volume, &directory, path) == Error::kNone);
    return path;
  }

  static Error Store(FourCc type, int32_t value, size_t size = sizeof(int32_t)) {
    Bytes data(std::max(size, sizeof value));
    std::memcpy(data.data(), &value, sizeof value);
    AtomContainer record;
    AtomContainerCreate(&record);
    InsertChildAtom(record, kRootAtom, type, 1, 0, data.size(), data.data(), nullptr);
    const Error stored = SetMediaPrefsOfType(type, record);
    AtomContainerDispose(record);
    return stored;
  }

  /// As the file has it; 0 if it is missing.
  static int32_t Load(FourCc type) {
    PurgeBytes(kPurgeEverything);
    AtomContainer record;
    REQUIRE(GetMediaPrefsOfType(type, &record) == Error::kNone);
    int32_t value = 0;
    if (const AtomRef atom = FindChildAtomByID(record, kRootAtom, type, 1, nullptr)) {
      CopyAtomDataToBuffer(record, atom, false, sizeof value, &value, nullptr);
    }
    return value;
  }

  TempFile file{Folder() + "Halvorine Preferences"};
};

TEST_CASE_FIXTURE(WithoutPreferences, "preferences go to their file and come back, unless it is damaged") {
  CHECK(Load("cspd"_cc) == 0);
  for (const auto& [type, value] : {std::pair{"cspd"_cc, 1}, {"expc"_cc, 2}, {"cspd"_cc, 3}}) {
    CHECK(Store(type, value) == Error::kNone);
  }
  CHECK(Load("cspd"_cc) == 3);
  CHECK(Load("expc"_cc) == 2);

  const Bytes sound = file.Read();
  for (const size_t length : {size_t{16}, sound.size() - 1}) {
    file.Write(ByteView(sound).first(length));
    CHECK(Load("cspd"_cc) == 0);
    CHECK(file.Read().size() == length);
  }
}

/// The other program of the test below: it rewrites the file, now long and now short, for a while.
TEST_CASE_FIXTURE(Started, "preferences-writer" * doctest::skip()) {
  int32_t round = 0;
  for (const DWORD start = GetTickCount(); GetTickCount() - start < 3000; ++round) {
    REQUIRE(WithoutPreferences::Store("peer"_cc, round, round % 2 ? 4 : 8000) == Error::kNone);
  }
  // The last is short, so that the other can read how far it came.
  REQUIRE(WithoutPreferences::Store("peer"_cc, round) == Error::kNone);
}

TEST_CASE_FIXTURE(WithoutPreferences, "a program reads the whole file while another rewrites it") {
  REQUIRE(Store("cspd"_cc, 7) == Error::kNone);
  const ChildProgram writer("writer -m -nv -ns -tc=preferences-writer");
  int reads = 0, misses = 0;
  for (; writer.Running(); ++reads) misses += Load("cspd"_cc) != 7;
  CHECK(writer.ExitCode() == 0);
  CHECK(Load("peer"_cc) > 10);
  // Each read comes between two writes, or waits for one to end.
  CHECK(reads > 10);
  CHECK(misses == 0);
}

}  // namespace
}  // namespace hvml
