#include "hvml/aliases.h"

#include "core/handles.h"
#include "harness/handle_bytes.h"
#include "harness/host.h"
#include "harness/resource_files.h"
#include "harness/temp_files.h"

namespace hvml {
namespace {

struct Aliases : TempFolder, Started {};

Handle AliasOf(std::string_view path) {
  Handle alias;
  REQUIRE(MakeFileAliasFromPath(path.size(), path.data(), 0, 0, &alias) == Error::kNone);
  return alias;
}

/// How Info shows a failure: its code.
std::string Shown(Error error) { return std::to_string(Widen(error)); }

std::string Info(Handle alias, int16_t index = kAliasInfoPath) {
  BoundedPString<63> text;
  const Error error = GetFileAliasInfo(alias, index, &text);
  return Failed(error) ? Shown(error) : std::string(text.View());
}

TEST_CASE_FIXTURE(Aliases, "a record has its stored layout") {
  const FileSpec from = FileSpec::FromPath("C:\\a\\b\\from.mov");
  const FileSpec target = FileSpec::FromPath("C:\\a\\c\\t.mov");
  Handle alias;
  REQUIRE(MakeFileAlias(&from, &target, &alias) == Error::kNone);

  BigEndian expected;
  expected.U32(0).U16(192).U16(2).U16(0).U8(1).Text("C").Zeros(26).Zeros(6).U16(0xFFFF).U32(0);
  expected.U8(5).Text("t.mov").Zeros(58).Zeros(16).U16(2).U16(2).Zeros(16);
  expected.U16(0).U16(1).Text("c").U8(0).U16(2).U16(11).Text("C:a:c:t.mov").U8(0).U16(0xFFFF).U16(0).Zeros(16);
  CHECK(Contents(alias) == expected.bytes);
}

TEST_CASE_FIXTURE(Aliases, "paths come back as they were given") {
  for (const std::string path : {"C:\\", "C:\\Movies\\clip.mov", "\\\\server\\share\\clip.mov", "D:\\a\\b:stream"}) {
    CHECK(Info(AliasOf(path)) == path);
  }
  CHECK(Contents(AliasOf("C:\\folder\\"))[9] == 1);
  CHECK(Info(AliasOf("C:\\x"), 3) == "?");
  CHECK(Info(AliasOf("C:\\" + std::string(61, 'x'))) == Shown(Error::kBadFileName));

  Handle alias;
  CHECK(MakeFileAliasFromPath(0, "", 0, 0, &alias) == Error::kBadParameter);
  CHECK(MakeFileAliasFromPath(2, "C:", 0, 0, &alias) == Error::kBadParameter);
  CHECK(MakeFileAliasFromPath(300, ("C:\\" + std::string(297, 'x')).c_str(), 0, 0, &alias) == Error::kBadFileName);
  CHECK(!alias);
}

TEST_CASE_FIXTURE(Aliases, "a relative path and a long name are recorded whole") {
  const std::string name(100, 'n');
  const TempFile file = File(name, "");
  char before[MAX_PATH];
  GetCurrentDirectoryA(sizeof before, before);
  SetCurrentDirectoryA(FolderPath().c_str());
  const Handle alias = AliasOf(name);
  SetCurrentDirectoryA(before);

  FileSpec found;
  REQUIRE(LocateAliasTarget(nullptr, alias, &found, nullptr) == Error::kNone);
  CHECK(found.name.View() == file.path);
}

TEST_CASE_FIXTURE(Aliases, "a target is found where it moved with its from-file, else where it was") {
  const TempFile from = File("old\\b\\from.mov");
  const TempFile target = File("old\\c\\t.mov", "");
  const TempFile movedFrom = File("new\\deeper\\b\\from.mov");
  Handle alias;
  REQUIRE(MakeFileAlias(&from.spec, &target.spec, &alias) == Error::kNone);
  *alias.Data<FourCc>() = "mine"_cc;
  AppendBytesToHandle("extra", alias, 5);

  FileSpec found;
  Flag updated = true;
  CHECK(LocateAliasTarget(&movedFrom.spec, alias, &found, &updated) == Error::kNone);
  CHECK((found.name.View() == target.path && !updated));

  const TempFile moved = File("new\\deeper\\c\\t.mov", "");
  CHECK(LocateAliasTarget(&movedFrom.spec, alias, &found, &updated) == Error::kNone);
  CHECK((found.name.View() == moved.path && updated));
  CHECK(*alias.Data<FourCc>() == "mine"_cc);
  CHECK(AsText(BytesOf(alias)).ends_with("extra"));
  CHECK(RefreshFileAlias(&movedFrom.spec, &moved.spec, alias, &updated) == Error::kNone);
  CHECK(!updated);

  DeleteFileA(moved.path.c_str());
  CHECK(LocateAliasTarget(nullptr, alias, &found, &updated) == Error::kFileNotFound);
}

TEST_CASE_FIXTURE(Aliases, "forged records and bad rules are refused") {
  const TempFile file = File("t.mov", "");
  const Bytes good = Contents(AliasOf(file.path));
  const auto locate = [&](const Bytes& bytes, uint32_t rules = kAliasSearchFast) {
    OwnedHandle alias;
    HandleFromBytes(bytes.data(), alias.Out(), bytes.size());
    int16_t count = 1;
    FileSpec found;
    return LocateAliasTargetEx(&file.spec, rules, alias.Get(), &count, &found, nullptr, 0, 0);
  };

  const struct {
    size_t at;
    Bytes bytes;
    Error expected;
  } forgeries[] = {
      {4, {0, 155}, Error::kBadParameter},     // Size
      {4, {0x7F, 0}, Error::kNone},            // Size beyond the handle
      {6, {0, 1}, Error::kBadParameter},       // Version
      {10, {28}, Error::kBadParameter},        // Volume name
      {50, {64}, Error::kBadParameter},        // Target name
      {130, {0, 99, 0, 99}, Error::kNone},     // Levels
      {152, {0x7F, 0}, Error::kFileNotFound},  // Length of the first item
  };
  for (const auto& forgery : forgeries) {
    CAPTURE(forgery.at);
    Bytes bytes = good;
    std::ranges::copy(forgery.bytes, bytes.begin() + forgery.at);
    CHECK(locate(bytes) == forgery.expected);
  }
  CHECK(locate({good.begin(), good.begin() + 149}) == Error::kBadParameter);
  CHECK(locate(good, 1) == Error::kBadParameter);
  CHECK(Info(nullptr) == Shown(Error::kBadParameter));
}

}  // namespace
}  // namespace hvml
