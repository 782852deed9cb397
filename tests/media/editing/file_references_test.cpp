/*
 * Plants hand-made "alis" resources in movie files that point at each other, removes references by
 * movie number or direction, and reads back which resource ids are left. Resource calls work on
 * the current file, so both helpers make their file current first. The planted ids run from 1 in
 * list order, so the expected id lists name positions in those lists.
 */
#include "hvml/resources.h"
#include "media/editing/fixture.h"

namespace hvml {
namespace {

Bytes ReferenceTo(const TempFile& file, std::string_view direction, int16_t movie) {
  Bytes alias = AliasBytes(file);
  std::ranges::copy(direction, alias.begin());
  return Joined({alias, ToBytes("moov"), Shorts({movie, 0})});
}

// Probes ids 1 to 4 only, and leaves the given file as the current one.
std::vector<int16_t> AliasIdsIn(FileRefNum file) {
  MakeResourceFileCurrent(file);
  std::vector<int16_t> ids;
  for (int16_t id = 1; id < 5; ++id) {
    if (ResourceByTypeAndIdInCurrentFile("alis"_cc, id)) ids.push_back(id);
  }
  return ids;
}

TEST_CASE_FIXTURE(PlainMovies, "a reference between files is removed at both ends") {
  const TempFile here = File("here.mov"), there = File("there.mov");
  FileRefNum first = 0, second = 0;
  REQUIRE(CreateMovieFile(&here.spec, 0, 0, 0, &first, nullptr) == kOk);
  REQUIRE(CreateMovieFile(&there.spec, 0, 0, 0, &second, nullptr) == kOk);
  const auto add = [](FileRefNum file, std::initializer_list<Bytes> references) {
    MakeResourceFileCurrent(file);
    for (int16_t id = 1; const Bytes& bytes : references)
      AddHandleAsResource(HandleOf(bytes), "alis"_cc, id++, nullptr);
    WriteBackResourceFileByRefNum(file);
  };
  Bytes cut = ReferenceTo(there, "fore", 128);
  // One byte short of a whole reference: id 3 of the first file survives both removals.
  cut.pop_back();
  add(first, {ReferenceTo(there, "fore", 128), ReferenceTo(there, "fore", 129), cut});
  // Id 3 names the second file itself, so removing the first file's link to movie 128 takes id 1
  // here and leaves 3.
  add(second, {ReferenceTo(here, "back", 128), ReferenceTo(here, "back", 129), ReferenceTo(there, "back", 128)});

  FileTypeInfo before = {}, after = {};
  REQUIRE(FileInfoBySpec(&here.spec, &before) == kOk);
  CHECK(RemoveForwardMovieReferences(first, 128) == kOk);
  CHECK(AliasIdsIn(first) == std::vector<int16_t>{2, 3});
  CHECK(AliasIdsIn(second) == std::vector<int16_t>{2, 3});
  CHECK(RemoveBackMovieReferences(second) == kOk);
  CHECK(AliasIdsIn(first) == std::vector<int16_t>{3});
  CHECK(AliasIdsIn(second).empty());
  // Windows keeps no mark of taking part in references, so the file's information stays as it was.
  REQUIRE(FileInfoBySpec(&here.spec, &after) == kOk);
  CHECK(after.flags == before.flags);

  // Closed before the guard is asked, so its number must come back unchanged, while the open
  // file's becomes -1.
  CloseMovieFile(second);
  FileParamBlock inUse = {.refNum = first}, closed = {.refNum = second};
  GuardFileInUseByMovies(&inUse);
  GuardFileInUseByMovies(&closed);
  CHECK((inUse.result == Error::kPermissionDenied && inUse.refNum == -1 && closed.refNum == second));
}

TEST_CASE_FIXTURE(PlainMovies, "a reference to a file that is gone is removed, and the failure answered") {
  const TempFile here = File("here.mov");
  FileRefNum file = 0;
  REQUIRE(CreateMovieFile(&here.spec, 0, 0, 0, &file, nullptr) == kOk);
  const TempFile there = File("gone.mov", ToBytes("x"));
  // Built while the file still exists, since the alias is made from it.
  const Bytes gone = ReferenceTo(there, "fore", 128);
  REQUIRE(DeleteFileA(there.path.c_str()));
  MakeResourceFileCurrent(file);
  AddHandleAsResource(HandleOf(gone), "alis"_cc, 1, nullptr);
  AddHandleAsResource(HandleOf(ReferenceTo(here, "back", 128)), "alis"_cc, 2, nullptr);

  // Movie 0 matches the reference to movie 128 too; id 2 stays because its direction is "back".
  CHECK(Failed(RemoveForwardMovieReferences(file, 0)));
  CHECK(AliasIdsIn(file) == std::vector<int16_t>{2});
  CloseMovieFile(file);
}

}  // namespace
}  // namespace hvml
