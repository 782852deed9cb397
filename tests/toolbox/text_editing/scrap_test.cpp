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
