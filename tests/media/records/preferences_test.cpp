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

  static Error Store(FourCc type, int32_t value) {
    AtomContainer record;
    AtomContainerCreate(&record);
    InsertChildAtom(record, kRootAtom, type, 1, 0, sizeof value, &value, nullptr);
    return SetMediaPrefsOfType(type, record);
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

}  // namespace
}  // namespace hvml
