#include "hvml/scrap.h"

#include "core/handles.h"
#include "harness/host.h"
#include "toolbox/text_editing/held_clipboard.h"

namespace hvml {
namespace {

std::string ScrapOf(FourCc type) {
  const OwnedHandle data(AllocateHandle(10));
  CHECK(GetScrapData(data.Get(), type, nullptr) == GetScrapData(nullptr, type, nullptr));
  return std::string(AsText(BytesOf(data.Get())));
}

TEST_CASE_FIXTURE(Started, "scrap-reader" * doctest::skip()) { CHECK(ScrapOf(kTextScrap) == "abc"); }

TEST_CASE_FIXTURE(Started, "the scrap holds one type at a time, which a second process can read") {
  REQUIRE(PutScrapData(2, kStyleScrap, "xy") == Error::kNone);
  REQUIRE(PutScrapData(3, kTextScrap, "abc") == Error::kNone);
  CHECK(ScrapOf(kStyleScrap) == "");

  CHECK(ChildProgram("reader -m -nv -ns -tc=scrap-reader").ExitCode() == 0);
}

TEST_CASE_FIXTURE(Started, "a put that cannot open the clipboard fails and stores nothing") {
  REQUIRE(PutScrapData(3, kTextScrap, "abc") == Error::kNone);
  {
    const HeldClipboard held;
    CHECK(PutScrapData(3, kStyleScrap, "xyz") == Error::kFailed);
  }
  CHECK(ScrapOf(kTextScrap) == "abc");
}

TEST_CASE_FIXTURE(Started, "a put that is refused leaves the clipboard as it was") {
  // A type whose first character is 0 names no format.
  const struct {
    int32_t count;
    FourCc type;
    const char* source;
    Error answer;
  } cases[] = {
      {3, 0, "xyz", Error::kFailed},
      {3, 0x00787978, "xyz", Error::kFailed},
      {3, kStyleScrap, nullptr, Error::kBadParameter},
      {-1, kStyleScrap, "xyz", Error::kOutOfMemory},
  };
  for (const auto& [count, type, source, answer] : cases) {
    CAPTURE(type);
    REQUIRE(PutScrapData(3, kTextScrap, "abc") == Error::kNone);
    CHECK(PutScrapData(count, type, source) == answer);
    CHECK(ScrapOf(kTextScrap) == "abc");
  }
}

TEST_CASE_FIXTURE(Started, "a put that has no memory for its bytes leaves the clipboard as it was") {
  REQUIRE(PutScrapData(3, kTextScrap, "abc") == Error::kNone);
  // No 32-bit process has room for a block of 2 GB, so the bytes are never read.
  CHECK(PutScrapData(INT32_MAX, kStyleScrap, "xyz") == Error::kOutOfMemory);
  CHECK(ScrapOf(kTextScrap) == "abc");
  CHECK(ScrapOf(kStyleScrap) == "");
}

TEST_CASE_FIXTURE(Started, "zeroing the scrap frees the record's blocks and leaves the clipboard") {
  PutScrapData(3, kTextScrap, "abc");
  const Handle data = AllocateHandle(4);
  *GetScrapInfoRecord() = {.size = 4, .data = data};
  ZeroScrapData();
  HandleLogicalSize(data);
  CHECK(Failed(GetMemoryError()));
  CHECK(GetScrapInfoRecord()->size == 0);
  CHECK(ScrapOf(kTextScrap) == "abc");
}

}  // namespace
}  // namespace hvml
